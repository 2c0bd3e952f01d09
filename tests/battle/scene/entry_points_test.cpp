// The command entry points: a move the rules refuse opens its notice, turning
// the player, the quick keys, and the floor menu and shortcuts opened from
// the camp.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/camp_link.h"
#include "core/input/focus_stack.h"
#include "events_fixture.h"
#include "stratum/grid/stratum.h"

namespace entry_points_test {

using namespace events_fixture;

// Runs one command of kind 1 per case: a refused move must add no turn, open one notice and play
// se001, while an allowed one must add a turn and stamp the time and kind.
TEST_F(EventsTest, AMoveTheRulesRefuseOpensTheNoticeThatFitsThePlayer) {
  struct case_t {
    bool may_move;
    bool held;
    const char* notice;  // null: the move runs
  };
  make_controller();
  bool may = true;
  // The hook reads `may` by reference, so each case changes the answer without installing it
  // again.
  battle::rules_table().may_move = [&](battle::unit::player_unit_t&) { return may; };
  for (const case_t c : {case_t{false, false, "CannotMove"}, case_t{false, true, "HeldFast"},
                         case_t{true, false, nullptr}}) {
    SCOPED_TRACE(c.held);
    may = c.may_move;
    // The passive granted for the held case would otherwise carry over into the next one.
    player_->own_passives_mut().clear();
    if (c.held) grant(kHeldPassive);
    screen_->records.clear();
    // A refused case leaves its notice in `modals`; without this the count of 1 below would
    // include earlier notices.
    main().modals.clear();
    const size_t turns = rules_.turns.size();
    control_t control = control_of(devices_script_.idle());
    const bool started = main().run_command(control, {1, 2});
    EXPECT_EQ(started, c.notice == nullptr);
    EXPECT_EQ(rules_.turns.size(), turns + (started ? 1u : 0u));
    if (c.notice) {
      ASSERT_EQ(calls("open_notice").size(), 1u);
      EXPECT_NE(calls("open_notice")[0].find(c.notice), std::string::npos);
      EXPECT_EQ(main().modals.size(), 1u);
      EXPECT_EQ(calls("play_se"), std::vector<std::string>{"\"se001\", 1"});
    } else {
      EXPECT_EQ(main().last_move_time, clock_now());
      EXPECT_EQ(main().last_command, 1);
    }
  }
}

// Kind 2 gives one still_order carrying the second number, here 6. Kinds 0 and 4 return false, and
// so does kind 2 once the player is gone.
TEST_F(EventsTest, StandAndAttackRunAndOtherKindsDoNot) {
  make_controller();
  control_t control = control_of(devices_script_.idle());
  EXPECT_TRUE(main().run_command(control, {2, 6}));
  EXPECT_EQ(rules_.count("still_order 6"), 1u);
  EXPECT_FALSE(main().run_command(control, {0, 2}));
  EXPECT_FALSE(main().run_command(control, {4, 2}));
  remove_player();
  EXPECT_FALSE(main().run_command(control, {2, 2}));
}

TEST_F(EventsTest, TurningThePlayerTurnsTheFigureOnlyWhenTheFacingChanges) {
  record_hooks();
  make_controller();
  // Set beforehand so that the turn can be seen to drop it.
  main().pending_target = std::make_unique<battle::direction_record_t>();
  // The turn mode's marks are shown: they follow the new facing.
  main().turn_overlay = std::make_unique<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>();
  // Moves the clock on, so a last_move_time stamped earlier cannot equal clock_now() below.
  wait(2.0);
  control_t control = control_of(devices_script_.idle());
  main().turn_player(control, {2, false});
  EXPECT_EQ(player_->dir, 2);
  // This compares pointers, so it holds only if the grid hands out the same marks object for the
  // same cells and facing.
  EXPECT_EQ(main().turn_overlay->second, mode_->stratum->implementation()->facing_marks(player_->cells, 2));
  ASSERT_NE(screen_->find("turn_actor"), nullptr);
  EXPECT_EQ(screen_->find("turn_actor")->queue, 'a');
  EXPECT_EQ(main().pending_target, nullptr);
  EXPECT_EQ(main().last_move_time, clock_now());

  main().attack_hint.cell_x = 3;
  // Emptied so that a rebuild would show as a non-null pointer; the hint cell above gets a real
  // value for the same reason.
  main().turn_overlay->second.reset();
  main().turn_player(control, {2, true});
  EXPECT_EQ(calls("turn_actor").size(), 1u) << "the same facing turns nothing";
  EXPECT_EQ(main().turn_overlay->second, nullptr) << "nor rebuilds the marks";
  EXPECT_EQ(main().attack_hint.cell_x, battle::floor_cursor_t::kUnset) << "a pointer facing forgets the hint cell";
}

TEST_F(EventsTest, AQuickKeyNeedsTheSkillRecordAndTheInterfacesConsent) {
  struct case_t {
    int32_t skill;
    bool consent;
    bool used;
  };
  make_controller();
  bool consent = false;
  std::vector<int32_t> asked;
  battle::scene_hooks().quick_skill = [&](main_t&, int32_t skill) {
    asked.push_back(skill);
    return consent;
  };
  // The last case has consent but no skill record, so it must be refused before the hook is asked.
  for (const case_t c : {case_t{unit_fixture::kSkillA, true, true}, case_t{unit_fixture::kSkillA, false, false},
                         case_t{0x10000999, true, false}}) {
    SCOPED_TRACE(c.skill);
    consent = c.consent;
    asked.clear();
    screen_->records.clear();
    // The flags start non-zero to show both outcomes: a used key clears them to 0, a refused one
    // keeps 0x7 and plays se003.
    main_t::quick_t quick{0x7, c.skill};
    control_t control = control_of(devices_script_.idle());
    EXPECT_EQ(main().quick_action(quick, control), c.used);
    EXPECT_EQ(quick.flags, c.used ? 0u : 0x7u);
    EXPECT_EQ(asked.size(), c.skill == unit_fixture::kSkillA ? 1u : 0u) << "no record, no question";
    EXPECT_EQ(calls("play_se"), c.used ? std::vector<std::string>{} : std::vector<std::string>{"\"se003\", 1"});
  }
}

// Replaces the camp's opening hook with one that records each kind and argument and returns either
// a view or, with `opens_` false, an empty pointer.
class CampMenuTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    saved_ = battle::camp_table();
    battle::camp_table().open_from_floor = [this](int32_t kind, int32_t argument) {
      opened_.emplace_back(kind, argument);
      return opens_ ? (view_ = std::make_shared<int>(kind)) : std::shared_ptr<void>();
    };
    data::set_ivalue(data::kFloorSerial, 0);
  }
  void TearDown() override {
    // The table outlives the test and its hook captures `this`, so the saved one must go back
    // before the fixture is destroyed.
    battle::camp_table() = saved_;
    view_.reset();
    EventsTest::TearDown();
  }

  battle::camp_table_t saved_;
  std::vector<std::pair<int32_t, int32_t>> opened_;
  // Keeps the opened view alive, since the controller's `modals` entry is only a weak reference.
  std::shared_ptr<void> view_;
  bool opens_ = true;
};

