// The screen side of a restored battle: figures, grapples, the player's
// figure and camera, the cockpit and the floor-turn warnings.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/saved_battle.h"
#include "battle/rules_link.h"
#include "battle/unit/figures.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit.h"
#include "core/driver/driver.h"
#include "core/view/view.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::saved_battle {
namespace restore_figures_local {

using unit::unit_id_t;

// `next` after `node`: the node that now ends the chain. An empty command
// (a screen without queues makes none) leaves the chain as it was.
figure_command_t then(const figure_command_t& node, const figure_command_t& next) {
  if (!next) return node;
  if (!node) return next;
  return node->push(next);
}

// The camera on the player's corner cell at once.
void look_at_player(system_t::implement_t& battle, const unit::unit_t& player) {
  if (!battle.layer || !battle.layer->view || !battle.layer->view->target_camera) return;
  core::has_3d_t::view_t& view = *battle.layer->view;
  const D3DXVECTOR3 at = stratum::world_of_point({player.cells.x0, player.cells.y0}, 0.0f);
  view.set_target(at, view.current.camera_speed.x, view.current.camera_speed.y, view.current.camera_speed.z);
  view.current.camera.x = at.x;
  view.current.camera.y = at.y;
  view.current.camera.z = at.z;
  view.step(0.0);
}

}  // namespace restore_figures_local
using namespace restore_figures_local;

void restore_figures(system_t::implement_t& battle) {
  Interface::interface_t& screen = *battle.screen;
  const std::shared_ptr<driver::container_t> queue = screen.driver_a();

  // Each grapple once, in the order its first unit is met, with the command
  // each of its units ends on.
  std::vector<std::shared_ptr<unit::hug_t>> grapples;
  std::set<const unit::hug_t*> seen;
  std::map<unit_id_t, figure_command_t> remembered;

  for (const auto& [id, unit] : battle.units) {
    if (!unit) continue;
    const figure_command_t figure = make_figure_of_unit(*unit, figure_mode::kRestored);
    driver::push(queue, figure);
    figure_command_t command = figure;
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(unit.get()); npc && unit->follow_marked())
      command = then(
          command,
          screen.hide_actor(id, call_or(rules_table().follow_token, npc->rules_ref, *unit), true, false, 1));
    if (unit->type & unit::type_word::kPlayer) {
      look_at_player(battle, *unit);
      then(command, screen.set_player_actor(id));
    }
    std::shared_ptr<unit::hug_t> hug = unit->hug ? unit->hug : unit->hugged_by.lock();
    if (hug) {
      remembered[id] = command;
      if (seen.insert(hug.get()).second) grapples.push_back(std::move(hug));
    }
  }

  for (const std::shared_ptr<unit::hug_t>& hug : grapples) {
    const std::shared_ptr<unit::unit_t> holder = hug->holder.lock();
    const std::shared_ptr<unit::unit_t> held = hug->held.lock();
    if (!holder || !held) continue;
    const auto holder_it = remembered.find(holder->id());
    const auto held_it = remembered.find(held->id());
    const figure_command_t holder_command = holder_it != remembered.end() ? holder_it->second : nullptr;
    const figure_command_t held_command = held_it != remembered.end() ? held_it->second : nullptr;
    const figure_command_t begin = screen.begin_hug(holder->id(), held->id(), true);
    // A unit saved as holding itself has one command: chaining it after
    // itself would make a loop that nothing ever runs or frees.
    if (holder_command && held_command && holder_command != held_command) {
      then(then(holder_command, held_command), begin);
    } else if (holder_command || held_command) {
      then(holder_command ? holder_command : held_command, begin);
    } else {
      driver::push(queue, begin);
    }
  }

  for (const cell_index_t::entry_t& entry : battle.lowers.entries())
    if (entry.object) driver::push(queue, make_figure_of_lower(*entry.object, figure_mode::kRestored));
}

void restore_cockpit(system_t::implement_t& battle) {
  if (battle.cockpit_pending) {
    battle.cockpit_pending = false;
    battle.mp_rose = false;
    battle.refresh_cockpit(battle.player());
    if (battle.general->loss) driver::push(battle.screen->driver_a(), battle.screen->show_loss(true, false));
  }
  battle.turns_at_last_check = battle.player_turns;
  battle.warned_turn = 0;
  battle.check_floor_turns(true);
}

}  // namespace plovik::battle::saved_battle
