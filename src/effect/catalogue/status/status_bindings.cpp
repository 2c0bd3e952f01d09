// The status, magic square and skill circle builders bound to their rows.
#include <utility>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/status/battle_status.h"

namespace status_bindings {

using k = effect_arg_kind_t;

template <status_colour_t Colour>
CEffect* status(const effect_args_t& a, void*) {
  return SpawnStatus(Colour, ArgPoint(a[0]), a[1].real());
}

CEffect* battle_status(const effect_args_t& a, void*) {
  return SpawnBattleStatus(ArgPoint(a[0]), a[1].colour(), a[2].real(), a[3].real(), a[4].colour(),
                           a[5].integer());
}

template <std::size_t... I>
void add_colours(std::vector<library_binding_t>& into, std::index_sequence<I...>) {
  (into.push_back({kStatusColours.rows[I].builder, {k::kVec3, k::kFloat}, status<status_colour_t(I)>}), ...);
}

}  // namespace status_bindings

void AddStatusBindings(std::vector<library_binding_t>& into) {
  using namespace status_bindings;
  add_colours(into, std::make_index_sequence<kStatusColours.size()>());
  into.push_back({"SpawnBattleStatus",
                  {k::kVec3, k::kColour, k::kFloat, k::kFloat, k::kColour, k::kInt},
                  battle_status});
  into.push_back({"SpawnStatusAll", {k::kVec3, k::kFloat}, AtPointSize<SpawnStatusAll>});
  into.push_back({"SpawnStatusDark", {k::kVec3, k::kFloat}, AtPointSize<SpawnStatusDark>});
  into.push_back({"SpawnMagicSquarePair", {k::kVec3, k::kFloat}, AtPointSize<SpawnMagicSquarePair>});
}
