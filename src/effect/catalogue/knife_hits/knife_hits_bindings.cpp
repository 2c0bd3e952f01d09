// The factory bindings of the knife hits: the hit (position, colour, size),
// the slash (position, size, rotation) and the others (position, size).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/knife_hits/knife_hits.h"

namespace knife_hits_bindings_local {

CEffect* hit(const effect_args_t& a, void*) {
  SpawnKnifeHit(ArgPoint(a[0]), a[1].colour(), a[2].real());
  return nullptr;
}

CEffect* slash(const effect_args_t& a, void*) {
  SpawnKnifeSlash(ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

}  // namespace knife_hits_bindings_local

void AddKnifeHitsBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  namespace local = knife_hits_bindings_local;
  into.push_back({"SpawnKnifeSkill", {k::kVec3, k::kColour, k::kFloat}, local::hit});
  into.push_back({"SpawnPowerSlash", {k::kVec3, k::kFloat, k::kFloat}, local::slash});
  into.push_back({"SpawnExorcismChime", {k::kVec3, k::kFloat}, AtPointSize<SpawnKnifeSlashTriple>});
  into.push_back({"SpawnDarkFinisher", {k::kVec3, k::kFloat}, AtPointSize<SpawnKnifeCross>});
  into.push_back({"SpawnConcentrate", {k::kVec3, k::kFloat}, AtPointSize<SpawnKnifeCrossGather>});
  into.push_back({"SpawnStreamStrike", {k::kVec3, k::kFloat}, AtPointSize<SpawnKnifeCrossWide>});
}
