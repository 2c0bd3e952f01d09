// The factory bindings of the thunder effects: the three rains and the sized
// ball (position, size), the request volts, the storm (position, size and a
// delay from a parameter), the strike sweep (request, register flag) and the
// railgun (request). The volts, sweeps and railguns are handed back.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/thunder/thunder.h"

namespace thunder_bindings_local {

template <thunder_rain_t Rain>
CEffect* rain(const effect_args_t& a, void*) {
  SpawnThunderRainOf(Rain, ArgPoint(a[0]));
  return nullptr;
}

template <thunder_volt_t Volt>
CEffect* volt(const effect_args_t& a, void*) {
  return SpawnThunderVoltOf(Volt, a[0].whole());
}

CEffect* ball_sized(const effect_args_t& a, void*) {
  SpawnThunderBallSized(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

CEffect* storm(const effect_args_t& a, void*) {
  SpawnThunderVoltStorm(ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

CEffect* strike(const effect_args_t& a, void*) {
  return SpawnLightningStrike(a[0].whole(), a[1].integer() != 0 ? 1 : 0);
}

CEffect* railgun(const effect_args_t& a, void*) { return SpawnRailgun(a[0].whole()); }

}  // namespace thunder_bindings_local

void AddThunderBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using namespace thunder_bindings_local;
  into.push_back({"SpawnThunderSmall", {k::kVec3}, rain<thunder_rain_t::small>});
  into.push_back({"SpawnThunderMedium", {k::kVec3}, rain<thunder_rain_t::medium>});
  into.push_back({"SpawnThunderLarge", {k::kVec3}, rain<thunder_rain_t::large>});
  into.push_back({"SpawnThunderBallSized", {k::kVec3, k::kFloat}, ball_sized});
  into.push_back({"SpawnThunderVolt", {k::kRequest}, volt<thunder_volt_t::plain>});
  into.push_back({"SpawnThunderVoltAlt", {k::kRequest}, volt<thunder_volt_t::alternate>});
  into.push_back({"SpawnThunderVoltAt", {k::kRequest}, volt<thunder_volt_t::at>});
  into.push_back({"SpawnThunderVoltHit", {k::kRequest}, volt<thunder_volt_t::hit>});
  into.push_back({"SpawnThunderVoltStorm", {k::kVec3, k::kFloat, k::kFloat}, storm});
  into.push_back({"SpawnLightningStrike", {k::kRequest, k::kInt}, strike});
  into.push_back({"SpawnRailgun", {k::kRequest}, railgun});
}
