// The controller's pass over one sub-step: the order of its steps through the
// seams, the multi-step walk, the condition icons, the follower test of the
// first turn, the after-command save, the floor's first view; and the device
// frame the pass reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "battle/camp_link.h"
#include "battle/unit/follow.h"
#include "battle/unit/unit_types.h"
#include "scene_fixture.h"

namespace {

using namespace scene_fixture;

class InputPassTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    record_hooks();
    unit::followers().clear();
  }
  void TearDown() override {
    unit::followers().clear();
    SceneTest::TearDown();
  }
  // Lets the last turn be shown: the orders finish and the pair is acknowledged.
  void show_turn() {
    finish_orders();
    acknowledge();
  }
  std::vector<std::string> hooks_without(const std::set<std::string>& left_out) const {
    std::vector<std::string> out;
    for (const std::string& c : hook_calls_)
      if (!left_out.count(c.substr(0, c.find(' ')))) out.push_back(c);
    return out;
  }
};

// The seams run in the pass's order: turn-start events (5), the console (10),
// then the views (17 to 19) and the marks (21).
TEST_F(InputPassTest, SeamsRunInThePassOrder) {
  make_controller();
  log_scroll_ = 2;
  radar_step_ = -1;
  step(poll_t{}.key(0x3C));  // F2
  EXPECT_EQ(hook_calls_, (std::vector<std::string>{"youkon_event", "kotodama_event", "follow_valet_event",
                                                   "console", "open_log 2", "open_manual", "cycle_radar -1",
                                                   "update_overlays", "update_range_preview 0"}));
}

// The console handling the call skips the command, view and facing part,
// while latches and the turn-start events still ran.
TEST_F(InputPassTest, ConsoleSkipsTheLaterSteps) {
  make_controller();
  step();
  hook_calls_.clear();
  console_answer_ = true;
  log_scroll_ = 1;
  main().cursor->inside = 1;
  step(poll_t{}.button(0).key(0x3C));
  EXPECT_EQ(hook_calls_,
            (std::vector<std::string>{"youkon_event", "kotodama_event", "follow_valet_event", "console"}));
  EXPECT_EQ(main().click_latch.set, 1) << "step 2 ran";
}

// The event lists: the first is emptied after the turn-start events; the
// second is kept while its guard lives, then both go (the player stands in
// a room, so no passage command); the walk marker goes once the player may act.
TEST_F(InputPassTest, EventListsAndTheWalkMarker) {
  make_controller();
  auto guard = std::make_shared<int>(0);
  mode_->events_guard = guard;
  mode_->second_events[1] = std::make_shared<int>(1);
  mode_->first_events[2] = std::make_shared<int>(2);
  std::weak_ptr<void> marker = mode_->walk_marker = std::make_shared<int>(3);
  step();
  EXPECT_TRUE(mode_->first_events.empty()) << "emptied after the turn-start events";
  EXPECT_EQ(mode_->second_events.size(), 1u) << "kept while its guard lives";
  EXPECT_TRUE(marker.expired()) << "released once the player may act";
  mode_->first_events[2] = std::make_shared<int>(2);
  guard.reset();
  hold_screen();  // no turn-start events: only the cell check empties the first list now
  step();
  EXPECT_TRUE(mode_->second_events.empty());
  EXPECT_TRUE(mode_->first_events.empty());
  EXPECT_EQ(count("cell_command"), 0u) << "the player stands in a room, not in a passage";
  EXPECT_EQ(main().hold_until, 0.0);
}

// After an event that queued something the chain goes on only while the
// controller may still take a command.
TEST_F(InputPassTest, TurnStartEventsStopOnceOneMakesTheScreenBusy) {
  make_controller();
  step();
  hook_calls_.clear();
  youkon_answer_ = true;  // queued, but nothing busy: the chain goes on
  step();
  EXPECT_EQ(hooks_without({"console", "update_overlays", "update_range_preview"}),
            (std::vector<std::string>{"youkon_event", "kotodama_event", "follow_valet_event"}));

  hook_calls_.clear();
  auto view = std::make_shared<int>(0);
  battle::scene_hooks().youkon_event = [&](main_t& m) {
    hook_calls_.emplace_back("youkon_event");
    m.modals.push_back(view);
    return true;
  };
  step();
  EXPECT_EQ(hooks_without({"console", "update_overlays", "update_range_preview"}),
            (std::vector<std::string>{"youkon_event"}));
}

