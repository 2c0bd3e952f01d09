// What a unit's fall is worth: the player's fall written into the battle
// result, an enemy's experience, money, DP, youriki, drops and run records,
// and the texts of the level changes the experience causes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/logic/orders/order_tree.h"
#include "battle/populate/entry.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"
#include "data/queries.h"
#include "data/records.h"
#include "plib/basic_string.h"

namespace plovik::battle::act {
class action_t;

// The two units' ids, `a` first: the target list many orders carry.
unit_ids_t unit_id_list(const unit::object_t& a, const unit::object_t& b);

}  // namespace plovik::battle::act

namespace plovik::battle::logic {

// Why a unit fell: 0 an ordinary fall, 4 one that counts as special, 5 a
// removal that gives nothing; the player's fall also knows 1 to 3.
inline constexpr int32_t kFallOrdinary = 0;
inline constexpr int32_t kFallSpecial = 4;
inline constexpr int32_t kFallRemoved = 5;

// A level change as the unit's experience operations report it (code 2 a new
// best level, 1 rose, -1 fell, 0 unchanged; the best level before and after).
using level_change_t = data::level_change_t;

// How a settlement reports what it handed out. An empty slot reports nothing;
// a slot that carries an amount is never called for 0.
struct defeat_hooks_t {
  // (gainer, fallen enemy, amount)
  std::function<void(unit::unit_t& gainer, unit::unit_t& enemy, int32_t amount)> experience;
  // (unit, change, the unit's base level before the grant)
  std::function<void(unit::unit_t& unit, const level_change_t& change, int32_t old_level)> level;
  // (DP gained)
  std::function<void(int32_t amount)> dp;
  // (fallen enemy, money gained)
  std::function<void(unit::unit_t& enemy, int32_t amount)> money;
  // (valet that gained it, amount)
  std::function<void(unit::unit_t& valet, int32_t amount)> youriki;
  // (fallen enemy, the floor item placed next to it with its figure's queue)
  std::function<void(unit::unit_t& enemy, const entry_t& item)> dropped;
  // (held unit's id, its second value, its new level)
  std::function<void(int32_t unit_id, int32_t second, int32_t level)> held_unit;
};

// What the settlements ask of rules built elsewhere; an empty slot gives the
// answer in its comment.
struct defeat_links_t {
  // Whether the battle's sacrifice state is active (empty: not active).
  std::function<bool(system_t::implement_t& battle)> sacrifice_active;
};
defeat_links_t& defeat_links();

// What is remembered of a unit that hurt the player over time: its race id
// and its side bytes as a type word (ally_flags byte 0, foe_flags byte 1).
struct killer_record_t {
  int32_t race_id = 0;
  uint32_t sides = 0;
};

// Fills the battle result record for the player's fall, unless a result is
// already there. `killer` and `killer_record` may be null.
void record_player_defeat(unit::unit_t* killer, unit::player_unit_t& player, int32_t reason,
                          const killer_record_t* killer_record);

// The resolution's form: experience, youriki and money as log lines of
// `use`, the DP gain and held-unit change recorded in it, level changes as
// log lines, dropped items flying to their cells. `effective` may be null.
void report_enemy_defeat(act::action_t& use, unit::unit_t* killer, unit::enemy_unit_t& enemy, int32_t reason,
                         data::skill_record_t effective);

// The turn end's form: the same reports appended to `orders`, then the
// enemy's dead-to-hide order (with the enemy as target when `no_order` is
// set or the reason is a removal).
void order_enemy_defeat(act::order_list_t& orders, unit::enemy_unit_t& enemy, int32_t reason, bool no_order);

// The settlement itself. `effective` and `killer` may be null.
void settle_enemy_defeat(unit::enemy_unit_t& enemy, int32_t reason, data::skill_record_t effective,
                         unit::unit_t* killer, const defeat_hooks_t& hooks);

// The settlement of an enemy the resolution takes out without a fall of its
// own (its defeat count at least 1); lines and items go into `use`.
void settle_removed_enemy(act::action_t& use, unit::enemy_unit_t& enemy, int32_t defeat_count,
                          unit::unit_t* killer);

// Shares `amount` of experience between the player and the living valets.
void share_experience(double amount, system_t::implement_t& battle, unit::unit_t& enemy,
                      const defeat_hooks_t& hooks);

// The log texts of a level change of `unit`: the rise or fall, then one line
// per skill the rise brings. `marked` is set when a new-skill line was made.
std::vector<basic_string_t<char>> level_change_texts(const level_change_t& change, unit::unit_t& unit,
                                                     int32_t old_level, bool* marked = nullptr);

}  // namespace plovik::battle::logic
