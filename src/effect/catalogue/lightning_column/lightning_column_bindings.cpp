// The lightning column (position, size), its constructor (size, position;
// the table gives 6 for a size of 0) and the ring of orange pillars
// (position, size).
#include <new>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/lightning_column/lightning_column.h"

namespace lightning_column_bindings_local {

CEffect* column(const effect_args_t& a, void*) {
  SpawnHoumeizan(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

CEffect* column_made(const effect_args_t& a, void*) {
  new (std::nothrow) efEffect::CHoumeizan(ArgPoint(a[1]), a[0].real());
  return nullptr;
}

CEffect* ring(const effect_args_t& a, void*) {
  SpawnHoumeizanRing(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

}  // namespace lightning_column_bindings_local

void AddLightningColumnBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using namespace lightning_column_bindings_local;
  into.push_back({"SpawnHoumeizan", {k::kVec3, k::kFloat}, column});
  into.push_back({"efEffect::CHoumeizan::CHoumeizan", {k::kFloat, k::kVec3}, column_made});
  into.push_back({"SpawnOlwynSkill7_2", {k::kVec3, k::kFloat}, ring});
}
