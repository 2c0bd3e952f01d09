/*
 * Binds the uppercut builders to the names they are called by. Each row gives a name, the kinds of
 * its arguments and an adapter that unpacks them and calls the constructor or a spawner. The
 * adapters that make just an uppercut return null, while the two enchant adapters hand back the
 * enchant they made.
 */
#include <new>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/heal/heal.h"
#include "effect/catalogue/uppercut/uppercut.h"
#include "effect/factory/effect_request.h"

namespace {

using k = effect_arg_kind_t;
using colour_t = uppercut_request_colour_t;

// Size, position, colour, speed factor, sounds flag, item pass.
CEffect* uppercut(const effect_args_t& a, void*) {
  // The row passes the size first but the constructor takes it last, so the indices don't run in
  // order. A nonzero a[4] of either sign turns the sounds on.
  new (std::nothrow) efEffect::CUpper(ArgPoint(a[1]), a[2].colour(), a[3].real(), a[4].integer() != 0,
                                      a[5].integer(), a[0].real());
  return nullptr;
}

// The colour is a template argument because a row holds a plain function; each colour gets its own
// instance.
template <colour_t Colour>
CEffect* by_request(const effect_args_t& a, void*) {
  SpawnRequestUppercut(Colour, a[0].whole());
  return nullptr;
}

CEffect* request_enchant(const effect_args_t& a, void*) { return SpawnRequestUppercutEnchant(a[0].whole()); }

CEffect* typed_enchant(const effect_args_t& a, void*) {
  return SpawnUppercutEnchant(ArgPoint(a[0]), a[1].integer(), a[2].real());
}

}  // namespace

void AddUppercutBindings(std::vector<library_binding_t>& into) {
  // The kinds must stay in step with the indices the adapter reads: a[0] is the size, a[5] the
  // pass.
  into.push_back(
      {"efEffect::CUpper::CUpper", {k::kFloat, k::kVec3, k::kColour, k::kFloat, k::kInt, k::kInt}, uppercut});
  into.push_back({"SpawnUpper2", {k::kVec3, k::kFloat}, AtPointSize<SpawnUppercutWhite>});
  into.push_back({"SpawnUpper", {k::kVec3, k::kFloat}, AtPointSize<SpawnUppercutGreen>});
  into.push_back({"SpawnUpper3", {k::kVec3, k::kFloat}, AtPointSize<SpawnUppercutRedPass2>});
  into.push_back({"SpawnSmoke2", {k::kVec3, k::kFloat}, AtPointSize<SpawnUppercutPairSmoke>});
  into.push_back({"SpawnUpper4", {k::kVec3, k::kFloat}, AtPointSize<SpawnUppercutTriple>});
  into.push_back({"SpawnUpper5", {k::kRequest}, by_request<colour_t::red>});
  into.push_back({"SpawnUpper6", {k::kRequest}, by_request<colour_t::orange>});
  into.push_back({"SpawnUpper7", {k::kRequest}, by_request<colour_t::purple>});
  into.push_back({"SpawnUpper8", {k::kRequest}, by_request<colour_t::light_green>});
  into.push_back({"SpawnUpper9", {k::kRequest}, by_request<colour_t::blue>});
  into.push_back({"SpawnEffectEnchant", {k::kRequest}, request_enchant});
  into.push_back({"SpawnCombo4", {k::kVec3, k::kInt, k::kFloat}, typed_enchant});
}
