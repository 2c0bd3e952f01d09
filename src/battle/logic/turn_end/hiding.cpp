// An enemy with passive 84 hides at its turn end where nobody stands near
// it and no door or floor object gives it away, and comes out when a unit
// of the party steps next to it.
#include "battle/logic/turn_end/hiding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/conditions/condition_give.h"
#include "battle/logic/conditions/condition_report.h"
#include "battle/logic/helpers/grid_tests.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/sight/sight.h"
#include "battle/logic/turn_end/turn_end_hooks.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/tables.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic {

namespace {

constexpr int32_t kHiddenCondition = 0x24000019;
constexpr int32_t kForever = 0x7fffffff;
constexpr uint8_t kShowsItself = 0x04;  // condition flag byte +43

grid_point_t top_left_of(const unit::unit_t& unit) { return {unit.area().x0, unit.area().y0}; }

// Calls `visit` on the player and every live valet of the registry until it answers true.
template <class Visit>
bool any_party_unit(system_t::implement_t& battle, Visit&& visit) {
  // The player is visited first and without an HP test, unlike the valets, which need at least 1
  // HP.
  if (const auto player = battle.player_unit(); player && visit(static_cast<unit::unit_t&>(*player)))
    return true;
  bool found = false;
  battle.for_each_valet([&](const auto& valet) {
    // The walk over the valets isn't cut short, so the test of found keeps visit from running
    // again after a hit.
    if (!found && valet && valet->hp() >= 1.0) found = visit(static_cast<unit::unit_t&>(*valet));
  });
  return found;
}

// The enemy perceives the watcher by its sight: anywhere in its own room,
// else (or when blind) within the sight's radius.
bool near_enemy(unit::unit_t& watcher, unit::unit_t& enemy) {
  const sight_t sight = sight_of(enemy);
  return near_unit_own_room(enemy, watcher, sight.radius, sight.blind != 0);
}

bool shows_itself(unit::unit_t& enemy) {
  const data::condition_set_t* own = enemy.own_passives();
  if (!own) return false;
  // Entries without a condition record are passed over before their flag byte is read.
  return std::any_of(own->begin(), own->end(), [](const auto& item) {
    return item.second.condition && (item.second.condition.flags43() & kShowsItself);
  });
}

bool door_next_to(const stratum::stratum_t& floor, int32_t room, grid_point_t cell) {
  for (const stratum::grid_no door : floor.room_doors(room)) {
    const grid_point_t at = stratum::cell_point(door);
    // Doors count in the eight cells around the unit as well as on its own, diagonals included:
    // for cell (5, 5) a door at (6, 4) matches and one at (7, 5) does not.
    if (std::abs(at.x - cell.x) <= 1 && std::abs(at.y - cell.y) <= 1) return true;
  }
  return false;
}

bool may_hide(unit::unit_t& enemy, system_t::implement_t& battle) {
  if (!battle.stratum) return false;
  // The room and the doors are judged from the top-left cell alone, while the test for floor
  // objects covers the unit's whole area.
  const grid_point_t cell = top_left_of(enemy);
  const int32_t room = battle.stratum->room_of(stratum::cell_index(cell));
  // A cell that belongs to no room rules hiding out.
  if (room < 0) return false;
  if (any_party_unit(battle, [&](unit::unit_t& watcher) { return near_enemy(watcher, enemy); })) return false;
  if (shows_itself(enemy)) return false;
  if (battle.lowers.any_on(enemy.area())) return false;
  return !door_next_to(*battle.stratum, room, cell);
}

// The largest chance of the kind-84 entries (+36).
double hiding_chance(unit::unit_t& enemy) {
  double p = 0.0;
  bool any = false;
  enemy.for_each_passive(kHidingKind, [&](data::passive_record_t row) {
    // The first entry replaces the initial 0 rather than being compared with it; with no entries
    // the result stays 0 and the roll fails.
    p = any ? std::max(p, static_cast<double>(row.second_amount()))
            : static_cast<double>(row.second_amount());
    any = true;
    return false;
  });
  return p;
}

bool hiding_roll(unit::unit_t& enemy, double p) {
  // A chance at or below 0, or at or above 1, is settled without a draw, so the enemy's random
  // stream doesn't move.
  if (p <= 0.0) return false;
  if (p >= 1.0) return true;
  auto* log = static_cast<ai_t*>(unit::decision_log_of(enemy).get());
  if (!log) return false;
  // The stream is created at the first roll that needs it and then kept in the log, so later rolls
  // continue its sequence.
  if (!log->pair_stream) log->pair_stream = std::make_unique<pair_stream_t>();
  const uint32_t u = log->pair_stream->engine.next();
  // Dividing by 2^32 maps u into 0 up to but not including 1. A chance of 0.25 succeeds for u
  // below 1073741824.
  return p > static_cast<double>(u) / 4294967296.0;
}

}  // namespace

// True makes enemy_turn_end return at once, so a hidden enemy skips its follow step, condition
// countdown and effects for that pass. False lets the rest of the turn end run.
bool hiding_step(unit::unit_t& enemy, act::order_list_t& orders, unit::unit_t* last) {
  system_t::implement_t* battle = battle_of(enemy);
  if (!battle) return false;
  const std::vector<int32_t> ids = enemy.passive_ids();
  if (!std::binary_search(ids.begin(), ids.end(), kHiddenCondition)) {
    // may_hide is tested first, so no random number is spent where hiding is ruled out anyway.
    if (!may_hide(enemy, *battle) || !hiding_roll(enemy, hiding_chance(enemy))) return false;
    const data::condition_record_t record = data::find_condition_record(kHiddenCondition);
    if (!record) return false;
    const put_result_t put = put_condition(enemy, record, 0, kForever, 0, nullptr);
    report_conditions(orders, enemy, put.before, enemy.passive_ids(), {}, last);
    return true;
  }
  // Staying hidden uses a narrower test than going into hiding: a party unit has to touch the
  // enemy's area, and sight plays no part.
  const bool seen = any_party_unit(
      *battle, [&](unit::unit_t& other) { return areas_adjacent(other.area(), enemy.area()); });
  if (!seen) return true;
  const unit::passive_change_t removed = enemy.remove_passive(kHiddenCondition);
  if (removed.changed) report_conditions(orders, enemy, removed.ids_before, enemy.passive_ids(), {}, last);
  // An enemy that has just come out goes on with the normal turn end in this pass; it can't try to
  // hide again until the next call.
  return false;
}

}  // namespace plovik::battle::logic
