// The gate over one or two nodes: it holds what follows until every node it
// watches has gone, whichever goes first.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/act/support/makers.h"
#include "core/driver/driver.h"
#include "support/battle_screen_double.h"

namespace stopper_test {

namespace act = plovik::battle::act;
using plovik::driver::node_ptr;
using plovik::driver::node_t;

// The stopper holds weak pointers, so a node is gone when its last owner lets go of it, not when
// it ends. Running both orders shows that neither node alone opens the gate.
TEST(Stopper, OverTwoNodesReleasesOnlyOnceBothAreGone) {
  for (const bool first_goes_first : {true, false}) {
    SCOPED_TRACE(first_goes_first ? "first node goes first" : "second node goes first");
    test_support::battle_screen_double_t screen;
    // Neither node is pushed to a driver, so these two variables own them and a reset destroys the
    // node.
    node_ptr first = std::make_shared<node_t>();
    node_ptr second = std::make_shared<node_t>();
    const auto stopper = act::make_stopper(first, second);
    ASSERT_EQ(stopper->waits.size(), 2u);
    EXPECT_EQ(stopper->waits[0].lock(), first) << "watched in the order given";
    EXPECT_EQ(stopper->waits[1].lock(), second);

    plovik::driver::push(screen.driver_a(), node_ptr(stopper));
    screen.advance();
    EXPECT_FALSE(stopper->is_finished());
    (first_goes_first ? first : second).reset();
    // The stopper's state is read after an advance, which gives it the chance to notice the loss.
    screen.advance();
    EXPECT_FALSE(stopper->is_finished()) << "one node is still there";
    (first_goes_first ? second : first).reset();
    screen.advance();
    EXPECT_TRUE(stopper->is_finished());
  }
}

TEST(Stopper, OverOneNodeHoldsWhatFollowsUntilTheNodeIsGone) {
  test_support::battle_screen_double_t screen;
  node_ptr watched = std::make_shared<node_t>();
  const auto stopper = act::make_stopper(watched);
  // The inner push puts the stopper on the first queue and returns the place behind it, where the
  // wait is then hung.
  plovik::driver::push(plovik::driver::push(screen.driver_a(), node_ptr(stopper)), screen.wait_time(1.5));
  screen.advance();
  ASSERT_NE(screen.find("wait_time"), nullptr);
  // Queue 0 marks a command that was made but has not started.
  EXPECT_EQ(screen.find("wait_time")->queue, 0) << "held behind the gate";
  watched.reset();
  screen.advance();
  EXPECT_TRUE(stopper->is_finished());
  EXPECT_EQ(screen.find("wait_time")->queue, 'a');
}

}  // namespace stopper_test
