// The factory bindings of the rotating hits and the skill strike line.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"

namespace rotate_hits_bindings_local {

using k = effect_arg_kind_t;

// The argument indices must follow the kind list this adapter is registered with below. A nonzero
// integer reads as true, so 2 acts like 1. The emitter is handed back to the caller, and is null
// when its allocation fails.
CEffect* skill_burst(const effect_args_t& a, void*) {
  return SpawnKaspenSkill1Burst(ArgPoint(a[0]), a[1].integer() != 0, a[2].real(), a[3].real(), a[4].real());
}

// The spawner returns nothing, so the caller gets null even though the strike was made.
CEffect* skill_strike(const effect_args_t& a, void*) {
  SpawnKaspenSkill1Strike(ArgPoint(a[0]), a[1].integer() != 0, a[2].real());
  return nullptr;
}

CEffect* skill_hit_burst(const effect_args_t& a, void*) {
  SpawnSkillHitBurst(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

CEffect* thrust_cones(const effect_args_t& a, void*) {
  SpawnThrustCones(ArgPoint(a[0]), ArgPoint(a[1]), a[2].seconds());
  return nullptr;
}

CEffect* cone_rush(const effect_args_t& a, void*) { return SpawnConeRushHit(ArgPoint(a[0]), a[1].real()); }

}  // namespace rotate_hits_bindings_local

// Each row ties a factory name to its argument kinds and to the adapter that reads them by
// position. Reordering the kinds means changing the indices in the adapter too, since a[1] there
// is whatever stands second in the list here.
void AddRotateHitsBindings(std::vector<library_binding_t>& into) {
  using namespace rotate_hits_bindings_local;
  into.push_back({"SpawnKaspenSkill1Flash", {k::kVec3}, AtPoint<SpawnKaspenSkill1Flash>});
  into.push_back({"SpawnKaspenSkill1Burst", {k::kVec3, k::kInt, k::kFloat, k::kFloat, k::kFloat}, skill_burst});
  into.push_back({"SpawnKaspenSkill1Strike", {k::kVec3, k::kInt, k::kFloat}, skill_strike});
  into.push_back({"SpawnSkillHitBurst", {k::kVec3, k::kFloat}, skill_hit_burst});
  into.push_back({"SpawnRotateHitSmall", {k::kVec3}, AtPoint<SpawnRotateHitSmall>});
  into.push_back({"SpawnRotateHitLarge", {k::kVec3}, AtPoint<SpawnRotateHitLarge>});
  into.push_back({"SpawnRotateHitBlue", {k::kVec3}, AtPoint<SpawnRotateHitBlue>});
  into.push_back({"SpawnDustRingHit", {k::kVec3}, AtPoint<SpawnDustRingHit>});
  into.push_back({"SpawnDustSquareHit", {k::kVec3}, AtPoint<SpawnDustSquareHit>});
  into.push_back({"SpawnDustPair", {k::kVec3}, AtPoint<SpawnDustPair>});
  into.push_back({"SpawnThrustCones", {k::kVec3, k::kVec3, k::kDouble}, thrust_cones});
  into.push_back({"SpawnConeRushHit", {k::kVec3, k::kFloat}, cone_rush});
}
