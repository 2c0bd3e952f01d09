// A look of one textured quad: a picture or a cut of it at a position.
#pragma once

#include "menu2/appearance.h"

namespace menu2 {

class CImageAppearance : public CAppearance {
 public:
  explicit CImageAppearance(float x = 0.0f, float y = 0.0f);
  ~CImageAppearance() override;

  void Rebuild() override;
  void Draw(const SDrawContext& context) override;

  // With a rectangle {left, top, right, bottom} in image pixels the cut is
  // fixed; without one the cut follows the whole image. False (and no image)
  // when the texture has no device texture.
  bool SetImage(texture_ptr_t texture, const float rect[4]);
  // Keeps the current mode: the whole image, or the current rectangle.
  bool SetImage(texture_ptr_t texture);
  void SetPosition(float x, float y);

  const texture_ptr_t& image() const { return texture_; }
  bool whole_image() const { return whole_image_; }
  const float* source_rect() const { return rect_; }
  float u_scale() const { return u_scale_; }
  float v_scale() const { return v_scale_; }
  float x() const { return x_; }
  float y() const { return y_; }
  // Corner i (top-left, top-right, bottom-right, bottom-left) after a rebuild.
  const textured_vertex_t& corner(int i) const { return vertices_[i]; }

 private:
  texture_ptr_t texture_;
  IDirect3DBaseTexture9* device_texture_ = nullptr;
  bool whole_image_ = true;
  float rect_[4] = {0, 0, 0, 0};
  float u_scale_ = 1.0f;
  float v_scale_ = 1.0f;
  float x_;
  float y_;
  float positions_[4][3] = {};
  textured_vertex_t vertices_[4] = {};
};

}  // namespace menu2
