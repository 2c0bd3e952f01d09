// The per-turn HP effects of passives, conditions and floor zones, summed by
// key and reported in their fixed order.
#include <algorithm>
#include <map>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/turn_end/hp_report.h"
#include "battle/logic/turn_end/turn_end.h"
#include "battle/logic/turn_end/turn_end_hooks.h"
#include "battle/unit/unit.h"
#include "data/dungeon.h"

namespace plovik::battle::logic {

namespace {

// Gathers a unit's HP effects for one pass into two maps by key, gains as positive and losses as
// negative amounts, and passes their sums to the report functions. collect_effects is the way in:
// passive_effects and zone_effects fill the maps as the mode bits ask, scale_losses adjusts the
// losses, and report_maps reads the result. That order matters, because scaling can move an amount
// from losses to gains before the sums are taken. The caller's turn_end_report_t carries the
// outcome on to apply_turn_end.
constexpr int32_t kAbsoluteKind = 22;
constexpr int32_t kRelativeKind = 23;
constexpr int32_t kPeriodicKind = 74;
constexpr int32_t kStickyImmuneKind = 76;
constexpr int32_t kLossScalingKind = 44;

constexpr int32_t kStickyKey = 0x24000001;
constexpr int32_t kRestKey = 0x24000004;
constexpr int32_t kPeriodicKey = 0x24000007;
constexpr int32_t kMirrorKey = -2;
constexpr int32_t kTensionKey = -3;
constexpr int32_t kZoneKey = -4;
// The lowest int32_t marks a kind-44 row without a key; scale_losses skips such rows.
constexpr int32_t kNoKey = static_cast<int32_t>(0x80000000u);
constexpr uint32_t kZoneImmuneFlag = 0x400000;

using amount_map_t = std::map<int32_t, double>;

struct effect_maps_t {
  amount_map_t gains;
  amount_map_t losses;
  bool empty() const { return gains.empty() && losses.empty(); }
};

// Rows are split by sign one at a time, so opposite rows under one key do not cancel: +5 and -3
// leave a gain of 5 and a loss of -3. A zero creates no key, so it cannot make the maps look
// filled.
void add_signed(effect_maps_t& maps, int32_t key, double value) {
  if (value > 0.0) maps.gains[key] += value;
  if (value < 0.0) maps.losses[key] += value;
}

// The kind-22 or kind-23 entries whose key holds for the unit.
// The entries of a kind, those of one passive id only when `only` is set.
data::passive_counts_t entries_of(unit::unit_t& unit, int32_t kind, int32_t only) {
  data::passive_counts_t rows = counted_passives(unit, kind);
  if (only != 0) std::erase_if(rows, [&](const auto& item) { return item.first.id() != only; });
  return rows;
}

// A row counts when its key is among the unit's passive ids, or when it is the tension key and
// tension is up. The binary search needs ids in ascending order.
void collect_held(effect_maps_t& maps, const data::passive_counts_t& rows, const std::vector<int32_t>& ids,
                  bool tension, int32_t side) {
  for (const auto& [row, count] : rows) {
    const int32_t k = key(row);
    const bool holds = (k == kTensionKey && tension) || std::binary_search(ids.begin(), ids.end(), k);
    if (holds) add_signed(maps, k, static_cast<double>(static_cast<float>(count) * rate(row, side)));
  }
}

void passive_effects(unit::unit_t& unit, turn_end_report_t& report, bool tension, int32_t only,
                     effect_maps_t& maps) {
  const auto absolute = entries_of(unit, kAbsoluteKind, only);
  const auto relative = entries_of(unit, kRelativeKind, only);
  const auto periodic = entries_of(unit, kPeriodicKind, only);
  if (absolute.empty() && relative.empty() && periodic.empty()) return;
  const std::vector<int32_t> ids = unit.passive_ids();
  const uint8_t foes = foe_flags(unit);
  // Bit 0x02 wins over the other flags: 0x03 gives side 2, 0x01 gives 1 and no flags give 0. The
  // side selects which rate of a row applies.
  const int32_t side = (foes & 0x02) ? 2 : foes != 0 ? 1 : 0;

  // Relative rows must go in first, while the maps hold nothing else, because the multiplication
  // below hits every entry. With a base of 200, a relative 0.1 becomes 20, and an absolute 5 added
  // afterwards makes 25; the other order would multiply the 5 as well.
  collect_held(maps, relative, ids, tension, side);
  if (!maps.empty()) {
    const double base = report_base(report, unit);
    for (auto& [k, v] : maps.gains) v *= base;
    for (auto& [k, v] : maps.losses) v *= base;
  }
  collect_held(maps, absolute, ids, tension, side);

  const auto& attack = turn_end_hooks().periodic_attack;
  // The attack is made once per row and its amount multiplied by the count, so a hit of 7 with
  // count 2 adds -14. A miss adds nothing, and all rows share one key.
  for (const auto& [row, count] : periodic) {
    if (!attack) break;
    if (const std::optional<double> amount = attack(unit, key(row)))
      maps.losses[kPeriodicKey] -= static_cast<double>(count) * *amount;
  }
  // Only the loss goes; a gain under the same key stays. Erasing before scale_losses also keeps a
  // negative factor from turning this loss into a gain.
  if (unit.has_passive(kStickyImmuneKind)) maps.losses.erase(kStickyKey);
}

void zone_effects(unit::unit_t& unit, effect_maps_t& maps) {
  const data::unit_record_t record = unit.race;
  if (record && (record.item_flags() & kZoneImmuneFlag)) return;
  if (!turn_end_hooks().zone_attacks) return;
  for (const double amount : turn_end_hooks().zone_attacks(unit)) maps.losses[kZoneKey] -= amount;
}

// Kind 44 scales losses by key; a negative factor turns a loss into a gain.
void scale_losses(unit::unit_t& unit, effect_maps_t& maps) {
  const auto rows = counted_passives(unit, kLossScalingKind);
  if (rows.empty()) return;
  // Factors with the same key add up rather than multiply: 0.5 and 0.25 make 0.75, so a loss of
  // -20 becomes -15.
  std::map<int32_t, double> factors;
  for (const auto& [row, count] : rows)
    if (key2(row) != kNoKey)
      factors[key2(row)] += static_cast<double>(static_cast<float>(count) * rate_a(row));
  for (auto it = maps.losses.begin(); it != maps.losses.end();) {
    const auto factor = factors.find(it->first);
    if (factor == factors.end()) {
      ++it;
      continue;
    }
    it->second *= factor->second;
    // A factor of -0.5 turns -20 into +10, which joins the gains under the same key. A factor of
    // zero leaves a zero entry among the losses.
    if (factor->second < 0.0) {
      maps.gains[it->first] += it->second;
      it = maps.losses.erase(it);
    } else {
      ++it;
    }
  }
}

// Removes what it returns, so that sum_rest afterwards adds up only the keys not taken by name. An
// absent key gives 0.
double take_key(amount_map_t& map, int32_t key) {
  const auto it = map.find(key);
  if (it == map.end()) return 0.0;
  const double value = it->second;
  map.erase(it);
  return value;
}

double sum_rest(const amount_map_t& map) {
  double sum = 0.0;
  for (const auto& [k, v] : map) sum += v;
  return sum;
}

void report_maps(unit::unit_t& unit, act::order_list_t& orders, turn_end_report_t& report,
                 effect_maps_t& maps) {
  const double gain_sticky = take_key(maps.gains, kStickyKey);
  const double gain_rest = take_key(maps.gains, kRestKey);
  const double gain_tension = take_key(maps.gains, kTensionKey);
  // Periodic, mirror and zone keys are not taken from the gains, so such a loss turned into a gain
  // by scale_losses is counted here.
  const double gain_other = sum_rest(maps.gains);
  const double loss_sticky = take_key(maps.losses, kStickyKey);
  const double loss_periodic = take_key(maps.losses, kPeriodicKey);
  const double loss_mirror = take_key(maps.losses, kMirrorKey);
  const double loss_zone = take_key(maps.losses, kZoneKey);
  const double loss_other = sum_rest(maps.losses);

  const data::dungeon_values_t& counters = data::dungeon().get();
  const uint32_t first_counter[2] = {counters.values_c[0], counters.values_c[1]};
  const uint32_t second_counter[2] = {counters.values_d[0], counters.values_d[1]};

  // The call order sets the order of the report, and the report keeps the cause of its first
  // hurting change, so moving a loss call can change the recorded cause.
  report_loss(report, orders, unit, loss_mirror, 208, {4, {0, 0}});
  report_gain(report, orders, unit, gain_other, 26);
  report_gain(report, orders, unit, gain_sticky, 206);
  report_gain(report, orders, unit, gain_rest, 170);
  report_gain(report, orders, unit, gain_tension, 0);
  report_loss(report, orders, unit, loss_other, 23, {2, {0, 0}});
  report_loss(report, orders, unit, loss_sticky, 24, {1, {first_counter[0], first_counter[1]}});
  // The cause is 1 only when both counter words are zero; words 5 and 0 give cause 0.
  const int32_t periodic_cause = (second_counter[0] == 0 && second_counter[1] == 0) ? 1 : 0;
  report_loss(report, orders, unit, loss_periodic, 196,
              {periodic_cause, {second_counter[0], second_counter[1]}});
  report_loss(report, orders, unit, loss_zone, 210, {4, {0, 0}});
}

}  // namespace

// A nonzero `only` limits the passive rows to that id but does not filter zones.
void collect_effects(unit::unit_t& unit, act::order_list_t& orders, unit::unit_t*, turn_end_report_t& report,
                     int32_t mode, int32_t only) {
  const log_t* log = static_cast<const log_t*>(unit::decision_log_of(unit).get());
  const bool tension = log && log->tension > 0;
  effect_maps_t maps;
  const data::condition_set_t* own = unit.own_passives();
  // Tension alone is enough to look at the rows, even when the unit has no passives of its own.
  if ((mode & kPassiveEffects) && ((own && !own->empty()) || tension))
    passive_effects(unit, report, tension, only, maps);
  if (mode & kZoneEffects) zone_effects(unit, maps);
  if (maps.empty()) return;
  scale_losses(unit, maps);
  report_maps(unit, orders, report, maps);
}

void turn_end_effects(unit::unit_t& unit, act::order_list_t& orders, unit::unit_t* last,
                      turn_end_report_t& report, int32_t mode) {
  collect_effects(unit, orders, last, report, mode, 0);
}

}  // namespace plovik::battle::logic
