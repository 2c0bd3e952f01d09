// The draws a resolution makes on the dungeon record's 32-bit engines: the
// record is marked changed before each, so a reloaded run repeats them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plovik::battle::logic {

// Which of the record's engine states a draw uses.
enum class dungeon_stream : size_t {
  confusion = 1,     // whether a use is confused
  random = 2,        // the confused facing, follow-up tests
  second = 3,        // counter requests
  strong = 4,        // strong hits
  critical = 5,      // critical hits
  avoid = 6,         // avoidance
  drain = 7,         // TP and HP drains
  release_low = 8,   // shaking off conditions, units of rank 0
  release_high = 9,  // shaking off conditions, other units
  call = 10,         // calls for help
};

bool dungeon_chance(double p, dungeon_stream stream);
// The same draws on a state of the record the caller touched (marked) first.
bool chance_on(double p, uint32_t& state);
int32_t between_on(int32_t lo, int32_t hi, uint32_t& state);
// Steps the engine once without a test.
void dungeon_step(dungeon_stream stream);
// Uniform in [lo, hi].
int32_t dungeon_between(int32_t lo, int32_t hi, dungeon_stream stream);

}  // namespace plovik::battle::logic
