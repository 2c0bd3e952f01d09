#include "plib/xorshift.h"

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

}  // namespace plovik::Xorshift

namespace {
// Seeded on first use (the program-wide engine's initialiser asks first).
[[maybe_unused]] const bool global_engine_ready = (plovik::Xorshift::global(), true);
}  // namespace

random_seed_t make_random_seed() {
  static critical_section_t lock;
  critical_section_t::scoped_t guard(lock);
  static std::mt19937 twister{std::random_device{}()};
  // A full-range draw is one raw output of the twister.
  auto draw = [] { return static_cast<uint32_t>(twister()); };
  const uint32_t d1 = draw(), d2 = draw(), d3 = draw(), d4 = draw();
  random_seed_t seed{d4, d3, d2, d1};
  for (uint32_t* word : {&seed.x, &seed.y, &seed.z, &seed.w}) {
    for (int replaced = 0; *word == 0 && replaced < 4; ++replaced) *word = draw();
  }
  return seed;
}

float random_float(std::pair<float, float> range) {
  const uint32_t u = plovik::Xorshift::next_global();
  const float r = static_cast<float>(u) / 4294967296.0f;
  return r * (range.second - range.first) + range.first;
}
