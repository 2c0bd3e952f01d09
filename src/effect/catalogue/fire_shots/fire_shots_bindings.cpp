// The factory bindings of the fire projectiles and bursts (the whole
// request, handed back unregistered) and of the fire breaths (two
// positions, size, duration; the fan also a colour kind).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/fire_shots/fire_burst.h"
#include "effect/catalogue/fire_shots/fire_shots.h"

namespace fire_shots_bindings_local {

// The shot is a template argument, so each kind becomes a plain function of its own. That lets the
// table below store it as a builder without any extra data.
template <fire_shot_t Shot>
CEffect* shot(const effect_args_t& a, void*) {
  return SpawnFireShotOf(Shot, a[0].whole());
}

// The same scheme for the bursts, with the enumerator ending up as the index into their colour
// table.
template <fire_burst_t Burst>
CEffect* burst(const effect_args_t& a, void*) {
  return SpawnFireBurstOf(Burst, a[0].whole());
}

template <fire_breath_t Breath>
CEffect* breath(const effect_args_t& a, void*) {
  // The indexes must match the kinds declared for the breaths below: two points, then size and
  // duration.
  SpawnFireBreathOf(Breath, ArgPoint(a[0]), ArgPoint(a[1]), a[2].real(), a[3].real());
  // Null because there is nothing to hand over: the breaths have registered themselves, and
  // several may have been made.
  return nullptr;
}

// The colour kind sits at index 3, which moves the duration to index 4, unlike in `breath`.
CEffect* breath_fan(const effect_args_t& a, void*) {
  SpawnFireBreathFan(ArgPoint(a[0]), ArgPoint(a[1]), a[2].real(), a[3].integer(), a[4].real());
  return nullptr;
}

}  // namespace fire_shots_bindings_local

// Appends 23 bindings and leaves what is already in the list: 18 that take a request, four breaths
// and the fan.
void AddFireShotsBindings(std::vector<library_binding_t>& into) {
  namespace local = fire_shots_bindings_local;
  using k = effect_arg_kind_t;
  using t = fire_shot_t;
  // Names and builders are paired by hand. A new shot needs an enumerator, a row at the same
  // position in kShots and a line here.
  const struct {
    const char* name;
    effect_builder_fn build;
  } requests[] = {
      {"SpawnFireShootRed", local::shot<t::shoot_red>},
      {"SpawnFireShootBlue", local::shot<t::shoot_blue>},
      {"SpawnFireShootYellow", local::shot<t::shoot_yellow>},
      {"SpawnFireShootPurple", local::shot<t::shoot_purple>},
      {"SpawnFireShootPurpleFlames", local::shot<t::shoot_purple_flames>},
      {"SpawnFireShootPurpleFlat", local::shot<t::shoot_purple_flat>},
      {"SpawnFireBallRed", local::shot<t::ball_red>},
      {"SpawnFireBallBlue", local::shot<t::ball_blue>},
      {"SpawnFireBallYellow", local::shot<t::ball_yellow>},
      {"SpawnFireBallPurple", local::shot<t::ball_purple>},
      {"SpawnRotateFireBall", local::shot<t::rotate_ball>},
      {"SpawnFireBreath2Yellow", local::shot<t::breath2_yellow>},
      {"SpawnFireBreath2Purple", local::shot<t::breath2_purple>},
      {"SpawnFireBurstGreen", local::burst<fire_burst_t::green>},
      {"SpawnFireBurstRed", local::burst<fire_burst_t::red>},
      {"SpawnFireBurstBlue", local::burst<fire_burst_t::blue>},
      {"SpawnFireBurstYellow", local::burst<fire_burst_t::yellow>},
      {"SpawnFireBurstPurple", local::burst<fire_burst_t::purple>},
  };
  // One argument of kind kRequest, which is why `shot` and `burst` read only a[0].
  for (const auto& r : requests) into.push_back({r.name, {k::kRequest}, r.build});
  const struct {
    const char* name;
    effect_builder_fn build;
  } breaths[] = {
      {"SpawnFireBreathRed", local::breath<fire_breath_t::red>},
      {"SpawnFireBreathBlue", local::breath<fire_breath_t::blue>},
      {"SpawnFireBreathYellow", local::breath<fire_breath_t::yellow>},
      {"SpawnFireBreathGreen", local::breath<fire_breath_t::green>},
  };
  // This list is the contract with `breath`; changing the order here means changing the indexes
  // there.
  for (const auto& r : breaths) into.push_back({r.name, {k::kVec3, k::kVec3, k::kFloat, k::kFloat}, r.build});
  into.push_back(
      {"SpawnFireBreathFan", {k::kVec3, k::kVec3, k::kFloat, k::kInt, k::kFloat}, local::breath_fan});
}
