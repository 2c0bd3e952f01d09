// The glaciation builders bound to their rows.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/glaciation/glaciation.h"

namespace glaciation_bindings {

using k = effect_arg_kind_t;

// Takes the spawner as a template argument, so each request-driven glaciation gets its own plain
// function in the signature a binding row expects. The glaciation it makes goes back to the
// caller.
template <efEffect::CGlaciation* (*Spawn)(const EffectRequest&)>
CEffect* from_request(const effect_args_t& a, void*) {
  return Spawn(a[0].whole());
}

CEffect* small_glaciation(const effect_args_t& a, void*) { return SpawnSmallGlaciation(ArgPoint(a[0])); }

// The triple has no single effect to hand back, so the row answers null even when the bursts were
// made.
CEffect* burst_triple(const effect_args_t& a, void*) {
  SpawnIceBurstTriple(ArgPoint(a[0]));
  return nullptr;
}

}  // namespace glaciation_bindings

void AddGlaciationBindings(std::vector<library_binding_t>& into) {
  using namespace glaciation_bindings;
  // The kinds listed in a row must agree with what its function reads: a request for whole(), a
  // vector for ArgPoint.
  into.push_back({"SpawnGlaciation", {k::kRequest}, from_request<glaciation::SpawnGlaciation>});
  into.push_back({"SpawnGlaciationAt", {k::kRequest}, from_request<SpawnGlaciationAt>});
  into.push_back({"SpawnSmallGlaciation", {k::kVec3}, small_glaciation});
  into.push_back({"SpawnIceBurstTriple", {k::kVec3}, burst_triple});
}
