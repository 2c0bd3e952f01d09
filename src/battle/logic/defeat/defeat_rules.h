// The rules the two settlements of an enemy's fall share: what the enemy is
// worth, the money, youriki and rare-drop rules, the drop of an item next
// to it and the run's held unit.
#pragma once

#include <cstdint>
#include <functional>

#include "battle/logic/defeat/defeat_accounting.h"
#include "data/item.h"
#include "data/records.h"

namespace plovik::battle::logic::defeat_rules {

using battle_t = system_t::implement_t;

// Flag bytes of a unit record, as indexes of unit_record_t::flags (byte 68 is 0).
inline constexpr int kByte69 = 1;
inline constexpr int kByte70 = 2;
inline constexpr uint8_t kGivesNothing69 = 0x40;  // byte 69 bit 6
inline constexpr uint8_t kBlocker70 = 0x02;       // byte 70 bit 1: a blocker that gives nothing
inline constexpr uint8_t kFloorDrop69 = 0x08;     // byte 69 bit 3: a floor item a blocker may leave

// The unit record's byte 70 bit 1.
bool is_blocker(data::unit_record_t record);
// `foe_flags` or `ally_flags` bit 2.
bool is_rare(const unit::unit_t& unit);
// `foe_flags` bit 1.
bool is_boss(const unit::unit_t& unit);
// The switch that holds back the held unit's level bonus: the floor flag of
// the floor context, under which the rules leave the run records alone.
bool no_bonus();

// What the fallen enemy is worth before any factor: its level against the
// difficulty's threshold for the floor, through the experience formula, and
// the floor kind's modifier when positive.
double experience_value(battle_t& battle, unit::unit_t& enemy);

// Takes the money the enemy carries into script integer 3, capped; the gain
// goes to the money hook.
void money_rule(unit::enemy_unit_t& enemy, const defeat_hooks_t& hooks);
// The youriki rule for every registered valet with HP.
void youriki_rule(battle_t& battle, unit::unit_t& enemy, const defeat_hooks_t& hooks);
// The rare-drop rule: the count of rare drops won (0 for none).
int32_t rare_drop_count(battle_t& battle, bool rare, bool second_rate);
// The cell the run's pending lists record for a fall: the player's, or the
// enemy's without a player.
uint32_t fall_cell(battle_t& battle, unit::unit_t& enemy);
// The rare-drop rule and, on success, that many copies of the fall cell in
// the run's rare-drop list.
void rare_drops(battle_t& battle, unit::unit_t& enemy, bool rare, bool second_rate);

// Puts the item on the free cell nearest the enemy (its own cell when none is
// free); the entry is empty when nothing was placed.
entry_t drop_next_to(battle_t& battle, unit::unit_t& enemy, const data::item_t& item);
// Drops every item the enemy carries; each placed one goes to the drop hook.
void drop_carried(battle_t& battle, unit::enemy_unit_t& enemy, const defeat_hooks_t& hooks);

// Raises the run's held unit's level by `amount`; when that changed it, the
// held-unit hook gets its id, its second value and its level.
void raise_held_unit(int32_t amount, const defeat_hooks_t& hooks);

// The hooks' callers: nothing for an empty slot, and nothing for an amount of 0.
void report_amount(const std::function<void(unit::unit_t&, int32_t)>& hook, unit::unit_t& unit,
                   int32_t amount);

}  // namespace plovik::battle::logic::defeat_rules
