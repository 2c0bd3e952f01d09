/*
 * Turns widget corners into screen-space vertices and draws them as triangle fans. place_corners
 * fills the position and rhw of each vertex and leaves colour and texture coordinates to the
 * caller, who then passes the array to a fan call. screen_box_t serves looks that need just a
 * rounded rectangle: track stores the transform that place uses, so it goes first.
 */
#include "widget/draw_helpers.h"

#include <cstring>

#include "core/graphic/defaults.h"
#include "core/graphic/geometry.h"
#include "core/graphic/graphic_device.h"
#include "core/graphic/state_keepers.h"

namespace plovik::widget {

uint32_t scale_alpha(uint32_t color, double factor) {
  if (factor == 1.0) return color;
  // Half of 0x80 gives 64, so 0x80FFFFFF becomes 0x40FFFFFF. The range is tested before the cast,
  // because converting an out-of-range double to an unsigned integer is undefined.
  const double scaled = static_cast<double>(color >> 24) * factor;
  uint32_t alpha = 0;
  if (scaled >= 255.0)
    alpha = 255;
  else if (scaled > 0.0)
    alpha = static_cast<uint32_t>(scaled);  // NaN fails both tests and stays 0
  return (color & 0x00FFFFFFu) | (alpha << 24);
}

bool is_identity(const draw::state_t& state) {
  // A missing transform counts as identity. Another matrix object with identity values does not,
  // and goes through the full transform.
  return !state.transform || state.transform.get() == graphic::identity_matrix().get();
}

void place_corners(const draw::state_t& state, const D3DXVECTOR3* corners, size_t count, void* vertices,
                   size_t stride, bool snap) {
  if (is_identity(state))
    graphic::copy_strided(vertices, corners, count, stride, sizeof(D3DXVECTOR3), sizeof(D3DXVECTOR3));
  else
    D3DXVec3TransformCoordArray(static_cast<D3DXVECTOR3*>(vertices), static_cast<unsigned>(stride), corners,
                                sizeof(D3DXVECTOR3), state.transform.get(), static_cast<unsigned>(count));
  auto* bytes = static_cast<uint8_t*>(vertices);
  for (size_t i = 0; i < count; ++i) {
    float* v = reinterpret_cast<float*>(bytes + i * stride);
    // Snapping precedes the half-pixel shift that Direct3D 9 needs to line texels up with pixels:
    // 10.4 becomes 10, then 9.5. The other way round, 9.9 would round to 10 and lose the shift.
    if (snap) {
      v[0] = round_even(v[0]);
      v[1] = round_even(v[1]);
    }
    v[0] -= 0.5f;
    v[1] -= 0.5f;
    // This is the fourth float, so the stride must be at least 16 bytes.
    v[3] = 1.0f;
  }
}

void draw_color_fan(const color_vertex_t* vertices, UINT primitives) {
  IDirect3DDevice9* device = graphic::device();
  if (!device) return;
  graphic::fvf_keeper_t fvf(kColorFvf);
  graphic::stage0_texture_clearer_t texture;
  // A fan reads primitives + 2 vertices from the array, so a quad is 2 primitives and 4 vertices.
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, primitives, vertices, sizeof(color_vertex_t));
}

void draw_texture_fan(const texture_vertex_t* vertices, UINT primitives, IDirect3DBaseTexture9* texture,
                      bool linear_filter) {
  IDirect3DDevice9* device = graphic::device();
  if (!device) return;
  graphic::fvf_keeper_t fvf(kTextureFvf);
  graphic::stage0_texture_clearer_t kept;
  if (texture) device->SetTexture(0, texture);
  if (linear_filter) {
    // The keeper restores the filter at the end of its scope, so the draw has to happen inside
    // this block.
    graphic::texture_filter_keeper_t filter(D3DTEXF_LINEAR);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, primitives, vertices, sizeof(texture_vertex_t));
  } else {
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, primitives, vertices, sizeof(texture_vertex_t));
  }
}

}  // namespace plovik::widget

#include "widget/properties.h"

namespace plovik::widget {

bool screen_box_t::track(const draw::state_t& state) {
  D3DXVECTOR3 s, t;
  D3DXQUATERNION rotation;
  if (!draw::decompose(state.transform, s, rotation, t)) return false;
  // Rotation is not compared, since place uses only scale and translation. A transform that cannot
  // be decomposed leaves the kept one as it was.
  if (s.x == scale.x && s.y == scale.y && s.z == scale.z && t.x == translation.x && t.y == translation.y &&
      t.z == translation.z)
    return false;
  scale = s;
  translation = t;
  return true;
}

void screen_box_t::place(const rect_t& rect) {
  // The size is rounded apart from the position, so moving a box by fractions of a pixel does not
  // change its width or height.
  width = round_even((rect.right - rect.left) * scale.x);
  height = round_even((rect.bottom - rect.top) * scale.y);
  x = round_even(scale.x * rect.left + translation.x);
  y = round_even(scale.y * rect.top + translation.y);
}

bool& frame_blur_switch() {
  static bool on = false;
  return on;
}

}  // namespace plovik::widget
