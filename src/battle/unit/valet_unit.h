// The valet unit: a recruited companion fighting beside the player. Its
// level and experience live in its valet record ("dvalet"), its HP and own
// passives in its entry of the status object, its presence in the active
// set ("avalet"); the unit adds its place in the party chain and caches.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/unit/npc_unit.h"
#include "data/passive_set.h"

namespace plovik::battle::unit {

class valet_unit_t : public npc_unit_t, public has_unit_chain_t {
 public:
  // The own passive that keeps a valet in its initial race.
  static constexpr int32_t kKeepRacePassive = 0x24000012;
  // The master skill that lifts the level cap to the record's higher cap.
  static constexpr int32_t kSecondCapSkill = 0x1008E004;
  // The smallest positive normal double: an HP of exactly 0 is stored as
  // this, which still reads as dead.
  static constexpr double kStoredZeroHp = 2.2250738585072014e-308;

  // Enters the battle: the status entry made (a new one full, an old one at
  // least 1 HP), the valet active, the keep-race bit and the follow flag set.
  explicit valet_unit_t(const unit_init_t& init);
  // Leaves the battle (below) and advances valet_generation.
  ~valet_unit_t() override;

  // Stores an HP in the valet's status entry (made when missing); 0.
  int32_t store_hp(double value);
  // Deregisters the valet: a dead one leaves the active set and its stored
  // HP is made full again for later battles; the keep-race passive goes.
  void leave();

  // ---- Slots ----
  void save(pdlWriter& out) override;
  int retire() override;
  bool is_present() override;
  int32_t level() override;
  int32_t base_level() override;
  int32_t peak_level() override;
  int32_t level_cap() override;
  level_result_t set_level(int32_t level) override;
  level_result_t add_exp(int32_t amount) override;
  int32_t fix_exp(int32_t reset) override;
  double hp() override;
  int set_hp(double value, bool flag, double maximum) override;
  int set_hp(double value, bool flag) override;
  speed_t speed() override;
  stats_t bonus(const stats_t& base) override;
  void add_bonus(stats_t& stats, const stats_t& base) override;
  std::shared_ptr<void> extra_list() override;
  // Sets type bit 0x04 to `keep` and the race; refreshes on each change.
  bool change_race(data::unit_record_t new_race, bool keep) override;
  bool follow_marked() override;
  const data::passive_set_t& shared_passives() override;
  data::condition_set_t& own_passives_mut() override;
  const data::condition_set_t* own_passives() override;
  void refresh() override;
  int32_t display_level() override;
  const data::valet_t* valet_record() override;

  // ---- The party chain ----
  std::shared_ptr<unit_t> previous(bool player_needs_hp, bool need_hp) override;
  std::shared_ptr<unit_t> next(bool alive_only) override;
  chain_t chain() override;

  // The id of the valet's initial race: the key of its valet record, its
  // status entry and its membership of the active set.
  const int32_t valet_id;
  // Its number in the battle's turn order; saved as "valet".
  uint32_t order;
  // Entered in the active set by this unit.
  bool registered = false;
  // The valet was dead when it left: HP reads 0.
  bool dead = false;

 private:
  data::passive_set_ptr shared_cache_;
  int32_t speed_cache_ = 0;
};

// A valet's maximum TP: the player's (configuration integer 3, default 1).
int32_t valet_max_tp();

}  // namespace plovik::battle::unit
