/*
 * Animates and draws a mesh effect. Update evaluates the channels from the unchanging base
 * parameters into the current ones and recolours the model only when a packed colour or alpha
 * differs from the last one. Draw then builds the world and texture matrices from the current
 * values, sets the device states and draws the model. Colours are handled before opacity, because
 * opacity replaces the alpha that the colour step stored.
 */
#include "effect/meshes/mesh_effect.h"

#include <cmath>
#include <cstring>

#include "core/graphic/state_keepers.h"
#include "effect/camera/effect_camera.h"
#include "effect/render/primitive.h"
#include "effect/render/state_scopes.h"
#include "effect/tween/easing.h"
#include "field/geometry.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"

namespace {

// trunc(alpha × v), kept in 0..255 (NaN as 0).
int32_t mesh_scaled_alpha(uint32_t argb, float v) {
  // An alpha of 128 at v = 0.5 gives 64. The range is checked before the conversion, since casting
  // an out-of-range double to an integer is undefined.
  const double a = std::trunc(static_cast<double>(static_cast<float>(argb >> 24) * v));
  if (!(a > 0)) return 0;
  return a >= 255 ? 255 : static_cast<int32_t>(a);
}

// The alpha must already be in 0..255, as mesh_scaled_alpha ensures; the colour bits are kept.
uint32_t mesh_with_alpha(uint32_t argb, int32_t alpha) {
  return (argb & 0x00FFFFFFu) | static_cast<uint32_t>(alpha) << 24;
}

}  // namespace

CEffectModel::CEffectModel(const EffectModelParams& params, int32_t pass, double lifetime_seconds)
    : CEffect(pass),
      base(params),
      lifetime(lifetime_seconds),
      current(params),
      row_colour_easing(EaseLinear),
      row_alpha_easing(EaseLinear) {
  Register(kRegisterPassOrder);
}

CEffectModel::~CEffectModel() {
  if (texture) texture->Release();
  texture = nullptr;
}

// At the end of the lifetime the end handler, if set, decides the return value, and no channel
// runs in that call.
bool CEffectModel::Update(double) {
  // A lifetime that is not a number ends the effect too.
  if (!(elapsed < lifetime)) return end_handler ? end_handler(*this) : false;
  // Each channel gets the base value as input and writes the current one, so results do not build
  // up from frame to frame.
  channels.position.run(current.position, base.position, elapsed, lifetime);
  channels.scale.run(current.scale, base.scale, elapsed, lifetime);
  channels.rotation.run(&current.rotation, &base.rotation, elapsed, lifetime);
  channels.uv.run(current.uv, base.uv, elapsed, lifetime);

  if (!channels.first_colour.empty() || !channels.last_colour.empty()) {
    float first_base[4], last_base[4], first[4], last[4];
    UnpackColor(base.first_colour, first_base);
    UnpackColor(base.last_colour, last_base);
    // Starting from the base colours gives a channel that is empty its plain base value when only
    // the other one is animated.
    std::memcpy(first, first_base, sizeof first);
    std::memcpy(last, last_base, sizeof last);
    channels.first_colour.run(first, first_base, elapsed, lifetime);
    channels.last_colour.run(last, last_base, elapsed, lifetime);
    const uint32_t first_packed = PackColor(first), last_packed = PackColor(last);
    // The comparison is on packed colours, so a change too small to alter a packed value does not
    // touch the model.
    if (first_packed != current.first_colour || last_packed != current.last_colour) {
      if (first_packed == last_packed)
        model.SetColor(first_packed);
      else
        model.SetRowColor(row_colour_easing, first, last);
    }
    current.first_colour = first_packed;
    current.last_colour = last_packed;
  }

  if (!channels.opacity.empty()) {
    const float one = 1.0f;
    float v = one;
    // Opacity is a factor on the base alpha, with 1 as its own base value.
    channels.opacity.run(&v, &one, elapsed, lifetime);
    const int32_t first = mesh_scaled_alpha(base.first_colour, v),
                  last = mesh_scaled_alpha(base.last_colour, v);
    // The alpha compared here may have just been written by the colour step. If it differs from
    // the scaled base alpha, the model is set again, so opacity has the last word.
    if (first != static_cast<int32_t>(current.first_colour >> 24) ||
        last != static_cast<int32_t>(current.last_colour >> 24)) {
      if (first == last)
        model.SetAlpha(first);
      else
        model.SetRowAlpha(first, last, row_alpha_easing);
    }
    current.first_colour = mesh_with_alpha(current.first_colour, first);
    current.last_colour = mesh_with_alpha(current.last_colour, last);
  }
  return true;
}

// Matrices act on row vectors, so the mesh is scaled along its own axes, then rotated, then turned
// to the camera. Position is added last to the translation row and is therefore neither scaled nor
// rotated.
void CEffectModel::WorldMatrix(D3DXMATRIX* out) const {
  static constexpr float kOrigin[3] = {0.0f, 0.0f, 0.0f};
  D3DXMATRIX rotation;
  ItemAxisMatrix(&rotation, axis, align_to_axis != 0, current.rotation, kOrigin);
  if (face_camera) {
    D3DXMATRIX turn;
    RotateOnto(&turn, D3DXVECTOR3(0, 1, 0), -effect_camera.direction);
    D3DXMatrixMultiply(&rotation, &rotation, &turn);
  }
  D3DXMATRIX scaling;
  D3DXMatrixScaling(&scaling, current.scale[0], current.scale[1], current.scale[2]);
  D3DXMatrixMultiply(out, &scaling, &rotation);
  out->_41 += current.position[0];
  out->_42 += current.position[1];
  out->_43 += current.position[2];
}

void CEffectModel::TextureMatrix(D3DXMATRIX* out) const {
  // Maps 0..1 onto the current rectangle: with u from 0.25 to 0.5 the scale is 0.25 and the shift
  // 0.25, so u = 1 becomes 0.5.
  D3DXMatrixScaling(out, current.uv[2] - current.uv[0], current.uv[3] - current.uv[1], 1.0f);
  // Two-coordinate texture transforms take their translation in the third row.
  out->_31 = current.uv[0];
  out->_32 = current.uv[1];
}

bool CEffectModel::Draw() {
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!device) return true;
  D3DXMATRIX world, texture_matrix;
  WorldMatrix(&world);
  plovik::graphic::set_world_transform(world);
  TextureStageScope texture_flags(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  TextureMatrix(&texture_matrix);
  device->SetTransform(D3DTS_TEXTURE0, &texture_matrix);
  D3D_SetTexture(0, texture);  // logs a failure itself; the mesh is drawn all the same
  RenderStateScope cull(D3DRS_CULLMODE, back_face_culling ? D3DCULL_CCW : D3DCULL_NONE);
  RenderStateScope depth(D3DRS_ZENABLE, depth_test ? TRUE : FALSE);
  SamplerStateScope address_u(0, D3DSAMP_ADDRESSU, address_mode);
  SamplerStateScope address_v(0, D3DSAMP_ADDRESSV, address_mode);
  if (clip_enabled) {
    device->SetClipPlane(0, clip_plane);
    // This scope object lives only inside the braces, so the model has to be drawn within them for
    // clipping to apply.
    RenderStateScope clip(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
    model.Draw();
  } else {
    model.Draw();
  }
  return true;
}
