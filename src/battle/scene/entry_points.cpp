// The command entry points the input pass calls: move, stand and attack,
// turning the player, the quick keys, the floor menu and the shortcuts.
#include <algorithm>

#include "battle/battle_screen.h"
#include "battle/camp_link.h"
#include "battle/floor_operations.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/scene/main.h"
#include "battle/scene/scene_hooks.h"
#include "battle/unit/player_unit.h"
#include "core/driver/driver.h"
#include "core/input/focus_stack.h"
#include "data/battle/btText.h"
#include "data/script_variables.h"
#include "data/tables.h"

namespace plovik::battle {
namespace entry_points_local {

// Notices (group 0) that the player cannot move now; the second while the
// player holds passive entry 0x24000007.
constexpr int32_t kCannotMove = 183;
constexpr int32_t kCannotMoveHeld = 184;
constexpr int32_t kHeldPassive = 0x24000007;

// The camp's floor menu and its shortcut facility.
constexpr int32_t kFloorMenu = 1;
constexpr int32_t kShortcutMenu = 10;

enum command_kind : int32_t { kMove = 1, kStand = 2, kAttack = 3 };

// The player's pending action flag; a unit that is no player unit has none.
bool action_flag_of(unit::unit_t& unit) {
  auto* player = dynamic_cast<unit::player_unit_t*>(&unit);
  return player && call_or(rules_table().pc_flag, uint8_t{0}, *player) != 0;
}
bool may_move(unit::unit_t& unit) {
  auto* player = dynamic_cast<unit::player_unit_t*>(&unit);
  return !player || call_or(rules_table().may_move, true, *player);
}

std::weak_ptr<void> open_from_floor(int32_t kind, int32_t argument) {
  const auto& open = camp_table().open_from_floor;
  return open ? std::weak_ptr<void>(open(kind, argument)) : std::weak_ptr<void>();
}

}  // namespace entry_points_local
using namespace entry_points_local;

bool main_t::run_command(control_t& control, command_t command) {
  const auto player = system->player();
  if (!player) return false;
  switch (command.kind) {
    case entry_points_local::kMove: {
      if (!may_move(*player)) {
        const std::vector<int32_t> held = player->passive_ids();
        const bool holds = std::find(held.begin(), held.end(), kHeldPassive) != held.end();
        push_modal_with_se(screen->open_notice(*system,
                                               text(0, holds ? kCannotMoveHeld : kCannotMove).to_std_string(),
                                               Interface::interface_t::completion_t{}));
        return false;
      }
      last_move_time = now();
      pending_target.reset();
      command_move(*player, action_flag_of(*player), control, command.direction);
      return true;
    }
    case entry_points_local::kStand:
      command_stand(*player, action_flag_of(*player), control, command.direction);
      return true;
    case entry_points_local::kAttack:
      if (!player->has_attack_range()) return false;
      command_attack(*player, action_flag_of(*player), control);
      return true;
    default:
      return false;
  }
}

void main_t::turn_player(control_t& control, facing_t facing) {
  last_move_time = now();
  pending_target.reset();
  if (const auto player = system->player(); player && facing.direction != player->dir) {
    player->dir = facing.direction;
    rebuild_turn_overlay();
    // The figure turns to the new facing over the next frames.
    driver::push(screen->driver_a(), screen->turn_actor(player->id(), facing.direction, false, false));
  }
  if (facing.from_pointer) attack_hint.cell_x = attack_hint.cell_z = floor_cursor_t::kUnset;
  // The hint follows the cursor's cell again (at once after a pointer turn).
  update_attack_hint(control);
}

bool main_t::quick_action(quick_t& quick, control_t& /*control*/) {
  if (data::find_skill_record(quick.skill_id) &&
      call_or(scene_hooks().quick_skill, false, *this, quick.skill_id)) {
    quick.flags = 0;
    return true;
  }
  play_sound("se003");
  return false;
}

void main_t::open_menu(control_t& control) {
  const std::weak_ptr<void> menu = open_from_floor(kFloorMenu, 0);
  if (menu.expired()) return;
  const char* name = get_floor_name(data::get_ivalue(data::kFloorSerial));
  driver::push(screen->driver_b(), screen->floor_caption(name ? name : "", nullptr, 0));
  push_modal(control, menu);
}

void main_t::use_shortcut(control_t& control, int32_t slot) {
  push_modal(control, open_from_floor(kShortcutMenu, slot - 1));
}

}  // namespace plovik::battle
