// The 3-D layer's view: the field's environment as loaded, the smoothed
// environment in use, the target camera and perspective it moves toward with
// their defaults and default rates, the developer camera offset, the fading
// camera shakes and the scene light table. Stepped once per advance, applied
// to the device before drawing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/core.h"
#include "core/graphic/defaults.h"
#include "core/graphic/shared_unique.h"
#include "core/view/field_environment.h"

namespace plovik::core {

class has_3d_t::view_t {
 public:
  struct shake_t {
    float current;
    float start;
    double elapsed;
    double duration;
  };

  // The values a NaN restores: the field camera's yaw, pitch and distance
  // and the field's lens (field of view, far plane), as reset_to_field took
  // them.
  struct defaults_t {
    std::array<float, 3> view{};
    std::array<float, 2> lens{};
  };
  // The rates a NaN rate stands for (see set_target for what a rate is).
  struct default_rates_t {
    std::array<float, 3> look_at{1, 1, 1};
    std::array<float, 3> view{1, 1, 1};
    std::array<float, 2> lens{1, 1};
  };
  // One scene light: on while `enabled` is not 0. The table goes to the
  // device after the field's own eight lights, at indices 8 to 15.
  struct scene_light_t {
    int32_t enabled = 0;
    D3DLIGHT9 light{};
  };
  static constexpr DWORD kSceneLightBase = 8;

  view_t();

  // Makes the field's environment current (its field of view widened on
  // screens narrower than 16:9) and the targets equal to it.
  void reset_to_field();
  // Smooths toward the targets (reference step 1/60 s) and fades the shakes.
  void step(double seconds);
  // Camera, projection, identity world and default viewport on the device.
  void apply();
  void step_and_apply(double seconds) {
    step(seconds);
    apply();
  }

  // The target camera's target point moves to `at`; the x, y and z smoothing
  // divisors become the ones given. A divisor is the camera's lag in frames
  // of 1/60 s: each step closes (target − current) ÷ (r ÷ (step × 60) + 1);
  // 1 or less jumps.
  void set_target(const D3DXVECTOR3& at, float divisor) { set_target(at, divisor, divisor, divisor); }
  void set_target(const D3DXVECTOR3& at, float dx, float dy, float dz);
  void set_target(const D3DXVECTOR3& at, const float divisors[3]) {
    set_target(at, divisors[0], divisors[1], divisors[2]);
  }
  // The camera goal: `at` with one rate for the three axes, with a rate per
  // axis, or with the default look-at rates.
  void set_camera(float rate, const D3DXVECTOR3& at) { set_target(at, rate); }
  void move_camera(const D3DXVECTOR3& at, const D3DXVECTOR3& rates) {
    set_target(at, rates.x, rates.y, rates.z);
  }
  void move_camera_default(const D3DXVECTOR3& at) { set_target(at, default_rates.look_at.data()); }
  D3DXVECTOR3 goal() const;

  // View parameter `index` (0 yaw, 1 pitch, 2 distance) of the target camera
  // := its default plus `offset`; its rate := `rate`, the default rate for
  // NaN.
  void set_view_offset(size_t index, float offset, float rate);
  // Lens parameter `index` (0 field of view, 1 far plane) of the target
  // perspective := `value`; its rate as for set_view_offset.
  void set_lens(size_t index, float value, float rate);

  // Copies a light into slot 0 to 7 of the scene table and switches it on;
  // false above 7.
  bool set_light(uint32_t slot, const D3DLIGHT9& light);
  // The first slot that is off, -1 when all eight are on.
  int32_t free_light_slot() const;
  // The scene table on the device: every slot that is on, and off what was
  // on at the previous call; lighting on while any light is.
  void apply_scene_lights();
  // A shake of `amplitude` fading linearly to 0 over `seconds`.
  void add_shake(float amplitude, double seconds);

  // Whether the offset is the shared null camera (no offset).
  bool has_offset() const { return offset != graphic::null_camera(); }

  SFieldEnvironment field;
  SFieldEnvironment current;
  std::shared_ptr<_FLDPERS> target_perspective;
  std::shared_ptr<_FLDPERS> layer_perspective;
  std::shared_ptr<graphic::raw_camera_t> target_camera;
  std::shared_ptr<graphic::raw_camera_t> offset;
  std::shared_ptr<graphic::raw_camera_t> layer_camera;
  graphic::raw_camera_t working{};
  std::vector<shake_t> shakes;
  defaults_t defaults;
  default_rates_t default_rates;
  std::array<scene_light_t, 8> lights{};

 private:
  uint32_t lights_on_device_ = 0;  // bit i: scene slot i was enabled
};

// Camera and lens parameters a caller set, one flag each: a number sets the
// parameter (a view parameter as an offset from its default) and the flag;
// NaN with the flag set restores the default and clears it; NaN with the
// flag clear leaves the parameter alone.
void update_view(has_3d_t::view_t& view, const std::array<float, 3>& values, float rate,
                 std::array<uint8_t, 3>& sticky);
void update_lens(has_3d_t::view_t& view, const std::array<float, 2>& values, float rate,
                 std::array<uint8_t, 2>& sticky);

// A pitch is kept within these bounds; a distance at least kMinDistance.
constexpr float kMaxPitch = 1.5706217f;
constexpr float kMinDistance = 1.1920929e-7f;

// Copy-on-write of the view's shared records (graphic::shared_unique):
// `record` becomes its own copy when another owner shares it, a default
// (all 0) record when empty.
template <class T>
T& copy_on_write(std::shared_ptr<T>& record) {
  return graphic::shared_unique(record);
}

}  // namespace plovik::core
