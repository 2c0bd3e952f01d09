/*
 * Works out which objects the player's screen shows and marks, and turns that into orders.
 * sight_pass borrows the marker state from the player's log, picks the room or the radius walk,
 * lets sight_note gather hides, discards and marks in one record, then flushes it and gives the
 * state back. Two tokens carry state between passes: an object's sight_token exists while that
 * object is hidden, the log's link while the radius scope is up. The two refresh_sight forms share
 * the pass and differ in whether an order list or an action receives the result.
 */
#include "battle/logic/sight/sight.h"

#include <utility>

#include "battle/battle_options.h"
#include "battle/display_token.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/follow/follow.h"
#include "battle/logic/helpers/leave_handling.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/reach_records.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic {
namespace sight_local {

// The blind values the flushes send: markers blind on, and off again.
constexpr int32_t kBlindOn = 1;
// Not 0, because flush_visibility_act sends no blind order for 0; a 2 sends one with false.
constexpr int32_t kBlindOff = 2;

bool exclamation_on() { return option_on(battle_options().exclamation); }

// A scope token as a display object the discard releases: the order only
// holds the reference until the screen lets it go.
act::node_ptr releasable(std::shared_ptr<int32_t> token) {
  // Shares ownership of the token but points at null, so the token stays alive while the result
  // itself tests as empty.
  return act::node_ptr(std::move(token), static_cast<driver::node_t*>(nullptr));
}

// Enemies the exclamation cue watches: hostile units whose record does not
// keep them apart.
bool watched_foe(unit::unit_t& unit) { return foe_flags(unit) != 0 && !unit.race_flag(); }

void note_seen_again(system_t::implement_t& battle, unit::unit_t& unit, act::pending_visibility_t& record) {
  // A foe that is hidden or lost to following leaves the unseen set without a cue, so it is not
  // reported as spotted.
  if (hidden(unit) || follow_lost(unit)) {
    battle.unseen_foes.erase(unit.id());
    return;
  }
  // A foe that was never noted as unseen, for example because the option was off when it left the
  // view, gets no cue.
  if (battle.unseen_foes.erase(unit.id()) == 0) return;
  battle.spotted_foes.insert(unit.id());
  // Foes spotted while a cue token exists share it; a new one is made only when the battle holds
  // none.
  if (!battle.spot_cue) battle.spot_cue = new_display_token();
  record.discards.push_back(battle.spot_cue);
}

void note_lost_sight(system_t::implement_t& battle, unit::unit_t& unit) {
  // Together with note_seen_again this keeps an id out of both sets at once.
  battle.unseen_foes.insert(unit.id());
  battle.spotted_foes.erase(unit.id());
}

pc_t* player_log(unit::unit_t& player) {
  // The cast below is valid only for the player's log, so other units are turned away first.
  if (!player.is_player()) return nullptr;
  return static_cast<pc_t*>(unit::decision_log_of(player).get());
}

// Every object the sight passes visit: the units in key order without the
// player, then the floor objects.
template <class Visit>
void for_each_seen(system_t::implement_t& battle, Visit&& visit) {
  for (const auto& [id, unit] : battle.units)
    if (unit && !(ally_flags(*unit) & 0x01)) visit(static_cast<unit::object_t&>(*unit));
  // The entries are walked in index order, so the index is sorted before the loop starts.
  battle.lowers.sort();
  // The visits never move an object, so the index stays as sorted.
  for (const cell_index_t::entry_t& entry : battle.lowers.entries())
    if (entry.object) visit(static_cast<unit::object_t&>(*entry.object));
}

// The sight pass over the two callbacks of its forms.
template <class Scope, class Flush>
void sight_pass(unit::unit_t& player, int32_t cell, sight_t sight, bool scope, bool force,
                Scope&& scope_order, Flush&& flush) {
  system_t::implement_t* battle = player.owner;
  pc_t* log = player_log(player);
  if (!battle || !log) return;
  const int32_t room = room_index(*battle, cell);
  // The log's marker state lends itself to the record for the pass.
  act::marker_state_t state;
  state.blind = log->blind;
  // The log's set is empty from here until the swap at the end, so nothing in between may return
  // early or read log->shown.
  state.shown.swap(log->shown);
  act::pending_visibility_t record;
  record.state = &state;

  const auto drop_token = [&] {
    record.discards.push_back(releasable(std::move(log->link)));
    log->link.reset();
  };
  // The token stores the radius it was made for. If it holds 2 and the sight is now 1, it is
  // released, and the radius branch below makes a new one with 1.
  if (log->link && *log->link != sight.radius) drop_token();
  if (sight.blind == 0 && room != -1) {
    // Inside rooms the walk only runs when the view changes or is asked for.
    const bool leaving_radius = log->link != nullptr;
    if (leaving_radius) drop_token();
    // With no token, no scope and no force the walk is skipped, and the flush receives a record
    // without hides, discards or marks.
    if (leaving_radius || scope || force) room_view(*battle, player, sight.radius, room, record);
  } else {
    // The scope order goes out once per token; later steps with the same radius keep the token and
    // only repeat the walk.
    if (!log->link) {
      log->link = std::make_shared<int32_t>(sight.radius);
      scope_order(sight.radius, log->link, scope);
    }
    radius_view(*battle, player, sight.radius, record);
  }
  flush(record, scope, sight.blind ? kBlindOn : kBlindOff, force);
  // Copied back after the flush, which may have changed the state.
  log->blind = state.blind;
  log->shown.swap(state.shown);
}

}  // namespace sight_local
using namespace sight_local;

