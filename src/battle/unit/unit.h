// The battle unit: the interface through which the rules, the order building,
// the scene controller, the game-state interface and the save code see a
// unit, the behaviour every unit kind shares, and the passive-ability queries,
// stats and attack record every unit offers.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle/unit/hug.h"
#include "battle/unit/object.h"
#include "battle/unit/skill_list.h"
#include "battle/unit/unit_init.h"
#include "data/passive_set.h"

namespace plovik::battle {
class message_t;
}
namespace plovik::data {
struct valet_t;
}

namespace plovik::battle::unit {

// Abstract: the player, valet and enemy kinds define the pure slots.
class unit_t : public object_t, public has_area_t, public has_dir_t, public has_seeds_t {
 public:
  explicit unit_t(const unit_init_t& init);
  ~unit_t() override;

  // ---- Slots of object_t ----
  // Slot 1: the object_t keys, then the unit's ("x", "z", "dir", "seeds", "type", "general").
  void save(pdlWriter& out) override;
  // Slot 2: re-links the grapple this unit holds.
  bool relink(const id_map_t& ids) override;
  std::vector<reaction_t> reaction(int32_t occasion, int32_t extra) override;
  void add_reactions(std::vector<reaction_t>& out, int32_t occasion, int32_t extra) override;
  // Dead units take occasions 16 and 17 only; 22 always passes; passive
  // 0x24000005 in the own set refuses the rest.
  bool accepts(int32_t occasion) override;
  const h_rect_t<int>& area() const override { return cells; }
  // A unit's own engine is not shuffled (the enemy's is, by its own body).
  void shuffle() override {}

  // ---- Slots 12 to 51 ----
  virtual int32_t level() = 0;
  virtual int32_t base_level() = 0;
  virtual int32_t peak_level() = 0;
  virtual int32_t level_cap() = 0;
  virtual level_result_t set_level(int32_t level) = 0;
  virtual level_result_t add_exp(int32_t amount) = 0;
  // Brings the experience back into the band of the level; 1 resets it first.
  virtual int32_t fix_exp(int32_t reset) = 0;
  // The current race's attribute (+4).
  virtual int32_t base_attribute();
  virtual int32_t attribute();
  // 0 while HP is below 1; else max(1, min(value, HP)).
  virtual double clamp_to_hp(double value);
  // 0 while HP is below 1; else max(1, min(HP, maximum HP)).
  virtual double shown_hp();
  virtual double hp() = 0;
  // Stat 0, at least 1.
  virtual double max_hp();
  virtual double base_max_hp();
  virtual int set_hp(double value, bool flag, double maximum) = 0;
  virtual int set_hp(double value, bool flag) = 0;
  // HP below 1, or config double 24 (0.2) at least the shown share of the maximum.
  virtual bool in_pinch();
  // The reach of the normal attack; `target_range` gets the target range id.
  virtual reach_t attack_range_ex(int32_t& target_range);
  virtual reach_t attack_range();
  virtual bool has_attack_range();
  virtual speed_t speed() = 0;
  // The rules' advance of the unit's conditions.
  virtual void advance_conditions();
  // Slot 35 applied to the base stats.
  virtual stats_t apply_bonus();
  // The kind's extra bonus for given base stats.
  virtual stats_t bonus(const stats_t& base) = 0;
  virtual void add_bonus(stats_t& stats, const stats_t& base) = 0;
  // Empty here; the valet's and enemy's are the rules'.
  virtual std::shared_ptr<void> extra_list();
  // Sets the current race; a different race refreshes and answers true.
  virtual bool change_race(data::unit_record_t new_race, bool flag);
  // Bit 0x02 of the current race's byte +70.
  virtual bool race_flag();
  virtual bool marked();
  virtual bool race_flag_alt();
  // race_flag, and bit 0x40 of the initial race's byte +69 clear.
  virtual bool race_flag_own();
  virtual bool follow_marked();
  virtual int32_t ai_flag();
  virtual const data::passive_set_t& shared_passives() = 0;
  virtual data::condition_set_t& own_passives_mut() = 0;
  // Appends the non-zero first and second parameters of the kind-32 entries.
  virtual void collect_passive_ids(std::vector<int32_t>& out);
  // Null when the unit has no own set.
  virtual const data::condition_set_t* own_passives() = 0;
  // Drops both skill lists and the attack record.
  virtual void refresh();
  virtual int32_t display_level();
  virtual const data::valet_t* valet_record();

