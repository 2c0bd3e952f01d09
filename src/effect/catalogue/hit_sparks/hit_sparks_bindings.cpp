/*
 * Puts the hit-spark spawners into the binding table under their names, each with the argument
 * kinds it takes. An adaptor unpacks the argument list and calls the spawner, with the row or
 * function fixed as a template argument, so one adaptor serves several entries without using the
 * void pointer. The spawners return nothing, so the adaptors here return null.
 */
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/hit_sparks/hit_sparks.h"

namespace hit_sparks_bindings_local {

using k = effect_arg_kind_t;

// (position, size, rotation).
template <const hit_sparks_row_t& Row>
CEffect* spark_hit(const effect_args_t& a, void*) {
  // The list has no delay argument, so a bound spark hit starts at once.
  SpawnHitSparksOf(Row, ArgPoint(a[0]), a[1].real(), a[2].real(), 0.0);
  return nullptr;
}

// (position, colour kind, size) or (position, colour kind).
template <void (*Spawn)(const D3DXVECTOR3&, int32_t, float)>
CEffect* by_kind_size(const effect_args_t& a, void*) {
  // Positions and accessors must agree with the kinds registered for the entry: vector, integer,
  // float.
  Spawn(ArgPoint(a[0]), a[1].integer(), a[2].real());
  return nullptr;
}

CEffect* gather_flash(const effect_args_t& a, void*) {
  SpawnGatherFlash(ArgPoint(a[0]), a[1].integer());
  return nullptr;
}

}  // namespace hit_sparks_bindings_local

void AddHitSparksBindings(std::vector<library_binding_t>& into) {
  using namespace hit_sparks_bindings_local;
  // The shared argument lists keep entries that use the same adaptor in step; a change here must
  // be matched in the adaptor's reads.
  const std::vector<k> spark{k::kVec3, k::kFloat, k::kFloat};
  const std::vector<k> point_size{k::kVec3, k::kFloat};
  const std::vector<k> kind_size{k::kVec3, k::kInt, k::kFloat};
  into.push_back({"SpawnSlashHitNormal", spark, spark_hit<kHitSparksBlueSmall>});
  into.push_back({"SpawnSlashHitSkill", spark, spark_hit<kHitSparksBlue>});
  into.push_back({"SpawnSlashHit2Normal", spark, spark_hit<kHitSparksOrange>});
  into.push_back({"SpawnSlashHit2Skill", spark, spark_hit<kHitSparksOrangeRing>});
  into.push_back({"SpawnPoisonBlade", spark, spark_hit<kHitSparksGreen>});
  into.push_back({"SpawnWildStrikes", point_size, AtPointSize<SpawnHitSparksVolley>});
  into.push_back({"SpawnThrustHitNormal", point_size, AtPointSize<SpawnShineHitRed>});
  into.push_back({"SpawnThrustHitBlue", point_size, AtPointSize<SpawnShineHitBlue>});
  into.push_back({"SpawnThrustHitGreen", point_size, AtPointSize<SpawnShineHitGreen>});
  into.push_back({"SpawnThrustSkillGreen", point_size, AtPointSize<SpawnShineHitGreenRing>});
  into.push_back({"SpawnFireBite", kind_size, by_kind_size<SpawnFountainHit>});
  into.push_back({"SpawnCombo5", kind_size, by_kind_size<SpawnComboBurst>});
  // This spawner takes no size, so it has its own two-kind list and adaptor.
  into.push_back({"SpawnConcentrate3", {k::kVec3, k::kInt}, gather_flash});
  into.push_back({"SpawnMagicSquare", point_size, AtPointSize<SpawnChantSquares>});
  into.push_back({"SpawnCombo6", point_size, AtPointSize<SpawnComboPair>});
}
