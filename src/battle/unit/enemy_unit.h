// The enemy unit: a computer-controlled opponent that owns all of its state
// in its level record (levels, HP, own passives, carried items and amount),
// saved as the "npc" block and decoded only when first needed.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "battle/unit/enemy_record.h"
#include "battle/unit/npc_unit.h"
#include "data/passive_set.h"

namespace plovik::battle {
struct skill_row_t;
}

namespace plovik::battle::unit {

class enemy_unit_t : public npc_unit_t {
 public:
  // The own passive that marks the enemy (race flags, slot 40).
  static constexpr int32_t kMarkPassive = 0x24000019;
  // Skill rows of this effect type take from the carried amount.
  static constexpr int32_t kTakeEffect = 62;

  // Made new: shuffled, levelled to the start level with full HP and maybe
  // given a random item. Restored: the saved bytes are kept undecoded; the
  // first access decodes them and finishes the restore (see settle).
  explicit enemy_unit_t(const unit_init_t& init);
  ~enemy_unit_t() override;

  // The record, decoded first (a restored enemy finishes its restore then).
  const enemy_state_t& state();
  enemy_state_t& state_for_write();
  // Decodes a restored enemy's record now and applies what it holds (its
  // changed race, its follow flag). Readers of `race` of a restored enemy
  // that may not have been touched yet call it first.
  void settle() { state(); }
  const enemy_record_t& record() const { return record_; }

  // ---- Carried items and amount ----
  // Puts the item at the front (equipment loses its owner); id 0 is ignored.
  void give_item(const data::item_t& item);
  bool any_item(const std::function<bool(const data::item_t&)>& predicate);
  // The first item (front to back) the predicate takes; an empty item when none.
  data::item_t take_item(const std::function<bool(const data::item_t&)>& predicate);
  // Every carried item, in order; the enemy keeps none.
  std::deque<data::item_t> drop_table();
  // The amount when present (at least 0); else a take row's cost at the level; else 0.
  int32_t carried_amount(const skill_row_t& row);
  // Adds up to 0x7FFFFFFF; the amount added.
  int32_t add_carried(int32_t amount);
  // Takes at most the row's cost at the level (take rows only); the amount taken.
  int32_t take_carried(const skill_row_t& row, int32_t wanted);
  // Takes everything; the old amount.
  int32_t take_all_carried();

  // ---- Slots ----
  // The unit's keys, then "npc" (the record's saved bytes).
  void save(pdlWriter& out) override;
  bool is_present() override;
  int32_t level() override;
  int32_t base_level() override;
  int32_t peak_level() override;
  int32_t level_cap() override;
  // The same level changes nothing; the base level moves with the level.
  level_result_t set_level(int32_t level) override;
  level_result_t add_exp(int32_t amount) override;
  int32_t fix_exp(int32_t reset) override;
  double hp() override;
  double max_hp() override;
  double base_max_hp() override;
  // 99999 or more means the maximum; a limited rise stops at the maximum.
  int set_hp(double value, bool limit, double maximum) override;
  int set_hp(double value, bool limit) override;
  // Bosses take the base rule; others a threshold that grows with the level.
  bool in_pinch() override;
  speed_t speed() override;
  stats_t bonus(const stats_t& base) override;
  void add_bonus(stats_t& stats, const stats_t& base) override;
  std::shared_ptr<void> extra_list() override;
  // Sets the race and the mutant bit 0x0400 to `keep`; remembers a changed race.
  bool change_race(data::unit_record_t new_race, bool keep) override;
  bool race_flag() override;
  bool marked() override;
  bool race_flag_alt() override;
  bool race_flag_own() override;
  bool follow_marked() override;
  const data::passive_set_t& shared_passives() override;
  data::condition_set_t& own_passives_mut() override;
  const data::condition_set_t* own_passives() override;
  void refresh() override;
  // Bosses only: the own engine and the ai log's engines advance by the
  // millisecond clock and the program-wide call counter.
  void shuffle() override;

 private:
  void make_new(int32_t start_level);
  void give_random_item();
  void finish_restore();
  bool current_race_flag() const;

  enemy_record_t record_;
  bool restore_pending_ = false;
  data::passive_set_ptr shared_cache_;
  int32_t speed_cache_ = 0;
};

}  // namespace plovik::battle::unit
