// Looks of a grid menu's controls: the scroll arrows (buttons), the scroll
// bars and the pulsing selection cursor.
#pragma once

#include <cstdint>

#include "menu2/advancable.h"
#include "menu2/appearance.h"
#include "menu2/image_appearance.h"

namespace menu2 {

// Half-open test of a point against a rectangle {left, top, right, bottom}.
bool InsideRect(const float rect[4], float x, float y);

class CButtonAppearance : public CAppearance {
 public:
  virtual void Bounds(float out[4], const SDrawContext& context) const = 0;
  virtual bool HitTest(float x, float y, const SDrawContext& context) const;
};

// Kinds 0 up, 1 left, 2 down, 3 right arrow; three states drawn at offsets.
class CStandardButtonAppearance : public CButtonAppearance {
 public:
  explicit CStandardButtonAppearance(int kind);
  void Rebuild() override {}
  void Draw(const SDrawContext& context) override;
  void Bounds(float out[4], const SDrawContext& context) const override;

  int32_t state = 0;
  CImageAppearance images[3];
  float cut_width = 0.0f;
  float cut_height = 0.0f;
};

class CScrollBarAppearance : public CAppearance {
 public:
  virtual float LengthFactor() const { return 1.0f; }
  virtual void ThumbBounds(float out[4], const SDrawContext& context) const = 0;
  virtual void BarBounds(float out[4], const SDrawContext& context) const = 0;
  virtual void BeforeThumbBounds(float out[4], const SDrawContext& context) const = 0;
  virtual void AfterThumbBounds(float out[4], const SDrawContext& context) const = 0;
  bool HitThumb(float x, float y, const SDrawContext& context) const;
  bool HitBar(float x, float y, const SDrawContext& context) const;
  bool HitBeforeThumb(float x, float y, const SDrawContext& context) const;
  bool HitAfterThumb(float x, float y, const SDrawContext& context) const;
};

// One bar, built vertical and turned for the horizontal orientation; only the
// thumb and its two caps are drawn ("frame4").
class CStandardScrollBarAppearance : public CScrollBarAppearance {
 public:
  // Margins left, top, right, bottom in halves of the picture's size.
  CStandardScrollBarAppearance(int32_t orientation, float origin_x, float origin_y, const float margins[4]);
  void Rebuild() override;
  void Draw(const SDrawContext& context) override;
  void ThumbBounds(float out[4], const SDrawContext& context) const override;
  void BarBounds(float out[4], const SDrawContext& context) const override;
  void BeforeThumbBounds(float out[4], const SDrawContext& context) const override;
  void AfterThumbBounds(float out[4], const SDrawContext& context) const override;

  void SetRange(int32_t minimum, int32_t maximum);
  void SetPosition(int32_t position);
  void SetThumbRatio(float ratio);
  void SetLength(float length);
  void SetOrientation(int32_t orientation);

  int32_t orientation() const { return orientation_; }
  float length() const { return length_; }
  int32_t minimum() const { return minimum_; }
  int32_t maximum() const { return maximum_; }
  int32_t position() const { return position_; }
  float thumb_ratio() const { return thumb_ratio_; }
  // Thumb offset along the bar (0 for an empty range or no travel).
  float ThumbOffset() const;

  quad_batch_t quads{3};

 private:
  void Area(float top, float bottom, float out[4], const SDrawContext& context) const;
  void Rotate(float x, float y, float* ox, float* oy) const;
  float picture_width() const;
  float picture_height() const;

  int32_t orientation_;
  float length_ = 0.0f;
  int32_t minimum_ = 0;
  int32_t maximum_ = 100;
  float thumb_ratio_ = 0.0f;
  int32_t position_ = 0;
  float origin_[2];
  float margins_[4];
};

class CCursorAppearance : public CAppearance {
 public:
  virtual void SetSize(float width, float height) = 0;
  virtual void Restart() {}
};

// The selection rectangle, pulsing unless steady, added onto what is below.
class CStandardCursorAppearance : public CCursorAppearance, public CAdvancable {
 public:
  CStandardCursorAppearance(float width = 0.0f, float height = 0.0f);
  void Rebuild() override;
  void Draw(const SDrawContext& context) override;
  void SetSize(float width, float height) override;
  void Restart() override;
  void advance(double seconds) override { time += seconds; }

  // The colour of every corner for the current time, before the opacity.
  D3DCOLOR PulseColor() const;

  float width;
  float height;
  bool steady = false;
  int32_t state = 0;
  int32_t cell[2] = {-1, -1};
  D3DCOLOR colours[3] = {0xFF0000A0u, 0x000000A0u, 0x000000A0u};
  DWORD dest_blend = D3DBLEND_ONE;
  double time = 0.0;
  float positions[4][2] = {};
  D3DCOLOR corner_colours[4] = {};
  colored_vertex_t vertices[4] = {};
};

}  // namespace menu2
