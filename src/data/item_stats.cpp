/*
 * Works out what an item is worth in numbers: its share of the wearer's four stats and its prices.
 * equipment_stats walks an inventory, lets add_stats add each worn item into a running total and
 * collects condition passives on the way. Those are settled last, since they depend on which items
 * are worn together. Prices take a separate path: the record's base is raised by refine level and
 * property count, and the selling price is that result times a configured factor.
 */
#include "data/item_stats.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "data/battle/btConfig.h"

namespace plovik::data {

namespace {

constexpr uint8_t kStat3Category = 0x10;

// A price from a double: truncated, clamped into int32 (NaN gives 0).
int32_t to_price(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

// Must agree with stat_index, which returns 1 for the same records.
bool uses_stat1(unit_record_t unit) {
  if (!unit) return false;
  const int32_t type = unit.type();
  return type == 6 || (type == kTypeWeapon && !(unit.weapon_flags() & kStat3Category));
}

int32_t item_t::consumable_value() const {
  if (!unit || !is_stacking_type(unit.type()) || unit.consumable_word() == 0) return INT_MIN;
  return unit.consumable_value();
}

double item_t::power() const {
  // type() is 0 without a record, so the range test also keeps unit.base from being reached on a
  // null record.
  const int32_t t = type();
  return t >= 6 && t <= kTypeProtector ? static_cast<double>(unit.base(0)) : 0.0;
}

int item_t::stat_index() const {
  switch (type()) {
    case 6:
      return 1;
    case kTypeWeapon:
      return unit.weapon_flags() & kStat3Category ? 3 : 1;
    case kTypeProtector:
      return 2;
    default:
      return -1;
  }
}

// The three targets may be one and the same element of `stats`, as equipment_stats passes them, so
// they may only be added to, not assigned or read back.
void item_t::add_stats(double& main, unit_stats_t& stats, double& passive_target, double& level_target,
                       const unit_stats_t& base, const passive_set_t* set) const {
  const int32_t t = type();
  if (t < 6 || t > kTypeAccessory) return;
  if (t <= kTypeProtector) main += power();

  // Four 4-bit descriptors for the amounts at +48 to +60; bit 0x08 applies
  // one, its low bits pick the stat, bit 0x04 scales it by the base stat.
  const uint32_t descriptors = static_cast<uint32_t>(unit.grow_id_or_bonus());
  std::array<float, 4> sums{};
  for (int i = 0; i < 4; ++i) {
    // A descriptor of 0x0D means applied, scaled, stat 1: amount 0.1 with a base stat of 200 adds
    // 20. 0x09 would add the plain amount to stat 1.
    const uint32_t d = descriptors >> (4 * i) & 0x0F;
    if (!(d & 0x08)) continue;
    const size_t stat = d & 0x03;
    double amount = i < 3 ? unit.base(1 + i) : unit.fourth_amount();
    if (d & 0x04) amount *= base[stat];
    sums[stat] = static_cast<float>(sums[stat] + amount);
  }
  for (size_t s = 0; s < 4; ++s) stats[s] += sums[s];

  if (!is_equipment() || (t != kTypeWeapon && t != kTypeProtector)) return;
  // Holds the looked-up set alive while the raw pointer `set` is used below.
  passive_set_ptr own;
  if (!set) {
    own = item_passives(*this, 0, true);
    set = own.get();
  }
  if (set) {
    auto [first, last] = set->equal_range(kRefineBonusPassive);
    for (auto it = first; it != last; ++it) {
      const passive_record_t row = it->second.passive.row;
      if (!row) continue;
      const double amount = t == kTypeWeapon ? row.first_amount() : row.second_amount();
      for (uint32_t n = 0; n < it->second.count; ++n) passive_target += amount;
    }
  }
  if (level() != 0) level_target += level();
}

int32_t item_t::price(unit_record_t record, const item_t* item) {
  if (!record) return 0;
  const int32_t t = record.type();
  if (t < 6 || t > 11) return 0;
  // The low 21 bits, sign-extended.
  const int32_t base = static_cast<int32_t>(static_cast<uint32_t>(record.weapon_mask_or_price()) << 11) >> 11;
  // The base lies between -1048576 and 1048575, so the product fits into int32. Stored bits
  // 0x1FFFFF read as -1 and give -10.
  int32_t v = base * 10;
  if ((t == kTypeWeapon || t == kTypeProtector) && item && v > 0) {
    // Summed in 64 bits and cut down to a multiple of ten: 1230 with a refine value of 47 gives
    // 1270.
    if (item->is_equipment() && item->level() != 0)
      v = to_price(static_cast<double>((int64_t{v} + refine_value(item->level())) / 10 * 10));
    const int n = item->property_count();
    // The factor applies once per property, after refinement: 1.5 with two properties turns 1000
    // into 2250.
    if (n > 0) v = to_price(std::pow(battle::config_double(15, 1.0), n) * v);
  }
  return v;
}

int32_t item_t::sell_price(unit_record_t record, const item_t* item) {
  const int32_t p = price(record, item);
  if (p <= 0) return 0;
  const int32_t t = record.type();
  const double factor = t == kTypeWeapon || t == kTypeProtector ? battle::config_double(13, 1.0)
                                                                : battle::config_double(14, 1.0);
  // Anything with a positive price sells for at least 1: 10 at factor 0.05 truncates to 0 and is
  // raised to 1.
  return std::max(1, to_price(p * factor));
}

unit_stats_t equipment_stats(const unit_stats_t& base, int32_t owner, const inventory_t& list,
                             const item_t* item, bool replace) {
  unit_stats_t total{};
  std::array<int32_t, 3> worn{};
  passive_counts_t conditions;

  auto take = [&](const item_t& entry) {
    const passive_set_ptr own = item_passives(entry, 0, true);
    const int stat = entry.stat_index();
    // An accessory has no stat index, so scratch only gives add_stats something to refer to; its
    // bonus amounts still reach `total`.
    double scratch = 0.0;
    double& target = stat >= 0 ? total[static_cast<size_t>(stat)] : scratch;
    entry.add_stats(target, total, target, target, base, own.get());
    if (own) {
      auto [first, last] = own->equal_range(kEquipmentConditionPassive);
      for (auto it = first; it != last; ++it)
        if (it->second.passive.row) conditions[it->second.passive.row] += it->second.count;
    }
    const int32_t t = entry.type();
    // One id per type, weapon first and accessory last; a later entry of the same type overwrites
    // an earlier one.
    if (t >= kTypeWeapon && t <= kTypeAccessory) worn[static_cast<size_t>(t - kTypeWeapon)] = entry.id;
  };

  // INT_MIN matches no real type, so nothing is dropped by type unless an item is being replaced.
  const int32_t replaced_type = item && replace ? item->type() : INT_MIN;
  for (const item_t& entry : list) {
    if (!entry.is_worn() || entry.owner() != owner) continue;
    // Compared by address: to be taken off, `item` must point into `list`, as an equal copy would
    // not be recognised.
    if (item && (&entry == item || entry.type() == replaced_type)) continue;
    take(entry);
  }
  if (item && replace) take(*item);

  // Needs the complete `worn` array, hence after the loop and the replacement. Scaling uses the
  // base stat, not the running total, so conditions do not raise one another. Second amount 0.1,
  // base 200, first amount 5 and count 2 add (20 + 5) * 2 = 50.
  for (const auto& [row, count] : conditions) {
    const std::array<int32_t, 3> condition = {row.target(), row.value(0), row.value(1)};
    if (equipment_matches(condition, worn))
      total[1] += (static_cast<double>(row.second_amount()) * base[1] + row.first_amount()) * count;
  }
  return total;
}

}  // namespace plovik::data
