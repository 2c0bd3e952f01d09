// The rules both settlements of an enemy's fall share.
#include "battle/logic/defeat/defeat_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "battle/logic/orders/records.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/mode/unit_walk.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/growth.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "data/youriki.h"
#include "plib/log.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::logic::defeat_rules {
namespace {

constexpr int32_t kMoneyCap = 8;  // configuration integer, default 99999999
constexpr int32_t kMoneyCapDefault = 99999999;
// The class byte of a unit record: the number of halvings of what it is worth.
constexpr int kClassByte = 5;  // byte 73
constexpr uint32_t kRareFoe = 0x04;
constexpr uint32_t kRareAlly = 0x04;

// A signed 10-bit field of the held unit's packed word.
int32_t packed_field(int32_t packed, int shift) {
  // The word goes unsigned before the shift, so a negative word brings in zeros from the left; the
  // shift happens before the mask, which leaves the ten bits that start at `shift`.
  const auto bits = static_cast<uint32_t>(packed) >> shift & 0x3FFu;
  // Bit 9 of the field is its sign: 0x3FF gives 1023 - 1024 = -1, while 0x1FF stays 511, so the
  // range is -512 to 511.
  return bits & 0x200u ? static_cast<int32_t>(bits) - 0x400 : static_cast<int32_t>(bits);
}

}  // namespace

// A null record is no blocker, so an enemy without a race goes through the ordinary settlement.
bool is_blocker(data::unit_record_t record) { return record && (record.flags(kByte70) & kBlocker70); }

bool is_rare(const unit::unit_t& unit) {
  return (foe_flags(unit) & kRareFoe) || (ally_flags(unit) & kRareAlly);
}

bool is_boss(const unit::unit_t& unit) { return foe_flags(unit) & 0x02; }

bool no_bonus() { return data::floor_context().floor_flag; }

double experience_value(battle_t& battle, unit::unit_t& enemy) {
  const int32_t floor_level = battle.floor ? battle.floor->level : 0;
  const int32_t offset = data::threshold_value(battle.difficulty, floor_level, is_boss(enemy));
  // Subtracted in 64 bits, since two int32 values far apart would overflow; the clamp then brings
  // the result back into int32 range. Level 12 against an offset of 5 gives 7.
  const int64_t difference = static_cast<int64_t>(enemy.level()) - offset;
  const int32_t level = static_cast<int32_t>(std::clamp<int64_t>(difference, INT32_MIN, INT32_MAX));
  const data::unit_record_t race = enemy.race;
  float base = race ? race.fourth_amount() : 0.0f;
  // A NaN base would pass through the formula into every later product, so it counts as 0.
  if (std::isnan(base)) base = 0.0f;
  const int32_t halvings = race ? race.flags(kClassByte) : 0;
  double value = data::exp_value(level, halvings, base);
  // A value of 0 or less is returned unscaled, and so is one on a floor of kind 0 or without a
  // record.
  if (value > 0.0 && battle.floor && battle.floor->record) {
    const int32_t kind = data::floor_kind(battle.floor->record);
    if (kind != 0) value *= data::floor_factor(kind);
  }
  return value;
}

void money_rule(unit::enemy_unit_t& enemy, const defeat_hooks_t& hooks) {
  // The money leaves the enemy before the cap is looked at; what the cap cuts off is not handed
  // back.
  const int32_t carried = enemy.take_all_carried();
  if (carried <= 0) return;
  const int64_t stored = std::max(0, data::get_ivalue(data::kMoney));
  const int64_t cap = config_int(kMoneyCap, kMoneyCapDefault);
  // The sum is 64-bit and cannot overflow. With 99999990 stored, 50 carried and the default cap,
  // the total is 99999999 and the gain 9. If the stored sum already exceeds the cap, the gain is
  // negative and the next check leaves the stored sum as it is.
  const int64_t total = std::min(stored + carried, cap);
  const int64_t gain = total - stored;
  if (gain < 1) return;
  data::set_ivalue(data::kMoney, act::to_int32(static_cast<double>(total)));
  report_amount(hooks.money, enemy, act::to_int32(static_cast<double>(gain)));
}

