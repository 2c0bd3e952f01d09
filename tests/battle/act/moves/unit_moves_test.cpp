// Playing the unit moves: a walk's commands after the unit's wait (skip
// blocking, camera follow, turn, run), a step in place with its held run
// motion, and facings that turn nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/context/act_screen.h"
#include "battle/act/moves/walker.h"
#include "battle/logic/orders/actor_orders.h"

namespace unit_moves_test {

using namespace act_screen;
using walker::walk_t;

class UnitMovesTest : public ActTest {};

TEST_F(UnitMovesTest, WalkTurnsAndRunsAfterTheUnitsWait) {
  act::move_sign() = 0;
  walker::walk_order(walk_t{3, true})->run(context.get());
  const node_ptr wait = context->last_nodes.at(3);
  EXPECT_EQ(screen.label(wait), "wait_watch(live)");
  EXPECT_EQ(screen.next(wait), std::vector<std::string>{"turn_actor(3, 3, false, false)"});
  EXPECT_EQ(screen.next(wait->next[0]), std::vector<std::string>{"run(3, (5 6), 0.25)"});
  EXPECT_EQ(screen.find("block_skip"), nullptr);
  EXPECT_EQ(screen.find("follow_actor"), nullptr);
}

TEST_F(UnitMovesTest, HeldWalkBlocksSkippingUntilTheRunEnds) {
  walk_t walk{2, true};
  walk.hold = true;
  walk.follow = 3;
  walker::walk_order(walk)->run(context.get());
  const node_ptr wait = context->last_nodes.at(3);
  EXPECT_EQ(screen.label(wait), "wait_watch(live)") << "the turn and the run are not the unit's chain end";
  EXPECT_EQ(screen.next(wait), (std::vector<std::string>{"block_skip(set)", "follow_actor(3)"}));
  const node_ptr follow = wait->next[1];
  EXPECT_EQ(screen.next(follow), std::vector<std::string>{"turn_actor(3, 2, false, false)"});
  const node_ptr run = follow->next[0]->next[0];
  EXPECT_EQ(screen.label(run), "run(3, (5 6), 0.25)");
  EXPECT_EQ(screen.next(run), std::vector<std::string>{"callback(set)"});

  // The block watches a token that only the release after the run holds.
  screen.finish_all();
  EXPECT_TRUE(screen.find("run")->finished);
  EXPECT_TRUE(screen.find("callback")->finished);
}

TEST_F(UnitMovesTest, StepInPlaceFacingTurnsNothing) {
  // A step in place leaves facing 8, which is no direction.
  walker::walk_order(walk_t{8, true})->run(context.get());
  EXPECT_EQ(screen.find("turn_actor"), nullptr);
  EXPECT_EQ(screen.next(context->last_nodes.at(3)), std::vector<std::string>{"run(3, (5 6), 0.25)"});

  for (const int32_t direction : {-1, 8, 9}) {
    SCOPED_TRACE(direction);
    labelled_screen_t still_screen;
    act::context_t still_context(&still_screen);
    act::still_t still(3, direction);
    still.run(&still_context);
    EXPECT_EQ(still_screen.find("turn_actor"), nullptr);
    EXPECT_EQ(still_screen.next(still_context.last_nodes.at(3)),
              (std::vector<std::string>{"callback(set)", "motion(3, 8, live, null)", "wait_time(0.275)"}));
  }
}

TEST_F(UnitMovesTest, StepInPlaceTurnsThenRunsBesideItsChain) {
  act::still_t still(3, 6);
  still.run(context.get());
  const node_ptr wait = context->last_nodes.at(3);
  EXPECT_EQ(screen.label(wait), "wait_watch(live)");
  EXPECT_EQ(screen.next(wait), std::vector<std::string>{"turn_actor(3, 6, false, false)"});
  EXPECT_EQ(screen.next(wait->next[0]),
            (std::vector<std::string>{"callback(set)", "motion(3, 8, live, null)", "wait_time(0.275)"}));
  EXPECT_EQ(screen.calls("motion_length"), std::vector<std::string>{"3, \"RUN2\""});
}

TEST_F(UnitMovesTest, StepInPlaceHoldsTheRunMotionForPartOfRun2) {
  const struct {
    double run2;  // 0: the figure has no such motion
    std::string hold;
  } cases[] = {{2, "1"}, {0.5, "0.375"}, {0.2, "0.2"}, {0, "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run2);
    labelled_screen_t still_screen;
    if (c.run2 != 0) still_screen.motion_lengths_by_name["RUN2"] = c.run2;
    act::context_t still_context(&still_screen);
    act::still_t still(3, -1);
    still.run(&still_context);
    // Queue 2 waits for the chain to reach the motion, holds it, then ends it.
    EXPECT_EQ(still_screen.calls("wait_time"), (std::vector<std::string>{"0.275", c.hold}));
    const auto* wait = still_screen.find("wait_watch");
    ASSERT_NE(wait, nullptr);
    std::vector<char> queues;
    for (const auto& record : still_screen.records)
      if (record.name == "wait_watch") queues.push_back(record.queue);
    EXPECT_EQ(queues, (std::vector<char>{'a', 'b'})) << "the unit's wait, then the hold";
    EXPECT_FALSE(still_screen.records.back().finished);

    // Running everything: the motion's token dies with the last release.
    still_screen.finish_all();
    EXPECT_EQ(still_screen.calls("motion"), std::vector<std::string>{"3, 8, live, null"})
        << "recorded while the token lived";
    for (const auto& record : still_screen.records) {
      if (record.queue != 0) {
        EXPECT_TRUE(record.finished) << record.name;
      }
    }
  }
}

}  // namespace unit_moves_test
