/*
 * Plays orders that move, mark, create or remove unit figures and compares what the recording
 * screen was asked for. play gives back the node the unit's chain goes on from: after_ means the
 * order runs beside the chain, another node means later orders wait behind it. waves() then yields
 * the commands in the groups that start together, and calls() the arguments given to one command.
 * Tests that play a second, independent order call restart in between, so its waves are judged
 * alone.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/context/context.h"
#include "battle/act/kinds/kinds_fixture.h"
#include "battle/unit/unit_init.h"
#include "support/test_unit.h"

namespace actor_bodies_test {

using namespace kinds_fixture;
namespace unit = plovik::battle::unit;

constexpr uint32_t kUnit = 5;
// Four different numbers, so a swapped or dropped field would show in the recorded "(1 2 3 4)".
const act::area4_t kArea{1, 2, 3, 4};

// ---- mirror_t ----

TEST_F(KindsTest, AMirrorMakesThePlayingForgetItsWaitsAndYieldsItsHalfSecond) {
  act::context_t context(&screen_);
  // The context holds this node only weakly. The local pointer keeps it alive to the end of the
  // test, so an expired wait_node proves that the order cleared it, not that the node died.
  const node_ptr waited = screen_.log("waited on");
  context.wait_mode = 2;
  context.wait_key = 17;
  context.wait_node = waited;
  // Differs from kUnit (5), so a kept value can be told from one overwritten with the mirrored
  // unit.
  context.current_unit = 3;
  context.waited_units = {3, 4};

  act::mirror_t order(act::chained(kUnit), kUnit, gameid::RACE_ID{0x01000001}, kArea);
  order.context = &context;
  const node_ptr yielded = play(order);

  EXPECT_EQ(context.wait_mode, 0);
  EXPECT_EQ(context.wait_key, 0);
  EXPECT_TRUE(context.wait_node.expired());
  EXPECT_EQ(context.queue1_next, kUnit) << "the next wait looks at queue 1 from the mirrored unit";
  EXPECT_TRUE(context.waited_units.empty());
  EXPECT_EQ(context.current_unit, 3u) << "kept";

  ASSERT_NE(yielded, after_);
  EXPECT_EQ(yielded, screen_.last_wait) << "the unit's chain goes on after the wait";
  // One wave: sound, effect and wait start together. Since the wait is the node given back, the
  // unit's chain resumes 0.5 s later although nothing held up the sound.
  EXPECT_EQ(waves(), (std::vector<std::string>{"play_se effect wait_time"}));
  EXPECT_EQ(calls("play_se"), std::vector<std::string>{"\"ef906\", 1"});
  EXPECT_EQ(calls("effect"), std::vector<std::string>{"46, (1 2 3 4), 5, (1 2 3 4)"});
  EXPECT_EQ(calls("wait_time"), std::vector<std::string>{"0.5"});
}

TEST_F(KindsTest, AMirrorOutsideAPlayingOnlyPlays) {
  // No context is set here, so the order has to work without one and still give back its wait.
  act::mirror_t order(act::chained(kUnit), kUnit, gameid::RACE_ID{0x01000001}, kArea);
  EXPECT_EQ(play(order), screen_.last_wait);
  EXPECT_EQ(waves(), (std::vector<std::string>{"play_se effect wait_time"}));
}

// ---- single-step kinds ----

TEST_F(KindsTest, SingleStepKindsAskTheScreenOnceBesideTheChain) {
  act::del_unit_actor_t erase(act::synced(kUnit), kUnit);
  EXPECT_EQ(play(erase), after_);
  act::flash_unit_t flash(act::plain(), kUnit);
  EXPECT_EQ(play(flash), after_);
  act::actor_condition_t conditions(act::plain(kUnit), kUnit, {12, 14}, {{3, 0.5f}, {5, 2.0f}});
  EXPECT_EQ(play(conditions), after_);
  act::change_aura_t aura(act::plain(kUnit), kUnit, act::aura_t{4, 1.5f}, false);
  EXPECT_EQ(play(aura), after_);

  // All four orders were played from the same after_ node and none moved it, which is why their
  // commands share one wave in the order played.
  EXPECT_EQ(waves(), (std::vector<std::string>{"erase_actor effect_on_actor set_conditions change_aura"}));
  EXPECT_EQ(calls("erase_actor"), std::vector<std::string>{"5"});
  EXPECT_EQ(calls("effect_on_actor"), std::vector<std::string>{"25, 5"});
  EXPECT_EQ(calls("set_conditions"), std::vector<std::string>{"5, [12 14], [{3 0.5} {5 2}]"});
  EXPECT_EQ(calls("change_aura"), std::vector<std::string>{"5, {4 1.5}, false"});
}

TEST_F(KindsTest, AHugEndsWithTheFigurePlacedAndTurnedFirst) {
  act::end_hug_t order(act::plain(kUnit), kUnit, 6, 7, 3);
  const node_ptr yielded = play(order);
  EXPECT_NE(yielded, after_);
  // Hangs a probe on the yielded node. Its own wave after end_hug shows that the unit's next order
  // waits for placing, turning and the end of the hug.
  plovik::driver::push(yielded, screen_.log("next"));
  EXPECT_EQ(waves(), (std::vector<std::string>{"place_actor", "turn_actor", "end_hug", "log"}));
  EXPECT_EQ(calls("place_actor"), std::vector<std::string>{"5, (6 7)"});
  EXPECT_EQ(calls("turn_actor"), std::vector<std::string>{"5, 3, false, false"});
}

TEST_F(KindsTest, AnEffectFromOneSpotToAnotherWaitsForItsDelay) {
  act::singly_od now(act::plain(), 77, 5, kArea, 0.0);
  // With a target spot set, the effect goes from the order's own area to unit 6 at (7 8 9 10). The
  // second order below leaves it unset and the effect ends on its own unit and area, "5, (1 2 3
  // 4)".
  now.to = act::spot_t{6, act::area4_t{7, 8, 9, 10}};
  EXPECT_EQ(play(now), after_);
  EXPECT_EQ(waves(), (std::vector<std::string>{"effect"}));
  EXPECT_EQ(calls("effect"), std::vector<std::string>{"77, (1 2 3 4), 6, (7 8 9 10)"});

  restart();
  // The 0.4 s delay adds a wave before the effect, but the order still gives back after_, so the
  // unit's chain does not wait for it.
  act::singly_od later(act::synced(5), 77, 5, kArea, 0.4);
  EXPECT_EQ(play(later), after_);
  EXPECT_EQ(waves(), (std::vector<std::string>{"wait_time", "effect"}));
  EXPECT_EQ(calls("effect"), std::vector<std::string>{"77, (1 2 3 4), 5, (1 2 3 4)"});
}

// ---- add_unit_actor_t ----

std::shared_ptr<unit_test_support::test_unit_t> make_unit(int32_t* counter) {
  // No battle owns it: the battle system makes no figure command for it.
  const unit::unit_init_t init =
      unit::unit_init_t::from_args(nullptr, counter, {}, 3, 4, 0, 0, {1u, 2u, 3u, 4u});
  return std::make_shared<unit_test_support::test_unit_t>(init);
}

TEST_F(KindsTest, AUnitFallingIntoPlaceIsRaisedDroppedAndLitInThatOrder) {
  int32_t counter = 0;
  const auto made = make_unit(&counter);
  // The id is read from the unit rather than written down, so the expected texts follow whatever
  // id it was given.
  const std::string id = std::to_string(made->id());
  act::add_unit_actor_t order(act::synced(), made, 1);
  EXPECT_EQ(play(order), after_);
  // Three waves of one command each: the figure is at its height before it starts to drop, and the
  // effect comes only after the drop. The unit made at 3, 4 is lit over (3 4 4 5).
  EXPECT_EQ(waves(), (std::vector<std::string>{"set_actor_height", "subside", "effect"}));
  EXPECT_EQ(calls("set_actor_height"), std::vector<std::string>{id + ", 10"});
  EXPECT_EQ(calls("subside"), std::vector<std::string>{id + ", 1"});
  EXPECT_EQ(calls("effect"), std::vector<std::string>{"41, (3 4 4 5), " + id + ", (3 4 4 5)"});

  restart();
  act::add_unit_actor_t placed(act::synced(), made, 0);
  play(placed);
  EXPECT_TRUE(waves().empty()) << "other modes only put the figure up";
}

TEST_F(KindsTest, AUnitGoneBeforeItsTurnGetsNoFigure) {
  int32_t counter = 0;
  // Only a weak pointer takes the new unit, so it is destroyed at the end of this statement and
  // the order is built with an expired one.
  std::weak_ptr<unit::unit_t> gone = make_unit(&counter);
  act::add_unit_actor_t order(act::synced(), gone, 1);
  EXPECT_EQ(play(order), after_);
  EXPECT_TRUE(waves().empty());
}

}  // namespace actor_bodies_test
