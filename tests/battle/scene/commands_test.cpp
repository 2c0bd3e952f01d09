// The player's commands into turns: what the rules' turn step receives, the
// orders played, the kind kept, and the controller waiting for the turn to be
// shown with input latched meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "battle/rules/use.h"
#include "data/records.h"
#include "scene_fixture.h"

namespace {

using namespace scene_fixture;

class CommandsTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    make_controller();
    step();
    ASSERT_TRUE(main().can_act);
  }
};

// Every entry point starts the command on the player, runs one turn, sets
// the command-ran flag, plays the orders and keeps its kind, even when the
// turn produced no orders.
TEST_F(CommandsTest, EveryCommandRunsOneTurnAndKeepsItsKind) {
  struct case_t {
    const char* name;
    int32_t kind;
    bool extra;            // the turn step's last argument
    size_t action_orders;  // orders the action itself appends (the double's walk and still orders)
    std::function<void(main_t&, unit::unit_t&, control_t&)> run;
  };
  const case_t cases[] = {
      {"move", 1, false, 1, [](main_t& m, unit::unit_t& u, control_t& c) { m.command_move(u, false, c, 2); }},
      {"stand", 2, false, 1,
       [](main_t& m, unit::unit_t& u, control_t& c) { m.command_stand(u, false, c, -1); }},
      {"attack", 3, false, 0,
       [](main_t& m, unit::unit_t& u, control_t& c) { m.command_attack(u, false, c); }},
      {"use", 4, false, 0,
       [](main_t& m, unit::unit_t& u, control_t& c) {
         battle::logic::use_t use;
         m.command_use(u, false, c, use);
       }},
      // The floor's turn is level with the player's steps: an ordinary wait.
      {"pass", 5, false, 0, [](main_t& m, unit::unit_t& u, control_t&) { m.command_pass(u, false); }},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    rules_ = rules_double_t{};
    rules_.orders_per_turn = 0;
    played_.clear();
    battle::command_ran() = false;
    main().last_command = 0;
    main().after_step = 3;
    const uint32_t step_before = mode_->step_no;
    control_t control = control_of(devices_script_.idle());
    c.run(main(), *player_, control);
    EXPECT_EQ(main().last_command, c.kind);
    EXPECT_EQ(main().after_step, 0);
    EXPECT_TRUE(battle::command_ran());
    EXPECT_EQ(rules_.calls.front(), "begin_command");
    ASSERT_EQ(rules_.turns.size(), 1u);
    EXPECT_EQ(rules_.turns[0].step, 0);
    EXPECT_EQ(rules_.turns[0].actor, player_.get());
    EXPECT_EQ(rules_.turns[0].extra, c.extra);
    EXPECT_EQ(mode_->step_no, step_before + 1);
    ASSERT_EQ(played_.size(), 1u) << "the orders are played even when there are none";
    EXPECT_EQ(played_[0].orders, c.action_orders);
    finish_orders();
    acknowledge();
    step();
  }
}

// A move walks one step in its direction; codes above 8 walk nothing. The
// callback answers false either way, and a stand answers what still_order does.
TEST_F(CommandsTest, MoveAndStandHandTheirDirections) {
  struct case_t {
    bool move;
    int32_t direction;
    const char* call;  // the rules' call the action made, empty for none
  } cases[] = {
      {true, 0, "walk_step 0"}, {true, 7, "walk_step 7"},    {true, 8, "walk_step 8"},     {true, 9, ""},
      {true, -1, ""},           {false, 3, "still_order 3"}, {false, -1, "still_order -1"}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(std::to_string(c.move) + " " + std::to_string(c.direction));
    rules_ = rules_double_t{};
    control_t control = control_of(devices_script_.idle());
    if (c.move)
      main().command_move(*player_, true, control, c.direction);
    else
      main().command_stand(*player_, true, control, c.direction);
    ASSERT_EQ(rules_.turns.size(), 1u);
    EXPECT_TRUE(rules_.turns[0].had_action);
    EXPECT_FALSE(rules_.turns[0].action_result);
    EXPECT_TRUE(rules_.turns[0].action_flag);
    EXPECT_EQ(rules_.count("walk_step") + rules_.count("still_order"), *c.call ? 1u : 0u);
    if (*c.call) {
      EXPECT_EQ(rules_.calls[2], c.call);
    }
    finish_orders();
    acknowledge();
  }
}

// A command plays the turn and the controller waits until the turn has been
// shown and acknowledged; a press made meanwhile is latched, not lost.
TEST_F(CommandsTest, InputIsLatchedUntilTheStepPairIsAcknowledged) {
  control_t control = control_of(devices_script_.idle());
  main().command_move(*player_, false, control, 4);
  EXPECT_FALSE(control.fresh_keys) << "a command takes the frame's keys";
  EXPECT_FALSE(main().can_act) << "refresh ran after the command";
  EXPECT_TRUE(orders_running());

  // A click while the turn plays: latched.
  main().cursor->inside = 1;
  step(poll_t{}.button(0));
  EXPECT_FALSE(main().can_act);
  EXPECT_EQ(main().click_latch.set, 1);
  EXPECT_TRUE(main().latches_armed);

  // Once the orders are shown, the after-command sequence acknowledges the
  // new step pair and the controller may act: the press is still there.
  finish_orders();
  wait(0.2);
  step(poll_t{}, false);  // keys not fresh: the pass itself takes no latch
  EXPECT_TRUE(caught_up());
  EXPECT_TRUE(main().can_act);
  EXPECT_EQ(main().take(main().click_latch), 1) << "0.2 s after the press: still taken";
}