// While a walk lasts, one move in the player's current facing is handed over
// per call in which the controller may act; the cells walked are kept with
// the walked flag 0; a removed player ends the walk.
TEST_F(InputPassTest, MultiStepWalkMovesOncePerReadyCall) {
  make_controller();
  main().auto_walk = std::make_unique<battle::auto_walk_t>();
  main().auto_walk->steps_left = 2;
  main().auto_walk->last_x = kPlayerCell.x;
  main().auto_walk->last_z = kPlayerCell.y;
  EXPECT_TRUE(mode_->main_has_pending());
  player_->dir = 6;

  step();
  EXPECT_EQ(rules_.count("walk_step 6"), 1u);
  EXPECT_TRUE(main().visited_cells.empty()) << "the player has not moved yet";
  step();
  EXPECT_EQ(rules_.count("walk_step"), 1u) << "the turn is still shown";

  player_->move_to(kPlayerCell.x - 1, kPlayerCell.y);
  player_->dir = 7;
  show_turn();
  step();
  EXPECT_EQ(rules_.count("walk_step 7"), 1u) << "the current facing";
  ASSERT_EQ(main().visited_cells.size(), 1u);
  EXPECT_EQ(main().visited_cells[0].area.x0, kPlayerCell.x - 1);
  EXPECT_EQ(main().visited_cells[0].walked, 0);
  EXPECT_EQ(main().last_move_time, clock_now());

  show_turn();
  step();
  EXPECT_EQ(rules_.count("walk_step"), 2u);
  EXPECT_EQ(main().auto_walk, nullptr) << "no step left: the walk ends";
  EXPECT_FALSE(mode_->main_has_pending());
}

TEST_F(InputPassTest, RemovedPlayerEndsTheWalk) {
  make_controller();
  main().auto_walk = std::make_unique<battle::auto_walk_t>();
  main().auto_walk->steps_left = 5;
  main().defeat_pending = 0;  // no defeat query to hold the input
  remove_player();
  step();
  EXPECT_EQ(rules_.count("walk_step"), 0u);
  ASSERT_NE(controller(), nullptr);
  EXPECT_EQ(main().auto_walk, nullptr);
}

// A walk's placements move their units to the cells, facing the way they went.
TEST_F(InputPassTest, WalkPlacementsMoveTheirUnits) {
  battle::presentation_table().direction_of_f = [](float x, float z) { return x > 0 && z == 0 ? 2 : -1; };
  auto other = put_unit(kEnemy, {3, 3}, unit::type_word::kOrdinary);
  make_controller();
  main().auto_walk = std::make_unique<battle::auto_walk_t>();
  main().auto_walk->placements[other] = battle::cell_t{5, 3};
  step();
  EXPECT_EQ(*other->x, 5);
  EXPECT_EQ(*other->z, 3);
  EXPECT_EQ(other->dir, 2);
  EXPECT_TRUE(main().auto_walk == nullptr || main().auto_walk->placements.empty());
}

// The condition icons of the living units are refreshed once per player
// turn, 0.25 s after the controller first may act in it.
TEST_F(InputPassTest, ConditionIconsOncePerPlayerTurn) {
  put_unit(kEnemy, {3, 3}, unit::type_word::kOrdinary);
  auto low = put_unit(kEnemy, {8, 8}, unit::type_word::kOrdinary);
  low->hp_value = 0.5;  // below 1: no icons
  make_controller();
  mode_->player_turns = mode_->controller_count = 4;
  mode_->controller_time = 0;
  for (int i = 0; i < 15; ++i) step();  // 0.25 s of sub-steps of 1/60 s
  EXPECT_EQ(count("set_conditions"), 0u);
  for (int i = 0; i < 60; ++i) step();
  EXPECT_EQ(count("set_conditions"), 2u) << "once, for the player and the enemy with HP";

  ++mode_->player_turns;
  for (int i = 0; i < 20; ++i) step();
  EXPECT_EQ(count("set_conditions"), 4u) << "again in the next player turn";
  EXPECT_EQ(mode_->controller_count, mode_->player_turns);
}

