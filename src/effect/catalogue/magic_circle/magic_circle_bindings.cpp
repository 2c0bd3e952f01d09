/*
 * Appends three named rows to the caller's table, each declaring a vector and a float that one
 * adapter template passes to a spell builder.
 */
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/magic_circle/magic_circle.h"

namespace {

using k = effect_arg_kind_t;

}  // namespace

void AddMagicCircleBindings(std::vector<library_binding_t>& into) {
  into.push_back({"SpawnStop", {k::kVec3, k::kFloat}, AtPointSize<SpawnMagicCircleSpin>});
  into.push_back({"SpawnCureBadStatus4", {k::kVec3, k::kFloat}, AtPointSize<SpawnWindPillar>});
  into.push_back({"SpawnUpper12", {k::kVec3, k::kFloat}, AtPointSize<SpawnUppercutStar>});
}
