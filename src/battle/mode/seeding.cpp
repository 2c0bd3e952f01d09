/*
 * Turns script integers into a 128-bit seed state and makes 64-bit engines from it.
 * seeds_from_variables reads the integers and passes them to derive_seeds, which advances the
 * state, swaps two of its words and advances it again; seeded_engine then builds an engine around
 * one word of the result. Equal input gives equal engines, except that an all-zero state is
 * replaced by a random one.
 */
#include "battle/mode/seeding.h"

#include <bit>
#include <utility>

#include "data/script_variables.h"

namespace plovik::battle {

namespace {

constexpr uint64_t kExampleState = 88172645463325252ull;

uint32_t& word_of(Xorshift::xorshift_t<128>& state, uint32_t index) {
  switch (index & 3) {
    case 0:
      return state.x;
    case 1:
      return state.y;
    case 2:
      return state.z;
    default:
      return state.w;
  }
}

uint32_t word_of(const Xorshift::xorshift_t<128>& state, uint32_t index) {
  const uint32_t words[4] = {state.x, state.y, state.z, state.w};
  return words[index & 3];
}

void advance(Xorshift::xorshift_t<128>& state, int32_t steps) {
  for (int32_t i = 0; i < steps; ++i) state.next();
}

}  // namespace

Xorshift::xorshift_t<128> derive_seeds(int32_t a, int32_t b, const uint32_t (&w)[4]) {
  Xorshift::xorshift_t<128> state{w[0], w[1], w[2], w[3]};
  // Gives 3 to 34 steps, used both before and after the swap: a = 0x00050000 and b = 6 make 5 ^ 6
  // = 3, so 6 steps each time.
  const int32_t steps =
      static_cast<int32_t>(((static_cast<uint32_t>(a) >> 16) ^ static_cast<uint32_t>(b)) & 31u) + 3;
  advance(state, steps);
  // C remainder: a negative serial swaps nothing.
  static constexpr std::pair<uint32_t, uint32_t> kSwaps[7] = {{0, 0}, {0, 1}, {0, 2}, {0, 3},
                                                              {1, 2}, {1, 3}, {2, 3}};
  const int32_t k = b % 7;
  if (k > 0) std::swap(word_of(state, kSwaps[k].first), word_of(state, kSwaps[k].second));
  advance(state, steps);
  // Xorshift steps can't leave the all-zero state, so every later draw would be 0.
  if ((state.x | state.y | state.z | state.w) == 0) {
    const random_seed_t fresh = make_random_seed();
    state = {fresh.x, fresh.y, fresh.z, fresh.w};
  }
  return state;
}

Xorshift::xorshift_t<128> seeds_from_variables() {
  const uint32_t words[4] = {
      static_cast<uint32_t>(data::get_ivalue(8)), static_cast<uint32_t>(data::get_ivalue(9)),
      static_cast<uint32_t>(data::get_ivalue(10)), static_cast<uint32_t>(data::get_ivalue(11))};
  return derive_seeds(data::get_ivalue(data::kFloorWord), data::get_ivalue(data::kFloorSerial), words);
}

Xorshift::xorshift_t<64> seeded_engine(const Xorshift::xorshift_t<128>& seeds, uint32_t word,
                                       uint32_t rotation, uint32_t steps) {
  Xorshift::xorshift_t<64> engine;
  engine.set_state(kExampleState);
  // The low word of the example state stays and is nonzero, so the engine can't be all zero even
  // when the chosen seed word is 0.
  engine.high = std::rotl(word_of(seeds, word), static_cast<int>(rotation & 31));
  engine.discard(steps);
  return engine;
}

}  // namespace plovik::battle
