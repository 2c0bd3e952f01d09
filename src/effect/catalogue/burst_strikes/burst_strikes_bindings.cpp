// The one-shot burst (size, delay, position; the table gives 5 for a size of
// 0) and the five strike forms (position, size). The effects register
// themselves; the factory hands back nothing.
#include <new>

#include "effect/catalogue/burst_strikes/burst_strikes.h"
#include "effect/catalogue/catalogue_bindings.h"

namespace burst_strikes_bindings_local {

CEffect* reppa(const effect_args_t& a, void*) {
  new (std::nothrow) efEffect::CReppa(ArgPoint(a[2]), a[0].real(), a[1].integer());
  return nullptr;
}

template <burst_strike_t Form>
CEffect* form(const effect_args_t& a, void*) {
  SpawnBurstStrikeOf(Form, ArgPoint(a[0]), a[1].real());
  return nullptr;
}

}  // namespace burst_strikes_bindings_local

void AddBurstStrikesBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using f = burst_strike_t;
  using namespace burst_strikes_bindings_local;
  into.push_back({"efEffect::CReppa::CReppa", {k::kFloat, k::kInt, k::kVec3}, reppa});
  into.push_back({"SpawnOffbeatStrike", {k::kVec3, k::kFloat}, form<f::light>});
  into.push_back({"SpawnConcentrate5", {k::kVec3, k::kFloat}, form<f::strong>});
  into.push_back({"SpawnConcentrate6", {k::kVec3, k::kFloat}, form<f::strong_vertical>});
  into.push_back({"SpawnRotateHit2", {k::kVec3, k::kFloat}, form<f::quake>});
  into.push_back({"SpawnRotateHit3", {k::kVec3, k::kFloat}, form<f::quake_strong>});
}