// On turn 1 the followers are tested once, when the controller first may
// act; found or lost followers give orders that are played with the
// player's turn-one orders.
TEST_F(InputPassTest, FollowerTestOnTheFirstTurn) {
  auto follower = put_unit(kEnemy, {3, 3}, unit::type_word::kOrdinary);
  follower->follows = true;
  unit::followers().push_back(follower);
  std::weak_ptr<unit::unit_t> gone;
  {
    auto ended = put_unit(kEnemy, {4, 4}, unit::type_word::kOrdinary);
    unit::followers().push_back(ended);
    mode_->units.erase(ended->id());
  }
  rules_.follow[follower.get()] = 1;
  mode_->turn = 1;
  mode_->first_turn = true;
  acknowledge();
  make_controller();
  hold_screen();  // a turn still shown: not yet
  step();
  EXPECT_EQ(rules_.count("check_follow"), 0u);
  finish_orders();
  step();
  EXPECT_EQ(rules_.count("check_follow"), 1u);
  EXPECT_EQ(rules_.count("on_follow_found"), 1u);
  EXPECT_EQ(rules_.count("turn_one_orders"), 1u);
  ASSERT_EQ(played_.size(), 2u);
  EXPECT_EQ(played_[1].orders, 2u) << "the follower's order and the player's";
  EXPECT_EQ(unit::followers().size(), 1u) << "the ended entry is dropped";
  EXPECT_FALSE(mode_->first_turn);

  finish_orders();
  step();
  EXPECT_EQ(rules_.count("check_follow"), 1u) << "once";

  // A restore sets the flag again: the test runs again.
  mode_->first_turn = true;
  rules_.follow[follower.get()] = 0;
  step();
  EXPECT_EQ(rules_.count("check_follow"), 2u);
  EXPECT_EQ(played_.size(), 2u) << "nothing found: nothing played";
}

TEST_F(InputPassTest, NoFollowerTestAfterTheFirstTurn) {
  auto follower = put_unit(kEnemy, {3, 3}, unit::type_word::kOrdinary);
  follower->follows = true;
  unit::followers().push_back(follower);
  mode_->turn = 2;
  mode_->first_turn = true;
  acknowledge();
  make_controller();
  step();
  EXPECT_EQ(rules_.count("check_follow"), 0u);
  EXPECT_FALSE(mode_->first_turn);
}

// Once a command ran and the player may act, the after-command save runs,
// the next frame's time is dropped and the turn-start command is queued.
TEST_F(InputPassTest, AfterCommandSaveOnceThePlayerMayAct) {
  size_t saves = 0;
  battle::scene_hooks().autosave = [&](main_t&) { ++saves; };
  make_controller();
  step();
  control_t control = control_of(devices_script_.idle());
  main().command_move(*player_, false, control, 2);
  plovik::input::focus_stack().reset();
  step();
  EXPECT_EQ(saves, 0u) << "not while the turn plays";
  EXPECT_TRUE(battle::command_ran());
  show_turn();
  step();
  EXPECT_EQ(saves, 1u);
  EXPECT_FALSE(battle::command_ran());
  EXPECT_TRUE(plovik::input::focus_stack().take_drop());
  EXPECT_EQ(count("turn_start"), 1u);
  step();
  EXPECT_EQ(saves, 1u);
}

// The manual opens on a fresh F2 press only.
TEST_F(InputPassTest, ManualNeedsFreshKeys) {
  make_controller();
  step();
  step(poll_t{}.key(0x3C), false);
  EXPECT_EQ(hook_count("open_manual"), 0u);
  step();
  step(poll_t{}.key(0x3C), true);
  EXPECT_EQ(hook_count("open_manual"), 1u);
  step(poll_t{}.key(0x3C), true);
  EXPECT_EQ(hook_count("open_manual"), 1u) << "held, not pressed again";
}

