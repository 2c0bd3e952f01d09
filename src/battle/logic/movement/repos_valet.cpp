/*
 * Plans new cells for the player's companions, then moves them in a separate step. before_compute
 * shifts the live units around to try out cells, because the free-cell test reads their real
 * positions; it keeps the result in destinations and puts each companion back. apply later moves
 * each target to its planned cell, and after_compute stamps the turn into the logs of the valet
 * side. valet_destinations runs only the planning step, for callers that just need the cells.
 * Planning must therefore come before apply, and positions must be restored whenever a companion
 * has been lifted.
 */
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/ai/search_ring.h"
#include "battle/logic/movement/movement_kinds.h"
#include "battle/logic/movement/movement_steps.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/reach/reach.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/unit_walk.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "data/dungeon.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::logic {
namespace repos_local {

constexpr int32_t kReposCode = 55;
// P1 of a row that puts the companions back in the saved formation.
constexpr int32_t kSavedFormation = 0x220000fb;
// The area of the range request: one row holding every reach cell.
constexpr int32_t kEveryCell = 0x220000f0;
constexpr int32_t kRingOffsets = 99;
// Turns of an eighth relative to the player's facing, in the order neighbour_place tries them; a
// sign of -1 mirrors them left to right.
constexpr std::array<int32_t, 8> kNearPlayerPattern = {0, 6, 2, 5, 3, 7, 1, 4};
constexpr std::array<int32_t, 8> kNearPreviousPattern = {6, 2, 5, 3, 7, 1, 0, 4};
constexpr double kPi = 3.14159265358979323846;

using formation_t = std::map<int32_t, std::pair<uint32_t, int32_t>>;

// The first three members are filled by position when before_compute builds the list, so their
// order matters. pending means lifted and still without a cell, dest is the cell wanted and at is
// the cell found.
struct companion_t {
  unit::unit_t* unit = nullptr;
  cell_t was{};
  int32_t was_facing = 0;
  int32_t key = 0;
  bool pending = false;
  bool placed = false;
  cell_t dest{};  // the destination cell of the pairing
  cell_t at{};
  int32_t facing = 0;
};

// The angle in degrees of an offset, 0 north, clockwise, wrapped into [-180, 180).
double angle_of(int32_t dx, int32_t dy) {
  // y grows downward, so adding a quarter turn puts 0 at north: (0, -1) gives 0, (1, 0) gives 90,
  // (-1, 0) gives -90 and (0, 1) gives -180.
  double degrees = (std::atan2(static_cast<double>(dy), static_cast<double>(dx)) + kPi / 2.0) * 180.0 / kPi;
  degrees = std::fmod(degrees + 180.0, 360.0);
  // fmod keeps the sign of its input, so a negative remainder is lifted by one turn.
  if (degrees < 0.0) degrees += 360.0;
  return degrees - 180.0;
}

double wrapped(double degrees) {
  // Needed because the difference of two wrapped angles can leave the range: 170 minus -90 is 260,
  // which becomes -100.
  degrees = std::fmod(degrees + 180.0, 360.0);
  if (degrees < 0.0) degrees += 360.0;
  return degrees - 180.0;
}

class arranger_t {
 public:
  arranger_t(battle_t& battle, unit::unit_t& player) : battle_(battle), player_(player) {
    centre_ = top_left(player);
    facing_ = player.dir;
  }

