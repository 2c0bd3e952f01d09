// The views the controller opens from its keys: the message log by wheel and
// log bindings, the manual by F2, the floor menu by Escape and the shortcuts;
// and how it holds a modal view (with the frame's keys taken or left).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/camp_link.h"
#include "core/input/focus_stack.h"
#include "keys_fixture.h"

namespace views_test {

using namespace keys_fixture;

constexpr uint8_t kEscape = 0x01;
constexpr uint8_t kTab = 0x0F;  // the turn binding
constexpr uint8_t kF2 = 0x3C;
constexpr uint8_t kPageUp = 0xC9;    // log back
constexpr uint8_t kPageDown = 0xD1;  // log forward
constexpr int kTurnButton = 3;

class ViewsTest : public KeysTest {
 protected:
  void SetUp() override {
    KeysTest::SetUp();
    saved_camp_ = battle::camp_table();
    battle::camp_table().open_from_floor = [this](int32_t kind, int32_t argument) {
      opened_.emplace_back(kind, argument);
      return menu_ = std::make_shared<int>(kind);
    };
    make_controller();
    step();
    ASSERT_TRUE(main().can_act);
  }
  void TearDown() override {
    battle::camp_table() = saved_camp_;
    menu_.reset();
    KeysTest::TearDown();
  }
  // Closes every view the screen or the camp opened and lets the controller
  // take keys again.
  void close_views() {
    menu_.reset();
    screen_->finish_started();
    step();
    screen_->records.clear();
    ASSERT_TRUE(main().can_act);
  }

  std::vector<std::pair<int32_t, int32_t>> opened_;
  std::shared_ptr<void> menu_;

 private:
  battle::camp_table_t saved_camp_;
};

// Each way of opening the log view or the manual: the view opens once with
// the offset asked for, is held as a modal one, "se001" plays and the
// frame's keys are taken. The wheel counts one step per call however many
// notches it turned.
TEST_F(ViewsTest, LogViewAndManualOpenAndTakeTheKeys) {
  struct case_t {
    const char* name;
    int32_t notches;  // the wheel's turn since the last call, up positive
    poll_t poll;
    const char* view;  // the screen call, or null when nothing opens
    const char* arguments;
  } cases[] = {
      {"wheel down three notches", -3, {}, "open_stable_log", "1"},
      {"wheel up one notch", 1, {}, "open_stable_log", "-1"},
      {"log forward", 0, poll_t::of_keys({kPageDown}), "open_stable_log", "1"},
      {"log back", 0, poll_t::of_keys({kPageUp}), "open_stable_log", "-1"},
      {"wheel down and log forward", -2, poll_t::of_keys({kPageDown}), "open_stable_log", "2"},
      {"wheel up and log forward", 1, poll_t::of_keys({kPageDown}), nullptr, ""},
      {"F2", 0, poll_t::of_keys({kF2}), "open_manual", ""},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    close_views();
    const size_t modals = main().modals.size();
    mode_->input->wheel.notches += c.notches;
    const control_t after = step(c.poll);
    if (!c.view) {
      EXPECT_EQ(count("open_stable_log") + count("open_manual"), 0u);
      EXPECT_EQ(se001(), 0u);
      EXPECT_TRUE(after.fresh_keys);
      continue;
    }
    ASSERT_EQ(count(c.view), 1u);
    EXPECT_EQ(find(c.view)->arguments, c.arguments);
    EXPECT_EQ(se001(), 1u);
    EXPECT_FALSE(after.fresh_keys) << "the view took the frame's keys";
    EXPECT_EQ(main().modals.size(), modals + 1);
    EXPECT_TRUE(plovik::input::focus_stack().held());
    EXPECT_FALSE(main().can_act) << "refreshed: the view holds the input";
  }
}

// A menu held through push_modal_with_se plays "se001" but leaves the
// frame's keys; push_modal takes them.
TEST_F(ViewsTest, PushModalWithSeLeavesTheKeys) {
  auto first = std::make_shared<int>(1), second = std::make_shared<int>(2);
  control_t control = control_of(devices_script_.idle());
  EXPECT_TRUE(main().push_modal_with_se(first));
  EXPECT_TRUE(control.fresh_keys);
  EXPECT_TRUE(main().can_act) << "no refresh ran";
  EXPECT_EQ(se001(), 1u);
  ASSERT_EQ(main().modals.size(), 1u);
  EXPECT_EQ(main().modals[0].lock(), first);
  EXPECT_TRUE(plovik::input::focus_stack().held());

  EXPECT_TRUE(main().push_modal(control, second));
  EXPECT_FALSE(control.fresh_keys);
  EXPECT_FALSE(main().can_act);
  EXPECT_EQ(se001(), 2u);
  EXPECT_EQ(main().modals.size(), 2u);
}

// A view that did not open (never given, or already ended) is not kept and
// plays nothing.
TEST_F(ViewsTest, AViewThatDidNotOpenIsNotKept) {
  std::weak_ptr<void> ended = std::make_shared<int>(0);
  for (const std::weak_ptr<void>& view : {std::weak_ptr<void>(), ended}) {
    control_t control = control_of(devices_script_.idle());
    EXPECT_FALSE(main().push_modal(control, view));
    EXPECT_FALSE(main().push_modal_with_se(view));
    EXPECT_TRUE(control.fresh_keys);
  }
  EXPECT_EQ(se001(), 0u);
  EXPECT_TRUE(main().modals.empty());
  EXPECT_FALSE(plovik::input::focus_stack().held());
}

// Escape opens the floor menu, except while the turn binding or pointer
// button 3 holds the turn mode.
TEST_F(ViewsTest, EscapeOpensTheMenuOutsideTheTurnMode) {
  struct case_t {
    const char* name;
    poll_t held;  // the poll before, and held with Escape
    bool opens;
  } cases[] = {
      {"escape", {}, true},
      {"escape with pointer button 3 held", poll_t{}.button(kTurnButton), false},
      {"escape with the turn binding held", poll_t::of_keys({kTab}), false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    close_views();
    opened_.clear();
    step(c.held);
    poll_t with_escape = c.held;
    const control_t after = step(with_escape.key(kEscape));
    if (c.opens) {
      EXPECT_EQ(opened_, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));
      EXPECT_EQ(se001(), 1u);
      EXPECT_FALSE(after.fresh_keys);
    } else {
      EXPECT_TRUE(opened_.empty());
      EXPECT_EQ(se001(), 0u);
    }
    step();  // everything let go
  }
}

// With both pad shortcut modifiers held no pad button picks a shortcut, but
// the keyboard's shortcuts still do.
TEST_F(ViewsTest, BothPadModifiersLeaveTheKeyboardShortcuts) {
  constexpr uint32_t kBothModifiers = (1u << 16) | (1u << 17);
  poll_t pad_only;
  pad_only.pad_flags = kBothModifiers;
  pad_only.pad_button(0);
  step(pad_only);
  EXPECT_TRUE(opened_.empty());
  step();

  poll_t with_key = pad_only;
  with_key.key(0x03);  // shortcut 2
  step(with_key);
  EXPECT_EQ(opened_, (std::vector<std::pair<int32_t, int32_t>>{{10, 1}}));
}

}  // namespace views_test
