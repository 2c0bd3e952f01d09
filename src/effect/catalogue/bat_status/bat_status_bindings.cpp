// The condition mark builders bound to their rows.
#include <new>
#include <utility>

#include "effect/catalogue/bat_status/bat_status.h"
#include "effect/catalogue/catalogue_bindings.h"

namespace bat_status_bindings {

using k = effect_arg_kind_t;

// The mark is a template argument, so each one yields its own plain function that needs nothing
// from the unused pointer. What the spawner returns is handed back to the caller.
template <poison_t V>
CEffect* poison(const effect_args_t& a, void*) {
  return SpawnBatPoison(V, ArgPoint(a[0]), a[1].real());
}
// Unlike poison, this starts the burst and hands back null, so the caller gets no effect to hold.
template <poison_burst_t V>
CEffect* poison_burst(const effect_args_t& a, void*) {
  SpawnBatPoisonBurst(V, ArgPoint(a[0]), a[1].real());
  return nullptr;
}
template <fail_item_t V>
CEffect* fail_item(const effect_args_t& a, void*) {
  return SpawnBatFailItem(V, ArgPoint(a[0]), a[1].real());
}
// Only the colour comes from the mark's row; position and size are the caller's.
template <downer_t V>
CEffect* downer(const effect_args_t& a, void*) {
  return SpawnDowner(kDownerRows[V].colour, ArgPoint(a[0]), a[1].real());
}
// The factory's own downer rows: (height, size, position, colour).
CEffect* downer_made(const effect_args_t& a, void*) {
  // The constructor wants position and colour first, so these indices must follow the order of
  // kinds registered for this builder. A failed allocation gives null.
  return new (std::nothrow) efEffect::CDowner(ArgPoint(a[2]), a[3].colour(), a[0].real(), a[1].real());
}
CEffect* blind(const effect_args_t& a, void*) { return SpawnBatBlind(ArgPoint(a[0]), a[1].real()); }

// Takes the name from the mark's own table row, so a binding must pass the same mark here and as
// the template argument.
template <class Row, std::size_t N, class Name>
constexpr const char* name(const variant_table_t<Row, N>& table, Name v) {
  return table[v].builder;
}

}  // namespace bat_status_bindings

void AddBatStatusBindings(std::vector<library_binding_t>& into) {
  using namespace bat_status_bindings;
  // Shared by the rows that read a[0] as a position and a[1] as a float; changing the order would
  // break them together.
  const std::vector<k> at{k::kVec3, k::kFloat};
  into.push_back({name(kPoisonRows, poison_t::green), at, poison<poison_t::green>});
  into.push_back({name(kPoisonRows, poison_t::violet), at, poison<poison_t::violet>});
  into.push_back({name(kPoisonBurstRows, poison_burst_t::green), at, poison_burst<poison_burst_t::green>});
  into.push_back({name(kPoisonBurstRows, poison_burst_t::violet), at, poison_burst<poison_burst_t::violet>});
  into.push_back({name(kFailItemRows, fail_item_t::orange), at, fail_item<fail_item_t::orange>});
  into.push_back({name(kFailItemRows, fail_item_t::grey), at, fail_item<fail_item_t::grey>});
  into.push_back({name(kDownerRows, downer_t::red), at, downer<downer_t::red>});
  into.push_back({name(kDownerRows, downer_t::orange), at, downer<downer_t::orange>});
  into.push_back({"efEffect::CDowner::CDowner", {k::kFloat, k::kFloat, k::kVec3, k::kColour}, downer_made});
  // AtPointSize discards nothing but the call itself: its spawner returns void, so these three
  // rows give the caller null.
  into.push_back({"SpawnDeadlyPoison", at, AtPointSize<SpawnBatPoisonRise>});
  into.push_back({"SpawnSmoke4", at, AtPointSize<SpawnBatPoisonLarge>});
  into.push_back({"SpawnDowner2", at, AtPointSize<SpawnDownerSparkle>});
  into.push_back({"SpawnBatBlind", at, blind});
}
