// How an action closes: the skip input held off, the gates the next orders
// wait for, the warps' numbers, and a lone motion shown outside an order
// list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/warp.h"
#include "builder_stage.h"
#include "core/driver/driver.h"

namespace builder_closing_test {

using namespace builder_stage;

// Three units stand side by side in one row, the user facing the two foes. Tests read back the
// recorded commands by label: in the expected chains "R" stands for the base of the action's first
// half and "B" for that of its second.
class BuilderClosing : public BuilderStage {
 protected:
  void SetUp() override {
    BuilderStage::SetUp();
    user = put_unit(unit_recipe_t{}.at({2, 2}).facing(2));
    foe = put_unit(unit_recipe_t{}.at({3, 2}));
    second_foe = put_unit(unit_recipe_t{}.at({4, 2}));
    // In seconds: release of the strike, the targets' reaction, recovery and end. Tests that need
    // recovery or end to be the later one replace this entry before building.
    screen.motion_infos[user->id()] = timing(0.4, 0.6, 0.8, 1.0);
  }
  // What the action's gate watches, by label.
  std::vector<std::string> watched(const node_ptr& barrier) const {
    // A missing gate gives a readable "no gate" entry, so a failed comparison prints it instead of
    // the test crashing on a null pointer.
    std::vector<std::string> out;
    auto* gate = dynamic_cast<plovik::driver::stopper_t*>(barrier.get());
    if (!gate) return {"no gate"};
    for (const auto& weak : gate->waits) out.push_back(screen.label(weak.lock()));
    return out;
  }
  // Compares the recorded argument as text, so the number has to be spelled as the screen prints
  // it, "1.5" and not "1.50".
  size_t waits_of(const std::string& seconds) const {
    const std::vector<std::string> all = calls("wait_time");
    return static_cast<size_t>(std::count(all.begin(), all.end(), seconds));
  }

  std::shared_ptr<test_unit_t> user, foe, second_foe;
};

TEST_F(BuilderClosing, AnActionWithoutSubjectsWaitsForItsUserAndItsEnd) {
  make_action(*user, kSwing);
  build();
  EXPECT_TRUE(action->hits.empty());
  // The order counts as well: the user's own wait comes first and the callback that marks the end
  // last, at 1.0 s from the motion's timing.
  EXPECT_EQ(watched(context->barrier),
            (std::vector<std::string>{"unit_wait(" + id(*user) + ", live)", "callback(set)"}));
  EXPECT_EQ(screen.above("callback(set)"), "wait_time(1) < R") << "the end, on the first half";
  EXPECT_EQ(context->barrier_b, nullptr) << "not the player's side";
}

TEST_F(BuilderClosing, TargetsStillRecoveringAfterTheEndHoldTheGateUntilTheirRecovery) {
  // The flags go into action_flags and the grade to the first foe only; extra lists what the gate
  // watches beyond the waits it has for the user, both foes and the end.
  struct case_t {
    uint8_t flags;
    int32_t grade;
    std::vector<std::string> extra;
  };
  const std::string f = id(*foe), s = id(*second_foe);
  // Recovery at 1.5 s lies past the end at 1.0 s. With 0x02 set it stays there and adds a second
  // round of waits; without the flag it is cut back to 1.0 s and adds nothing. At grade 1 the
  // first foe drops out of that round, while the second, added with the default grade, stays in.
  const case_t cases[] = {
      {0x02, 2, {"unit_wait(" + f + ", live)", "unit_wait(" + s + ", live)", "callback(set)"}},
      {0x02, 1, {"unit_wait(" + s + ", live)", "callback(set)"}},  // only the targets
      {0x00, 2, {}},                                               // the recovery was cut to the end
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << +c.flags << " " << c.grade);
    make_action(*user, kSwing);
    action->action_flags = c.flags;
    add_subject(*foe, c.grade);
    add_subject(*second_foe);
    screen.motion_infos[user->id()] = timing(0.4, 0.6, 1.5, 1.0);
    // A new context for each row keeps the gates and other state of the last build from reaching
    // this one.
    context = std::make_unique<act::context_t>(&screen);
    build();
    std::vector<std::string> expected = {"unit_wait(" + id(*user) + ", live)", "unit_wait(" + f + ", live)",
                                         "unit_wait(" + s + ", live)", "callback(set)"};
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(watched(context->barrier), expected);
    if (!c.extra.empty()) {
      EXPECT_EQ(screen.above("callback(set)"), "wait_time(1.5) < R") << "at the recovery";
    }
  }
}

