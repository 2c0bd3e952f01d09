// Screen figures of units and floor objects: the construction record of a
// figure, the figure command with the follow-up commands that bring it up to
// date, and the player's sight refresh after an object appears in play.
//
// Modes: 0 the initial population before the floor shows, 1 a restored
// battle, 2 during play. The returned command is never empty: a figure the
// screen cannot make becomes a zero-second wait, so callers can always push
// it onto the first queue and chain more behind it.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/battle_holder.h"
#include "battle/battle_screen.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::battle {

using figure_command_t = std::shared_ptr<driver::node_t>;

// The figure modes.
namespace figure_mode {
constexpr int32_t kInitial = 0;
constexpr int32_t kRestored = 1;
constexpr int32_t kInPlay = 2;
}  // namespace figure_mode

int32_t figure_kind_of_unit(unit::unit_t& unit);
int32_t figure_kind_of_lower(const unit::lower_t& object);

std::shared_ptr<const Interface::unit_actor_init_t> figure_record_of_unit(unit::unit_t& unit);
std::shared_ptr<const Interface::unit_actor_init_t> figure_record_of_lower(const unit::lower_t& object);

figure_command_t make_figure_of_unit(unit::unit_t& unit, int32_t mode);
figure_command_t make_figure_of_lower(unit::lower_t& object, int32_t mode);

// Push the follow-ups onto the figure command.
void add_figure_commands_of_unit(const figure_command_t& figure, unit::unit_t& unit, int32_t mode);
void add_figure_commands_of_lower(const figure_command_t& figure, unit::lower_t& object, int32_t mode);

// Runs the rules' sight pass for the battle's player and pushes its hide,
// discard and marker commands onto `figure`; nothing without a player.
void refresh_sight(system_t::implement_t& battle, const figure_command_t& figure);

}  // namespace plovik::battle
