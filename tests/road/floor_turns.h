// What the floor roads read of the units between the player's turns: the
// wait with the pass key, the enemies and what their decision logs hold, the
// distance between two units.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "floor_roads.h"
#include "floor_walk.h"
#include "platform/win32/virtual_keys.h"
#include "player_input.h"

namespace sample_road {

// One wait with the pass key as a person gives it (Space held, Enter tapped
// while it is down, Space up), a step at a time on the frames the caller
// counts from 1 within its phase; true once the turn has played and the
// floor may act again.
inline bool pass_turn(int frame) {
  if (frame == 1) player::press(VK_SPACE);
  if (frame == 3) player::tap(VK_RETURN);
  if (frame == 5) player::release(VK_SPACE);
  return frame >= 8 && floor_controller_ready();
}

// An enemy: the foe byte of its type word (the second) is set.
inline bool is_enemy(const plovik::battle::unit::unit_t& unit) { return ((unit.type >> 8) & 0xFFu) != 0; }

// Chebyshev distance between the top-left cells of two units.
inline int32_t cells_apart(const plovik::battle::unit::unit_t& a, const plovik::battle::unit::unit_t& b) {
  return std::max(std::abs(a.cells.x0 - b.cells.x0), std::abs(a.cells.y0 - b.cells.y0));
}

// Whether a unit's area touches the cells around another's (or overlaps it).
inline bool stands_next_to(const plovik::battle::unit::unit_t& a, const plovik::battle::unit::unit_t& b) {
  return a.cells.x0 <= b.cells.x1 && b.cells.x0 <= a.cells.x1 && a.cells.y0 <= b.cells.y1 &&
         b.cells.y0 <= a.cells.y1;
}

// An enemy in pursuit as its log holds it, keyed by what a save keeps (its
// kind and cell: a restore gives every unit a new id).
struct chaser_t {
  int32_t race = 0;
  int32_t x = 0, y = 0;
  int32_t chase = 0;
  int32_t goal = -1;
  double hp = 0;
  friend bool operator==(const chaser_t&, const chaser_t&) = default;
  friend std::ostream& operator<<(std::ostream& out, const chaser_t& c) {
    return out << std::hex << "0x" << c.race << std::dec << " at (" << c.x << ", " << c.y << ") chase "
               << c.chase << " goal " << c.goal << " hp " << c.hp;
  }
};

// The living enemies whose log has a pursuit under way (chase above 0), in
// cell order.
inline std::vector<chaser_t> chasing_enemies(plovik::battle::system_t::implement_t& floor) {
  std::vector<chaser_t> out;
  for (const auto& [id, unit] : floor.units) {
    if (!unit || !is_enemy(*unit) || unit->hp() < 1.0 || !unit->ai_log || unit->ai_log->chase <= 0) continue;
    out.push_back({unit->race_id(), unit->cells.x0, unit->cells.y0, unit->ai_log->chase, unit->ai_log->goal,
                   unit->hp()});
  }
  std::sort(out.begin(), out.end(),
            [](const chaser_t& a, const chaser_t& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return out;
}

// The top-left cells of the living enemies, the nearest to the player
// (Manhattan) first; equally near ones in unit order.
inline std::vector<floor_walk::point_t> enemies_by_distance(plovik::battle::system_t::implement_t& floor) {
  const floor_walk::point_t at = floor_walk::cell_of(*floor.player());
  std::vector<std::pair<int32_t, floor_walk::point_t>> found;
  for (const auto& [id, unit] : floor.units) {
    if (!unit || !is_enemy(*unit) || unit->hp() < 1.0) continue;
    found.push_back(
        {std::abs(unit->cells.x0 - at.x) + std::abs(unit->cells.y0 - at.y), floor_walk::cell_of(*unit)});
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<floor_walk::point_t> out;
  for (const auto& entry : found) out.push_back(entry.second);
  return out;
}

// The top-left cell of the living enemy nearest to the player (Manhattan).
inline floor_walk::point_t nearest_enemy(plovik::battle::system_t::implement_t& floor) {
  const std::vector<floor_walk::point_t> enemies = enemies_by_distance(floor);
  return enemies.empty() ? floor_walk::point_t{-1, -1} : enemies.front();
}

}  // namespace sample_road
