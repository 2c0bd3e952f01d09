// The factory bindings of knife skill 4 (position, size, swing angle) and the
// knife hit series: the request-driven ones (position, count, size,
// interval), the fixed sixteen (position, size) and the table's own rows
// (position, size, count, extra streaks, interval).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/knife_skill/knife_skill.h"

namespace knife_skill_bindings_local {

CEffect* skill04(const effect_args_t& a, void*) {
  SpawnKnifeSkill04(ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

template <void (*Spawn)(const D3DXVECTOR3&, int32_t, float, double)>
CEffect* series(const effect_args_t& a, void*) {
  Spawn(ArgPoint(a[0]), a[1].integer(), a[2].real(), a[3].real());
  return nullptr;
}

CEffect* sixteen(const effect_args_t& a, void*) {
  SpawnKnifeScatterHits16(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

CEffect* scatter(const effect_args_t& a, void*) {
  SpawnKnifeScatterHits(ArgPoint(a[0]), a[2].integer(), a[1].real(), a[3].integer() != 0, a[4].real());
  return nullptr;
}

}  // namespace knife_skill_bindings_local

void AddKnifeSkillBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  namespace local = knife_skill_bindings_local;
  into.push_back({"SpawnKnifeSkill04", {k::kVec3, k::kFloat, k::kFloat}, local::skill04});
  into.push_back(
      {"SpawnKnifeSkill2", {k::kVec3, k::kInt, k::kFloat, k::kFloat}, local::series<SpawnKnifeCrossHits>});
  into.push_back({"SpawnTwinSwordSkill2",
                  {k::kVec3, k::kInt, k::kFloat, k::kFloat},
                  local::series<SpawnKnifeScatterHitsBy>});
  into.push_back({"SpawnTwinSwordSkill3",
                  {k::kVec3, k::kInt, k::kFloat, k::kFloat},
                  local::series<SpawnKnifeScatterHitsBy16>});
  into.push_back({"SpawnTwinSwordSkill", {k::kVec3, k::kFloat}, local::sixteen});
  into.push_back({"SpawnKnifeSkill3", {k::kVec3, k::kFloat, k::kInt, k::kInt, k::kFloat}, local::scatter});
}