// An attack by a unit without a kind-94 passive still costs the turn, with
// an action that does nothing.
TEST_F(CommandsTest, AttackWithoutKind94StillCostsTheTurn) {
  ASSERT_FALSE(player_->has_passive(94));
  control_t control = control_of(devices_script_.idle());
  const uint32_t turn_before = static_cast<uint32_t>(mode_->turn);
  main().command_attack(*player_, false, control);
  ASSERT_EQ(rules_.turns.size(), 1u);
  EXPECT_TRUE(rules_.turns[0].had_action);
  EXPECT_FALSE(rules_.turns[0].action_result);
  EXPECT_EQ(rules_.count("use_once") + rules_.count("use_twice"), 0u);
  EXPECT_EQ(static_cast<uint32_t>(mode_->turn), turn_before + 1);
  EXPECT_EQ(main().last_command, 3);
}

// The use callback follows the deciding record: the second record when set,
// else the skill; bit 7 of its first flag byte selects the second callback.
TEST_F(CommandsTest, UseChoosesItsCallbackByTheDecidingRecord) {
  using S = data::skill_layout;
  const data_test::record_t plain(S{}, 0x11000001);
  data_test::record_t twice(S{}, 0x11000002);
  twice.set(S::flags, uint8_t{0x80}, 0);
  data_test::record_t second_byte(S{}, 0x11000003);
  second_byte.set(S::flags, uint8_t{0x80}, 1);  // read only with passive ability 64
  auto view = [](const data_test::record_t& r) {
    return data::skill_record_t(reinterpret_cast<const uint8_t*>(r.bytes().data()));
  };
  struct case_t {
    const char* name;
    data::skill_record_t skill;
    data::skill_record_t second;
    const char* call;  // empty: the action does nothing
  } cases[] = {
      {"skill", view(plain), {}, "use_once"},
      {"skill twice", view(twice), {}, "use_twice"},
      {"second decides", view(twice), view(plain), "use_once"},
      {"second twice", view(plain), view(twice), "use_twice"},
      {"second flag byte without ability 64", view(second_byte), {}, "use_once"},
      {"no record", {}, {}, ""},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    rules_ = rules_double_t{};
    battle::logic::use_t use;
    use.record = c.skill;
    use.skill = c.second;
    control_t control = control_of(devices_script_.idle());
    main().command_use(*player_, false, control, use);
    ASSERT_EQ(rules_.turns.size(), 1u) << "a use without a record still runs the turn";
    EXPECT_TRUE(rules_.turns[0].had_action);
    EXPECT_EQ(rules_.turns[0].action_result, *c.call != 0);
    EXPECT_EQ(rules_.count("use_once"), std::string(c.call) == "use_once" ? 1u : 0u);
    EXPECT_EQ(rules_.count("use_twice"), std::string(c.call) == "use_twice" ? 1u : 0u);
    EXPECT_EQ(main().last_command, 4);
    finish_orders();
    acknowledge();
  }
}

// The pass hands no action and the flag it got, catches the floor's turn up
// while it is behind the player's steps, leaves the frame's keys and the
// readiness alone, and drops the next frame's time step once.
TEST_F(CommandsTest, PassDropsTheNextStepInsteadOfTakingTheKeys) {
  plovik::input::focus_stack().reset();
  ASSERT_TRUE(main().can_act);
  mode_->turn = static_cast<int32_t>(mode_->step_no) - 1;
  main().command_pass(*player_, true);
  ASSERT_EQ(rules_.turns.size(), 1u);
  EXPECT_FALSE(rules_.turns[0].had_action);
  EXPECT_TRUE(rules_.turns[0].action_flag);
  EXPECT_TRUE(rules_.turns[0].extra);
  EXPECT_TRUE(main().can_act) << "refresh did not run";
  EXPECT_TRUE(plovik::input::focus_stack().take_drop());
  EXPECT_FALSE(plovik::input::focus_stack().take_drop()) << "dropped once";

  // A move does not drop a step.
  control_t control = control_of(devices_script_.idle());
  finish_orders();
  acknowledge();
  main().command_move(*player_, false, control, 2);
  EXPECT_FALSE(plovik::input::focus_stack().take_drop());
}

// The core drops the requested step: the next advance with time gets none.
TEST_F(CommandsTest, TheCoreHonoursADroppedStep) {
  auto& maker = *mode_->maker;
  maker.zero_next = false;
  plovik::inputter::state_t state;
  double step = 0.02;
  plovik::input::focus_stack().drop_next_step();
  maker.make(state, nullptr, false, *mode_, step, mode_->inputters.get(), mode_->input.get());
  EXPECT_EQ(state.elapsed, 0.0);
  step = 0.02;
  maker.make(state, nullptr, false, *mode_, step, mode_->inputters.get(), mode_->input.get());
  EXPECT_EQ(state.elapsed, 0.02);
}

}  // namespace
