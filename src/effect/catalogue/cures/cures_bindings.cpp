// The cure's constructor (position, colour, spread radius, size), the white
// cure and the cure fall (position, size), and the revival's constructor
// (size, position, burst count, cross radius, white flag).
#include <new>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/cures/cures.h"

namespace cures_bindings_local {

CEffect* cure(const effect_args_t& a, void*) {
  new (std::nothrow) efEffect::CCureBadStatus(ArgPoint(a[0]), a[1].colour(), a[2].real(), a[3].real());
  return nullptr;
}

CEffect* white_cure(const effect_args_t& a, void*) {
  SpawnCureBadStatusWhite(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

CEffect* cure_fall(const effect_args_t& a, void*) {
  SpawnCureFall(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

CEffect* revival(const effect_args_t& a, void*) {
  new (std::nothrow)
      efEffect::CRevival(ArgPoint(a[1]), a[2].integer(), a[3].real(), a[4].integer() != 0, a[0].real());
  return nullptr;
}

}  // namespace cures_bindings_local

void AddCuresBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using namespace cures_bindings_local;
  into.push_back(
      {"efEffect::CCureBadStatus::CCureBadStatus", {k::kVec3, k::kColour, k::kFloat, k::kFloat}, cure});
  into.push_back({"SpawnCureBadStatus2", {k::kVec3, k::kFloat}, white_cure});
  into.push_back({"SpawnCureBadStatus3", {k::kVec3, k::kFloat}, cure_fall});
  into.push_back(
      {"efEffect::CRevival::CRevival", {k::kFloat, k::kVec3, k::kInt, k::kFloat, k::kInt}, revival});
}
