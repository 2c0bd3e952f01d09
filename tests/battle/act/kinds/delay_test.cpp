// The delay rule shared by several kinds: a wait only for a delay above 0.
#include "battle/act/kinds/delay.h"

#include <gtest/gtest.h>

#include <limits>

#include "kind_stage.h"

namespace delay_test {

using namespace plovik::battle::act;
using kind_stage::kProbe;
using kind_stage::stage_t;
using kind_stage::waves_t;

TEST(Delay, AWaitIsChainedAndReturnedOnlyAboveZero) {
  struct case_t {
    const char* what;
    double delay;
    bool waits;
  };
  // The smallest positive double shows that the limit is 0 itself, without a tolerance. NaN
  // compares false with everything, so a check written as "not at or below 0" would wrongly wait
  // for it.
  const case_t cases[] = {
      {"0.4 s", 0.4, true},
      {"the smallest positive delay", std::numeric_limits<double>::denorm_min(), true},
      {"0", 0.0, false},
      {"-0", -0.0, false},
      {"negative", -0.4, false},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    stage_t stage;
    // The probe goes behind whatever node comes back: in a second wave after a wait, otherwise in
    // the first.
    stage.yield(after_delay(stage.screen, stage.after, c.delay));
    if (c.waits) {
      EXPECT_NE(stage.yielded, stage.after);
      const waves_t waves = stage.waves();
      ASSERT_EQ(waves.size(), 2u);
      EXPECT_EQ(waves[0].size(), 1u);
      // Only the start is compared, so the check does not depend on how so small a number is
      // printed.
      EXPECT_EQ(waves[0][0].rfind("wait_time(", 0), 0u);
      EXPECT_EQ(waves[1], std::vector<std::string>{kProbe});
    } else {
      EXPECT_EQ(stage.yielded, stage.after);
      EXPECT_EQ(stage.waves(), waves_t{{kProbe}});
    }
  }
}

}  // namespace delay_test