  bool open(const companion_t& c, cell_t cell) const {
    return area_free(battle_, square_at(cell, c.unit->size), c.unit);
  }
  void place(companion_t& c, cell_t cell, int32_t facing) {
    // The unit really moves, so later calls of open see this cell as taken.
    put_unit(*c.unit, cell);
    c.unit->dir = facing;
    c.pending = false;
    c.placed = true;
    c.at = cell;
    c.facing = facing;
  }
  static void lift(companion_t& c) {
    // Far off the floor, so a companion waiting for its cell does not block the others.
    put_unit(*c.unit, {-100, -100});
    c.pending = true;
  }
  // The first open cell of the search ring for the facing around the origin.
  bool ring_place(companion_t& c, cell_t origin, int32_t ring_facing, int32_t facing) {
    for (int32_t n = 1; n <= kRingOffsets; ++n) {
      const horizontal_t<int32_t> o = search_ring_offset(n, ring_facing);
      const cell_t cell{origin.x + o.x, origin.y + o.y};
      if (open(c, cell)) {
        place(c, cell, facing);
        return true;
      }
    }
    return false;
  }
  // The open cell within three rings of the centre nearest (Manhattan) to the goal.
  bool near_place(companion_t& c, cell_t centre, cell_t goal) {
    // The nearest ring with an open cell wins, even if a wider ring has one closer to the goal.
    // The centre itself is not tried.
    for (int32_t r = 1; r <= 3; ++r) {
      bool found = false;
      cell_t best{};
      int32_t best_distance = INT_MAX;
      for (int32_t y = centre.y - r; y <= centre.y + r; ++y)
        for (int32_t x = centre.x - r; x <= centre.x + r; ++x) {
          const cell_t cell{x, y};
          // Keeps only the border of the square: for r = 2, 16 of its 25 cells.
          if (chebyshev(cell, centre) != r || !open(c, cell)) continue;
          const int32_t distance = std::abs(x - goal.x) + std::abs(y - goal.y);
          // The strict comparison keeps the first of equally distant cells, going row by row from
          // the top.
          if (distance < best_distance) {
            best_distance = distance;
            best = cell;
            found = true;
          }
        }
      if (found) {
        place(c, best, facing_);
        return true;
      }
    }
    return false;
  }
  // Among the neighbours of the cell in the pattern's order, the open one
  // nearest (Chebyshev) to the goal; the first of equals.
  bool neighbour_place(companion_t& c, cell_t around, const std::array<int32_t, 8>& pattern, int32_t sign,
                       cell_t goal) {
    bool found = false;
    cell_t best{};
    int32_t best_distance = INT_MAX;
    for (int32_t entry : pattern) {
      // With facing 1, entry 6 gives direction 7; mirrored by sign -1 it gives -5, which wraps to
      // 3.
      const cell_t step = facing_offset(((entry * sign + facing_) % 8 + 8) % 8);
      const cell_t cell{around.x + step.x, around.y + step.y};
      if (!open(c, cell)) continue;
      const int32_t distance = chebyshev(cell, goal);
      if (distance < best_distance) {
        best_distance = distance;
        best = cell;
        found = true;
      }
    }
    if (found) place(c, best, facing_);
    return found;
  }

  battle_t& battle_;
  unit::unit_t& player_;
  cell_t centre_{};
  int32_t facing_ = 0;
};

// The destination cells in the order the row asks for.
void order_cells(std::vector<cell_t>& cells, cell_t centre, int32_t facing, bool by_distance) {
  if (by_distance) {
    const double facing_angle = [&] {
      const cell_t o = facing_offset(facing);
      return angle_of(o.x, o.y);
    }();
    const auto key = [&](cell_t cell) {
      // The key compares the ring first, then the angle off the facing in steps of 15 degrees,
      // then its sign. Straight ahead is step 0, a cell 90 degrees to either side is step 6 with
      // the counter-clockwise one first, and straight behind is step 12.
      const double signed_angle = wrapped(angle_of(cell.x - centre.x, cell.y - centre.y) - facing_angle);
      return std::make_tuple(chebyshev(cell, centre), std::nearbyint(std::abs(signed_angle) / 15.0),
                             signed_angle);
    };
    std::stable_sort(cells.begin(), cells.end(), [&](cell_t a, cell_t b) { return key(a) < key(b); });
    return;
  }
  // Cells are ordered along the axis the facing selects. The even facings compare one coordinate
  // only, so the stable sort leaves ties in the order the reach delivered them; an unknown facing
  // changes nothing.
  const auto by = [&](cell_t a, cell_t b) {
    switch (facing) {
      case 0:
        return a.x < b.x;
      case 1:
        return std::tie(a.x, a.y) < std::tie(b.x, b.y);
      case 2:
        return a.y < b.y;
      case 3:
        return a.y != b.y ? a.y < b.y : a.x > b.x;
      case 4:
        return a.x > b.x;
      case 5:
        return a.x != b.x ? a.x > b.x : a.y > b.y;
      case 6:
        return a.y > b.y;
      case 7:
        return a.y != b.y ? a.y > b.y : a.x < b.x;
      default:
        return false;
    }
  };
  std::stable_sort(cells.begin(), cells.end(), by);
}

// The range request: a copy of the row whose reach is P1 (a range id) and
// whose area takes in every reach cell.
std::vector<cell_t> destination_cells(data::skill_record_t row, unit::unit_t& player, int32_t facing) {
  std::array<uint8_t, data::skill_record_t::kSize> bytes{};
  // The edits go into a copy, so the original row stays as it is for the rest of the use.
  std::memcpy(bytes.data(), row.data(), bytes.size());
  // Rows of another effect code are passed on with their own reach and area.
  if (row.type() == kReposCode) {
    const int32_t reach = row.param(0);
    const int32_t area = kEveryCell;
    std::memcpy(bytes.data() + data::skill_layout::value12.offset, &reach, sizeof reach);
    std::memcpy(bytes.data() + data::skill_layout::range_id.offset, &area, sizeof area);
  }
  const reach_t reach = targets_of_skill(data::skill_record_t(bytes.data()), player, facing);
  std::vector<cell_t> cells;
  cells.reserve(reach.cells.size());
  for (const auto& cell : reach.cells) cells.push_back({cell.x, cell.y});
  return cells;
}

}  // namespace repos_local
using namespace repos_local;