  // ---- Shared behaviour ----
  bool is_player() const { return type & type_word::kPlayer; }
  // Takes whole units of config int 91 (10000) out of general, keeping the
  // signed remainder; 0 while |general| is below the divisor.
  int32_t take_general_units();

  // ---- Passives ----
  bool has_passive(int32_t kind);
  // The kind's rows: a shared entry as often as its count, own entries once.
  std::vector<data::passive_record_t> passives_of(int32_t kind);
  // Calls the predicate on the kind's rows until it answers true.
  bool for_each_passive(int32_t kind, data::passive_predicate_t predicate);
  // The own set's passive ids, sorted, no repeats.
  std::vector<int32_t> passive_ids();
  // Slot 47's ids, sorted, no repeats.
  std::vector<int32_t> sorted_passive_ids();
  // 1 without kind 119; else the largest kind-119 value, from 0.
  float passive_scale();
  // The sum of the kind-119 values (1 without one): the strength of the
  // aura the unit wears on an aura floor.
  float aura_strength();
  // {first parameter, passive_scale} of each kind-95 entry with a non-zero one.
  std::vector<std::pair<int32_t, float>> passive_skill_list();
  // 1: the turn schedule gives a second action; -1 or 0: not.
  int32_t extra_action_state();
  // The slow state: 0 without kind 28 or with an unbounded kind-27 entry;
  // else -1 when a kind-28 entry is unbounded, 1 when none is.
  int32_t slow_state();
  // The OR of the kind-16 first parameters, cached in the status object.
  int32_t kind16_mask();

  // ---- Stats ----
  // Cached by level and type word.
  const stats_t& base_stats();
  // factor × base + value of every kind-1 entry, into its first parameter's stat.
  stats_t passive_stat_bonus(const stats_t& base);
  // Base + passive bonus, then add_bonus, stat 0 at least 1.
  stats_t stats();

  // ---- Attack and reach ----
  const attack_record_t& attack_record();
  reach_summary_t reach_summary();

  // ---- Changes to the own set ----
  // Every row of the granting record's passive id joins with the strength;
  // per granting record and kind only the strongest entry stays.
  passive_change_t add_passive(data::condition_record_t granting, double strength);
  passive_change_t add_passive(data::condition_record_t granting, int32_t strength) {
    return add_passive(granting, static_cast<double>(strength));
  }
  passive_change_t remove_passive(int32_t id);
  // Wears 0x24000015 down by one; gone below -0.1.
  passive_change_t wear_passive();
  // Entries whose row has bit 0x01 of +44.
  passive_change_t remove_marked_passives();
  passive_change_t clear_passives();
  // The other's entries whose granting record has bit 0x20 (a) or 0x40 (b) of +43.
  passive_change_t copy_flagged_passives(unit_t& other, bool a, bool b);
  bool lacks_flagged_passives(unit_t& other, bool a, bool b);
  // The other's entries with bit 0x40 of +42, less those with 0x04 when this unit has type bit 0x02.
  passive_change_t take_transferable_passives(unit_t& other);
  passive_change_t copy_passives_from(unit_t& other);

  // ---- Fields ----
  uint32_t type = 0;
  std::shared_ptr<logic::log_t> plain_log;
  std::shared_ptr<logic::ai_t> ai_log;
  std::shared_ptr<logic::pc_t> pc_log;
  std::shared_ptr<hug_t> hug;
  std::weak_ptr<hug_t> hugged_by;
  // The player's: the ids of the units its uses remembered in this command.
  std::set<int32_t> remembered_targets;
  int32_t general = 0;
  // The skill list of a computer-controlled unit: outermost calls use the
  // first cache, calls made while a list is built the second.
  int32_t skill_list_depth = 0;
  skill_list_cache_t skill_lists[2];
  attack_cache_t attack_cache;
  struct stat_cache_t {
    uint32_t type = 0;
    int32_t level = INT32_MIN;
    stats_t stats{};
  } stat_cache;
};

// The message with its first "<unit>" replaced by the unit's name in the
// colour of its type word.
message_t& coloured_name(message_t& message, unit_t& unit);

// The unit's decision log for its kind (player: pc, computer-controlled: ai,
// else plain), made by the rules on first use and kept in the unit.
std::shared_ptr<void> decision_log_of(unit_t& unit);

}  // namespace plovik::battle::unit
