// The floor's controller: readiness, the latches, the defeat and victory
// checks, the floor-start reactions and notices, the skip rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/unit/unit_types.h"
#include "core/input/direction_keys.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "scene_fixture.h"

namespace {

using namespace scene_fixture;

class ControllerTest : public SceneTest {};

// A press is taken only within 0.3 s of being latched.
TEST_F(ControllerTest, LatchIsTakenOnlyWithinItsWindow) {
  main_t& m = make_controller();
  struct case_t {
    double age;
    uint8_t taken;
  } cases[] = {{0.0, 1}, {0.2, 1}, {0.3, 1}, {0.4, 0}, {5.0, 0}};
  for (const case_t& c : cases) {
    m.action_latch = battle::latch_t{clock_now(), 1};
    wait(c.age);
    EXPECT_EQ(m.take(m.action_latch), c.taken) << c.age;
    // Taken or not, the latch is cleared.
    EXPECT_EQ(m.take(m.action_latch), 0) << c.age;
  }
}

}  // namespace

namespace {

using namespace scene_fixture;

// Ready once the screen has shown the last turn; able to act with a player.
TEST_F(ControllerTest, MayActOnceTheLastTurnIsShown) {
  make_controller();
  step();
  EXPECT_TRUE(main().ready);
  EXPECT_TRUE(main().can_act);
  hold_screen();  // a turn still playing
  step();
  EXPECT_FALSE(main().ready);
  EXPECT_FALSE(main().can_act);
  finish_orders();
  step();
  EXPECT_TRUE(main().can_act);
}

// Each condition of taking a command on its own.
TEST_F(ControllerTest, TakingACommandNeedsEveryCondition) {
  make_controller();
  struct case_t {
    const char* name;
    std::function<void(control_t&)> change;
  };
  std::shared_ptr<int> view;
  const case_t cases[] = {
      {"all hold", [](control_t&) {}},
      {"window inactive", [](control_t& c) { c.window_active = false; }},
      {"no game input", [](control_t& c) { c.controls = false; }},
      {"step not shown", [this](control_t&) { ++mode_->step_no; }},
      {"turn not shown", [this](control_t&) { ++mode_->turn; }},
      {"a view open", [&](control_t&) {
         view = std::make_shared<int>(0);
         main().modals.push_back(view);
       }},
      {"orders playing", [this](control_t&) { hold_screen(); }},
      {"hold time not passed", [this](control_t&) { main().hold_until = clock_now(); }},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    control_t control = control_of(devices_script_.idle());
    c.change(control);
    EXPECT_EQ(main().can_take_command(control), &c == &cases[0]);
    view.reset();
    finish_orders();
    acknowledge();
    main().hold_until = 0;
  }
}

}  // namespace

namespace {

using namespace scene_fixture;

// A click while the last turn still plays is acted on when the controller
// may act within 0.3 s of it; an older one is dropped.
TEST_F(ControllerTest, PressWhileATurnPlaysCountsWithinTheWindow) {
  struct case_t {
    double before_end;
    uint8_t taken;
  } cases[] = {{0.2, 1}, {0.4, 0}};
  make_controller();
  step();
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.before_end);
    control_t control = control_of(devices_script_.idle());
    main().command_stand(*player_, false, control, -1);
    main().cursor->inside = 1;
    step(poll_t{}.button(0));
    ASSERT_FALSE(main().can_act);
    wait(c.before_end);
    finish_orders();
    acknowledge();
    step(poll_t{}, false);  // keys not fresh: the pass itself takes no latch
    ASSERT_TRUE(main().can_act);
    EXPECT_EQ(main().take(main().click_latch), c.taken);
  }
}

// A view that holds the input clears every latch; presses made while it is
// open are not kept for after it closes.
TEST_F(ControllerTest, AnOpenViewClearsTheLatches) {
  make_controller();
  step();
  main().cursor->inside = 1;
  step(poll_t{}.button(0), false);
  ASSERT_EQ(main().click_latch.set, 1);
  main().shortcut_latch = battle::value_latch_t{clock_now(), 3};

  auto notice = std::make_shared<int>(0);
  main().modals.push_back(notice);
  step();
  EXPECT_EQ(main().click_latch.set, 0);
  EXPECT_EQ(main().shortcut_latch.value, 0);
  EXPECT_FALSE(main().latches_armed);
  EXPECT_FALSE(main().can_act) << "the view holds the input";

  step(poll_t{}.button(0));  // pressed while the view is open
  EXPECT_EQ(main().click_latch.set, 0);
  notice.reset();
  step();
  EXPECT_TRUE(main().can_act);
  EXPECT_EQ(main().take(main().click_latch), 0);
}