bool repos_valet_t::before_compute(participant_list_t&) {
  destinations.clear();
  if (!system || !row) return false;
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (!player) return false;
  battle_t& battle = *system;
  arranger_t a(battle, *player);
  const int32_t d = a.facing_;

  std::vector<companion_t> companions;
  for (const auto& [id, unit] : battle.units)
    if (unit && dynamic_cast<unit::valet_unit_t*>(unit.get()) && (ally_flags(*unit) & 0x02) &&
        unit->hp() >= 1.0)
      companions.push_back({unit.get(), top_left(*unit), unit->dir});

  // Keyed by race id, so companions of the same race share one saved place: the first takes the
  // cell and the next has to look around it.
  const formation_t& saved = data::dungeon().get().saved_formation();
  formation_t collected;
  if (row.param(0) == kSavedFormation) {
    // All are lifted before any is placed; otherwise a companion could block a saved cell that
    // belongs to another.
    for (companion_t& c : companions) arranger_t::lift(c);
    // Exact cells are handed out first, so that no companion searching for a substitute takes a
    // cell another one has saved.
    for (companion_t& c : companions)
      if (const auto it = saved.find(c.unit->race_id()); it != saved.end()) {
        const stratum::grid_point_t p = stratum::cell_point(static_cast<stratum::grid_no>(it->second.first));
        if (a.open(c, {p.x, p.y})) a.place(c, {p.x, p.y}, it->second.second);
      }
    for (companion_t& c : companions)
      if (const auto it = saved.find(c.unit->race_id()); c.pending && it != saved.end()) {
        const stratum::grid_point_t p = stratum::cell_point(static_cast<stratum::grid_no>(it->second.first));
        a.ring_place(c, {p.x, p.y}, it->second.second, it->second.second);
      }
    // Left over are companions without a saved place and those that found no open cell near it;
    // they gather around the player.
    for (companion_t& c : companions)
      if (c.pending) a.ring_place(c, a.centre_, d, d);
  } else {
    std::vector<cell_t> cells = destination_cells(row, *player, d);
    // Nothing has been lifted yet, so leaving here needs no restoring.
    if (cells.empty()) return false;
    for (companion_t& c : companions) {
      const uint8_t ally = ally_flags(*c.unit);
      const auto order = battle.valet_order_by_unit.find(c.unit->id());
      // The lowest key chooses first: the unit with the player bit, then the valet order, then
      // units the order does not list.
      c.key = (ally & 0x01)                               ? -1
              : ally == 0                                 ? INT_MIN
              : order != battle.valet_order_by_unit.end() ? static_cast<int32_t>(order->second)
                                                          : INT_MAX;
    }
    std::stable_sort(companions.begin(), companions.end(),
                     [](const companion_t& x, const companion_t& y) { return x.key < y.key; });
    // With no formation saved, the current places are noted down. This has to happen before the
    // lifting below, or the off-floor position would be recorded.
    if (saved.empty())
      battle.for_each_unit([&](const battle_t::valet_ptr& valet) {
        collected.emplace(
            valet->race_id(),
            std::make_pair(static_cast<uint32_t>(stratum::cell_index({valet->area().x0, valet->area().y0})),
                           valet->dir));
      });
    const bool by_distance = row.param(1) != 0;
    order_cells(cells, a.centre_, d, by_distance);
    // Companions beyond the number of cells are not lifted and get no destination: with five
    // companions and three cells, two stay where they are and still block.
    const size_t kept = std::min(cells.size(), companions.size());
    for (size_t n = 0; n < kept; ++n) {
      companions[n].dest = cells[n];
      arranger_t::lift(companions[n]);
    }
    int32_t sign = 1;
    if (!by_distance) {
      // First round: each takes its own cell or, if that is taken, the open neighbour nearest the
      // player. The side tried first flips after each such substitute, which spreads them to both
      // sides.
      for (size_t n = 0; n < kept; ++n) {
        companion_t& c = companions[n];
        if (a.open(c, c.dest))
          a.place(c, c.dest, d);
        else if (a.neighbour_place(c, c.dest, kNearPlayerPattern, sign, a.centre_))
          sign = -sign;
      }
      cell_t previous = a.centre_;
      for (size_t n = 0; n < kept; ++n) {
        companion_t& c = companions[n];
        if (!c.pending) continue;
        // Second round for those still lifted: near the companion handled before, then near their
        // own cell, then near the player.
        if (!a.near_place(c, previous, a.centre_) && !a.near_place(c, c.dest, a.centre_))
          a.near_place(c, a.centre_, c.dest);
        previous = c.placed ? c.at : c.dest;
      }
    } else {
      cell_t previous = a.centre_;
      // One round is enough of a search here: a blocked companion goes next to the one placed
      // before it, choosing the neighbour nearest its own cell.
      for (size_t n = 0; n < kept; ++n) {
        companion_t& c = companions[n];
        if (a.open(c, c.dest)) {
          a.place(c, c.dest, d);
        } else if (a.neighbour_place(c, previous, kNearPreviousPattern, sign, c.dest)) {
          sign = -sign;
        }
        // A companion that found no cell does not move the reference point for the next.
        if (c.placed) previous = c.at;
      }
    }
    // Last resort is the wide ring search; a companion that fails here too stays out of
    // destinations and is not moved by apply.
    for (size_t n = 0; n < kept; ++n)
      if (companions[n].pending) a.ring_place(companions[n], companions[n].dest, d, d);
  }
  // Written only while no formation is saved, so an existing one is never replaced here.
  if (saved.empty() && !collected.empty()) data::dungeon().touch().saved_formation() = std::move(collected);

  for (companion_t& c : companions) {
    if (c.placed) destinations[c.unit->id()] = {c.facing, c.at.x, c.at.y};
    // Each companion goes back, lifted or not, because this step only plans; apply makes the move.
    put_unit(*c.unit, c.was);
    c.unit->dir = c.was_facing;
  }
  return true;
}