TEST_F(BuilderClosing, TheSkipInputIsHeldOffUntilShortlyAfterTheAction) {
  for (const bool skipping : {false, true}) {
    SCOPED_TRACE(skipping);
    skip_enabled(skipping);
    make_action(*user, kRowless);
    add_subject(*foe);
    // The end is the later time here, so the hold lasts max(0.8, 1.3) + 0.2 = 1.5 s.
    screen.motion_infos[user->id()] = timing(0.4, 0.6, 0.8, 1.3);
    action->action_flags = 0x02;
    context = std::make_unique<act::context_t>(&screen);
    build();
    // Skipping changes only the wait: the block itself is put up in both passes, but with skipping
    // on, the 1.5 s wait is not made.
    EXPECT_EQ(calls("block_skip"), std::vector<std::string>{"set"});
    EXPECT_EQ(screen.above("block_skip(set)"), "B") << "at the second half's base";
    EXPECT_EQ(waits_of("1.5"), skipping ? 0u : 1u) << "max(recover, end) + 0.2, on the second half";
  }
}

TEST_F(BuilderClosing, AHeldActionStandsInEveryUnitsChainUntilItsHoldEnds) {
  make_action(*user, kSwing);
  add_subject(*foe);
  // The hold moves the closing callback from the end at 1.0 s to 1.0 + 0.5 = 1.5 s, and from the
  // first half to the second.
  action->hold_time = 0.5;
  build();
  EXPECT_EQ(calls("wait_odd"), std::vector<std::string>{"live"});
  EXPECT_EQ(screen.above("wait_odd(live)"), "R");
  EXPECT_EQ(screen.above("callback(set)"), "wait_time(1.5) < B") << "end + hold, on the second half";
}

TEST_F(BuilderClosing, WarpsAreNumberedWhileTheyFollowOneAnother) {
  // The third action has no warp and breaks the run, so the fourth warp starts again from 0. The
  // -1 in the numbers is only a filler for the action that has no warp to number.
  const std::vector<bool> warping = {true, true, false, true};
  const std::vector<int32_t> numbers = {0, 1, -1, 0};
  for (size_t i = 0; i < warping.size(); ++i) {
    SCOPED_TRACE(i);
    make_action(*user, kSwing);
    add_subject(*foe);
    auto warp = warping[i] ? std::make_shared<plovik::Interface::warp_t>() : nullptr;
    // Starts from a value no numbering gives, so a sequence left untouched can't pass for a
    // correct 0.
    if (warp) warp->sequence = -1;
    action->user.warp = warp;
    // The context is replaced for every action, yet the numbers go on from 0 to 1, so the counter
    // has to live outside the context.
    context = std::make_unique<act::context_t>(&screen);
    build();
    if (warp) {
      EXPECT_EQ(warp->sequence, numbers[i]);
      EXPECT_EQ(calls("wait_watch").size(), 2u) << "the second half's base and the warp's own";
      EXPECT_EQ(screen.above("wait_watch(live)"), "") << "straight on the first queue";
      // With recovery at 0.8 s and the end at 1.0 s this is max(0.9, 0.5) = 0.9 s.
      EXPECT_EQ(waits_of("0.9"), 1u) << "max(recover + 0.1, end - 0.5)";
      EXPECT_EQ(calls("lend_token").size(), 1u);
    } else {
      EXPECT_EQ(calls("wait_watch").size(), 2u);
    }
  }
  // The last warp took number 0 after the reset, which leaves 1 as the next to give out.
  EXPECT_EQ(act::warp_counter(), 1);
}

TEST_F(BuilderClosing, ThePlayersSideHoldsTheSecondGateUntilItSettles) {
  struct case_t {
    uint8_t ally;
    bool warp;
    std::string at;
  };
  // The action settles at 0.8 s, so the gate opens at 0.8 + 0.4 = 1.2 s, or at 0.8 + 0.005 = 0.805
  // s when the user warps. Ally values 1 and 2 both count as the player's side.
  const case_t cases[] = {
      {1, false, "wait_time(1.2) < R"}, {2, false, "wait_time(1.2) < R"}, {1, true, "wait_time(0.805) < R"}};
  int32_t x = 5;
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << +c.ally << " " << c.warp);
    // Units from earlier rows stay on the board, so each row puts its user on a new cell.
    auto own = put_unit(unit_recipe_t{}.at({++x, 3}).sides(c.ally, 0));
    screen.motion_infos[own->id()] = timing(0.4, 0.6, 0.8, 1.0);
    make_action(*own, kSwing);
    add_subject(*foe);
    if (c.warp) action->user.warp = std::make_shared<plovik::Interface::warp_t>();
    context = std::make_unique<act::context_t>(&screen);
    build();
    const std::vector<std::string> second = watched(context->barrier_b);
    // Stops the test here on failure, as the look-up below needs that single callback to exist.
    ASSERT_EQ(second, std::vector<std::string>{"callback(null)"});
    EXPECT_EQ(screen.above("callback(null)"), c.at) << "settle + 0.4 at the earliest; settle + 0.005 warping";
  }
}

