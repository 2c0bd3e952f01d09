/*
 * Reads and writes the player's points in the single status object of the game state; a unit
 * passed in serves only to reach its battle. The setters store what they are given, apart from the
 * HP floor, and limits apply on reading: the raw value is clamped to a maximum, which the shortest
 * readers look up themselves. The DP maximum comes from devil information cached in the battle and
 * rebuilt when the valet generation moves.
 */
#include "battle/unit/player_points.h"

#include <algorithm>
#include <climits>

#include "battle/mode/battle_mode.h"
#include "battle/unit/valet_generation.h"
#include "battle/unit/valet_unit.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "data/valet.h"

namespace plovik::battle::unit {
namespace {

constexpr uint8_t kHpFloorDifficulty = 0x04;  // the difficulty's flag: HP never falls below 1
constexpr uint32_t kMaxTpConfig = 3;
constexpr int kMaxTpDefault = 1;

// Applies the maximum first and 0 last, so a negative maximum still gives 0: limited(5, -1) is 0.
int32_t limited(int32_t value, int32_t max) { return std::max(0, std::min(value, max)); }

}  // namespace

void set_player_hp(const unit_t& unit, double value) {
  const battle_t* battle = unit.owner;
  // Without a battle, a difficulty or its flag, the value is stored as given, even below 0.
  if (value < 1.0 && battle && battle->difficulty && (battle->difficulty.flag_byte() & kHpFloorDifficulty))
    value = 1.0;
  data::status().for_write().hp = value;
}

void set_player_mp(int32_t value) { data::status().for_write().mp = value; }
void set_player_tp(int32_t value) { data::status().for_write().second_amount = value; }
void set_player_dp(int32_t value) { data::status().for_write().third_amount = value; }

int32_t player_mp_raw() { return data::status().get().mp; }
int32_t player_tp_raw() { return data::status().get().second_amount; }
int32_t player_dp_raw() { return data::status().get().third_amount; }

int32_t player_mp_clamped(int32_t max) { return limited(player_mp_raw(), max); }
int32_t player_tp_clamped(int32_t max) { return limited(player_tp_raw(), max); }
int32_t player_dp(int32_t max) { return limited(player_dp_raw(), max); }

int32_t player_max_mp() { return data::get_ivalue(data::kMaxMp); }
int32_t player_max_tp() { return config_int(kMaxTpConfig, kMaxTpDefault); }

int32_t player_max_dp(const unit_t& unit) {
  std::shared_ptr<const info::devilinf_t> info;
  player_devil_info(unit, info);
  return info && !info->levels.empty() ? info->levels.back().first : 0;
}

int32_t player_mp() { return player_mp_clamped(player_max_mp()); }
int32_t player_tp() { return player_tp_clamped(player_max_tp()); }
int32_t player_dp_capped(const unit_t& unit) { return player_dp(player_max_dp(unit)); }

void player_devil_info(const unit_t& unit, std::shared_ptr<const info::devilinf_t>& out) {
  out = unit.owner ? battle_devil_info(*unit.owner) : nullptr;
}

std::shared_ptr<const info::devilinf_t> battle_devil_info(battle_t& battle) {
  // Both inputs are counts of valets, so the cached information holds as long as valet_generation
  // stands still.
  if (battle.devil_generation != valet_generation || !battle.devil_cache) {
    int32_t alive = 0;
    battle.for_each_valet([&](const battle_t::valet_ptr& valet) {
      if (valet->hp() >= 1.0) ++alive;
    });
    // Capped before the cast, so a larger size cannot wrap to a negative count.
    const int32_t owned = static_cast<int32_t>(std::min<size_t>(data::valets().size(), INT_MAX));
    battle.devil_cache = data::devil_info(alive, owned);
    battle.devil_generation = valet_generation;
  }
  return battle.devil_cache;
}

}  // namespace plovik::battle::unit
