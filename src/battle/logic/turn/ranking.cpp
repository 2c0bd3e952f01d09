// Who may act in a step and in which order the valets and the enemies act.
// The rankings are no strict weak orders (incomparable pairs, memos), so
// they only ever feed the insertion sort of turn_steps.h.
#include <climits>
#include <cstdlib>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/turn/turn_steps.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_types.h"

namespace plovik::battle::logic {
namespace ranking_local {

constexpr uint8_t kPlayerSide = 0x01;
constexpr uint8_t kValetSide = 0x02;

// -1 a dead a, 1 a dead b, 0 both alive or both dead.
int32_t dead_order(const std::shared_ptr<unit::unit_t>& a, const std::shared_ptr<unit::unit_t>& b) {
  if (!a && b) return -1;
  if (a && !b) return 1;
  return 0;
}

// The answer is memoised, so it cannot change during one sort. The player counts whatever its hit
// points, another unit only from 1.0 up, and the unit itself is left out of both tests.
bool shares_cell(ranking_t& ranking, unit::unit_t& unit) {
  const auto memo = ranking.shares_cell.find(&unit);
  if (memo != ranking.shares_cell.end()) return memo->second;
  const int32_t cell = cell_of(unit);
  bool shared = ranking.player && &unit != ranking.player && cell_of(*ranking.player) == cell;
  for (const auto& [id, other] : ranking.battle->units) {
    if (shared) break;
    shared = other && other.get() != &unit && other->hp() >= 1.0 && cell_of(*other) == cell;
  }
  ranking.shares_cell[&unit] = shared;
  return shared;
}

// The smaller key acts earlier. With stored orders 0 and 1 the sequence is a unit missing from the
// map (INT32_MIN), one of the player's side (-1), then 0, then 1.
int64_t order_key(ranking_t& ranking, unit::unit_t& unit) {
  if (ally_flags(unit) & kPlayerSide) return -1;
  const auto found = ranking.battle->valet_order_by_unit.find(unit.id());
  return found == ranking.battle->valet_order_by_unit.end() ? INT32_MIN : static_cast<int32_t>(found->second);
}

int32_t room_at(system_t::implement_t& battle, unit::unit_t& unit) {
  return room_index(battle, cell_of(unit));
}

// Gives 1 as soon as can_hit_attack_union holds for the unit against the player or another unit
// with at least 1.0 hit points. The memo spares later comparisons the scan of the unit map.
int32_t engagement(ranking_t& ranking, unit::unit_t& unit) {
  const auto memo = ranking.engaged.find(&unit);
  if (memo != ranking.engaged.end()) return memo->second;
  int32_t value = ranking.player && can_hit_attack_union(unit, *ranking.player) ? 1 : 0;
  for (const auto& [id, other] : ranking.battle->units) {
    if (value) break;
    if (other && other.get() != &unit && other.get() != ranking.player && other->hp() >= 1.0 &&
        can_hit_attack_union(unit, *other))
      value = 1;
  }
  ranking.engaged[&unit] = value;
  return value;
}

int64_t squared(int64_t dx, int64_t dy) { return dx * dx + dy * dy; }

// Squared distance between the x0, y0 corners, enough for comparing: from (1, 2) to (4, 6) it is 9
// + 16 = 25.
int64_t distance_to(unit::unit_t& unit, unit::unit_t& other) {
  return squared(other.area().x0 - unit.area().x0, other.area().y0 - unit.area().y0);
}

int64_t nearest_other(ranking_t& ranking, unit::unit_t& unit) {
  // INT64_MAX stands when no other living unit is found, so such a unit ranks behind one that has
  // company.
  int64_t best = INT64_MAX;
  for (const auto& [id, other] : ranking.battle->units)
    if (other && other.get() != &unit && other.get() != ranking.player && other->hp() >= 1.0)
      best = std::min(best, distance_to(unit, *other));
  return best;
}

// How far along an orthogonal facing the unit stands (larger is further).
int32_t progress(unit::unit_t& unit, int32_t facing) {
  // Signs are turned so that larger means further ahead: at facing 0, y0 of 3 and 5 give -3 and
  // -5, so the unit at 3 leads. The default serves facing 6, the one other value enemy_before lets
  // through.
  switch (facing) {
    case 0:
      return -unit.area().y0;
    case 2:
      return unit.area().x0;
    case 4:
      return unit.area().y0;
    default:
      return -unit.area().x0;
  }
}

}  // namespace ranking_local
using namespace ranking_local;

bool may_act(turn_context_t& context, unit::unit_t& unit) {
  if (record_flags(unit) & unit::record_word::kObject) return false;
  if (!(ally_flags(unit) & kPlayerSide)) {
    const ai_t* log = turn_log(unit);
    // In a catch-up turn a unit whose log already shows a skill or a move is refused.
    if (log && context.catch_up && (log->used_skill || log->moved_flag)) return false;
    if (log && log->skip_turn && foe_flags(unit) != 0) return false;
  }
  if (!(ally_flags(unit) & kValetSide) && unit.ai_flag() < 0) {
    // The flag's answer may have made the unit a companion: then it acts
    // only while it overlaps the player.
    if (!(ally_flags(unit) & kValetSide)) return false;
    if (!context.player || !areas_overlap(unit.area(), context.player->area())) return false;
  }
  // The set holds the player and the units whose decision had an outcome; open_extra_turn erases
  // ids from it to let units pass again.
  return !context.acted.contains(unit.id());
}

bool valet_before(ranking_t& ranking, const std::weak_ptr<unit::unit_t>& a_ref,
                  const std::weak_ptr<unit::unit_t>& b_ref) {
  const std::shared_ptr<unit::unit_t> a = a_ref.lock();
  const std::shared_ptr<unit::unit_t> b = b_ref.lock();
  // With only b gone dead is 1 and the living unit goes first; with both gone !a ends the
  // comparison as false before either is dereferenced.
  if (const int32_t dead = dead_order(a, b); dead != 0 || !a) return dead > 0;
  if (!(ally_flags(*a) & kValetSide) || !(ally_flags(*b) & kValetSide)) return false;
  const bool a_shares = shares_cell(ranking, *a);
  if (a_shares != shares_cell(ranking, *b)) return a_shares;
  return order_key(ranking, *a) < order_key(ranking, *b);
}

bool enemy_before(ranking_t& ranking, const std::weak_ptr<unit::unit_t>& a_ref,
                  const std::weak_ptr<unit::unit_t>& b_ref) {
  const std::shared_ptr<unit::unit_t> a = a_ref.lock();
  const std::shared_ptr<unit::unit_t> b = b_ref.lock();
  if (const int32_t dead = dead_order(a, b); dead != 0 || !a) return dead > 0;
  const uint8_t foe_a = foe_flags(*a);
  const uint8_t foe_b = foe_flags(*b);
  // Bit 0x01 decides only when both carry foe flags and differ in it: 1 against 2 puts the unit
  // with 1 first, while 3 against 1 falls through.
  if (foe_a && foe_b && ((foe_a ^ foe_b) & 0x01)) return (foe_a & 0x01) != 0;
  const data::unit_record_t record_a = race_of(*a);
  const data::unit_record_t record_b = race_of(*b);
  const int32_t rank_a = record_a ? field_at<int32_t>(record_a, 16) : 0;
  const int32_t rank_b = record_b ? field_at<int32_t>(record_b, 16) : 0;
  if (rank_a != rank_b) return rank_a < rank_b;
  if (areas_adjacent(a->area(), b->area())) {
    system_t::implement_t& battle = *ranking.battle;
    const int32_t room = ranking.player ? room_at(battle, *ranking.player) : -1;
    const int32_t room_a = room_at(battle, *a);
    const int32_t room_b = room_at(battle, *b);
    if (room >= 0 && room_a == room && room_b == room) {
      const int32_t engaged_a = engagement(ranking, *a);
      const int32_t engaged_b = engagement(ranking, *b);
      if (engaged_a != engaged_b) return engaged_a > engaged_b;
      // Two engaged neighbours stay unordered, so insertion_rank keeps their list order; two that
      // are not engaged go on to the distance tests.
      if (engaged_a != 0) return false;
    } else if (room_a < 0 && room_b < 0 && a->dir == b->dir && a->dir >= 0 && a->dir % 2 == 0 && a->dir < 8) {
      // Neighbours outside any room that face the same way go front to back, so the one ahead can
      // move off before the one behind it.
      const int32_t ahead_a = progress(*a, a->dir);
      const int32_t ahead_b = progress(*b, b->dir);
      if (ahead_a != ahead_b) return ahead_a > ahead_b;
    }
  }
  // The ranks are equal by now, so testing a's value covers b as well.
  if (rank_a != 1 || !ranking.player) return false;
  const int64_t to_player_a = distance_to(*a, *ranking.player);
  const int64_t to_player_b = distance_to(*b, *ranking.player);
  if (to_player_a != to_player_b) return to_player_a < to_player_b;
  return nearest_other(ranking, *a) < nearest_other(ranking, *b);
}

}  // namespace plovik::battle::logic