TEST_F(CampMenuTest, TheFloorMenuOpensAsAModalViewWithTheFloorsCaption) {
  make_controller();
  control_t control = control_of(devices_script_.idle());
  main().open_menu(control);
  EXPECT_EQ(opened_, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));
  EXPECT_NE(screen_->find("floor_caption"), nullptr);
  EXPECT_TRUE(plovik::input::focus_stack().held());
  ASSERT_EQ(main().modals.size(), 1u);
  EXPECT_EQ(main().modals[0].lock(), view_);
  EXPECT_FALSE(control.fresh_keys);

  view_.reset();
  opens_ = false;
  screen_->records.clear();
  // A new control is needed because the first opening already used up the fresh keys of the other.
  control_t again = control_of(devices_script_.idle());
  main().open_menu(again);
  EXPECT_EQ(screen_->find("floor_caption"), nullptr);
  EXPECT_TRUE(again.fresh_keys) << "a menu that did not open takes no keys";
}

TEST_F(CampMenuTest, AShortcutOpensTheShortcutFacilityForItsEntry) {
  make_controller();
  control_t control = control_of(devices_script_.idle());
  main().use_shortcut(control, 3);
  // The facility is kind 10 and its entry counts from zero, so shortcut 3 arrives as argument 2.
  EXPECT_EQ(opened_, (std::vector<std::pair<int32_t, int32_t>>{{10, 2}}));
  EXPECT_EQ(main().modals.size(), 1u);
  EXPECT_FALSE(control.fresh_keys);
}

}  // namespace entry_points_test
