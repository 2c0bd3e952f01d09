// The player's points as the battle reads and writes them: HP, MP, TP and DP
// in the game state's status object (made on first use), their limits, and
// the battle's devil information behind the DP limit.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/unit/object.h"

namespace plovik::info {
struct devilinf_t;
}

namespace plovik::battle::unit {

// The limits points_within applies, and its answer.
struct point_limits_t {
  double hp = 0.0;
  int32_t mp = 0;
  int32_t tp = 0;
  int32_t dp = 0;
  friend bool operator==(const point_limits_t&, const point_limits_t&) = default;
};

// Stores the value; below 1 it becomes 1 while the battle's difficulty has flag 0x04.
void set_player_hp(const unit_t& unit, double value);
// Store the value unchanged.
void set_player_mp(int32_t value);
void set_player_tp(int32_t value);
void set_player_dp(int32_t value);
// The stored values.
int32_t player_mp_raw();
int32_t player_tp_raw();
int32_t player_dp_raw();
// The stored value limited to [0, max].
int32_t player_mp_clamped(int32_t max);
int32_t player_tp_clamped(int32_t max);
int32_t player_dp(int32_t max);

// Script integer 14 (0 when the list is shorter).
int32_t player_max_mp();
// Config int 3 (1).
int32_t player_max_tp();
// The first value of the last level of the battle's devil information; 0
// without a battle or levels.
int32_t player_max_dp(const unit_t& unit);
int32_t player_mp();
int32_t player_tp();
int32_t player_dp_capped(const unit_t& unit);
// The battle's devil information (null without a battle).
void player_devil_info(const unit_t& unit, std::shared_ptr<const info::devilinf_t>& out);

// The battle's devil information, made again when the valet change counter
// moved since it was made: from the valets alive in the turn order and the
// valets owned.
std::shared_ptr<const info::devilinf_t> battle_devil_info(battle_t& battle);

}  // namespace plovik::battle::unit
