#include <gtest/gtest.h>

#include <cstdint>

#include "core/general/streak_guard.h"

namespace streak_guard_test {

using plovik::core::streak_guard;

// Each band maps linearly onto its new range, and each band forces the next
// outcome from its own streak length (never in the two inner bands).
TEST(StreakGuard, BandsRewriteTheChanceAndSetTheStreakLimit) {
  struct case_t {
    double chance;
    double rewritten;
    uint32_t shortest_forcing_streak;  // 0: never forced
  };
  const case_t cases[] = {
      {0.0, -0.001, 1},
      {0.15, -0.001 + 0.176, 1},
      {0.1, -0.001 + 0.1 / 0.15 * 0.176, 1},
      {0.85, 0.825, 1},
      {1.0, 0.825 + 0.176, 1},
      {0.2, 0.149 + 0.05 / 0.15 * 0.176, 2},
      {0.3, 0.149 + 0.176, 2},
      {0.7, 0.675, 2},
      {0.8, 0.675 + 0.1 / 0.15 * 0.176, 2},
      {0.4, 0.299 + 0.1 / 0.15 * 0.176, 0},
      {0.45, 0.299 + 0.176, 0},
      {0.55, 0.525, 0},
      {0.6, 0.525 + 0.05 / 0.15 * 0.176, 0},
      {0.5, 0.5, 3},
      {0.46, 0.46, 3},
  };
  for (const case_t& c : cases) {
    for (uint32_t streak = 0; streak < 6; ++streak) {
      double p = c.chance;
      const bool forced = streak_guard(p, streak);
      EXPECT_NEAR(p, c.rewritten, 1e-12) << c.chance << " streak " << streak;
      const bool expected = c.shortest_forcing_streak != 0 && streak >= c.shortest_forcing_streak;
      EXPECT_EQ(forced, expected) << c.chance << " streak " << streak;
    }
  }
}

}  // namespace streak_guard_test
