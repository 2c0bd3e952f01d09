// The environment of a 3-D field: background and sky, camera start, limits and
// easing, projection, eight lights, ambient colour, fog, shadow, shadow-map and
// glare settings, with their defaults (the field's environment file changes
// them) and the operations that put camera, lights, ambient and fog on the
// device.
#pragma once

#include <string>

#include "core/graphic/defaults.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

// A camera: the point looked at (x, y, z), the turn about the vertical (yaw,
// radians), the elevation (pitch, radians) and the distance.
struct SFieldCamera : plovik::graphic::raw_camera_t {
  SFieldCamera() : raw_camera_t{0, 0, 0, 0, 0, 0} {}
  SFieldCamera(const plovik::graphic::raw_camera_t& camera) : raw_camera_t(camera) {}
  SFieldCamera(float x, float y, float z, float axis, float angle, float zoom)
      : raw_camera_t{x, y, z, axis, angle, zoom} {}

  // The origin moved by (0, 0, −zoom), turned by the angle about x and the
  // axis about y, then moved to (x, y, z).
  static D3DXVECTOR3 GetEye(const SFieldCamera& camera);
};

struct SFieldEnvironment {
  // Every default; the aspect is the configured screen width ÷ height.
  SFieldEnvironment();

  // Moves the camera toward `target` over `elapsed` seconds measured in
  // units of `unit` seconds; each component with a speed s above 1 by
  // (target − value) ÷ (s ÷ (elapsed ÷ unit) + 1), the others at once. A unit
  // of 0 takes the target and answers false; else whether a component with s
  // above 1 is still more than 0.01 away.
  bool ApproachCamera(double elapsed, double unit, const SFieldCamera& target);
  // The same for field of view, aspect, near and far with projection_speed.
  bool ApproachProjection(double elapsed, double unit, const _FLDPERS& target);

  // Eye and look-at (plus camera_offset, shaken by `shake` with the program's
  // random engine) on the Direct3D application.
  void ApplyView() const;
  // LIGHTING, and every light that is on set and every light enabled or not,
  // diffuse and ambient colours times a brightness other than 1.
  void ApplyLights() const;
  // AMBIENT: the ambient colour times the brightness.
  void ApplyAmbient() const;
  // FOGENABLE and, when on, linear vertex fog (table fog when the device
  // cannot do vertex fog), colour, range fog and the range.
  void ApplyFog() const;

  std::string bg_image;
  float bg_image_value1 = 1.0f;
  float bg_image_value2 = 1.0f;
  D3DCOLOR bg_color = 0;
  int bg_form = 0;  // 0 flat, 1 pipe, 2 sphere, 3 landscape
  float bg_form_value = 0.0f;
  std::string sky;
  float sky_extent_x = 1000.0f;
  float sky_height = 100.0f;
  float sky_extent_z = 1000.0f;
  float sky_repeat = 9.0f;
  float sky_scroll_u = 0.0f;
  float sky_scroll_v = 0.0f;
  int glare_count1 = 0;
  int glare_count2 = 0;
  float glare_a = 0.0f;
  float glare_b = 0.0f;
  float glare_c = 0.0f;
  float shake = 0.0f;  // set by the owner: the look-at point is shaken
  SFieldCamera camera_min;
  SFieldCamera camera_max;
  SFieldCamera camera_speed;  // easing factor per component
  D3DXVECTOR3 camera_offset{0, 0, 0};
  float projection_speed[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  SFieldCamera camera;  // the start; afterwards the live camera
  _FLDPERS perspective;
  int light_switch[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  D3DLIGHT9 lights[8];
  D3DCOLOR ambient = 0xFF000000;
  int specular = 0;
  int fog = 0;
  D3DCOLOR fog_color = 0;
  float fog_start = 0.0f;
  float fog_end = 0.0f;
  float fog_base = 0.0f;  // set by the owner: the fog follows the zoom
  float shadow1 = 0.0f;
  float shadow2 = 0.0f;
  float shadow3 = 0.1f;
  float shadowmap1 = 0.0f;
  float shadowmap2 = 0.0f;
  float brightness = 1.0f;  // set by the owner
};

// The "ScreenWidth" ÷ "ScreenHeight" settings as they stand.
float ScreenSettingsAspect();
