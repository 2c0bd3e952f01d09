/*
 * Holds the program-wide 128-bit xorshift engine and the seed source behind it. A Mersenne
 * Twister, started from the random device, supplies the four seed words under a lock; the engine
 * takes them on first use. Draws from the engine itself take no lock here.
 */
#include "plib/xorshift.h"
#include "plib/xorshift_int.h"

#include <random>

#include "plib/critical_section.h"

namespace plovik::Xorshift {

namespace {
xorshift_t<128> make_global() {
  random_seed_t s = make_random_seed();
  xorshift_t<128> e;
  e.x = s.x;
  e.y = s.y;
  e.z = s.z;
  e.w = s.w;
  return e;
}
}  // namespace

xorshift_t<128>& global() {
  static xorshift_t<128> engine = make_global();
  return engine;
}

uint32_t next_global() { return global().next(); }

int32_t random_int() {
  for (;;) {
    const uint32_t word = global().next();
    // Words with the top bit set are thrown away, so the result is uniform from 0 to 2^31 - 1 and
    // a call may take several engine steps.
    if (word < 0x80000000u) return static_cast<int32_t>(word);
  }
}

}  // namespace plovik::Xorshift

namespace {
// Seeded on first use (the program-wide engine's initialiser asks first).
[[maybe_unused]] const bool global_engine_ready = (plovik::Xorshift::global(), true);
}  // namespace

namespace {

critical_section_t& seed_lock() {
  static critical_section_t lock;
  return lock;
}

std::mt19937& seed_twister() {
  static std::mt19937 twister{std::random_device{}()};
  return twister;
}

}  // namespace

random_seed_t make_random_seed() {
  critical_section_t::scoped_t guard(seed_lock());
  std::mt19937& twister = seed_twister();
  // A full-range draw is one raw output of the twister.
  auto draw = [&twister] { return static_cast<uint32_t>(twister()); };
  const uint32_t d1 = draw(), d2 = draw(), d3 = draw(), d4 = draw();
  // The words are stored in reverse order of drawing, which a replayed seed depends on.
  random_seed_t seed{d4, d3, d2, d1};
  for (uint32_t* word : {&seed.x, &seed.y, &seed.z, &seed.w}) {
    // An all-zero xorshift state would yield only zeros, so a zero word is redrawn, up to four
    // times.
    for (int replaced = 0; *word == 0 && replaced < 4; ++replaced) *word = draw();
  }
  return seed;
}

void replay_random_seeds(uint32_t start) {
  {
    critical_section_t::scoped_t guard(seed_lock());
    seed_twister().seed(start);
  }
  // The guard's block has ended, because this call takes the same lock.
  const random_seed_t s = make_random_seed();
  plovik::Xorshift::xorshift_t<128>& engine = plovik::Xorshift::global();
  engine.x = s.x;
  engine.y = s.y;
  engine.z = s.z;
  engine.w = s.w;
}

float random_float(std::pair<float, float> range) {
  const uint32_t u = plovik::Xorshift::next_global();
  // Words near 2^32 round up to it as float, so range.second can be returned.
  const float r = static_cast<float>(u) / 4294967296.0f;
  return r * (range.second - range.first) + range.first;
}