sight_t sight_of(unit::unit_t& unit) {
  // The room test of the vision is the pass's own business.
  const vision_t vision = vision_of(unit, nullptr);
  return {vision.range, static_cast<uint8_t>(vision.unlimited ? 1 : 0)};
}

int32_t room_index(system_t::implement_t& battle, int32_t cell) {
  const stratum::stratum_t* floor = battle.stratum.get();
  if (!floor || !floor->implementation() || cell < 0) return -1;
  const int32_t room = floor->room_of(static_cast<stratum::grid_no>(cell));
  // The sign is tested before the cast, so a negative room cannot turn into a large index. With a
  // room_count of 5, rooms 0 to 4 pass and 5 gives -1.
  return room >= 0 && static_cast<uint32_t>(room) < floor->implementation()->room_count ? room : -1;
}

int32_t cell_of(unit::unit_t& unit) { return stratum::cell_index({unit.area().x0, unit.area().y0}); }

void sight_note(act::pending_visibility_t& record, unit::object_t& object, bool in_view, bool marked) {
  if (marked) record.marked.insert(object.id());
  record.dirty = 1;
  auto* unit = dynamic_cast<unit::unit_t*>(&object);
  system_t::implement_t* battle = object.owner;
  const bool watched = unit && battle && exclamation_on() && watched_foe(*unit);
  // A token on the object means it is hidden now, so both branches act only on a change. An object
  // that stays in view, or stays out of it, adds no hide or discard.
  if (in_view && object.sight_token) {
    record.discards.push_back(std::move(object.sight_token));
    object.sight_token.reset();
    if (watched) note_seen_again(*battle, *unit, record);
  } else if (!in_view && !object.sight_token) {
    object.sight_token = new_display_token();
    // The object and the hide refer to the same token, so discarding it later ends this very hide.
    record.hides.emplace_back(object.id(), object.sight_token);
    if (watched) note_lost_sight(*battle, *unit);
  }
}

void room_view(system_t::implement_t& battle, unit::unit_t& player, int32_t radius, int32_t room,
               act::pending_visibility_t& record) {
  pc_t* log = player_log(player);
  const std::set<int32_t>* noted = log ? log->noted_traps.get() : nullptr;
  for_each_seen(battle, [&](unit::object_t& object) {
    // The same answer for every object: inside a room nothing is hidden, and the room and the
    // radius decide only the marks. Room -1 would hide them all.
    const bool in_view = room != -1;
    const bool marked =
        in_view && object.is_present() &&
        ((noted && noted->count(object.id())) ||
         room_index(battle, stratum::cell_index({object.area().x0, object.area().y0})) == room ||
         within_distance(radius, player, object.area()));
    sight_note(record, object, in_view, marked);
  });
  // The noted traps serve one walk; they are dropped only now because the visits read the set
  // through a raw pointer.
  if (log) log->noted_traps.reset();
}

void radius_view(system_t::implement_t& battle, unit::unit_t& player, int32_t radius,
                 act::pending_visibility_t& record) {
  for_each_seen(battle, [&](unit::object_t& object) {
    const bool in_view = within_distance(radius, player, object.area());
    // An object in range that is not present is shown again but gets no mark.
    sight_note(record, object, in_view, in_view && object.is_present());
  });
}

void flush_visibility_act(act::action_t& action, act::pending_visibility_t& record, bool chain, int32_t blind,
                          bool force) {
  // A record without a state is compared with a fresh local one, whose changes end with this call.
  act::marker_state_t none;
  act::marker_state_t& state = record.state ? *record.state : none;
  if (!record.hides.empty()) {
    action.push<act::hides_so<5>>(std::move(record.hides), chain);
    // A moved-from container has no guaranteed content, so it is cleared to let the record be used
    // again.
    record.hides.clear();
  }
  if (!record.discards.empty()) {
    action.push<act::discard_objects_t<4>>(std::move(record.discards));
    record.discards.clear();
  }
  // Sent only on a change: from 2 to 1 the order carries true, and a repeated 1 sends nothing. A
  // change to 0 is stored without an order.
  if (blind != state.blind) {
    state.blind = blind;
    if (blind != 0) action.push<act::marker_blind_so>(blind == kBlindOn);
  }
  if (act::markers_due(record, state, force))
    action.push<act::marker_so>(std::move(record.marked), record.chain != 0);
  // Clears the marks even when no marker order was due, so they cannot leak into a later flush.
  record.marked.clear();
}

void refresh_sight(act::order_list_t& orders, unit::unit_t& player, int32_t cell, sight_t sight, bool scope,
                   bool force) {
  sight_pass(
      player, cell, sight, scope, force,
      [&](int32_t radius, const std::shared_ptr<int32_t>& token, bool plain) {
        // The scope flag fills two arguments here, while the action form below passes it once.
        push_scope_order(orders, plain, radius, token, plain);
      },
      [&](act::pending_visibility_t& record, bool chain, int32_t blind, bool forced) {
        act::flush_visibility(record, player.id(), chain, blind, forced, orders);
      });
}

void refresh_sight(act::action_t& action, unit::unit_t& player, int32_t cell, sight_t sight, bool scope,
                   bool force) {
  sight_pass(
      player, cell, sight, scope, force,
      [&](int32_t radius, const std::shared_ptr<int32_t>& token, bool flag) {
        action.push<act::scope_so>(radius, token, flag);
      },
      [&](act::pending_visibility_t& record, bool chain, int32_t blind, bool forced) {
        flush_visibility_act(action, record, chain, blind, forced);
      });
}

}  // namespace plovik::battle::logic
