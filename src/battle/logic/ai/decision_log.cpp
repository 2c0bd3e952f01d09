// The decision logs' creation, turn-start reset, trail and memory updates.
#include "battle/logic/ai/decision_log.h"

#include <algorithm>

#include "battle/mode/battle_mode.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit_types.h"
#include "data/dungeon.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"

namespace plovik::battle::logic {

// Keeps what a unit remembers between turns and decides what survives the start of a new one. A
// reset clears only the turn's flags, so the trail, exits, goal and random streams carry over. The
// trail is either extended one cell at a time by trail_push or swapped for its complement by
// reverse_memory, and both leave the newest or first choice in front.
void log_t::reset() { moved = 0; }

// woken, stolen and call_flag are left alone, so they last beyond the turn.
void ai_t::reset() {
  log_t::reset();
  used_skill = 0;
  moved_flag = 0;
  moved_flag2 = 0;
  skip_turn = 0;
  cond_flag = 0;
}

// Returns a reference into the log, so draws advance the log's own engine. An index above 2 gives
// stream3.
Xorshift::xorshift_t<64>& ai_t::stream(size_t k) {
  switch (k) {
    case 0:
      return stream0;
    case 1:
      return stream1;
    case 2:
      return stream2;
    default:
      return stream3;
  }
}

std::shared_ptr<ai_t> ai_t::create(const Xorshift::xorshift_t<64>& seeds, uint32_t type) {
  auto log = std::make_shared<ai_t>();
  for (size_t k = 0; k < 4; ++k) {
    log->stream(k) = seeds;
    // The copies start 0, 1, 2 and 3 draws in, so the first draw of stream 2 is the third draw of
    // the seed engine, which itself is not advanced.
    log->stream(k).discard(k);
  }
  constexpr uint32_t kRunMarked = 0x2;
  if (type & kRunMarked) {
    const data::dung2_t& run = data::dung2();
    log->run_mark_a = run.fourth_value - 1;
    log->run_mark_b = run.fifth_value - 1;
  }
  return log;
}

namespace decision_log_local {

bool sorted_has(const std::vector<int32_t>& sorted, int32_t value) {
  return std::binary_search(sorted.begin(), sorted.end(), value);
}

std::vector<int32_t> sorted_copy(const cell_queue_t& queue) {
  std::vector<int32_t> out(queue.begin(), queue.end());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace decision_log_local
using namespace decision_log_local;

void ai_t::reverse_memory(const std::vector<std::vector<int32_t>>& exit_lists, int32_t cell) {
  // Copied before the clear, since the loop below asks what the old trail held. Sorting a copy
  // allows binary search.
  const std::vector<int32_t> old_trail = sorted_copy(trail);
  trail.clear();
  const stratum::grid_point_t centre = stratum::cell_point(static_cast<stratum::grid_no>(cell));
  const bool on_grid = stratum::cell_index(centre) != stratum::no_cell;
  for (int32_t dir = 0; dir < 8; ++dir) {
    int32_t neighbour = -1;
    if (on_grid) {
      const stratum::grid_point_t step = stratum::dir_offset(dir);
      neighbour = stratum::cell_index({centre.x + step.x, centre.y + step.y});
    }
    // An old trail holding -1 also keeps off-grid neighbours out. Eight directions cannot exceed
    // kTrailLimit.
    if (!sorted_has(old_trail, neighbour)) trail.push_back(neighbour);
  }

  const std::vector<int32_t> old_exits = sorted_copy(exits);
  exits.clear();
  for (const std::vector<int32_t>& room : exit_lists)
    for (int32_t exit : room)
      if (!sorted_has(old_exits, exit)) exits.push_back(exit);
  goal = -1;
}

void trail_push(cell_queue_t& queue, int32_t cell, size_t limit) {
  if (queue.empty()) {
    queue.push_front(cell);
    return;
  }
  if (queue.front() == cell || cell == -1) return;
  if (queue.front() == -1) queue.pop_front();
  // Removing the old occurrence first keeps each cell once: pushing 3 on 5, 3, 9 gives 3, 5, 9.
  // The cut below then drops the oldest cells.
  queue.erase(std::remove(queue.begin(), queue.end(), cell), queue.end());
  queue.push_front(cell);
  if (queue.size() > limit) queue.resize(limit);
}

void wake_enemies(system_t& battle) {
  for (auto& [id, unit] : static_cast<system_t::implement_t&>(battle).units) {
    // An npc outside the party (byte 0 of its type word clear) is an enemy.
    if (!unit || !dynamic_cast<unit::npc_unit_t*>(unit.get()) || (unit->type & unit::type_word::kClassMask))
      continue;
    // Called for its effect of making the log; the result is not used.
    unit::decision_log_of(*unit);
    if (unit->ai_log) unit->ai_log->woken = 1;
  }
}

}  // namespace plovik::battle::logic
