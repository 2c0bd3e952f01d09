// The settlement of an enemy's fall: the floor item a blocker may leave, a
// boss's fall cell, experience, youriki, money, the defeat bonuses, the
// enemy's items, the race event or rare drops and a rare unit's extra drop.
#include <cmath>
#include <cstdint>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/defeat/defeat_accounting.h"
#include "battle/logic/defeat/defeat_rules.h"
#include "battle/logic/orders/records.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/support/weighted_pick.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/player_points.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/queries.h"
#include "data/random.h"
#include "data/script_variables.h"
#include "plib/log.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::logic {
namespace {

using namespace defeat_rules;

constexpr int32_t kBlockerDropChance = 138;  // configuration real, default 0.1
constexpr int32_t kTypeSixWeight = 139;      // configuration integer, default 1
constexpr int32_t kRareDropChance = 121;     // configuration real, default 0
constexpr int32_t kHeldUnitBonus = 42;       // configuration integers 42 to 47, default 0
constexpr int32_t kDpBonus = 45;
constexpr int32_t kExperienceFactorPassive = 15;
constexpr int32_t kFallCellX = 19;  // script integers of a boss's fall
constexpr int32_t kFallCellY = 20;
constexpr int32_t kFallFacing = 21;
constexpr uint8_t kBossFloorType = 5;
constexpr int32_t kTypeSixItem = 6;
constexpr int kNoBonusByte = 2;  // effective row byte 78 (76 + 2) bit 0: no defeat bonuses
constexpr uint8_t kNoBonusBit = 0x01;

// The one-word engine of the run's chances, stepped in the dungeon record.
class run_engine_t {
 public:
  run_engine_t() : state_(data::dungeon().touch().chance_state()), engine_{state_} {}
  ~run_engine_t() { state_ = engine_.x; }
  run_engine_t(const run_engine_t&) = delete;
  run_engine_t& operator=(const run_engine_t&) = delete;
  Xorshift::xorshift_t<32>& engine() { return engine_; }

 private:
  uint32_t& state_;
  Xorshift::xorshift_t<32> engine_;
};

// A blocker gives nothing but, by chance, one of the floor's items that may
// lie where a blocker stood.
void blocker_drop(battle_t& battle, unit::enemy_unit_t& enemy, const defeat_hooks_t& hooks) {
  run_engine_t run;
  if (!Xorshift::chance(config_double(kBlockerDropChance, 0.1), run.engine())) return;
  std::vector<weighted_entry_t<int32_t>> entries;
  double total = 0.0;
  const int32_t type_six_factor = config_int(kTypeSixWeight, 1);
  for (const data::weighted_entry_t& entry :
       data::weighted_drops(data::drop_kind_t::items, battle.drop_level()).entries) {
    const data::unit_record_t record = data::find_unit_record(entry.id);
    if (!record || !(record.flags(kByte69) & kFloorDrop69)) continue;
    const double weight = record.type() == kTypeSixItem ? entry.weight * type_six_factor : entry.weight;
    entries.push_back({weight, entry.id});
    total += weight;
  }
  if (entries.empty()) return;
  const int32_t id = pick_weighted(entries, total, run.engine());
  const entry_t placed = drop_next_to(battle, enemy, data::item_t(data::find_unit_record(id), 0));
  if (placed && hooks.dropped) hooks.dropped(enemy, placed);
}

// Script integers 19 to 21: two cells up and left of the centre, and the facing.
void store_fall_cell(unit::unit_t& enemy) {
  const stratum::grid_point_t centre = stratum::to_grid_point(stratum::center_of(enemy.area()));
  if (centre.x == INT32_MIN || centre.y == INT32_MIN) return;
  data::set_ivalue(kFallCellX, act::to_int32(static_cast<double>(centre.x) - 2.0));
  data::set_ivalue(kFallCellY, act::to_int32(static_cast<double>(centre.y) - 2.0));
  data::set_ivalue(kFallFacing, enemy.dir);
}

// 1.0 raised by the first amount of each of the player's kind-15 rows.
double experience_factor(battle_t& battle) {
  double factor = 1.0;
  if (const auto player = battle.player())
    for (const data::passive_record_t& row : player->passives_of(kExperienceFactorPassive))
      factor += row.first_amount();
  return factor;
}

// The defeat bonus of kind 42 or 45 from the configuration.
class bonus_t {
 public:
  bonus_t(battle_t& battle, unit::enemy_unit_t& enemy, unit::unit_t* killer)
      : battle_(battle), enemy_(enemy), killer_(killer) {}

