// The ice needle, fall, blizzard and ice storm builders bound to their rows.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/ice/ice_effects.h"

namespace ice_bindings {

using k = effect_arg_kind_t;

// Each ice spawner returns its own effect type, while the table wants one function type. The
// template closes that gap by converting the result to CEffect*, so Effect must derive from it.
template <class Effect, Effect* (*Spawn)(const EffectRequest&)>
CEffect* from_request(const effect_args_t& a, void*) {
  // The request is passed on whole, and the new effect goes back to the caller.
  return Spawn(a[0].whole());
}

}  // namespace ice_bindings

void AddIceBindings(std::vector<library_binding_t>& into) {
  using namespace ice_bindings;
  into.push_back({"SpawnIceNeedle", {k::kRequest}, from_request<efEffect::CIceNeedle, SpawnIceNeedle>});
  into.push_back({"SpawnIceFall", {k::kRequest}, from_request<efEffect::CIceSpecial, SpawnIceFall>});
  into.push_back({"SpawnBlizzard", {k::kRequest}, from_request<efEffect::CBlizzard, SpawnBlizzard>});
  // From here on the spawners take a point and a size instead of a request, so they use the shared
  // adaptor.
  into.push_back({"SpawnBlizzardPair", {k::kVec3, k::kFloat}, AtPointSize<SpawnBlizzardPair>});
  into.push_back({"SpawnBlizzardPairBare", {k::kVec3, k::kFloat}, AtPointSize<SpawnBlizzardPairBare>});
  into.push_back({"SpawnBlizzardQuad", {k::kVec3, k::kFloat}, AtPointSize<SpawnBlizzardQuad>});
  into.push_back({"SpawnBlizzardQuadBare", {k::kVec3, k::kFloat}, AtPointSize<SpawnBlizzardQuadBare>});
  into.push_back({"SpawnIceStorm", {k::kVec3, k::kFloat}, AtPointSize<SpawnIceStorm>});
}
