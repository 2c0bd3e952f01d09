// The factory bindings of the ring columns (position, size) and the spark
// fountain (position, size, duration from the second parameter).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/ring_columns/ring_columns.h"

namespace ring_columns_bindings_local {

CEffect* fountain(const effect_args_t& a, void*) {
  SpawnPurpleFountain(ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

}  // namespace ring_columns_bindings_local

void AddRingColumnsBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  namespace local = ring_columns_bindings_local;
  into.push_back({"SpawnFinisherC0", {k::kVec3, k::kFloat}, AtPointSize<SpawnRingColumnMotes>});
  into.push_back({"SpawnFinisherC1", {k::kVec3, k::kFloat}, AtPointSize<SpawnRingColumnMotes2>});
  into.push_back({"SpawnFinisherC2", {k::kVec3, k::kFloat}, AtPointSize<SpawnRingColumnCircle>});
  into.push_back({"SpawnBallSpray", {k::kVec3, k::kFloat, k::kFloat}, local::fountain});
}