// A victory request is granted once the controller may act and no enemy is
// left; while one remains it waits at 1 and is looked at again only when
// the controller next becomes able to act.
TEST_F(ControllerTest, VictoryWaitsForTheLastEnemy) {
  auto enemy = put_unit(kEnemy, {3, 3}, unit::type_word::kOrdinary);
  make_controller();
  mode_->event_state = 2;
  step();
  EXPECT_EQ(mode_->event_state, 1);
  EXPECT_EQ(count("named_callback"), 0u);

  mode_->units.erase(enemy->id());
  step();
  EXPECT_EQ(mode_->event_state, 1) << "looked at again only when the controller next may act";
  EXPECT_EQ(count("named_callback"), 0u);

  // A turn later the controller may act again: granted.
  control_t control = control_of(devices_script_.idle());
  main().command_stand(*player_, false, control, -1);
  finish_orders();
  acknowledge();
  step();
  EXPECT_EQ(mode_->event_state, 0);
  ASSERT_EQ(count("named_callback"), 1u);
  EXPECT_NE(find("named_callback")->arguments.find("win_event"), std::string::npos);
  EXPECT_FALSE(main().ready) << "the request keeps the first queue busy";
}

// A new request (2) is looked at while the controller may act, without waiting for it to rise.
TEST_F(ControllerTest, NewVictoryRequestIsGrantedAtOnce) {
  make_controller();
  step();
  ASSERT_TRUE(main().can_act);
  mode_->event_state = 2;
  step();
  EXPECT_EQ(mode_->event_state, 0);
  EXPECT_EQ(count("named_callback"), 1u);
}

// Without a player the defeat query opens once; its answer ends the controller.
TEST_F(ControllerTest, DefeatQueryOpensOnceAndEndsTheController) {
  make_controller();
  step();
  remove_player();
  step();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(boxes_[0].question);
  EXPECT_TRUE(main().busy()) << "the query holds the input";
  EXPECT_TRUE(plovik::input::focus_stack().held());
  step();
  step();
  EXPECT_EQ(boxes_.size(), 1u) << "shown once";
  ASSERT_NE(controller(), nullptr);
  answer_box(0, true);
  EXPECT_EQ(controller(), nullptr) << "the answer ends the controller";
  EXPECT_EQ(mode_->main_controller(), nullptr);
}

TEST_F(ControllerTest, DefeatQueryThatCannotOpenEndsTheControllerAtOnce) {
  make_controller();
  step();
  remove_player();
  boxes_fail_ = true;
  step();
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(controller(), nullptr);
}

// On a monster floor the opening notice goes to the log and holds the input
// until it closes; it is not on the focus stack.
TEST_F(ControllerTest, MonsterFloorNoticeHoldsTheInputUntilClosed) {
  mode_->floor->state_word = 0x00010000;  // type 1
  make_controller();
  EXPECT_EQ(count("log"), 1u);
  ASSERT_EQ(count("open_notice"), 1u);
  EXPECT_FALSE(plovik::input::focus_stack().held());
  step();
  EXPECT_FALSE(main().can_act);
  screen_->finish_started();  // closes the notice
  step();
  EXPECT_TRUE(main().can_act);

  // Other floors open none.
  main().suicide();
  mode_->floor->state_word = 0x00030000;
  make_controller();
  EXPECT_EQ(count("open_notice"), 1u);
}

// The skip input runs the floor at normal speed while the player may act,
// five times faster while a turn plays.
TEST_F(ControllerTest, SkipRateIsNormalWhileWaitingForThePlayer) {
  make_controller();
  step();
  EXPECT_EQ(mode_->boost_rate(), 1.0);
  control_t control = control_of(devices_script_.idle());
  main().command_move(*player_, false, control, 0);
  EXPECT_EQ(mode_->boost_rate(), 5.0);
  finish_orders();
  acknowledge();
  EXPECT_EQ(mode_->boost_rate(), 1.0) << "caught up and idle, before the next pass";
}

