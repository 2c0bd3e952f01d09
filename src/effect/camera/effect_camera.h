// The effect layer's copy of the camera: render items are projected on the
// CPU, so the view-projection, the viewport mapping, a pixel scale for sizes
// and the fog settings are captured once per drawn frame. Large effects may
// also drive the real camera through the camera animation, a path of keys
// sampled over time.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/tween/tween_types.h"
#include "platform/d3dx9/d3dx9math.h"

// D3D fog modes as the camera keeps them.
constexpr int32_t kEffectFogExp = 1;
constexpr int32_t kEffectFogExp2 = 2;
constexpr int32_t kEffectFogLinear = 3;

struct EffectCamera {
  uint8_t set_up = 0;
  uint8_t second_flag = 0;
  // Fog as captured: enabled, mode, density (exponential modes) or start
  // (linear), end, colour.
  uint8_t fog_enabled = 0;
  int32_t fog_mode = 0;
  float fog_density_or_start = 0;
  float fog_end = 0;
  uint32_t fog_colour = 0;
  // Angles of the viewing direction.
  float yaw = 0, pitch = 0, roll = 0;
  D3DXVECTOR3 direction{0, 0, 1};
  D3DXVECTOR3 right{1, 0, 0};
  float distance = 0;
  D3DXMATRIX view_projection;
  // Pixels of one world unit at depth 1.
  float pixel_scale = 0;
  float half_width = 0, half_height = 0;
  // Viewport mapping: screen x = (ndc x + offset_x) × half width.
  float offset_x = 1, offset_y = 1;

  // Captures fog and viewport, then Update; marks the camera set up.
  void Setup();
  // Direction, angles, right vector, pixel scale and view-projection from the
  // application's current look-at and matrices.
  void Update();
  // The screen point of a clip-space position: x and y by the viewport
  // mapping, z = Z / W and rhw = 1 / W, in that order.
  void ScreenPoint(const D3DXVECTOR4& clip, float out[4]) const;
  // The colour with the vertex fog factor of depth z in its alpha byte; the
  // colour unchanged when fog has no known mode.
  uint32_t FogFactor(float depth, uint32_t colour) const;
  // Reads the device's fog state (disabled when a read fails).
  void CaptureFog();
  // The camera's turn: its yaw about the world's y axis, then its pitch
  // (tilted further by `extra_pitch`) about its right axis and its roll
  // about its view direction.
  D3DXMATRIX Orientation(float extra_pitch = 0.0f) const;
};

extern EffectCamera effect_camera;

// One camera setting: 13 floats (target, three further, up, yaw, pitch, one
// further, distance) and a word that is not interpolated.
struct CameraKey {
  float target[3] = {};
  float extra[3] = {};
  float up[3] = {0, 1, 0};
  float yaw = 0;
  float pitch = 0;
  float extra2 = 0;
  float distance = 0;
  uint32_t word = 0;

  static constexpr int kFloats = 13;
  float* floats() { return target; }
  const float* floats() const { return target; }
  CameraKey& operator+=(const CameraKey& o);
  CameraKey& operator-=(const CameraKey& o);
  CameraKey& operator*=(float s);
};
static_assert(sizeof(CameraKey) == 14 * 4, "a camera key is 13 floats and a word");

// The effect camera's animation: a key path over fractions 0..1 of a move.
struct EffectCameraAnimation {
  std::vector<CameraKey> keys;
  std::vector<double> times;
  double elapsed = 0;
  double duration = 0;
  double stored_duration = 0;
  EaseFunc ease = nullptr;
  CameraKey pose;
  // The path is on.
  bool active = false;

  // The key at fraction t of the path into `out` (unchanged without keys).
  void SampleKeys(CameraKey& out, double t) const;
  void Sample(CameraKey& out, double t) const { SampleKeys(out, t); }
  // One frame of the move: while the duration is not 0 the fraction advances
  // and the pose follows it; the move ends when the fraction reaches 1.
  void Advance(double step);
  // Puts the pose on the device camera when the path is on and has keys.
  void Apply() const;
};

extern EffectCameraAnimation effect_camera_animation;

// Empties the path and stops it; the camera stays where it is.
void ResetEffectCamera();
