// What the 3-D layer needs of the subsystems above the engine core: the field
// and its models, the X-file objects' animation, the effect framework and the
// debug overlay. Those subsystems fill the services table at start-up; empty
// entries do nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/view/field_environment.h"
#include "platform/base/win_types.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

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

// An effect of the effect framework, opaque here: the framework's wiring
// makes, moves and removes it through the entries below.
class effect_t;

// What an effect is made from: its number, when it starts, where and how
// large it is, and the number's own parameter words.
struct effect_request_t {
  int32_t id = 0;
  double delay = 0;
  float position[3] = {0, 0, 0};
  float position2[3] = {0, 0, 0};
  float rotation = 0;
  float size = 1;
  float size2[2] = {1, 1};
  int32_t params[2] = {0, 0};
  float real_param = 0;
};

// The particle families of spawn_aura_particles.
enum aura_particles_t : int32_t {
  kSmokeParticles = 0,
  kWateryParticles = 1,
  kRedParticles = 2,
  kKindParticles = 3,
};

// Registration flags of an effect in the effect table.
constexpr uint32_t kEffectRegistered = 0x2;
constexpr uint32_t kEffectKeep = 0x4;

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
  // The time groups that advance (all ones but while the scenario advances
  // its backdrop alone).
  std::function<void(uint32_t mask)> set_effect_time_mask;
  std::function<bool()> has_live_effects;
  std::function<int32_t(int32_t pass)> live_effect_count;
  // Single effects: made from a request (null when none is made); put in
  // the effect table (mode 1: a free slot or appended) with extra flags
  // (kEffectKeep: unregistered rather than deleted when it ends; an effect
  // already in the table keeps its slot and only takes the flags); its
  // registration flags; taken out of the table (nothing when it is not in
  // it); deleted; moved and scaled. Whoever made an effect and keeps it
  // unregisters and deletes it.
  std::function<effect_t*(const effect_request_t&)> create_effect;
  // For makers that keep nothing of what create_effect gave: deletes it
  // when nothing else would (not in the table, or never ending), else
  // leaves it to the table.
  std::function<void(effect_t*)> drop_effect_result;
  std::function<void(effect_t*, int32_t mode, uint32_t flags)> register_effect;
  std::function<uint32_t(effect_t*)> effect_flags;
  std::function<void(effect_t*)> unregister_effect;
  std::function<void(effect_t*)> delete_effect;
  // A holder lets go of a kept effect: one that fades out when hidden is
  // hidden and left to the table, which deletes it once its fade has run,
  // and the handle goes with it (true); any other is untouched and stays
  // the holder's to delete (false).
  std::function<bool(effect_t*)> fade_out_effect;
  std::function<void(effect_t*, float x, float y, float z)> set_effect_position;
  std::function<void(effect_t*, float scale)> set_effect_scale;
  // Smoke: a cloud a quarter of the size above the point, or a puff raised
  // by a quarter of the size with drifting particles.
  std::function<void(const D3DXVECTOR3& point, float size)> spawn_smoke;
  std::function<void(const D3DXVECTOR3& point, float size)> spawn_smoke_puff;
  // One smoke billboard of a colour (ARGB) and size, starting at once; null
  // when none is made.
  std::function<effect_t*(const D3DXVECTOR3& point, uint32_t colour, float size)> spawn_smoke_billboard;
  // A burst of aura particles of a family (aura_particles_t): ten at random
  // angles on a circle of `radius` around the point; `kind` and `radius2`
  // are read by the family that takes a particle kind.
  std::function<void(int32_t family, int32_t kind, const D3DXVECTOR3& point, float radius, float radius2,
                     float time_scale)>
      spawn_aura_particles;
  // An effect its maker keeps and steps itself: its alpha (0 to 255), one
  // step of its own clock and update (false once it has ended), whether it
  // runs by itself, and whether the effect table lists it.
  std::function<void(effect_t*, int32_t alpha)> set_effect_alpha;
  std::function<bool(effect_t*, double dt)> advance_effect;
  std::function<bool(effect_t*)> is_self_running;
  std::function<bool(effect_t*)> is_registered_effect;
  // A uniform value in [0, 1] from the effects' process-wide generator.
  std::function<float()> effect_random;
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
