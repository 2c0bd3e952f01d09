// What the 3-D layer needs of the subsystems above the engine core: the field
// and its models, the X-file objects' animation, the effect framework and the
// debug overlay. Those subsystems fill the services table at start-up; empty
// entries do nothing.
#pragma once

#include <functional>
#include <memory>

#include "core/view/field_environment.h"
#include "platform/base/win_types.h"
#include "platform/d3d9/d3d9.h"

namespace plovik::core {
class core_t;
}

namespace plovik::core::layer3d {

// An X-file object's animation selection.
class animated_t {
 public:
  virtual ~animated_t() = default;
  virtual bool has_animation_controller() const = 0;
  // The set of that name (null: the first) with a cross-fade of `fade` s.
  virtual HRESULT SetAnimation(const char* name, double fade) = 0;
  // Null when the object has no name.
  virtual const char* name() const = 0;
};

class model_t {
 public:
  virtual ~model_t() = default;
  // The model's X-file object; null when it has none.
  virtual animated_t* object() = 0;
};

// A 3-D field.
class field_t {
 public:
  virtual ~field_t() = default;
  // Draws every pass, calling the field stage hook at its stages.
  virtual void draw(SFieldEnvironment& environment, const D3DVIEWPORT9& viewport) = 0;
  // Advances the field's objects.
  virtual void advance(double step) = 0;
  // The field's own model; null when it has none.
  virtual model_t* model() = 0;
};

// Called by a drawing field at its stages: (stage, skip) → false ends the
// draw early.
struct stage_hook_t {
  void* object = nullptr;
  bool (*call)(void* object, int32_t stage, bool skip, void* reserved) = nullptr;
};

struct services_t {
  // A new, empty field.
  std::function<std::shared_ptr<field_t>()> make_field;
  // The effect framework.
  std::function<void()> setup_effect_camera;
  std::function<void()> apply_effect_lights;
  std::function<void(double)> update_effects;
  std::function<void(int32_t pass, int32_t mask)> draw_effects;
  std::function<void()> clear_effect_camera_changed;
  std::function<void()> reset_effects;
  // The effect table's slot drawing of the current pass and mask, the setter
  // of those two globals, whether any effect lives and how many live in a
  // pass.
  std::function<void()> draw_effect_slots;
  std::function<void(int32_t pass, int32_t mask)> set_effect_pass;
  std::function<bool()> has_live_effects;
  std::function<int32_t(int32_t pass)> live_effect_count;
  // Whether the core's debug overlay is shown; without one the core's own
  // overlay answers.
  std::function<bool(core_t&)> debug_shown;
};

// The program's table; tests replace its entries.
services_t& services();

// The program-wide field stage hook and the clock of models animated by it.
stage_hook_t& field_stage_hook();
double& field_clock();

}  // namespace plovik::core::layer3d
