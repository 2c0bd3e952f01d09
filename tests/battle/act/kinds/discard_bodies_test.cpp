// The discard kinds on the recording screen: the objects handed to one
// discard command that the unit's later orders wait for, the wait before it,
// and the order giving its references up.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>

#include "battle/logic/orders/orders.h"
#include "kind_stage.h"

namespace discard_bodies_test {

using namespace plovik::battle::act;
using kind_stage::kProbe;
using kind_stage::stage_t;
using kind_stage::waves_t;

node_ptr object() { return std::make_shared<plovik::driver::dummy_t>(); }

TEST(DiscardBodies, TheDiscardIsYieldedAndHoldsTheOnlyReferences) {
  stage_t stage;
  node_ptr first = object();
  node_ptr second = object();
  const std::weak_ptr<plovik::driver::node_t> watch_first = first, watch_second = second;
  discard_t order(synced(unit_ids_t{}, 0), objects_t{std::move(first), std::move(second)});
  ASSERT_TRUE(order.enabled());

  stage.play(order);
  EXPECT_NE(stage.yielded, stage.after);
  EXPECT_TRUE(order.objects.empty());
  // The recording screen keeps nothing it is handed: the objects are gone.
  EXPECT_TRUE(watch_first.expired());
  EXPECT_TRUE(watch_second.expired());
  EXPECT_EQ(stage.waves(), (waves_t{{"discard([set set])"}, {kProbe}}));
}

TEST(DiscardBodies, NothingToDiscardDisablesTheOrder) {
  discard_t none(synced(), objects_t{});
  EXPECT_FALSE(none.enabled());
  waited_discard_t one(synced(7), object(), 0.5);
  EXPECT_TRUE(one.enabled());
}

TEST(DiscardBodies, AWaitedDiscardWaitsOnlyForADelayAboveZero) {
  struct case_t {
    const char* what;
    double delay;
    waves_t waves;
  };
  const waves_t at_once{{"discard([set])"}, {kProbe}};
  const case_t cases[] = {
      {"a delay", 0.5, {{"wait_time(0.5)"}, {"discard([set])"}, {kProbe}}},
      {"no delay", 0.0, at_once},
      {"a negative delay", -1.0, at_once},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), at_once},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    stage_t stage;
    waited_discard_t order(synced(7), object(), c.delay);
    stage.play(order);
    EXPECT_TRUE(order.objects.empty());
    EXPECT_EQ(stage.waves(), c.waves);
  }

  // Without a delay it plays exactly as the plain kind.
  stage_t plain_stage;
  discard_t plain_order(synced(7), object());
  plain_stage.play(plain_order);
  EXPECT_EQ(plain_stage.waves(), at_once);
}

}  // namespace discard_bodies_test
