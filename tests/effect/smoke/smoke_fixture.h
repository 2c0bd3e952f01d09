// What the smoke tests share: the effect fixture with a spawn trace, and a
// replay of the program-wide engine from a known seed, to compute the values
// an effect must have drawn.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "effect/base/effect_table.h"
#include "effect/frame/effect_frame.h"
#include "plib/xorshift.h"
#include "support/effect_harness.h"
#include "support/effect_spawn_trace.h"

namespace smoke_test {

// The engine from the same seed, drawing as the effects do.
struct replay_t {
  plovik::Xorshift::xorshift_t<128> engine;
  uint32_t w() { return engine.next(); }
  float r() { return static_cast<float>(w()) / 4294967296.0f; }
  double t() { return static_cast<double>(w()) / 4294967296.0; }
};

class smoke_fixture_t : public effect_test::effect_fixture_t {
 protected:
  static constexpr uint32_t kSeed[4] = {0x1234567u, 0x89ABCDEu, 0x2468ACEu, 0x13579BDu};
  void SetUp() override {
    effect_fixture_t::SetUp();
    effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]);
  }
  static replay_t replay() { return replay_t{{kSeed[0], kSeed[1], kSeed[2], kSeed[3]}}; }
  // Whether `effect` is still in the table.
  static bool live(const CEffect* effect) {
    for (const CEffect* e : effect_table.slots)
      if (e == effect) return true;
    return false;
  }
  static float horizontal_distance(const float* a, const D3DXVECTOR3& b) {
    return std::hypot(a[0] - b.x, a[2] - b.z);
  }

  test_support::effect_spawn_trace_t trace;
};

}  // namespace smoke_test