  int32_t of(int32_t kind) {
    if (!(foe_flags(enemy_) & 0x01)) return 0;
    if (killer_ && ally_flags(*killer_) == 0) return 0;
    const data::unit_record_t record = enemy_.race;
    if (record && ((record.flags(kByte69) & kGivesNothing69) || (record.flags(kByte70) & kBlocker70)))
      return 0;
    if (is_rare(enemy_)) return config_int(static_cast<uint32_t>(kind + 1), 0);
    // The group test enters a boss's group once, so it is asked once.
    if (special_ < 0) special_ = battle_.last_of_group(battle_.lyki, enemy_) ? 1 : 0;
    return config_int(static_cast<uint32_t>(special_ ? kind + 2 : kind), 0);
  }

 private:
  battle_t& battle_;
  unit::enemy_unit_t& enemy_;
  unit::unit_t* killer_;
  int special_ = -1;
};

void raise_dp(battle_t& battle, int32_t amount, const defeat_hooks_t& hooks) {
  const auto player = battle.player();
  const int32_t current = player ? unit::player_dp_capped(*player) : unit::player_dp_raw();
  unit::set_player_dp(act::to_int32(static_cast<double>(current) + amount));
  if (hooks.dp) hooks.dp(amount);
}

// The race event of the enemy's race, else the rare-drop rule.
void race_event_or_rare_drops(battle_t& battle, unit::enemy_unit_t& enemy) {
  const bool rare = is_rare(enemy);
  if (!(foe_flags(enemy) & 0x01) && !rare) return;
  const int32_t event = battle.kotodama_drop(enemy.race_id(), rare);
  if (event == 0) {
    rare_drops(battle, enemy, rare, false);
    return;
  }
  if (!data::floor_context().floor_flag) data::dung2().weighted.push_back({event, fall_cell(battle, enemy)});
}

void rare_unit_drop(battle_t& battle, unit::enemy_unit_t& enemy, const defeat_hooks_t& hooks) {
  if (!(foe_flags(enemy) & 0x04)) return;
  if (!Xorshift::chance(config_double(kRareDropChance, 0.0), battle.ritem)) return;
  const data::unit_record_t record = data::find_unit_record(data::random_config_pick(true, battle.ritem));
  if (!record) return;
  const entry_t placed = drop_next_to(battle, enemy, data::item_t(record, 0));
  if (placed && hooks.dropped) hooks.dropped(enemy, placed);
}

}  // namespace

void settle_enemy_defeat(unit::enemy_unit_t& enemy, int32_t reason, data::skill_record_t effective,
                         unit::unit_t* killer, const defeat_hooks_t& hooks) {
  battle_t* const battle = enemy.owner;
  if (!battle) {
    LogPrintf("defeat: enemy %u has no battle; nothing settled\n", enemy.id());
    return;
  }
  enemy.retire();
  const data::unit_record_t record = enemy.race;
  if (is_blocker(record)) {
    battle->drop_flagged_cells();
    if (reason != kFallRemoved && !(record.flags(kByte69) & kGivesNothing69))
      blocker_drop(*battle, enemy, hooks);
    return;
  }
  if (is_boss(enemy) || (battle->floor && battle->floor->floor_type() == kBossFloorType))
    store_fall_cell(enemy);
  if (reason == kFallRemoved) return;
  if (!is_boss(enemy)) {
    battle->defeat_flag = 1;
    data::kill_set().for_write().insert(enemy.race_id());
  }
  if (reason < 2) {
    double value = defeat_rules::experience_value(*battle, enemy);
    if (value > 0.0) value *= experience_factor(*battle);
    const double shared = value * battle->difficulty.factor(2);
    if (shared > 0.0) share_experience(shared, *battle, enemy, hooks);
    if (killer && ally_flags(*killer) != 0 && !data::active_valets().get().empty())
      youriki_rule(*battle, enemy, hooks);
    money_rule(enemy, hooks);
  }
  if (!(effective && (effective.flags(kNoBonusByte) & kNoBonusBit))) {
    bonus_t bonus(*battle, enemy, killer);
    if (!no_bonus())
      if (const int32_t levels = bonus.of(kHeldUnitBonus)) raise_held_unit(levels, hooks);
    if (const int32_t dp = bonus.of(kDpBonus)) raise_dp(*battle, dp, hooks);
  }
  drop_carried(*battle, enemy, hooks);
  if (enemy.ai_log && enemy.ai_log->call_flag) return;
  race_event_or_rare_drops(*battle, enemy);
  drop_carried(*battle, enemy, hooks);
  rare_unit_drop(*battle, enemy, hooks);
}

}  // namespace plovik::battle::logic
