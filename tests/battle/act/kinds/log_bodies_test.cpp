// The log line kind on the recording screen: always written, after its delay.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "battle/logic/orders/orders.h"
#include "kind_stage.h"

namespace log_bodies_test {

using namespace plovik::battle::act;
using kind_stage::kProbe;
using kind_stage::stage_t;
using kind_stage::waves_t;

TEST(LogBodies, TheLineIsWrittenAfterItsDelayBesideTheChain) {
  struct case_t {
    const char* what;
    double delay;
    waves_t waves;
  };
  const case_t cases[] = {
      {"no delay", 0.0, {{R"(log_unless("A line"))", kProbe}}},
      {"a delay", 1.5, {{"wait_time(1.5)", kProbe}, {R"(log_unless("A line"))"}}},
      {"a negative delay is none", -2.0, {{R"(log_unless("A line"))", kProbe}}},
      {"NaN is none", std::numeric_limits<double>::quiet_NaN(), {{R"(log_unless("A line"))", kProbe}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    stage_t stage;
    // play() runs the body first and chains the probe afterwards, so the body's own command is
    // recorded ahead of "next" and stands before it in the wave.
    log_t order(synced(unit_ids_t{7, 8}, 0), text_t("A line"), c.delay);
    stage.play(order);
    // The body hands back the chain point itself, so later orders do not wait for the line: with a
    // delay of 1.5 the probe starts beside wait_time, one wave before the line is written.
    EXPECT_EQ(stage.yielded, stage.after);
    EXPECT_EQ(stage.waves(), c.waves);
  }
}

}  // namespace log_bodies_test
