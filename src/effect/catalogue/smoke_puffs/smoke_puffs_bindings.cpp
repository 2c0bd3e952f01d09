// The smoke puffs, the smoke column, the small explosion, the flame bursts
// (one row each) and the default smoke cloud, handed back unregistered.
#include <utility>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/smoke_puffs/smoke_puffs.h"
#include "effect/catalogue/smoke_puffs/smoke_test.h"
#include "effect/smoke/smoke.h"

namespace smoke_puffs_bindings_local {

// Drops the billboard that SpawnSmokePuff returns, so the caller gets null whether or not a puff
// was made.
CEffect* puff(const effect_args_t& a, void*) {
  SpawnSmokePuff(ArgPoint(a[0]), a[1].real());
  return nullptr;
}
// Passes the smoke on to the caller, null included when its allocation failed.
CEffect* smoke(const effect_args_t& a, void*) { return SpawnSmoke(ArgPoint(a[0]), a[1].real()); }
CEffect* explode_small(const effect_args_t& a, void*) {
  SpawnExplodeSmall(ArgPoint(a[0]), a[1].real());
  return nullptr;
}
// The pointer has to reach the caller, because nothing here keeps or registers the cloud.
CEffect* smoke_test(const effect_args_t& a, void*) { return SpawnSmokeTest(ArgPoint(a[0]), a[1].real()); }

// The row is a template argument because a binding's function receives only the call's arguments
// and a pointer; each row thus becomes a function of its own.
template <int32_t Row>
CEffect* flame_burst(const effect_args_t& a, void*) {
  SpawnFlameBurstOf(Row, ArgPoint(a[0]), a[1].real());
  return nullptr;
}

// The fold makes one push_back per index, in table order: row 0 binds "SpawnFire", row 1
// "SpawnFire2". A row added to kFlameBursts is bound without a change here.
template <std::size_t... I>
void add_flame_bursts(std::vector<library_binding_t>& into, std::index_sequence<I...>) {
  using k = effect_arg_kind_t;
  (into.push_back({kFlameBursts.rows[I].builder, {k::kVec3, k::kFloat}, flame_burst<static_cast<int32_t>(I)>}),
   ...);
}

}  // namespace smoke_puffs_bindings_local

void AddSmokePuffsBindings(std::vector<library_binding_t>& into) {
  namespace local = smoke_puffs_bindings_local;
  using k = effect_arg_kind_t;
  // The listed kinds must match what the handler reads: a point from a[0], then a float from a[1].
  into.push_back({"SpawnExplode1", {k::kVec3, k::kFloat}, local::explode_small});
  into.push_back({"SpawnSmokePuff", {k::kVec3, k::kFloat}, local::puff});
  into.push_back({"SpawnSmoke", {k::kVec3, k::kFloat}, local::smoke});
  into.push_back({"SpawnSmokeTest", {k::kVec3, k::kFloat}, local::smoke_test});
  local::add_flame_bursts(into, std::make_index_sequence<kFlameBursts.size()>());
}
