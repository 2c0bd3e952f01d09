#include "battle/logic/resolve/dungeon_draws.h"

#include "data/dungeon.h"
#include "data/random.h"

namespace plovik::battle::logic {
namespace {

uint32_t& state_of(dungeon_stream stream) {
  return data::dungeon().touch().values_a[static_cast<size_t>(stream)];
}

}  // namespace

bool dungeon_chance(double p, dungeon_stream stream) {
  uint32_t& state = state_of(stream);
  Xorshift::xorshift_t<32> engine{state};
  const bool struck = Xorshift::chance(p, engine);
  state = engine.x;
  return struck;
}

void dungeon_step(dungeon_stream stream) {
  uint32_t& state = state_of(stream);
  Xorshift::xorshift_t<32> engine{state};
  engine.next();
  state = engine.x;
}

int32_t dungeon_between(int32_t lo, int32_t hi, dungeon_stream stream) {
  uint32_t& state = state_of(stream);
  Xorshift::xorshift_t<32> engine{state};
  const int32_t drawn = Xorshift::uniform_between(engine, lo, hi);
  state = engine.x;
  return drawn;
}

}  // namespace plovik::battle::logic
