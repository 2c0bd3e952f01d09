/*
 * Draws one picture, or a cut of it, as a textured quad. SetImage stores the texture with factors
 * that turn picture pixels into texture coordinates, Rebuild makes unmapped corners from the
 * position and the cut, and Draw maps those corners through the context. Draw therefore needs a
 * Rebuild after a new image or position.
 */
#include "menu2/image_appearance.h"

#include <algorithm>
#include <cfloat>

#include "core/graphic/graphic_device.h"
#include "framework/graphics/d3d_texture.h"
#include "menu2/render_guards.h"

namespace menu2 {

CImageAppearance::CImageAppearance(float x, float y) : x_(x), y_(y) {
  for (auto& v : vertices_) v = {0, 0, 0, 1.0f, 0xFFFFFFFFu, 0, 0};
}

CImageAppearance::~CImageAppearance() {
  // This pointer holds a reference of its own, apart from the shared texture_.
  if (device_texture_) device_texture_->Release();
}

bool CImageAppearance::SetImage(texture_ptr_t texture, const float rect[4]) {
  if (texture && texture->texture) {
    // The new reference first: the old and new may be the same texture.
    texture->texture->AddRef();
    if (device_texture_) device_texture_->Release();
    device_texture_ = texture->texture;
    // A picture 200 wide held in 100 texels of a 128 wide surface gives 100 / 128 / 200, so pixel
    // 200 maps to 0.78125. Unused surface beyond the picture is thus left out.
    const auto scale = [](int32_t loaded, int32_t surface, int32_t logical) {
      if (surface <= 0 || logical <= 0) return 1.0f;
      return std::max(FLT_MIN, static_cast<float>(loaded) / surface / logical);
    };
    u_scale_ = scale(texture->used_width, texture->texture_width, texture->source_width);
    v_scale_ = scale(texture->used_height, texture->texture_height, texture->source_height);
    if (rect) {
      std::copy(rect, rect + 4, rect_);
      whole_image_ = false;
    } else {
      whole_image_ = true;
      rect_[0] = rect_[1] = 0.0f;
      rect_[2] = static_cast<float>(texture->source_width);
      rect_[3] = static_cast<float>(texture->source_height);
    }
    texture_ = std::move(texture);
    MarkDirty();
    return true;
  }
  // A failed call also drops a fixed cut, so the next one-argument SetImage takes the whole
  // picture.
  std::fill(rect_, rect_ + 4, 0.0f);
  whole_image_ = true;
  u_scale_ = v_scale_ = 1.0f;
  if (device_texture_) device_texture_->Release();
  device_texture_ = nullptr;
  texture_.reset();
  return false;
}

bool CImageAppearance::SetImage(texture_ptr_t texture) {
  if (whole_image_) return SetImage(std::move(texture), nullptr);
  // Copied to a local because the callee writes rect_ while reading its argument.
  const float rect[4] = {rect_[0], rect_[1], rect_[2], rect_[3]};
  return SetImage(std::move(texture), rect);
}

void CImageAppearance::SetPosition(float x, float y) {
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  MarkDirty();
}

void CImageAppearance::Rebuild() {
  if (!device_texture_) return;
  const int32_t x0 = static_cast<int32_t>(x_ + 0.5f);
  const int32_t y0 = static_cast<int32_t>(y_ + 0.5f);
  // Measured from the rounded x0, so a whole-pixel cut keeps its width wherever it lies: x 10.6
  // and width 20 give 11 to 31, then 10.5 to 30.5 after the half-pixel shift.
  const int32_t x1 = static_cast<int32_t>(rect_[2] - rect_[0] + x0 + 0.5f);
  const int32_t y1 = static_cast<int32_t>(rect_[3] - rect_[1] + y0 + 0.5f);
  const float xs[4] = {static_cast<float>(x0), static_cast<float>(x1), static_cast<float>(x1),
                       static_cast<float>(x0)};
  const float ys[4] = {static_cast<float>(y0), static_cast<float>(y0), static_cast<float>(y1),
                       static_cast<float>(y1)};
  const float us[4] = {rect_[0] * u_scale_, rect_[2] * u_scale_, rect_[2] * u_scale_, rect_[0] * u_scale_};
  const float vs[4] = {rect_[1] * v_scale_, rect_[1] * v_scale_, rect_[3] * v_scale_, rect_[3] * v_scale_};
  for (int i = 0; i < 4; ++i) {
    positions_[i][0] = xs[i] - 0.5f;
    positions_[i][1] = ys[i] - 0.5f;
    positions_[i][2] = 0.0f;
    vertices_[i] = {positions_[i][0], positions_[i][1], 0.0f, 1.0f, 0xFFFFFFFFu, us[i], vs[i]};
  }
}

void CImageAppearance::Draw(const SDrawContext& context) {
  IDirect3DDevice9* device = plovik::graphic::device();
  if (!device || !device_texture_ || context.opacity <= 0.0f) return;
  const D3DCOLOR color = OpacityColor(context.opacity);
  for (int i = 0; i < 4; ++i) {
    // Mapping starts from positions_ each time, so repeated draws do not compound the transform.
    // Afterwards vertices_ holds mapped corners until the next Rebuild.
    context.Map(positions_[i][0], positions_[i][1], &vertices_[i].x, &vertices_[i].y);
    vertices_[i].color = color;
  }
  fvf_guard_t fvf(kTexturedFvf);
  texture_guard_t texture(device_texture_);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices_, sizeof(textured_vertex_t));
}

}  // namespace menu2