// The floor-start reactions of a boss floor play once per floor serial.
TEST_F(ControllerTest, BossReactionsPlayOncePerFloorSerial) {
  constexpr int32_t kSpeakingBoss = 0x01000260;
  constexpr int32_t kSilentBoss = 0x01000261;
  add_unit_rows({place_row(kSpeakingBoss, 1, 1, 0x20), place_row(kSilentBoss, 1)});
  remove_player();
  player_ = put_player_unit(kPlayerCell);
  put_unit(kSpeakingBoss, {3, 3}, unit::type_word::kBoss);
  put_unit(kSilentBoss, {8, 8}, unit::type_word::kBoss);
  put_unit(kSpeakingBoss, {3, 8}, unit::type_word::kOrdinary);  // speaks, but no boss
  mode_->floor->state_word = 0x00030000;
  mode_->floor->serial = 0x25100010;
  std::vector<std::vector<int32_t>> played;
  battle::scene_hooks().play_reactions = [&](main_t&, const std::vector<unit::reaction_t>& reactions) {
    std::vector<int32_t> races;
    for (const auto& r : reactions) races.push_back(r.race_id);
    played.push_back(races);
  };
  make_controller();
  step();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0], std::vector<int32_t>{kSpeakingBoss});
  EXPECT_EQ(data::dungeon().get().ints_b[0], 0x25100010);
  step();
  EXPECT_EQ(played.size(), 1u) << "once per floor";

  // A later controller on the same floor: none.
  main().suicide();
  mode_->intro_pending = true;
  make_controller();
  step();
  EXPECT_EQ(played.size(), 1u);

  // Another floor serial plays them again.
  main().suicide();
  mode_->intro_pending = true;
  mode_->floor->serial = 0x25100011;
  make_controller();
  step();
  EXPECT_EQ(played.size(), 2u);
}

// Off a boss floor a pending reaction word plays the party's reactions once.
TEST_F(ControllerTest, PendingReactionWordPlaysThePartyOnce) {
  size_t plays = 0;
  battle::scene_hooks().play_reactions = [&](main_t&, const std::vector<unit::reaction_t>&) { ++plays; };
  data::dungeon().touch().values_c[0] = 1;
  make_controller();
  step();
  EXPECT_EQ(data::dungeon().get().values_c[0], 0u) << "cleared";
  // The fixture's player race does not speak: nothing to play, but the word is spent.
  EXPECT_EQ(plays, 0u);
}

// A battle with a result ends the controller once it may act, and takes no more key actions.
TEST_F(ControllerTest, BattleResultEndsTheController) {
  make_controller();
  step();
  data::result_section().for_write().result = 1;
  step();
  EXPECT_EQ(controller(), nullptr);
}

// The key configuration's direction sets and skip binding are in force while
// the battle is on top, and released when it is not and when it ends.
TEST_F(ControllerTest, KeyListenersFollowTheTopAndTheEnd) {
  namespace in = plovik::input;
  const size_t base = in::direction_keys().size();
  make_controller();
  step();
  EXPECT_EQ(in::direction_keys().size(), base + 1);
  ASSERT_NE(in::current_direction_keys(in::direction_keys()), nullptr);
  EXPECT_EQ(in::current_direction_keys(in::direction_keys())->codes[0], 0xCB) << "the first set's left";
  EXPECT_NE(in::current_skip_binding(), nullptr);

  control_t c = control_of(devices_script_.idle());
  c.on_top = false;
  main().on_input(c);
  EXPECT_EQ(in::direction_keys().size(), base);
  EXPECT_EQ(in::current_skip_binding(), nullptr);

  step();
  EXPECT_EQ(in::direction_keys().size(), base + 1);
  main().suicide();
  EXPECT_EQ(in::direction_keys().size(), base) << "released with the controller";
  EXPECT_EQ(in::current_skip_binding(), nullptr);
}

// A released battle takes its controller with it.
TEST_F(ControllerTest, ReleasedBattleEndsTheController) {
  make_controller();
  step();
  ASSERT_NE(controller(), nullptr);
  mode_.reset();
  EXPECT_EQ(controller(), nullptr);
  EXPECT_EQ(plovik::input::current_skip_binding(), nullptr);
}

}  // namespace
