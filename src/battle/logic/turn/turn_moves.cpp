// The turn's movement tracking: where every unit stood, who moved since, the
// follow-ups of those moves, and the pick-up after the player's step.
#include <memory>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/orders/orders.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/sight/sight.h"
#include "battle/logic/turn/turn.h"
#include "battle/logic/turn/turn_steps.h"
#include "battle/mode/battle_mode.h"
#include "battle/scene/main.h"
#include "battle/unit/litem.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::logic {
namespace turn_moves_local {

constexpr int32_t kPickedText = 15;
constexpr int32_t kLeftText = 143;
constexpr const char kPickUpSound[] = "sb050";

// The item's name is put into the text first; a line that comes out empty adds no order.
void item_line(act::order_list_t& orders, int32_t text, const unit::litem_t& item) {
  message_t message(text, 0);
  message.replace_name(item.item.id);
  const act::text_t line = to_string_t(message.str());
  if (!line.empty()) orders.push_back(std::make_shared<act::log_t>(act::plain(), line));
}

}  // namespace turn_moves_local
using namespace turn_moves_local;

// The cast is unchecked, so the system must really be an implement_t.
system_t::implement_t& battle_of(system_t& battle) { return static_cast<system_t::implement_t&>(battle); }

// The groups go by the side flags, as the resolution tells them apart.
bool is_valet(unit::unit_t& unit) { return !unit.is_player() && (ally_flags(unit) & 0x02) != 0; }
// Any ally flag rules a unit out, even beside foe flags. A unit with neither kind belongs to no
// group and takes no part in the steps.
bool is_enemy(unit::unit_t& unit) {
  return !unit.is_player() && ally_flags(unit) == 0 && foe_flags(unit) != 0;
}
ai_t* turn_log(unit::unit_t& unit) { return npc_log(unit); }

int32_t extra_state(unit::unit_t& unit) {
  // A non-player that is no npc_unit_t falls through to the call on the base type.
  if (!unit.is_player())
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit)) return npc->extra_action_state();
  return unit.extra_action_state();
}

uint32_t record_flags(unit::unit_t& unit) {
  const data::unit_record_t record = race_of(unit);
  // Without a record no flag counts as set, so such a unit is not treated as an object.
  return record ? field_at<uint32_t>(record, 68) : 0;
}

void take_snapshot(position_snapshot_t& snapshot, system_t& battle) {
  system_t::implement_t& mode = battle_of(battle);
  // Done before the early return, so that collect_moves reports only units placed after this call
  // even when the old entries are kept.
  mode.placed_units.clear();
  // The entries can be reused while units_added is unchanged, because collect_moves brings their
  // cells up to date itself.
  if (snapshot.taken && snapshot.stamp == mode.units_added) return;
  snapshot.taken = true;
  snapshot.stamp = mode.units_added;
  // A rebuild records the present cells, so moves not yet collected are lost with the old entries.
  snapshot.entries.clear();
  snapshot.entries.reserve(mode.units.size());
  for (const auto& [id, unit] : mode.units)
    if (unit) snapshot.entries.push_back({unit, cell_of(*unit)});
}

moves_t collect_moves(position_snapshot_t& snapshot, system_t& battle) {
  system_t::implement_t& mode = battle_of(battle);
  moves_t moves;
  for (auto& entry : snapshot.entries) {
    const std::shared_ptr<unit::unit_t> unit = entry.unit.lock();
    if (!unit) continue;
    const int32_t now = cell_of(*unit);
    if (now == entry.cell) continue;
    moves.moved[unit->id()] = {unit, entry.cell};
    // Moves the baseline along: a unit going from cell 40 to 41 is reported with 40, and the next
    // call reports nothing unless it leaves 41.
    entry.cell = now;
  }
  for (const auto& placed : mode.placed_units) {
    const std::shared_ptr<unit::unit_t> unit = placed.lock();
    // A placed unit that is already listed as moved keeps that entry with its real previous cell.
    if (!unit || moves.moved.contains(unit->id())) continue;
    // A newly placed unit has no earlier cell, so its present one is given as the previous.
    moves.moved[unit->id()] = {unit, cell_of(*unit)};
    moves.new_units = true;
  }
  mode.placed_units.clear();
  return moves;
}

// The follow-ups go into the turn's latest act action while there is one.
int32_t emit_moves(turn_context_t& context, const moves_t& moves, bool force) {
  act::order_list_t& orders = *context.orders;
  act::action_t* const action = context.action.get();
  bool player_moved = false;
  int32_t player_previous = -1;
  for (const auto& [id, entry] : moves.moved) {
    const std::shared_ptr<unit::unit_t> unit = entry.unit.lock();
    if (!unit) continue;
    if (unit.get() == context.player) {
      // Only noted here: the player's follow-up runs after the loop, behind those of the other
      // units, whatever its place in the map.
      player_moved = true;
      player_previous = entry.previous;
    } else if (action) {
      after_npc_move(*action, *unit, entry.previous);
    } else {
      after_npc_move(orders, *unit, entry.previous);
    }
  }
  if (player_moved && context.player) {
    unit::unit_t& player = *context.player;
    if (action)
      after_player_move(*action, player, cell_of(player), player_previous, false, force);
    else
      after_player_move(orders, player, cell_of(player), player_previous, false, force);
    return 1;
  }
  if (moves.empty()) return 0;
  // The caller learns that the sight is out of date and may put off the refresh; with force it is
  // done here and 0 is returned.
  if (!force) return -1;
  refresh_player_sight(context, true);
  return 0;
}

void refresh_player_sight(turn_context_t& context, bool force) {
  // Without a player there is no sight to compute, and the mark the caller then clears is dropped
  // without effect.
  if (!context.player) return;
  unit::unit_t& player = *context.player;
  if (context.action)
    refresh_sight(*context.action, player, cell_of(player), sight_of(player), false, force);
  else
    refresh_sight(*context.orders, player, cell_of(player), sight_of(player), false, force);
}

bool after_player_step(act::order_list_t& orders, unit::unit_t& player) {
  if (!player.owner) return false;
  const main_t::pick_up_t found = pick_up_at_cell(*player.owner, {player.area().x0, player.area().y0});
  // A blocked pick-up adds no orders, and the true makes run_turn hold the floor's count and run
  // the lone step instead of the schedule.
  if (found.blocked) return true;
  for (const auto& item : found.picked) {
    // For a picked item the orders run in sequence: its actor is removed, the sound plays at the
    // player, then the text line follows.
    orders.push_back(std::make_shared<act::del_unit_actor_t>(act::plain(), item->id()));
    orders.push_back(std::make_shared<act::se_speak_t>(act::plain(), player.id(), act::text_t(kPickUpSound),
                                                       act::speech_lines_t{}));
    item_line(orders, kPickedText, *item);
  }
  // Items left behind get a text line but no removal order, so their actors stay on the floor.
  for (const auto& item : found.left) item_line(orders, kLeftText, *item);
  return false;
}

}  // namespace plovik::battle::logic
