// The unit the player steers. It keeps almost nothing of its own: its level
// and experience live in the game state's "pc" record and its HP, points,
// own passives and several caches in the status object, so a battle changes
// the player's state in place and the state outlives the battle.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"

namespace plovik::battle::unit {

class player_unit_t : public unit_t, public has_unit_chain_t {
 public:
  // Makes the player's decision log.
  explicit player_unit_t(const unit_init_t& init);
  ~player_unit_t() override;

  // ---- Overrides ----
  // Hands the object the decision log keeps for the figure, then the attachment.
  int retire() override;
  std::vector<reaction_t> reaction(int32_t occasion, int32_t extra) override;
  void add_reactions(std::vector<reaction_t>& out, int32_t occasion, int32_t extra) override;
  int32_t level() override;
  int32_t base_level() override;
  int32_t peak_level() override;
  // Config int 5 (100).
  int32_t level_cap() override;
  // The player's level changes only through experience: three zeros.
  level_result_t set_level(int32_t level) override;
  level_result_t add_exp(int32_t amount) override;
  int32_t fix_exp(int32_t reset) override;
  // The attribute of the weapon the player wears, else the race's.
  int32_t attribute() override;
  double hp() override;
  int set_hp(double value, bool flag, double maximum) override;
  int set_hp(double value, bool flag) override;
  // The equipment reach when kind 58 grants one, else the unit's.
  reach_t attack_range_ex(int32_t& target_range) override;
  bool has_attack_range() override;
  speed_t speed() override;
  stats_t bonus(const stats_t& base) override;
  void add_bonus(stats_t& stats, const stats_t& base) override;
  const data::passive_set_t& shared_passives() override;
  data::condition_set_t& own_passives_mut() override;
  // The unit's granted ids, plus 0x2400001E on a floor that speeds up hunger.
  void collect_passive_ids(std::vector<int32_t>& out) override;
  const data::condition_set_t* own_passives() override;
  // Frees the bonus cache and invalidates the party passives before the unit's caches.
  void refresh() override;

  // ---- The party chain ----
  // The player leads the chain: nobody before it.
  std::shared_ptr<unit_t> previous(bool first_flag, bool second_flag) override;
  // The first live valet (alive when asked).
  std::shared_ptr<unit_t> next(bool alive_only) override;
  chain_t chain() override;

  // ---- The player's own operations ----
  // {clamp_to_hp(hp), MP, TP, DP}, each point limited to [0, its limit].
  point_limits_t points_within(const point_limits_t& limits);
  // The developer console's level change (cap: the player's maximum level).
  level_result_t set_pc_level(int32_t level);
  // The equipment reach id: 0x22FFFFFF for none (cached in the status object).
  int32_t equipment_reach();

  // Kept for the rules, which also clear them.
  std::set<int32_t> step_ids;
  int32_t reserved = 0;
  std::vector<int32_t> step_list;
  std::unique_ptr<bonus_cache_t> bonus_cache;
};

}  // namespace plovik::battle::unit
