// The 3-D layer's view: the field's environment as loaded, the smoothed
// environment in use, the target camera and perspective it moves toward, the
// developer camera offset and the fading camera shakes. Stepped once per
// advance, applied to the device before drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/core.h"
#include "core/graphic/defaults.h"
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
  // divisors become the ones given.
  void set_target(const D3DXVECTOR3& at, float divisor) { set_target(at, divisor, divisor, divisor); }
  void set_target(const D3DXVECTOR3& at, float dx, float dy, float dz);
  void set_target(const D3DXVECTOR3& at, const float divisors[3]) {
    set_target(at, divisors[0], divisors[1], divisors[2]);
  }
  // Copies a light into slot 0 to 7 of `lights`; false above 7.
  bool set_light(uint32_t slot, const D3DLIGHT9& light);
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
  // The layer's light table, filled by set_light.
  D3DLIGHT9 lights[8] = {};
};

// A pitch is kept within these bounds; a distance at least kMinDistance.
constexpr float kMaxPitch = 1.5706217f;
constexpr float kMinDistance = 1.1920929e-7f;

// Copy-on-write: `record` becomes its own copy when another owner shares it
// (or it is a shared static record), a default (all 0) record when empty.
template <class T>
T& copy_on_write(std::shared_ptr<T>& record) {
  if (!record)
    record = std::make_shared<T>();
  else if (record.use_count() != 1)
    record = std::make_shared<T>(*record);
  return *record;
}

}  // namespace plovik::core
