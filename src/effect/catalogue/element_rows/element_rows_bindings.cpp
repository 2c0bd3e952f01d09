// The elemental spells bound to their rows: the single shots and rows of
// five (position, size), the general row (position, sound set, size, count,
// kind) and the triple circle flash.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/element_rows/element_rows.h"

namespace element_rows_bindings {

template <element_t Kind, element_strength_t Strength>
CEffect* spell(const effect_args_t& a, void*) {
  SpawnElementSpell(Kind, Strength, ArgPoint(a[0]), a[1].real());
  return nullptr;
}

CEffect* row(const effect_args_t& a, void*) {
  SpawnElementRow(ArgPoint(a[0]), a[1].integer(), a[2].real(), a[4].integer(), a[3].integer());
  return nullptr;
}

}  // namespace element_rows_bindings

void AddElementRowsBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using e = element_t;
  using n = element_strength_t;
  namespace b = element_rows_bindings;
  // The single shots' rows also give their start delay, 0.
  const std::vector<k> single{k::kVec3, k::kFloat, k::kInt};
  const std::vector<k> five{k::kVec3, k::kFloat};
  into.push_back({"SpawnFire8", single, b::spell<e::fire, n::single>});
  into.push_back({"SpawnWaterDrop", single, b::spell<e::ball_burst, n::single>});
  into.push_back({"SpawnStaticSpark", single, b::spell<e::thunder, n::single>});
  into.push_back({"SpawnFlameBlast", five, b::spell<e::fire, n::five>});
  into.push_back({"SpawnTorrent", five, b::spell<e::ball_burst, n::five>});
  into.push_back({"SpawnThunderBlast", five, b::spell<e::thunder, n::five>});
  into.push_back({"SpawnQuakeBlast", five, b::spell<e::earth, n::five>});
  into.push_back({"SpawnGaleBlast", five, b::spell<e::wind, n::five>});
  into.push_back({"SpawnElementBlast", {k::kVec3, k::kInt, k::kFloat, k::kInt, k::kInt}, b::row});
  into.push_back({"SpawnReflect", five, AtPointSize<SpawnTripleCircleFlash>});
}
