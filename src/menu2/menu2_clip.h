// The clipping of a grid menu's strips: records the scissor test, the scissor
// rectangle (when the device can scissor) and the viewport when made; each
// rectangle set clips to it (by scissor, else by viewport), and ending the
// scope or setting the next rectangle first puts the recorded state back.
#pragma once

#include "menu2/menu2.h"
#include "platform/d3d9/d3d9.h"

namespace menu2 {

class CClipScope {
 public:
  CClipScope();
  ~CClipScope();
  CClipScope(const CClipScope&) = delete;
  CClipScope& operator=(const CClipScope&) = delete;

  // Clips to the rectangle (whole pixels); false when it could not be set.
  bool Set(const SRectF& rect);
  // Puts the recorded state back.
  void Restore();
  bool scissor() const { return scissor_; }

 private:
  IDirect3DDevice9* device_;
  bool scissor_ = false;
  DWORD saved_enable_ = FALSE;
  RECT saved_rect_{};
  bool viewport_saved_ = false;
  D3DVIEWPORT9 saved_viewport_{};
  bool changed_ = false;
};

}  // namespace menu2
