// The factory bindings of the thrust, poison and flare hits: the spawners of
// a whole request (the thrusts and the flare handing their effect back), and
// those of a position, a size and an angle or of a position and a size.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/thrust_hits/thrust_hits.h"

namespace thrust_hits_bindings_local {

template <auto Spawn>
CEffect* of_request(const effect_args_t& a, void*) {
  return Spawn(a[0].whole());
}

template <void (*Spawn)(const EffectRequest&)>
CEffect* of_request_only(const effect_args_t& a, void*) {
  Spawn(a[0].whole());
  return nullptr;
}

template <void (*Spawn)(const D3DXVECTOR3&, float, float)>
CEffect* along_angle(const effect_args_t& a, void*) {
  Spawn(ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

}  // namespace thrust_hits_bindings_local

void AddThrustHitsBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using namespace thrust_hits_bindings_local;
  into.push_back({"SpawnThrustHit", {k::kRequest}, of_request<SpawnThrustHit>});
  into.push_back({"SpawnIceThrustHit", {k::kRequest}, of_request<SpawnIceThrustHit>});
  into.push_back({"SpawnFlareBurst", {k::kRequest}, of_request<SpawnFlareBurst>});
  into.push_back({"SpawnRisingPillars", {k::kRequest}, of_request_only<SpawnRisingPillars>});
  into.push_back({"SpawnHitThrust2Warm", {k::kVec3, k::kFloat, k::kFloat}, along_angle<SpawnHitThrust2Warm>});
  into.push_back({"SpawnHitThrust2Cool", {k::kVec3, k::kFloat, k::kFloat}, along_angle<SpawnHitThrust2Cool>});
  into.push_back(
      {"SpawnBubblePoisonGreen", {k::kVec3, k::kFloat, k::kFloat}, along_angle<SpawnBubblePoisonGreen>});
  into.push_back(
      {"SpawnBubblePoisonOrange", {k::kVec3, k::kFloat, k::kFloat}, along_angle<SpawnBubblePoisonOrange>});
  into.push_back({"SpawnPressHit", {k::kVec3, k::kFloat}, AtPointSize<SpawnPressHit>});
  into.push_back({"SpawnBloodSplash", {k::kVec3, k::kFloat}, AtPointSize<SpawnBloodSplash>});
  into.push_back({"SpawnBloodSplat", {k::kVec3, k::kFloat}, AtPointSize<SpawnBloodSplat>});
}
