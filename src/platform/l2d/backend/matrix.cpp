// The framework's matrices.
#include <cmath>
#include <cstring>

#include "platform/l2d/l2d_matrix.h"

namespace live2d::framework {

// Builds 4x4 transforms and places a model's canvas in the view. Matrices are stored by column, so
// row r of column c is at c * 4 + r and the translation sits in elements 12 and 13. The mult
// methods put the new transform after the existing one. The layout methods work out translations
// from the current scale, so size has to be set before position.
void L2DMatrix44::identity() {
  for (int i = 0; i < 16; ++i) tr_[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void L2DMatrix44::setMatrix(const float* m) { std::memcpy(tr_, m, sizeof tr_); }

void L2DMatrix44::mul(const float* a, const float* b, float* dst) {
  // The result is built in a local array so that dst may be one of the inputs, as it is in the
  // mult methods below.
  float out[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = sum;
    }
  std::memcpy(dst, out, sizeof out);
}

void L2DMatrix44::multTranslate(float x, float y) {
  float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
  mul(t, tr_, tr_);
}

// Also scales a translation already present: an x offset of 3 becomes 6 under a scale of 2.
void L2DMatrix44::multScale(float x, float y) {
  float s[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  mul(s, tr_, tr_);
}

void L2DMatrix44::multRotateZ(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  float r[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  mul(r, tr_, tr_);
}

void L2DModelMatrix::setWidth(float w) {
  // One factor serves both axes, which keeps the proportions: width 2 for a canvas 1000 wide gives
  // 0.002 and -0.002.
  const float sx = w / width_;
  scale(sx, -sx);
}

void L2DModelMatrix::setHeight(float h) {
  const float sx = h / height_;
  scale(sx, -sx);
}

void L2DModelMatrix::setCenterPosition(float x, float y) {
  centerX(x);
  centerY(y);
}

// The canvas spans 0..width and 0..height in its own units; y grows down
// on the canvas and up in the view, so the y scale is negative.
void L2DModelMatrix::centerX(float x) { translateX(x - width_ * getScaleX() / 2); }
// The negative y scale makes this an upward shift: height 1000, scale -0.002 and y 0 give a
// translation of 1, so the canvas runs from 1 down to -1.
void L2DModelMatrix::centerY(float y) { translateY(y - height_ * getScaleY() / 2); }
void L2DModelMatrix::top(float y) { translateY(y); }
void L2DModelMatrix::bottom(float y) { translateY(y - height_ * getScaleY()); }
void L2DModelMatrix::left(float x) { translateX(x); }
void L2DModelMatrix::right(float x) { translateX(x - width_ * getScaleX()); }

void L2DModelMatrix::setupLayout(const std::map<std::string, float>& layout) {
  if (const auto w = layout.find("width"); w != layout.end()) setWidth(w->second);
  if (const auto h = layout.find("height"); h != layout.end()) setHeight(h->second);
  // The map iterates in key order, so if both are given, top is applied after bottom and right
  // after left.
  for (const auto& [key, value] : layout) {
    if (key == "center_x")
      centerX(value);
    else if (key == "center_y")
      centerY(value);
    else if (key == "top")
      top(value);
    else if (key == "bottom")
      bottom(value);
    else if (key == "left")
      left(value);
    else if (key == "right")
      right(value);
  }
}

}  // namespace live2d::framework