bool repos_valet_t::apply(act::subject_t& subject, participant_t& target) {
  if (!target.unit_ptr) return true;
  const auto it = destinations.find(target.unit_ptr->id());
  // A target without a planned cell is left alone and still counts as handled.
  if (it == destinations.end()) return true;
  unit::unit_t& unit = *target.unit_ptr;
  // The cell is not tested again: it was free with the other planned companions lifted, and one of
  // them may still stand on it until its own turn.
  put_unit(unit, {it->second.x, it->second.y});
  unit.dir = it->second.facing;
  subject.facing = unit.dir;
  subject.area_after = unit.area();
  subject.hit = 2;
  return true;
}

void repos_valet_t::after_compute(participant_list_t&, bool) {
  if (!system) return;
  const int32_t turn = system->turn;
  for (const auto& [id, unit] : system->units) {
    // Goes over the whole unit map, so valets that were not targets or are down get the stamp too.
    if (!unit || !(ally_flags(*unit) & 0x02)) continue;
    unit::decision_log_of(*unit);
    // Only the first log present receives the turn.
    if (unit->pc_log)
      unit->pc_log->trail_reset_turn = turn;
    else if (unit->ai_log)
      unit->ai_log->trail_reset_turn = turn;
    else if (unit->plain_log)
      unit->plain_log->trail_reset_turn = turn;
  }
}

}  // namespace plovik::battle::logic

namespace plovik::battle::logic {

bool valet_destinations(const skill_row_t& request, std::vector<cell_t>& destinations, unit::unit_t& user) {
  destinations.clear();
  std::array<uint8_t, data::skill_record_t::kSize> bytes{};
  const auto put = [&bytes](size_t offset, int32_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
  };
  put(data::skill_layout::type.offset, request.effect);
  // The rest of the row stays zero; only the effect code and the three amounts reach the planner.
  for (size_t n = 0; n < 3; ++n) put(data::skill_layout::param.offset + 4 * n, request.amounts[n]);
  const auto shared = std::static_pointer_cast<unit::unit_t>(user.weak_from_this().lock());
  // The participant needs shared ownership of the user, so a user not held by a shared pointer
  // yields no cells.
  if (!shared) return false;
  participant_t part(shared);
  repos_valet_t kind(nullptr, &part, nullptr, data::skill_record_t(bytes.data()), {});
  participant_list_t none;
  if (!kind.before_compute(none)) return false;
  // The map is keyed by unit id, so the cells come out in that order, without saying which unit
  // each belongs to.
  for (const auto& [id, place] : kind.destinations) destinations.push_back({place.x, place.y});
  return !destinations.empty();
}

}  // namespace plovik::battle::logic