void youriki_rule(battle_t& battle, unit::unit_t& enemy, const defeat_hooks_t& hooks) {
  // The drop is asked for separately for each valet with at least 1 HP, so one valet's result does
  // not settle another's. The hook runs before the amount is added to the valet.
  battle.for_each_unit([&](const battle_t::valet_ptr& valet) {
    if (valet->hp() < 1.0) return;
    const int32_t kind = battle.youriki_drop(valet->valet_id, enemy, false);
    const int32_t amount = battle.youkon_amount(kind);
    if (amount <= 0) return;
    report_amount(hooks.youriki, *valet, amount);
    data::add_valet_youriki(valet->valet_id, amount);
  });
}

int32_t rare_drop_count(battle_t& battle, bool rare, bool second_rate) {
  return battle.youkon_amount(battle.youkon_drop(rare, second_rate));
}

uint32_t fall_cell(battle_t& battle, unit::unit_t& enemy) {
  const battle_t::unit_ptr player = battle.player();
  const area_t& area = player ? player->area() : enemy.area();
  return static_cast<uint32_t>(stratum::cell_index({area.x0, area.y0}));
}

void rare_drops(battle_t& battle, unit::unit_t& enemy, bool rare, bool second_rate) {
  const int32_t count = rare_drop_count(battle, rare, second_rate);
  // The floor flag is tested only after the count was asked for, so the drop calls run on flagged
  // floors too; only the record in the list is held back.
  if (count < 1 || data::floor_context().floor_flag) return;
  const uint32_t cell = fall_cell(battle, enemy);
  // A count of 3 appends the same cell three times. Nothing is put on the floor here.
  data::dung2().queue.insert(data::dung2().queue.end(), static_cast<size_t>(count), cell);
}

entry_t drop_next_to(battle_t& battle, unit::unit_t& enemy, const data::item_t& item) {
  const data::unit_record_t record = item.unit;
  if (!record) return {};
  if (!battle.screen) {
    LogPrintf("defeat: no battle screen; item %d not dropped\n", record.id());
    return {};
  }
  placement_t request;
  request.record = record.data();
  request.kind = record.type();
  // A record whose create value is 0 or negative still asks for one cell.
  request.size = std::max(1, record.create_value());
  request.object_filter = record.id();
  const area_t& area = enemy.area();
  const cell_t origin{area.x0, area.y0};
  const auto [found, ok] = nearest_free_neighbour(origin, enemy.dir, request, battle, false, nullptr);
  // A failed search does not cancel the drop: the item is then offered to the enemy's own cell,
  // and drop_item's entry tells the caller whether it was placed.
  return battle.drop_item(record, ok ? found : origin, item, {}, true);
}

void drop_carried(battle_t& battle, unit::enemy_unit_t& enemy, const defeat_hooks_t& hooks) {
  for (const data::item_t& item : enemy.drop_table()) {
    // An item that could not be placed is passed over without a hook call, and the loop goes on
    // with the next.
    const entry_t placed = drop_next_to(battle, enemy, item);
    if (placed && hooks.dropped) hooks.dropped(enemy, placed);
  }
}

void raise_held_unit(int32_t amount, const defeat_hooks_t& hooks) {
  data::unit_ref_t& held = data::dung2_unit_ref();
  if (!data::packed_level_add(held, amount)) return;
  // Both fields are read after the addition, so the hook sees the new values: bits 0 to 9 first,
  // then bits 10 to 19.
  if (hooks.held_unit) hooks.held_unit(held.id, packed_field(held.packed, 0), packed_field(held.packed, 10));
}

void report_amount(const std::function<void(unit::unit_t&, int32_t)>& hook, unit::unit_t& unit,
                   int32_t amount) {
  // Only 0 is held back; a negative amount would still reach the hook.
  if (amount != 0 && hook) hook(unit, amount);
}

}  // namespace plovik::battle::logic::defeat_rules
