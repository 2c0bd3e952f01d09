// The draws of the rules on the dungeon record's 32-bit engines.
#include "battle/logic/resolve/dungeon_draws.h"

#include "data/dungeon.h"
#include "data/random.h"

namespace plovik::battle::logic {
namespace dungeon_draws_local {

uint32_t& state_of(dungeon_stream stream) {
  // The enumerator's value is the index into values_a, so renumbering dungeon_stream would switch
  // a draw to another engine's state.
  return data::dungeon().touch().values_a[static_cast<size_t>(stream)];
}

}  // namespace dungeon_draws_local
using namespace dungeon_draws_local;

bool chance_on(double p, uint32_t& state) {
  // The engine runs on a copy of the state. Writing engine.x back makes the next draw on this
  // stream continue the sequence; without it every draw would repeat the same number.
  Xorshift::xorshift_t<32> engine{state};
  const bool struck = Xorshift::chance(p, engine);
  state = engine.x;
  return struck;
}

int32_t between_on(int32_t lo, int32_t hi, uint32_t& state) {
  Xorshift::xorshift_t<32> engine{state};
  const int32_t drawn = Xorshift::uniform_between(engine, lo, hi);
  state = engine.x;
  return drawn;
}

bool dungeon_chance(double p, dungeon_stream stream) { return chance_on(p, state_of(stream)); }

void dungeon_step(dungeon_stream stream) {
  uint32_t& state = state_of(stream);
  Xorshift::xorshift_t<32> engine{state};
  // The drawn number is dropped; only the stream's position changes.
  engine.next();
  state = engine.x;
}

int32_t dungeon_between(int32_t lo, int32_t hi, dungeon_stream stream) {
  return between_on(lo, hi, state_of(stream));
}

}  // namespace plovik::battle::logic