TEST_F(BuilderClosing, ThePlayersMarkerPingsAgainWhenTheActionHitIt) {
  struct case_t {
    uint8_t b78;
    uint8_t ally;
    int32_t grade;
    bool reset;
  };
  int32_t x = 5;
  // The first row meets all three conditions: bit 0x08 of the row's byte 78, a unit of the
  // player's side and a grade of 2. Each later row takes one of them away.
  for (const case_t& c : {case_t{0x08, 1, 2, true}, case_t{0x08, 1, 1, false}, case_t{0x08, 0, 2, false},
                          case_t{0x00, 1, 2, false}}) {
    SCOPED_TRACE(testing::Message() << +c.b78 << " " << +c.ally << " " << c.grade);
    auto hit = put_unit(unit_recipe_t{}.at({++x, 4}).sides(c.ally, c.ally ? 0 : 1));
    make_action(*user, kRowless, skill_row_t(1).flag(78, c.b78));
    add_subject(*hit, c.grade);
    context = std::make_unique<act::context_t>(&screen);
    build();
    EXPECT_EQ(calls("reset_radar_pings").size(), c.reset ? 1u : 0u);
    if (c.reset) {
      // The reset hangs from a callback, so the marker pings when the action reaches that point
      // and not while the commands are being built.
      EXPECT_EQ(screen.parent("reset_radar_pings()"), "callback(set)");
    }
  }
}

TEST_F(BuilderClosing, TheUsersWaitKeyCountsOnlyForRacesThatUseIt) {
  for (const int32_t race : {kKeyedRace, kPlainRace}) {
    SCOPED_TRACE(race);
    // Both units stay on the board, so the two races get different cells.
    auto keyed = put_unit(unit_recipe_t{}.race(race).at({race == kKeyedRace ? 6 : 7, 1}));
    make_action(*keyed, kRowless);
    action->user.wait_key = 7;
    context = std::make_unique<act::context_t>(&screen);
    build();
    // The key is set to 7 in both passes; for the plain race the context ends up with 0 instead of
    // it.
    EXPECT_EQ(context->wait_key, race == kKeyedRace ? 7 : 0);
  }
}

TEST_F(BuilderClosing, TheUsersSkillsAreShownOnceAndItsFigureAgainWhileTheActionLives) {
  make_action(*user, kRowless);
  action->user.with_skill_lists = 1;
  action->user.skill_ids = {3, 5};
  action->user.shown_again = true;
  build();
  EXPECT_EQ(calls("set_conditions"), std::vector<std::string>{id(*user) + ", [3 5], []"});
  // Building clears the request, which is what keeps the lists from being shown a second time.
  EXPECT_EQ(action->user.with_skill_lists, 0);
  EXPECT_EQ(calls("show_actor"), std::vector<std::string>{id(*user) + ", live, false, false, 0"});
}

TEST_F(BuilderClosing, ALoneMotionActsOnItsOwnUnit) {
  // Recovery after the end is needed for the third unit_wait below; with the fixture's 0.8 s there
  // would be only two.
  screen.motion_infos[user->id()] = timing(0.4, 0.6, 1.5, 1.0);
  // This test calls the builder directly instead of through build(), so it marks by hand where its
  // own records start.
  from = screen.records.size();
  const node_ptr node = act::present_action(screen, kSwing, *user);
  ASSERT_NE(node, nullptr);
  const std::string u = id(*user);
  // The one unit is both user and target.
  EXPECT_EQ(calls("play_motion"), std::vector<std::string>{u + ", \"SWING\", true, 1"}) << "two targets";
  EXPECT_EQ(calls("unit_wait"), (std::vector<std::string>{u + ", live", u + ", live", u + ", live"}))
      << "as user, as subject, and as a target recovering after the end";
  EXPECT_TRUE(calls("effect").empty()) << "no skill row: no opening";
  EXPECT_TRUE(calls("turn_actor").size() == 1u);
  EXPECT_EQ(act::presentation_sequence(), 1);
}

}  // namespace builder_closing_test