// The floor's first view places the player's figure completely before the
// first frame: the queue is advanced until it is empty.
TEST_F(InputPassTest, StartViewDrainsTheQueue) {
  rules_.placement_orders = 2;
  drives_per_play_ = 5;
  mode_->marker_ids = std::make_unique<std::set<battle::system_t::implement_t::unit_id_t>>();
  mode_->start_view();
  EXPECT_EQ(rules_.count("placement_orders"), 1u);
  ASSERT_EQ(played_.size(), 1u);
  EXPECT_EQ(played_[0].orders, 2u);
  EXPECT_FALSE(orders_running()) << "advanced until empty";
  EXPECT_TRUE(played_[0].node.expired());
  EXPECT_EQ(count("set_marked"), 1u);
  EXPECT_EQ(mode_->intro_hold, nullptr);

  mode_->start_view();
  EXPECT_EQ(rules_.count("placement_orders"), 1u) << "once";
}

TEST_F(InputPassTest, StartViewWithoutOrdersPlaysNothing) {
  rules_.placement_orders = 0;
  mode_->start_view();
  EXPECT_EQ(rules_.count("placement_orders"), 1u);
  EXPECT_TRUE(played_.empty());
}

// The floor's run makes the controller, once the first queue reaches it,
// when a player stands on the floor.
TEST_F(InputPassTest, FloorStartMakesTheController) {
  mode_->start();
  mode_->run();
  screen_->finish_all();
  const auto made = mode_->main_controller();
  ASSERT_NE(made, nullptr);
  main_ = made;
  EXPECT_EQ(mode_->intro_hold, nullptr) << "the first view ran";
  mode_->run();
  screen_->finish_all();
  EXPECT_EQ(mode_->main_controller(), made) << "one controller while it lives";
}

TEST_F(InputPassTest, FloorStartWithoutPlayerMakesNoController) {
  remove_player();
  mode_->start();
  mode_->run();
  screen_->finish_all();
  EXPECT_EQ(mode_->main_controller(), nullptr);
}

// A press made while the after-command sequence still runs is latched and
// acted on by the command test of the first call in which the controller
// may act, within 0.3 s.
TEST_F(InputPassTest, LatchActedOnInTheCommandStep) {
  struct case_t {
    double wait;
    size_t turns;
  } cases[] = {{0.2, 2}, {0.4, 1}};
  make_controller();
  step();
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.wait);
    rules_ = rules_double_t{};
    control_t control = control_of(devices_script_.idle());
    main().command_stand(*player_, false, control, -1);
    step(poll_t::of_keys({0x1C}));  // Enter: the action role
    EXPECT_EQ(main().action_latch.set, 1);
    step();
    wait(c.wait);
    finish_orders();
    // The modifier held when the latched action is taken makes it a stand.
    step(poll_t::of_keys({0x1D}));
    EXPECT_EQ(rules_.turns.size(), c.turns) << "the latched action runs a turn";
    if (c.turns == 2) {
      EXPECT_EQ(main().last_command, 2);
    }
    finish_orders();
    step();
  }
}

// The floor menu opens on a lone Space through the pass; a shortcut digit
// opens the shortcut facility with its slot.
class FloorMenuTest : public InputPassTest {
 protected:
  void SetUp() override {
    InputPassTest::SetUp();
    saved_camp_ = battle::camp_table();
    battle::camp_table().open_from_floor = [this](int32_t kind, int32_t argument) {
      opened_.push_back({kind, argument});
      view_ = std::make_shared<int>(0);
      return std::static_pointer_cast<void>(view_);
    };
  }
  void TearDown() override {
    battle::camp_table() = saved_camp_;
    InputPassTest::TearDown();
  }
  battle::camp_table_t saved_camp_;
  std::vector<std::pair<int32_t, int32_t>> opened_;
  std::shared_ptr<int> view_;
};

