// The decision logs the rules keep about a unit between turns: the plain log
// of every unit, the player's log and the log of an enemy or valet.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "data/random.h"
#include "plib/noncopyable.h"

namespace plovik::battle {
class system_t;
}  // namespace plovik::battle

namespace plovik::battle::logic {

// Cells on a trail, exit memory or meddle list: linear cell indexes as the
// floor numbers them, -1 for none. Indexes restored from a save may name no
// cell of the floor, so they are turned into points only through
// stratum::cell_point, which answers the unset point for those.
using cell_queue_t = std::deque<int32_t>;

inline constexpr size_t kTrailLimit = 8;
inline constexpr size_t kExitLimit = 5;

// Owned only through shared pointers made together with the object, which
// destroy the exact type, so `reset` is the one virtual operation and the
// destructor is not virtual.
class log_t : private noncopyable {
 public:
  log_t() = default;
  ~log_t() = default;

  // Called at the start of the unit's turn.
  virtual void reset();

  // Set when the unit's trail is updated after a step in the turn.
  uint8_t moved = 0;
  // Set at each turn end of the unit.
  uint8_t settled = 0;
  // Written by the condition kinds; read through the unit, which zeroes it
  // first when the unit lacks passive 28.
  int32_t ai_flag = 0;
  // The turn at which the trail is to be emptied.
  int32_t trail_reset_turn = -1;
  // The turn at which the trail was last emptied.
  int32_t trail_turn = -32768;
  // Cells stood on most recently, newest first, each once, at most 8.
  cell_queue_t trail;
  // An optional private engine the rules' random source draws from.
  std::shared_ptr<Xorshift::xorshift_t<64>> random;
  // -2 to 2.
  int32_t tension = 0;
};

// The player's log.
class pc_t : public log_t {
 public:
  pc_t() = default;
  ~pc_t() = default;

  // The scope token of the player's sight (the radius it was made for);
  // empty while the player sees by room. Never saved.
  std::shared_ptr<int32_t> link;
  // The pending extra action; zeroed first whenever the player lacks passive 27.
  uint8_t extra_action = 0;
  // The last blind value the marker flush sent. Never saved.
  int32_t blind = 0;
  // Unit ids whose markers the screen is known to show. Never saved.
  std::set<uint32_t> shown;
  // The cell the player last passed when leaving a room.
  int32_t last_exit = -1;
  // Ids of the traps in view noted at a warp, consumed by the next room-mode
  // sight pass. Never saved.
  std::unique_ptr<std::set<int32_t>> noted_traps;
};

// An engine with the integer that travels with it.
struct pair_stream_t {
  Xorshift::xorshift_t<64> engine;
  int32_t value = 0;
};

// An enemy's or valet's log.
class ai_t : public log_t {
 public:
  ai_t() = default;
  ~ai_t() = default;

  // A new log for a unit: the four streams copied from the unit's seed engine
  // and spread (stream k advanced by k draws); a unit whose type word has
  // bit 1 notes the two counters of the dungeon-run record, each minus one.
  static std::shared_ptr<ai_t> create(const Xorshift::xorshift_t<64>& seeds, uint32_t type);

  // Also clears the turn's decision bytes and `cond_flag`.
  void reset() override;

  // The reversing kind: the trail becomes the neighbours of `cell` that were
  // not on it (-1 for those off the grid), the exits every cell of the
  // floor's exit lists (one per room) that was not among them, and the goal
  // none.
  void reverse_memory(const std::vector<std::vector<int32_t>>& exit_lists, int32_t cell);

  // Decision stream k (0 to 3).
  Xorshift::xorshift_t<64>& stream(size_t k);

  cell_queue_t exits;  // newest first, at most 5
  int32_t goal = -1;
  Xorshift::xorshift_t<64> stream0;  // step orders, exit choices, wander lengths
  Xorshift::xorshift_t<64> stream1;  // ties between targets of the non-player use
  Xorshift::xorshift_t<64> stream2;  // skill candidates, summons, drops, traps
  Xorshift::xorshift_t<64> stream3;
  std::unique_ptr<Xorshift::xorshift_t<64>> extra_stream;
  uint8_t used_skill = 0;
  uint8_t moved_flag = 0;
  uint8_t moved_flag2 = 0;
  uint8_t skip_turn = 0;
  uint8_t woken = 0;
  uint8_t stolen = 0;
  uint8_t cond_flag = 0;
  uint8_t call_flag = 0;
  int32_t sight_memory = 0;
  int32_t last_skill = 0;
  int32_t step_count = 0;
  int32_t chase = 0;
  int32_t wander = 0;
  int32_t flee = 0;
  int32_t hit_mark = 0;
  int32_t hit_ref = 0;  // never saved
  // The side-flag words of the units that hurt it, ORed. Never saved.
  uint32_t hurt_by = 0;
  std::unique_ptr<pair_stream_t> pair_stream;
  int32_t cond_value = 0;
  uint32_t leader_cell = 0;
  int32_t value164 = 0;
  uint32_t value168 = 0;
  int32_t run_mark_a = 0;
  int32_t run_mark_b = 0;
  uint32_t trap_value = 0;
  uint32_t summon_value = 0;
  uint32_t follow_turn = 0;
  uint8_t follow_found = 0;
  cell_queue_t meddle_cells;
  uint8_t tracking = 0;
  std::set<int32_t> tracked;
  uint32_t decision_value = 0;
  std::map<int32_t, int32_t> scratch;  // emptied at each valet turn end; never saved
};

// Records a cell on a trail: an empty queue takes it; the front cell or -1
// changes nothing; otherwise a leading -1 goes, the cell's other occurrences
// go, the cell is put in front and the queue is cut to `limit`.
void trail_push(cell_queue_t& queue, int32_t cell, size_t limit);

// Sets `woken` on the log of every enemy of the battle, making logs as needed.
void wake_enemies(system_t& battle);

}  // namespace plovik::battle::logic
