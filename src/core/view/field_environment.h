// The environment of a 3-D field as the view uses it: camera and perspective
// with their smoothing divisors, shake amplitude, look-at offset, lights,
// ambient colour, fog and specular switch. The field's environment file sets
// these over the defaults.
#pragma once

#include "core/graphic/defaults.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

struct SFieldEnvironment {
  // Defaults; the aspect is the configured screen width ÷ height.
  SFieldEnvironment();

  // Each component moves toward the target: at once when the reference step
  // is 0 or its divisor is at most 1, else (when elapsed > 0) by
  // (target − value) ÷ (divisor ÷ (elapsed ÷ reference) + 1). Whether any
  // component is still more than 0.01 away.
  bool SmoothCamera(double elapsed, double reference, const plovik::graphic::raw_camera_t& target);
  bool SmoothPerspective(double elapsed, double reference, const _FLDPERS& target);

  // Eye and look-at (plus the look-at offset, shaken by the shake amplitude
  // with the program-wide random engine) on the Direct3D application.
  void ApplyCamera();
  // LIGHTING on when any light is on; every enabled light set and enabled,
  // its colours scaled by a brightness other than 1.
  void ApplyLights() const;
  // AMBIENT: the ambient colour times the brightness, clamped to 255.
  void ApplyAmbient() const;
  // FOGENABLE, and when on the fog mode, colour and range.
  void ApplyFog() const;

  // The environment file's camera value: target x, y, z, yaw, pitch, distance.
  void SetCamera(const float values[6]);

  plovik::graphic::raw_camera_t camera;
  float camera_divisors[6];  // per camera component, in camera order
  _FLDPERS perspective;
  float perspective_divisors[4];
  float shake;
  D3DXVECTOR3 look_at_offset;
  D3DLIGHT9 lights[8];
  bool light_enabled[8];
  float brightness;
  D3DCOLOR ambient;
  bool fog;
  DWORD fog_mode;
  D3DCOLOR fog_color;
  float fog_start, fog_end;
  bool specular;
};
