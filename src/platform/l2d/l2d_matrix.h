// The framework's matrices: a 4x4 transform (column vectors, stored by
// columns, which is also the Direct3D row-vector layout), the model matrix
// with its layout keys and the view matrix with its screen rectangles.
#pragma once

#include <map>
#include <string>

namespace live2d::framework {

class L2DMatrix44 {
 public:
  L2DMatrix44() { identity(); }
  virtual ~L2DMatrix44() = default;

  void identity();
  void setMatrix(const float* m);
  const float* getArray() const { return tr_; }
  float* getArray() { return tr_; }
  // dst = a * b (b applied first to a point).
  static void mul(const float* a, const float* b, float* dst);

  // Each of these acts after the current transform on a point.
  void multTranslate(float x, float y);
  void multScale(float x, float y);
  void multRotateZ(float radians);
  void translate(float x, float y) { tr_[12] = x, tr_[13] = y; }
  void translateX(float x) { tr_[12] = x; }
  void translateY(float y) { tr_[13] = y; }
  void scale(float x, float y) { tr_[0] = x, tr_[5] = y; }
  float getScaleX() const { return tr_[0]; }
  float getScaleY() const { return tr_[5]; }
  float getTranslateX() const { return tr_[12]; }
  float getTranslateY() const { return tr_[13]; }
  float transformX(float x) const { return tr_[0] * x + tr_[12]; }
  float transformY(float y) const { return tr_[5] * y + tr_[13]; }
  float invertTransformX(float x) const { return (x - tr_[12]) / tr_[0]; }
  float invertTransformY(float y) const { return (y - tr_[13]) / tr_[5]; }

 protected:
  float tr_[16];
};

// Places a canvas of the model's size in view units.
class L2DModelMatrix : public L2DMatrix44 {
 public:
  L2DModelMatrix(float width, float height) : width_(width), height_(height) {}
  // Scales so the canvas is `w` (or `h`) wide (high), keeping its aspect.
  void setWidth(float w);
  void setHeight(float h);
  void setPosition(float x, float y) { translate(x, y); }
  void setCenterPosition(float x, float y);
  void centerX(float x);
  void centerY(float y);
  void top(float y);
  void bottom(float y);
  void left(float x);
  void right(float x);
  // Applies "width" and "height" first, then "center_x", "center_y",
  // "top", "bottom", "left", "right"; other keys are ignored.
  void setupLayout(const std::map<std::string, float>& layout);
  float getWidth() const { return width_; }
  float getHeight() const { return height_; }

 private:
  float width_, height_;
};

// The view: screen and maximum rectangles and the scale limits.
class L2DViewMatrix : public L2DMatrix44 {
 public:
  void setScreenRect(float left, float right, float bottom, float top) {
    screenLeft_ = left, screenRight_ = right, screenBottom_ = bottom, screenTop_ = top;
  }
  void setMaxScreenRect(float left, float right, float bottom, float top) {
    maxLeft_ = left, maxRight_ = right, maxBottom_ = bottom, maxTop_ = top;
  }
  void setMaxScale(float s) { maxScale_ = s; }
  void setMinScale(float s) { minScale_ = s; }
  float getMaxScale() const { return maxScale_; }
  float getMinScale() const { return minScale_; }
  float getScreenLeft() const { return screenLeft_; }
  float getScreenRight() const { return screenRight_; }
  float getScreenBottom() const { return screenBottom_; }
  float getScreenTop() const { return screenTop_; }
  float getMaxLeft() const { return maxLeft_; }
  float getMaxRight() const { return maxRight_; }
  float getMaxBottom() const { return maxBottom_; }
  float getMaxTop() const { return maxTop_; }

 private:
  float screenLeft_ = 0, screenRight_ = 0, screenBottom_ = 0, screenTop_ = 0;
  float maxLeft_ = 0, maxRight_ = 0, maxBottom_ = 0, maxTop_ = 0;
  float maxScale_ = 1, minScale_ = 1;
};

}  // namespace live2d::framework
