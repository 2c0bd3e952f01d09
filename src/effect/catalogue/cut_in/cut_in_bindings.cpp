// The cut-in builders bound to their rows.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/cut_in/cut_in.h"

namespace cut_in_bindings {

// The builder is a template argument, so each instantiation is an ordinary function with the
// signature a row needs. Both parameters go unnamed because the builder takes nothing.
template <CEffect* (*Spawn)()>
CEffect* plain(const effect_args_t&, void*) {
  return Spawn();
}

CEffect* number(const effect_args_t& a, void*) { return SpawnCutInNumber(a[0].integer()); }

CEffect* variant(const effect_args_t& a, void*) {
  return SpawnCutInVariant(a[0].integer(), a[1].integer(), a[2].real(), a[3].integer(), a[4].integer());
}

CEffect* letter_a(const effect_args_t& a, void*) {
  return SpawnCutInA(a[0].integer(), a[1].real(), a[2].integer());
}

}  // namespace cut_in_bindings

void AddCutInBindings(std::vector<library_binding_t>& into) {
  using namespace cut_in_bindings;
  using k = effect_arg_kind_t;
  into.push_back({"SpawnCutIn10", {}, plain<SpawnCutIn10>});
  into.push_back({"SpawnCutIn20", {}, plain<SpawnCutIn20>});
  into.push_back({"SpawnCutInNumber", {k::kInt}, number});
  // The kinds stand in the order in which `variant` reads them by index: picture, variant, float
  // size, mirror sign, sound. Reordering one side without the other would read a value as the
  // wrong kind.
  into.push_back({"SpawnCutInVariant", {k::kInt, k::kInt, k::kFloat, k::kInt, k::kInt}, variant});
  into.push_back({"SpawnCutInA", {k::kInt, k::kFloat, k::kInt}, letter_a});
}
