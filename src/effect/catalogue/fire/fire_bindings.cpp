// The factory bindings of the fire bombs: the six fires (position), the
// three molotovs (position, size) and the moving fire (two positions, colour,
// travel time from a parameter, size).
#include <new>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/fire/fire_bombs.h"

namespace fire_bindings_local {

// The fire kind is a template argument, so each kind has its own plain function for the table and
// a caller passes nothing but the position.
template <fire_t Fire>
CEffect* fire(const effect_args_t& a, void*) {
  return SpawnFireOf(Fire, ArgPoint(a[0]));
}

// As with the fires, the grade is fixed by the instantiation; only position and size come from the
// arguments.
template <fire_grade_t Grade>
CEffect* molotov(const effect_args_t& a, void*) {
  return SpawnMolotovOf(Grade, ArgPoint(a[0]), a[1].real());
}

// Constructs the effect directly, as no spawner stands in front of it; a failed allocation comes
// back as null.
CEffect* move_fire(const effect_args_t& a, void*) {
  return new (std::nothrow)
      efEffect::CMoveFire(ArgPoint(a[0]), ArgPoint(a[1]), a[2].colour(), a[3].real(), a[4].real());
}

}  // namespace fire_bindings_local

void AddFireBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  // The kinds in a row must agree with what its function reads: one kVec3 here because fire reads
  // only a[0].
  into.push_back({"SpawnFireSmall", {k::kVec3}, fire_bindings_local::fire<fire_t::small>});
  into.push_back({"SpawnFireMedium", {k::kVec3}, fire_bindings_local::fire<fire_t::medium>});
  into.push_back({"SpawnFireLarge", {k::kVec3}, fire_bindings_local::fire<fire_t::large>});
  into.push_back({"SpawnBlueFireSmall", {k::kVec3}, fire_bindings_local::fire<fire_t::blue_small>});
  into.push_back({"SpawnBlueFireMedium", {k::kVec3}, fire_bindings_local::fire<fire_t::blue_medium>});
  into.push_back({"SpawnBlueFireLarge", {k::kVec3}, fire_bindings_local::fire<fire_t::blue_large>});
  into.push_back(
      {"SpawnMolotovSmall", {k::kVec3, k::kFloat}, fire_bindings_local::molotov<fire_grade_t::small>});
  into.push_back(
      {"SpawnMolotovMedium", {k::kVec3, k::kFloat}, fire_bindings_local::molotov<fire_grade_t::medium>});
  into.push_back(
      {"SpawnMolotovLarge", {k::kVec3, k::kFloat}, fire_bindings_local::molotov<fire_grade_t::large>});
  // The key is spelled as a constructor, but the row holds an ordinary function; its five kinds
  // line up with a[0] to a[4].
  into.push_back({"efEffect::CMoveFire::CMoveFire",
                  {k::kVec3, k::kVec3, k::kColour, k::kFloat, k::kFloat},
                  fire_bindings_local::move_fire});
}
