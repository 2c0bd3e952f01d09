// The number pop-ups and the miss and level-up labels bound to their rows.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/popups/popup.h"

namespace popups_bindings {

using k = effect_arg_kind_t;

template <efEffect::CPopup* (*Spawn)(const D3DXVECTOR3&)>
CEffect* label(const effect_args_t& a, void*) {
  return Spawn(ArgPoint(a[0]));
}

// The amount is the request's parameter word read as an int32, as it is.
template <int32_t Row>
CEffect* number(const effect_args_t& a, void*) {
  return SpawnNumberPopupRow<Row>(ArgPoint(a[0]), a[1].integer(), a[2].integer() != 0);
}

}  // namespace popups_bindings

void AddPopupsBindings(std::vector<library_binding_t>& into) {
  using namespace popups_bindings;
  into.push_back({"SpawnPopupKind10", {k::kVec3}, label<SpawnMissPopup>});
  into.push_back({"SpawnPopupKind11", {k::kVec3}, label<SpawnLevelUpPopup>});
  into.push_back({"SpawnNumberPopup0", {k::kVec3, k::kInt, k::kInt}, number<0>});
  into.push_back({"SpawnNumberPopup1", {k::kVec3, k::kInt, k::kInt}, number<1>});
  into.push_back({"SpawnNumberPopup2", {k::kVec3, k::kInt, k::kInt}, number<2>});
  into.push_back({"SpawnNumberPopup3", {k::kVec3, k::kInt, k::kInt}, number<3>});
  into.push_back({"SpawnNumberPopup4", {k::kVec3, k::kInt, k::kInt}, number<4>});
}
