/*
 * Pushes the targets of a use across the grid, carries along the units they run into and charges
 * collision damage for each crash. after_compute gathers the fallen units and calls knock for each
 * reported target; knock lets simulate_push move the units for real, then writes the report, the
 * pile-up chain and the log lines from the result, with collide taking the HP. knockback_worth
 * runs the same simulation for the decisions and afterwards puts each unit back on its start cell.
 * The units' live positions are the shared state, so the order of pushes matters.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "battle/logic/attack/attack.h"
#include "battle/logic/movement/movement_kinds.h"
#include "battle/logic/movement/movement_steps.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/orders/records.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/relation/relation.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "plib/saturate.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace knockback_local {

enum : int32_t {
  kKnockedAlly = 252,
  kKnockedFoe = 253,
  kCrashed = 254,
  kWallHit = 255,
  kPushedAlong = 256,
  kDamageLine = 23
};
// The race record's flag word bit of units that cry out when they crash or fall.
constexpr uint32_t kCries = 0x200000;
constexpr int32_t kCryVoice = 12;
enum : int32_t { kFellReaction = 16, kSideFellReaction = 17 };
enum : uint32_t { kPlayerRate = 58, kValetRate = 59, kOtherRate = 60, kFoeRate = 61 };
// A push never goes farther than any floor is wide.
constexpr int32_t kMostPushes = 4096;

bool cries(const unit::unit_t& unit) { return unit.race && (unit.race.item_flags() & kCries); }

// The right and lower edges are exclusive: cell (3, 4) with size 2 gives 3, 4, 5, 6.
act::area4_t square(cell_t cell, int32_t size) { return {cell.x, cell.y, cell.x + size, cell.y + size}; }

// Fallen units stand up for the push: one HP, back in the unit map.
class revived_t {
 public:
  // goes_along refuses units below 1 HP and the overlap tests see only the unit map, so a fallen
  // unit needs both changes to be pushed like a living one.
  revived_t(battle_t& battle, const std::vector<unit::unit_t*>& fallen) : battle_(battle) {
    for (unit::unit_t* unit : fallen) {
      if (!unit) continue;
      entry_t entry{unit, unit->hp(), false};
      unit->set_hp(1.0, false);
      // Only a unit missing from the map is added, and the entry remembers it, so the destructor
      // never erases a unit that was registered before.
      if (!battle.units.count(unit->id()))
        if (auto shared = std::static_pointer_cast<unit::unit_t>(unit->weak_from_this().lock())) {
          battle.units[unit->id()] = shared;
          entry.added = true;
        }
      entries_.push_back(entry);
    }
  }
  ~revived_t() {
    for (const entry_t& entry : entries_) {
      entry.unit->set_hp(entry.hp, false);
      if (entry.added) battle_.units.erase(entry.unit->id());
    }
  }
  // A copy would restore the HP and erase the map entries a second time.
  revived_t(const revived_t&) = delete;
  revived_t& operator=(const revived_t&) = delete;

 private:
  struct entry_t {
    unit::unit_t* unit;
    double hp;
    bool added;
  };
  battle_t& battle_;
  std::vector<entry_t> entries_;
};

// A unit a pushed unit runs into goes along unless it cannot move.
bool goes_along(const unit::unit_t& unit) {
  // A unit below 1 HP that simulate_push was not given as fallen does not go along; it blocks the
  // way as an obstacle.
  return const_cast<unit::unit_t&>(unit).hp() >= 1.0 && !immovable(unit) && !holds_partner(unit);
}

bool in_pileups(const act::action_t& act, unit::unit_id_t id) {
  // Searches the chains of every subject in the act, so a unit already dragged along by one push
  // is not knocked again as a target of its own.
  for (const act::subject_t& subject : act.subjects)
    for (const act::pileup_t* p = subject.pileup.get(); p; p = p->next.get())
      if (p->unit_id == id) return true;
  return false;
}

}  // namespace knockback_local
using namespace knockback_local;

std::vector<size_t> nearest_first(std::span<const horizontal_t<float>> points, horizontal_t<float> from) {
  std::vector<double> distance(points.size());
  for (size_t n = 0; n < points.size(); ++n) {
    const double dx = static_cast<double>(points[n].x) - from.x;
    const double dy = static_cast<double>(points[n].y) - from.y;
    distance[n] = dx * dx + dy * dy;
  }
  std::vector<size_t> order(points.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const bool a_unset = std::isnan(distance[a]);
    const bool b_unset = std::isnan(distance[b]);
    // NaN compares false with every number and would look equal to all of them, which breaks the
    // ordering std::stable_sort relies on. Handling it first puts unset points last and equal to
    // each other.
    if (a_unset || b_unset) return !a_unset && b_unset;
    return distance[a] < distance[b];
  });
  return order;
}

int32_t collision_amount(double max_hp, double rate) {
  // With a rate of 0.01, 30 HP give 0.3, which rounds to 0 and is raised to 1; 250 HP give 2.5,
  // which goes to the even 2.
  return std::max(1, saturate_int32(std::nearbyint(max_hp * rate)));
}

push_result_t simulate_push(battle_t& battle, unit::unit_t& user, unit::unit_t& target,
                            data::skill_record_t row, const std::vector<unit::unit_t*>& fallen) {
  push_result_t r;
  // A non-zero first parameter pushes along the user's own facing; zero pushes along the line
  // between the two centres.
  r.facing = row.param(0) != 0 ? user.dir : direction_between_areas(user.area(), target.area());
  const cell_t step = facing_offset(r.facing);
  // Lives until the function returns, so HP and map entries are restored on the way out while the
  // new positions stay.
  const revived_t revived(battle, fallen);
  const auto mark_pushed = [&r](unit::unit_t* unit) {
    // emplace keeps the first cell recorded, so calling this again after a move does not overwrite
    // the start.
    r.start.emplace(unit, top_left(*unit));
    if (std::find(r.pushed.begin(), r.pushed.end(), unit) == r.pushed.end()) r.pushed.push_back(unit);
  };

  const int32_t pushes = std::min(row.param(1) > 0 ? row.param(1) : 1, kMostPushes);
  // Each queue entry is one cell still to be moved. A distance of 0 or less counts as 1, and the
  // cap bounds the size of the queue.
  std::vector<unit::unit_t*> queue(static_cast<size_t>(pushes), &target);
  bool moved = true;
  // Passes repeat until one moves nothing. Pushing 3 east with T at x 0 and O at x 1, T is blocked
  // and three entries of O are inserted behind it; O goes to 4, T takes two steps in the same pass
  // and its last in the next, ending at 3.
  while (moved && !queue.empty()) {
    moved = false;
    for (size_t i = 0; i < queue.size();) {
      unit::unit_t* u = queue[i];
      const area_t next = offset_area(u->area(), step.x, step.y);
      if (area_free(battle, next, u)) {
        // Must be recorded before put_unit, since top_left reads the current position.
        r.start.emplace(u, top_left(*u));
        put_unit(*u, {next.x0, next.y0});
        mark_pushed(u);
        // A stop noted in an earlier attempt no longer holds once the unit has moved.
        r.stopped.erase(u);
        // The index stays put because the following entry slides into this place.
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
        moved = true;
        continue;
      }
      if (area_hits_wall(battle, next)) {
        r.stopped[u] = push_stop_t{nullptr, true};
        ++i;
        continue;
      }
      bool chained = false;
      unit::unit_t* obstacle = nullptr;
      for (const auto& [id, other] : battle.units) {
        if (!other || other.get() == u || !areas_overlap(other->area(), next)) continue;
        if (!goes_along(*other)) {
          if (!obstacle) obstacle = other.get();
          continue;
        }
        if (std::find(queue.begin(), queue.end(), other.get()) == queue.end()) {
          // The first unit met gets as many steps as u still has from here on, so it can clear the
          // way for all of them; a further unit met in the same step gets one.
          const auto copies =
              chained ? 1 : std::count(queue.begin() + static_cast<std::ptrdiff_t>(i), queue.end(), u);
          queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(i) + 1, static_cast<size_t>(copies),
                       other.get());
        }
        chained = true;
      }
      // A unit that can still be pushed along outweighs an obstacle, because the way may open when
      // that unit moves.
      if (chained)
        r.stopped.erase(u);
      else if (obstacle)
        r.stopped[u] = push_stop_t{obstacle, false};
      ++i;
    }
  }
  // Entries still queued are steps that could not be made. Their units count as pushed even if
  // they never left their cell, so knock still reports the crash.
  for (unit::unit_t* left : queue) mark_pushed(left);
  return r;
}

// ---- The kind ----

void knockback_t::after_compute(participant_list_t& all, bool) {
  if (!act || !system) return;
  std::vector<unit::unit_t*> fallen;
  // Gathered before the first push, so units brought down by this use's own collisions are not
  // among them.
  for (participant_t* p : all)
    if (p && p->unit_ptr && p->unit_ptr->hp() < 1.0) fallen.push_back(p->unit_ptr);
  std::vector<std::pair<unit::unit_t*, act::subject_t*>> found;
  for (participant_t* p : all) {
    if (!p || !p->unit_ptr) continue;
    // Searching from the back picks the latest report when a unit has several.
    const auto it = std::find_if(act->subjects.rbegin(), act->subjects.rend(),
                                 [&](const act::subject_t& s) { return s.unit_id == p->unit_ptr->id(); });
    if (it == act->subjects.rend()) continue;
    found.emplace_back(p->unit_ptr, &*it);
    knock(*p->unit_ptr, *it, fallen);
  }
  if (row.param(2) == 0) return;
  // Waits until all pushes are done, because a later push may drag an earlier target and set its
  // facing again. After knock a target faces against the push, so this turns it to look along it.
  for (auto& [unit, subject] : found) {
    unit->dir = turned_around(unit->dir);
    subject->facing = unit->dir;
  }
}

void knockback_t::knock(unit::unit_t& target, act::subject_t& subject,
                        const std::vector<unit::unit_t*>& fallen) {
  if (subject.hit < 2 || immovable(target) || holds_partner(target) || in_pileups(*act, target.id())) return;
  unit::unit_t& pusher = *user->unit_ptr;
  push_result_t push = simulate_push(*system, pusher, target, row, fallen);
  const int32_t facing = turned_around(push.facing);
  target.dir = facing;
  push_unit_line<6>(*act, ally_flags(target) ? kKnockedAlly : kKnockedFoe, target);
  subject.area_after = target.area();
  subject.facing = facing;
  note_moved_unit(*act, target,
                  square(push.start.count(&target) ? push.start[&target] : top_left(target), target.size));

  std::vector<unit::unit_t*> others;
  std::vector<horizontal_t<float>> centres;
  for (unit::unit_t* unit : push.pushed)
    if (unit != &target) {
      others.push_back(unit);
      centres.push_back(unit->center());
    }
  // Points at the empty slot at the end of the chain, so a first link and a later one are attached
  // the same way.
  std::shared_ptr<act::pileup_t>* tail = &subject.pileup;
  while (*tail) tail = &(*tail)->next;
  unit::unit_t* last = &target;
  // Centres were taken after the push, so the chain and the log run outward from where the target
  // ended up.
  for (size_t n : nearest_first(centres, target.center())) {
    unit::unit_t& along = *others[n];
    along.dir = facing;
    const act::area4_t before =
        square(push.start.count(&along) ? push.start[&along] : top_left(along), along.size);
    *tail =
        act::pileup_t::make_shared(along, push.facing, before, along.area(), cries(along) ? kCryVoice : 0);
    tail = &(*tail)->next;
    note_moved_unit(*act, along, before);
    push_unit_line<6>(*act, kCrashed, along);
    // The target pays once for each unit carried along and once more for a final stop: with two
    // units carried and a wall behind them it takes three collisions, the others one each.
    collide(target);
    collide(along);
    push_unit_line<6>(*act, kPushedAlong, along);
    last = &along;
  }

  // The chain stops where its head stopped, else where its far end did.
  push_stop_t stop = push.stopped.count(&target) ? push.stopped[&target] : push_stop_t{};
  if (!stop && last != &target && push.stopped.count(last)) stop = push.stopped[last];
  if (!stop) return;
  // A blocking unit is named in the log but takes no damage; only the target does.
  if (stop.unit) {
    push_unit_line<6>(*act, kCrashed, *stop.unit);
  } else {
    message_t message(kWallHit, 0);
    message.replace_col(ally_flags(*last) ? L"[ff8000]" : L"[80ffff]");
    push_message_line<6>(*act, message);
  }
  collide(target);
}

void knockback_t::collide(unit::unit_t& unit) {
  const uint8_t ally = ally_flags(unit);
  const uint32_t rate_id = (ally & 0x01)              ? kPlayerRate
                           : (ally & 0x02)            ? kValetRate
                           : (foe_flags(unit) & 0x02) ? kFoeRate
                                                      : kOtherRate;
  const double maximum = unit.max_hp();
  const int32_t damage = collision_amount(maximum, config_double(rate_id, 0.01));
  // HP above the maximum is dropped before the damage: 130 of 100 HP with 1 damage leaves 99.
  const double before = std::min(unit.hp(), maximum);
  const double after = before - damage;
  unit.set_hp(after, false, maximum);

  act::subject_t& shown = subject_of(*act, unit);
  const bool sides_differ = (ally_flags(*user->unit_ptr) != 0) != (ally != 0);
  message_t message(kDamageLine, 0);
  unit::coloured_name(message, unit);
  message.replace_num(damage);
  message.replace_col(L"[]");
  push_message_line<6>(*act, message);
  shown.record_hp(unit.in_pinch(), before, after, maximum, -static_cast<double>(damage));
  if (after < 1.0) {
    // A defeat value set earlier in the act is kept.
    if (shown.defeat == 0) shown.defeat = 1;
    shown.dead_reason = sides_differ ? 0 : 4;
    if (cries(unit)) shown.reactions.push_back(sides_differ ? kSideFellReaction : kFellReaction);
  }
  cure_on_hit(*act, unit, nullptr, nullptr);
}

// ---- The decisions ----

int32_t knockback_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row) {
  if (!(ally_flags(user) & 0x02) || !user.owner || !row) return 0;
  // The fallen list is empty, so units that are down and still in the map block the push here.
  const push_result_t push = simulate_push(*user.owner, user, target, row, {});
  bool moved = false;
  for (const auto& [unit, cell] : push.start) {
    if (top_left(*unit) != cell) moved = true;
    // No early exit after the first moved unit, because the simulation changed live positions and
    // each recorded unit has to go back.
    put_unit(*unit, cell);
  }
  return moved ? 1 : 0;
}

}  // namespace plovik::battle::logic
