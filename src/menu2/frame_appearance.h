// The window frame look: an inner area with a tiled background, four edges
// and four corners from the standard pictures "frame0" to "frame3", sized by
// the "mainFrame" record unless a field is overridden.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>

#include "app/frame/process.h"
#include "menu2/appearance.h"
#include "menu2/main_frame.h"

namespace menu2 {

class CFrameAppearance : public CAppearance {
 public:
  CFrameAppearance(float width, float height);

  virtual void SetFrameScale(float scale);
  virtual void SetOpacityFactor(float factor);
  // (0, 0, width, height) through the context.
  virtual void InnerBounds(float out[4], const SDrawContext& context) const;
  virtual void OuterBounds(float out[4], const SDrawContext& context) const = 0;
  virtual void SetSize(float width, float height);

  float width;
  float height;
  float frame_scale;
  float opacity_factor = 1.0f;
  int32_t blur_suppressed = 0;
};

// Sizes of a frame in pixels of the pictures and the background margins.
struct frame_metrics_t {
  bool corner_x_defined, corner_y_defined;
  float corner_x, corner_y;  // the defined corner size, or the picture default
  float inset[4];            // left, top, right, bottom
  float margin[4];           // background beyond the inner area
};

class CStandardFrameAppearance : public CFrameAppearance {
 public:
  static constexpr int32_t kUnset = INT_MIN;

  CStandardFrameAppearance(float width, float height);

  void Rebuild() override;
  void Draw(const SDrawContext& context) override;
  void OuterBounds(float out[4], const SDrawContext& context) const override;

  frame_metrics_t Metrics() const;
  // The record used: the loaded one unless a test or owner sets another.
  void SetRecord(const SMainFrame* record) { record_ = record; }

  // Overrides; kUnset takes the record's (or the picture's) value.
  int32_t corner_width = kUnset;
  int32_t corner_height = kUnset;
  int32_t inset_left = kUnset, inset_top = kUnset, inset_right = kUnset, inset_bottom = kUnset;
  bool blur_behind = false;

  quad_batch_t background{1};
  quad_batch_t sides{2};
  quad_batch_t top_bottom{2};
  quad_batch_t corners{4};

 private:
  const SMainFrame& record() const { return record_ ? *record_ : LoadMainFrame(); }
  const SMainFrame* record_ = nullptr;
  std::shared_ptr<CVirtual> blur_;
};

}  // namespace menu2
