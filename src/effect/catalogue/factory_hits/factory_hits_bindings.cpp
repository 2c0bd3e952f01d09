// The factory hits bound to the rows of the effect id table.
#include <utility>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/factory_hits/factory_hits.h"
#include "effect/catalogue/status/skill_circle.h"

namespace factory_hits_bindings {

using k = effect_arg_kind_t;

// Relies on the enum order: every hit from spark_shard on counts as a spark hit. A new hit that
// ignores the angle must go before it, or its row will demand a third argument.
constexpr bool aims_spark(fixed_hit_t hit) { return hit >= fixed_hit_t::spark_shard; }

// The spark hits take parameter 2 as their angle, unchanged.
template <fixed_hit_t Hit>
CEffect* fixed_hit(const effect_args_t& a, void*) {
  // The angle is read only for spark hits, because the other rows declare two arguments. This test
  // and the one in add_fixed must agree, which is why both call aims_spark.
  SpawnFixedHit(Hit, ArgPoint(a[0]), a[1].real(), aims_spark(Hit) ? a[2].real() : 0.0f);
  return nullptr;
}

// The hit is a template argument, so each one becomes a plain function that fits the binding table
// without extra data.
template <request_hit_t Hit>
CEffect* request_hit(const effect_args_t& a, void*) {
  SpawnRequestHit(Hit, a[0].whole());
  return nullptr;
}

CEffect* multi_swipe(const effect_args_t& a, void*) {
  SpawnMultiSwipeHit(a[0].whole());
  return nullptr;
}

CEffect* cross_slash(const effect_args_t& a, void*) {
  SpawnCrossSlashHit(ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

// Returns the circle instead of null so that the caller can hold and end it. The conversion to
// CEffect* needs the full class, hence the skill_circle.h include.
CEffect* skill_circle_kind(const effect_args_t& a, void*) {
  return SpawnSkillCircleKind(ArgPoint(a[0]), a[1].integer(), a[2].real());
}

CEffect* skill_circle_blue(const effect_args_t& a, void*) {
  return SpawnSkillCircleBlue(ArgPoint(a[0]), a[1].real());
}

// Expands to one add call per index, left to right, so the rows follow the enum order. The
// enumerators must run from 0 without gaps, since each index is cast straight to a hit.
template <std::size_t... I>
void add_fixed(std::vector<library_binding_t>& into, std::index_sequence<I...>) {
  // The green one serves another effect, not a row.
  const auto add = [&](fixed_hit_t hit, effect_builder_fn fn) {
    // Leaves 13 rows from the 14 fixed hits.
    if (hit == fixed_hit_t::shard_shine_streak_green) return;
    if (aims_spark(hit))
      into.push_back({FixedHitName(hit), {k::kVec3, k::kFloat, k::kFloat}, fn});
    else
      into.push_back({FixedHitName(hit), {k::kVec3, k::kFloat}, fn});
  };
  (add(fixed_hit_t(I), fixed_hit<fixed_hit_t(I)>), ...);
}

// Works like add_fixed, but each hit takes the whole request, so one argument list fits them all.
template <std::size_t... I>
void add_request(std::vector<library_binding_t>& into, std::index_sequence<I...>) {
  (into.push_back({RequestHitName(request_hit_t(I)), {k::kRequest}, request_hit<request_hit_t(I)>}), ...);
}

}  // namespace factory_hits_bindings

void AddFactoryHitsBindings(std::vector<library_binding_t>& into) {
  using namespace factory_hits_bindings;
  // The count enumerator sets the length, so a hit added before it is bound without a change here.
  // It must stay last.
  add_fixed(into, std::make_index_sequence<static_cast<std::size_t>(fixed_hit_t::count)>());
  add_request(into, std::make_index_sequence<static_cast<std::size_t>(request_hit_t::count)>());
  into.push_back({"SpawnMultiSwipeHit", {k::kRequest}, multi_swipe});
  into.push_back({"SpawnCrossSlashHit", {k::kVec3, k::kFloat, k::kFloat}, cross_slash});
  into.push_back({"SpawnBloodSpray", {k::kVec3, k::kFloat}, AtPointSize<SpawnBloodSpray>});
  into.push_back({"SpawnBloodBurst", {k::kVec3, k::kFloat}, AtPointSize<SpawnBloodBurst>});
  into.push_back({"SpawnSkillCircleKind", {k::kVec3, k::kInt, k::kFloat}, skill_circle_kind});
  into.push_back({"SpawnSkillCircleBlue", {k::kVec3, k::kFloat}, skill_circle_blue});
}