TEST_F(FloorMenuTest, LoneSpaceOpensTheFloorMenu) {
  make_controller();
  step();
  step(poll_t::of_keys({0x39}));
  EXPECT_TRUE(opened_.empty()) << "not on the press";
  step();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], (std::pair<int32_t, int32_t>{1, 0}));
  EXPECT_FALSE(main().can_act) << "the menu holds the input";
  view_.reset();
  step();
  EXPECT_TRUE(main().can_act);
}

TEST_F(FloorMenuTest, ShortcutDigitOpensTheFacility) {
  make_controller();
  step();
  step(poll_t::of_keys({0x04}));  // digit 3
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], (std::pair<int32_t, int32_t>{10, 2}));
}

// ---- The device frame ----

class DeviceFrameTest : public SceneTest {};

// A key tapped between two polls reads as down at that poll and as released
// at the next; the same poll reads the same frame.
TEST_F(DeviceFrameTest, TapsBetweenPollsAreNotLost) {
  battle::device_frame_t frame;
  battle::read_device_frame(&devices_, frame);  // the first read: nothing pressed
  EXPECT_FALSE(frame.key_pressed(0x39));

  device_script_t::feed(devices_, poll_t{}, {0x39});
  battle::read_device_frame(&devices_, frame);
  EXPECT_TRUE(frame.key_pressed(0x39));
  battle::read_device_frame(&devices_, frame);
  EXPECT_TRUE(frame.key_pressed(0x39)) << "the same poll, the same frame";

  device_script_t::feed(devices_, poll_t{});
  battle::read_device_frame(&devices_, frame);
  EXPECT_TRUE(frame.key_released(0x39));
  EXPECT_FALSE(frame.key_down(0x39));

  device_script_t::feed(devices_, poll_t{});
  battle::read_device_frame(&devices_, frame);
  EXPECT_FALSE(frame.key_released(0x39));
}

TEST_F(DeviceFrameTest, HeldKeysButtonsAndPad) {
  battle::device_frame_t frame;
  battle::read_device_frame(&devices_, frame);
  device_script_t::feed(devices_, poll_t::of_keys({0xCB}).button(1).pad_button(3));
  battle::read_device_frame(&devices_, frame);
  EXPECT_TRUE(frame.key_pressed(0xCB));
  EXPECT_TRUE(frame.button_pressed(1));
  EXPECT_TRUE(device_frame_t::down(frame.pad[3]));
  device_script_t::feed(devices_, poll_t::of_keys({0xCB}).button(1).pad_button(3));
  battle::read_device_frame(&devices_, frame);
  EXPECT_TRUE(frame.key_down(0xCB));
  EXPECT_FALSE(frame.key_pressed(0xCB));
  EXPECT_FALSE(frame.button_pressed(1));

  battle::read_device_frame(nullptr, frame);
  EXPECT_FALSE(frame.key_down(0xCB)) << "no input object: an empty frame";
}

// Keys down at the first read were not pressed then.
TEST_F(DeviceFrameTest, FirstReadPressesNothing) {
  device_script_t::feed(devices_, poll_t::of_keys({0x1C}), {0x39});
  battle::device_frame_t frame;
  battle::read_device_frame(&devices_, frame);
  EXPECT_TRUE(frame.key_down(0x1C));
  EXPECT_FALSE(frame.key_pressed(0x1C));
  EXPECT_FALSE(frame.key_down(0x39));
}

// The controller's input slot reads the global input object and writes back
// whether the frame's keys are still fresh.
TEST_F(DeviceFrameTest, InputSlotReadsTheDevicesAndHandsBackFreshKeys) {
  make_controller();
  plovik::inputter::state_t state;
  state.active = state.top = state.advancing = state.running = true;
  state.accept_input = true;
  state.step = 1.0 / 60.0;
  state.input = mode_->input.get();
  device_script_t::feed(devices_, poll_t{});
  main().input(state);
  EXPECT_TRUE(main().can_act);
  EXPECT_TRUE(state.accept_input) << "nothing took the keys";

  state.hold = true;
  device_script_t::feed(devices_, poll_t{});
  main().input(state);
  EXPECT_FALSE(main().can_act) << "a held battle takes no game input";
}

}  // namespace
