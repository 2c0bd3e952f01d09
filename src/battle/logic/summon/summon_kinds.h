// The kinds that bring units onto the floor: calling, summoning, reviving fallen valets.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/use/action_base.h"
#include "battle/rules_link.h"
#include "data/records.h"

namespace plovik::driver {
class node_t;
}

namespace plovik::battle::logic {

using unit_list_t = std::vector<std::shared_ptr<unit::unit_t>>;

// The kinds that add units share how the new units are presented.
class base_call_t : public action_t {
 public:
  using action_t::action_t;

  // Presents units just added, in order: the sight step of each while the
  // player sees by radius, its add_actor_t (mode 4 for a unit that came out of
  // sight, else `mode`; the first unit flagged; `token` kept by each) and its
  // entry in the battle's placed units. Without `act_now` a non-player unit
  // sits out the rest of the turn. False for an empty list.
  bool enter_units(const unit_list_t& units, bool act_now, int32_t mode, const std::shared_ptr<void>& token);
};

// Code 13: units of the floor's enemy table come onto the floor around the target.
class call_t : public base_call_t {
 public:
  using base_call_t::base_call_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// Code 41: an enemy summons units of one kind, of its skill's summon table
// or of the floor's enemy table, on a ring around the player's party. Only a
// non-player user (one with a decision log of its own) summons.
class e_summon_t : public base_call_t {
 public:
  using base_call_t::base_call_t;
  bool apply(act::subject_t& subject, participant_t& target) override;

  // Up to `count` kinds drawn from the floor's enemy table (its own engine
  // moves), at most 2 × count + 10 draws; a draw past every weight names no kind.
  void pick_from_floor(std::vector<data::unit_record_t>& picked, int32_t count);
};

// Code 54: every fallen party valet comes back near the one before it in the
// chain, with full HP, and joins the use's targets.
class restorative_t : public base_call_t, public has_global_before_compute_t {
 public:
  using base_call_t::base_call_t;
  bool before_compute(participant_list_t& all) override;

 private:
  // The records of the revived valets, which the use's list points at.
  std::vector<std::unique_ptr<participant_t>> revived_;
};

// The kind for a row of effect code 13, 41 or 54; null for any other code.
kind_ptr make_summon_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                          data::skill_record_t item);

// The visitor that collects the valet registry's units.
void append_unit_ref(unit_list_t& units, const std::shared_ptr<unit::unit_t>& unit);

// The number of units a row asks for, held to the cells of the floor (no
// more units than that can stand on it); a larger number is logged for `kind`.
int32_t units_asked(int32_t asked, const char* kind);

// A summon's level: `base` (below 1: added to the floor's level) times the
// factor in single precision, rounded half to even, held in 1 to 99.
int32_t summon_level(int32_t base, float factor, int32_t floor_level);

// The decisions' verdict on a summoning row: 0 (worth it) while the living
// opponents on the floor are no more than the row's limit (+44), 2 when there
// are more; 0 when the limit is the largest int32.
int32_t e_summon_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row);

// One valet brought onto the floor by the battle, beside the end of the party
// chain, with the token that keeps its figure hidden; both empty when no unit
// was made.
struct brought_valet_t {
  std::shared_ptr<unit::unit_t> unit;
  std::shared_ptr<driver::node_t> token;
};
brought_valet_t bring_valet(system_t& battle, int32_t valet_id);

// Fills the rules-table entries this folder serves.
void register_summon(rules_table_t& rules);

}  // namespace plovik::battle::logic
