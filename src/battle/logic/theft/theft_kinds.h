// The kinds that take something from their target: an item, money, removable passives.
#pragma once

#include <cstdint>

#include "battle/logic/use/action_base.h"
#include "data/item.h"

namespace plovik::battle {
struct rules_table_t;
}
namespace plovik::battle::unit {
class enemy_unit_t;
}

namespace plovik::battle::logic {

// Code 37: an enemy steals an item from the player's bag; a valet steals
// one that an enemy carries.
class steal_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(participant_t& target) override;
  bool apply(act::subject_t& subject, participant_t& target) override;

  bool steal_from_party(participant_t& target);
  bool steal_from_enemy(participant_t& target, unit::enemy_unit_t& enemy);
  // Gives the item to the thief; `message` is logged when the thief is an enemy.
  bool hand_over(participant_t& target, data::item_t item, int32_t message);
};

// Code 62: an enemy takes the player's money; a valet takes an enemy's.
class take_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(participant_t& target) override;
  bool apply(act::subject_t& subject, participant_t& target) override;

  bool take_from_party(participant_t& target);
  bool take_from_enemy(participant_t& target, unit::enemy_unit_t& enemy);
  // Adds up to `amount` to the thief's purse.
  bool receive_money(participant_t& target, int32_t amount);
};

// Code 23: the target's removable passives move to the user.
class oust_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(participant_t& target) override;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// The kind for a row of effect code 23, 37 or 62; null for any other code.
kind_ptr make_theft_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                         data::skill_record_t item);

// Whether the thief may rob the victim at all: the player never steals,
// nobody steals from a valet, and the player's side never robs itself (the
// bag would only go round to itself, worn pieces taken off on the way).
bool may_steal_from(unit::unit_t& thief, unit::unit_t& victim);
// Whether the unit can take one more item: the bag has room for the
// player's side; an enemy carries nothing or may carry more (foe bit 0x02).
bool thief_has_room(unit::unit_t& unit);
// Whether the victim holds an item the thief of that kind record would take.
bool has_stealable(unit::unit_t& victim, data::skill_record_t row, data::unit_record_t thief_kind);
// How much more money the unit can hold.
int32_t purse_room(unit::unit_t& unit);
bool can_take_money(unit::unit_t& user, unit::unit_t& target);
// Whether the row would take some money from the target.
bool has_money(unit::unit_t& target, data::skill_record_t row);

// Verdicts for the decisions: 0 a good target, 1 good with the facing
// noted, 2 considered but not good.
int32_t steal_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row, int32_t previous);
int32_t take_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row);
int32_t oust_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row);

// Puts the verdicts into the decisions' evaluator table.
void register_theft(rules_table_t& rules);

}  // namespace plovik::battle::logic
