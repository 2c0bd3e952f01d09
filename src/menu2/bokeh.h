// Blur behind a window: the screen area under it is copied from the back
// buffer and drawn back as nine shifted, partly transparent copies, the first
// darkened. All requesters share one capture texture ("Bokeh").
#pragma once

#include <cstdint>
#include <memory>

#include "app/frame/process.h"
#include "platform/base/win_rect.h"

class D3DTexture;

namespace menu2 {

class bokeh_t : public CVirtual, private CNonCopyable {
 public:
  class shared_t : private CNonCopyable {
   public:
    shared_t();
    virtual ~shared_t();
    // Drops the texture; the next blur makes it again.
    void Invalidate();

    std::shared_ptr<D3DTexture> texture;
    bool reallocate = true;
    int32_t needed_width = 0;
    int32_t needed_height = 0;
  };

  bokeh_t();
  ~bokeh_t() override;

  // Makes a blur object in `holder` when it holds none, then blurs.
  static bool apply(std::shared_ptr<CVirtual>& holder, const RECT& rect, float strength);
  // Blurs the integer screen rectangle at strength 0..1; true when drawn.
  bool draw(const RECT& rect, float strength);

  const std::shared_ptr<shared_t>& shared() const { return shared_; }

 private:
  std::shared_ptr<shared_t> shared_;
};

}  // namespace menu2
