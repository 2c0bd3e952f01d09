// The debris uppercuts and the debris whirlwind (position, size).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/debris_bursts/debris_bursts.h"

// The kinds listed, a vector then a float, must agree with what the id table holds for that name;
// otherwise the binding is refused and logged.
void AddDebrisBurstsBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back({"SpawnUpper10", {k::kVec3, k::kFloat}, AtPointSize<SpawnDebrisUppercut>});
  into.push_back({"SpawnUpper11", {k::kVec3, k::kFloat}, AtPointSize<SpawnDebrisUppercutTriple>});
  into.push_back({"SpawnFeatherStorm", {k::kVec3, k::kFloat}, AtPointSize<SpawnDebrisWhirlwind>});
}
