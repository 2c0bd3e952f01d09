// The factory bindings of the thrust hits: the plain and blue hits and the
// burst from a direction given as three numbers, the rest from the facing
// angle.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/spark_thrusts/spark_thrusts.h"

namespace spark_thrusts_bindings_local {

// Takes the three numbers as they come, without normalising; the hit expects a unit direction, so
// the caller has to supply one.
D3DXVECTOR3 ArgDirection(const effect_args_t& a) {
  return D3DXVECTOR3(a[0].real(), a[1].real(), a[2].real());
}

// The only handler here that reads a start delay, from a[5].
CEffect* thrust(const effect_args_t& a, void*) {
  SpawnThrust(ArgPoint(a[3]), a[4].real(), a[5].seconds(), ArgDirection(a));
  return nullptr;
}

// The table row is fixed at compile time, so one body serves the blue hit and the burst.
template <thrust_t Kind>
CEffect* along(const effect_args_t& a, void*) {
  SpawnThrustOf(Kind, ArgPoint(a[3]), a[4].real(), ArgDirection(a));
  return nullptr;
}

// Fits any spawner that takes a point, a size and an angle, in that order; size and angle are both
// floats, so swapping them would still compile.
template <void (*Spawn)(const D3DXVECTOR3&, float, float)>
CEffect* at_angle(const effect_args_t& a, void*) {
  Spawn(ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

}  // namespace spark_thrusts_bindings_local

void AddSparkThrustsBindings(std::vector<library_binding_t>& into) {
  namespace local = spark_thrusts_bindings_local;
  using k = effect_arg_kind_t;
  const std::vector<k> kAngle{k::kVec3, k::kFloat, k::kFloat};
  // The direction's three floats come first, which is why the point is read from a[3] and the size
  // from a[4].
  const std::vector<k> kAlong{k::kFloat, k::kFloat, k::kFloat, k::kVec3, k::kFloat};
  // The same layout as kAlong with the delay added at the end.
  into.push_back(
      {"SpawnHitThrust3", {k::kFloat, k::kFloat, k::kFloat, k::kVec3, k::kFloat, k::kDouble}, local::thrust});
  into.push_back({"SpawnHitThrust3_3", kAlong, local::along<thrust_t::blue>});
  into.push_back({"SpawnHitThrust3_4", kAlong, local::along<thrust_t::burst>});
  // The bound names do not mirror the spawners' names, so the pairs must be kept as they are:
  // "SpawnHitThrust3_2", for one, runs the volley.
  into.push_back({"SpawnTonfaSkill", kAngle, local::at_angle<SpawnThrustAtAngle>});
  into.push_back({"SpawnHitThrust3_2", kAngle, local::at_angle<SpawnThrustVolley>});
  into.push_back({"SpawnTonfaSkill2", kAngle, local::at_angle<SpawnThrustBurstAtAngle>});
  into.push_back({"SpawnLightningRun2", kAngle, local::at_angle<SpawnThrustBurstLightning>});
  into.push_back({"SpawnHitThrust3_5", kAngle, local::at_angle<SpawnThrustBurstRed>});
}
