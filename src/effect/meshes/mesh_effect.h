// CEffectModel: the effect that shows one procedural mesh (C3DModel) with a
// parameter record of its own, a lifetime and seven tween channels, drawn
// with its own world and texture transforms and render states.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "effect/meshes/mesh_model.h"
#include "effect/tween/tween_types.h"
#include "platform/d3dx9/d3dx9math.h"

class D3DTexture;

// The parameter record of a mesh effect.
struct EffectModelParams {
  float position[3];
  float scale[3];
  float rotation;         // radians about the axis
  uint32_t first_colour;  // ARGB of row 0
  uint32_t last_colour;   // ARGB of the last row
  float uv[4];            // ua, va, ub, vb
};

// The seven animated values of a mesh effect; colours run as r, g, b, a.
struct MeshChannels {
  TweenChannel<3> position;
  TweenChannel<3> scale;
  TweenChannel<1> rotation;
  TweenChannel<4> uv;
  TweenChannel<4> first_colour;
  TweenChannel<4> last_colour;
  TweenChannel<1> opacity;
};

class CEffectModel : public CEffect {
 public:
  // What runs when the lifetime is over: its result is the update's (false
  // ends the effect).
  using EndHandler = bool (*)(CEffectModel& effect);

  // Registers itself (appended for passes 1 and 2); no mesh, no texture,
  // empty channels: the creator builds the mesh and sets the rest.
  CEffectModel(const EffectModelParams& params, int32_t pass, double lifetime);
  // Drops the texture, then gives the mesh's buffers back.
  ~CEffectModel() override;

  bool Update(double step) override;
  bool Draw() override;

  // Scaling, rotation (see the flags) and translation of the current values.
  void WorldMatrix(D3DXMATRIX* out) const;
  // The current texture rectangle as a two-coordinate texture transform.
  void TextureMatrix(D3DXMATRIX* out) const;

  EffectModelParams base;
  double lifetime;
  C3DModel model;
  D3DTexture* texture = nullptr;  // counted
  EffectModelParams current;
  float axis[3] = {0.0f, 1.0f, 0.0f};
  EaseFunc row_colour_easing;
  EaseFunc row_alpha_easing;
  uint8_t face_camera = 0;
  uint8_t align_to_axis = 0;
  uint8_t back_face_culling = 0;
  uint8_t depth_test = 1;
  uint8_t clip_enabled = 0;
  float clip_plane[4] = {};
  DWORD address_mode = 1;  // D3DTADDRESS_WRAP, for U and V
  EndHandler end_handler = nullptr;
  uintptr_t end_data = 0;
  MeshChannels channels;
};
