// The dark magic forms (the whole request, or position and size) and the
// violet burst (position, size).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/dark_magic/dark_magic.h"

namespace dark_magic_bindings_local {

template <void (*Spawn)(const EffectRequest&)>
CEffect* by_request(const effect_args_t& a, void*) {
  Spawn(a[0].whole());
  return nullptr;
}

}  // namespace dark_magic_bindings_local

void AddDarkMagicBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using dark_magic_bindings_local::by_request;
  into.push_back({"SpawnDarkMagic", {k::kRequest}, by_request<SpawnDarkMagic>});
  into.push_back({"SpawnDarkMagic2", {k::kRequest}, by_request<SpawnDarkMagicSatellites>});
  into.push_back({"SpawnDarkMagic4", {k::kRequest}, by_request<SpawnDarkMagicFull>});
  into.push_back({"SpawnDarkMagic3", {k::kVec3, k::kFloat}, AtPointSize<SpawnDarkMagicAt>});
  into.push_back({"SpawnDarkHitMark", {k::kVec3, k::kFloat}, AtPointSize<SpawnVioletBurst>});
}
