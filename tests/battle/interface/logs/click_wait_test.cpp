// The click wait: the time limit, the filter, the decide and cancel inputs
// of every device, the pad's trigger rule and the sounds, with input states
// set by hand.
#include "battle/interface/logs/click_wait.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/core.h"
#include "logs_fixture.h"
#include "plib/pre_shared.h"

namespace click_wait_test {

using plovik::Interface::click_wait_t;

// Selects which state array press() writes to; the code of an input is a key code for kKey and a
// button index for the other two.
enum device_t { kKey, kMouse, kPad };

struct input_t {
  const char* name;
  device_t device;
  uint32_t code;
};

class ClickWait : public logs_fixture::LogsFixture {
 protected:
  // The tests keep only a weak pointer, so expired() tells whether the wait has been let go. The
  // end callback counts its runs, which shows both a missing end and a doubled one.
  std::weak_ptr<click_wait_t> make_wait(double seconds, click_wait_t::filter_t filter = nullptr) {
    return plovik::pre_shared::make_pre_shared<click_wait_t>(
        core(), [this] { ++ended; }, std::move(filter), seconds);
  }
  // Down now, up at the previous poll.
  void press(const input_t& input) {
    // 0x80 is the bit DirectInput sets for a key or button that is down. The state of the previous
    // poll is left untouched, so a fresh fixture sees a change from up to down.
    switch (input.device) {
      case kKey:
        devices->keys[input.code] = 0x80;
        break;
      case kMouse:
        devices->mouse.buttons[input.code] = 0x80;
        break;
      case kPad:
        devices->pad_state.js.rgbButtons[input.code] = 0x80;
        break;
    }
  }
  // Clears the current states only; a test that sets keys_previous has to undo that itself.
  void release_all() {
    for (uint8_t& key : devices->keys) key = 0;
    for (uint8_t& button : devices->mouse.buttons) button = 0;
    for (uint8_t& button : devices->pad_state.js.rgbButtons) button = 0;
  }
  // Without the trigger the pad record stays attached with no buttons set, so a test can tell the
  // effect of the trigger from that of an attached pad.
  void hold_trigger(bool held) {
    pad.current.buttons = held ? 0x10000u : 0u;
    devices->xinput = &pad;
  }

  int ended = 0;
  DIXInputRecord pad{};
};

TEST_F(ClickWait, ATimeLimitOfZeroEndsOnTheFirstFrameOnTopAndRunsTheEnd) {
  auto wait = make_wait(0.0);
  // Time passes here, but the wait is not on top, so even a limit of zero does not end it.
  harness.step(1.0 / 60, true, false);
  harness.step(1.0 / 60, false, false);
  EXPECT_FALSE(wait.expired()) << "not on top: still waiting";
  EXPECT_EQ(ended, 0);
  // No time passes and the frame is not live, yet the wait ends: a limit of 0 is reached at once,
  // and being on top is all that was lacking.
  harness.step(0.0, false, true);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(played.empty()) << "a time-out makes no sound";
}

TEST_F(ClickWait, TheLimitCountsOnlyLiveGameTime) {
  auto wait = make_wait(0.5);
  harness.step(0.25);
  // Counted, these five seconds would end the wait at once. The two live quarters add up to
  // exactly 0.5, and reaching the limit is enough.
  harness.step(5.0, false);  // paused or inactive frames do not count
  EXPECT_EQ(ended, 0);
  harness.step(0.25);
  EXPECT_EQ(ended, 1);
}

TEST_F(ClickWait, WithoutALimitOnlyInputOrTheFilterEndIt) {
  auto wait = make_wait(click_wait_t::kNoLimit);
  harness.steps(100, 1000.0);
  EXPECT_FALSE(wait.expired());
  EXPECT_EQ(ended, 0);
}

TEST_F(ClickWait, ARefusingFilterEndsItSilentlyWithoutTheEnd) {
  bool allow = true;
  auto wait = make_wait(click_wait_t::kNoLimit, [&allow](const plovik::inputter::state_t&) { return allow; });
  press({"Enter", kKey, 0x1C});
  plovik::inputter::state_t frame = input_frame();
  frame.accept_input = false;  // the filter is asked even when the input is taken
  wait.lock()->input(frame);
  EXPECT_FALSE(wait.expired());
  // Enter is still down and the input is free this time, so the silence below shows that the
  // filter is asked before the decide keys.
  allow = false;
  frame = input_frame();
  wait.lock()->input(frame);
  // The wait is gone as soon as input() returns, unlike a decided one, which stays alive until the
  // core's next advance.
  EXPECT_TRUE(wait.expired());
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(played.empty());
  EXPECT_TRUE(frame.accept_input) << "the input stays for others";
}

TEST_F(ClickWait, DecideAndCancelInputsOfEveryDevice) {
  struct case_t {
    input_t input;
    const char* sound;  // null: no reaction
  };
  const case_t cases[] = {
      {{"Enter", kKey, 0x1C}, "se001"},        {{"keypad Enter", kKey, 0x9C}, "se001"},
      {{"left button", kMouse, 0}, "se001"},   {{"pad 0", kPad, 0}, "se001"},
      {{"pad 3", kPad, 3}, "se001"},           {{"Escape", kKey, 0x01}, "se002"},
      {{"Backspace", kKey, 0x0E}, "se002"},    {{"Space", kKey, 0x39}, "se002"},
      {{"right button", kMouse, 1}, "se002"},  {{"pad 1", kPad, 1}, "se002"},
      {{"pad 2", kPad, 2}, "se002"},           {{"A", kKey, 0x1E}, nullptr},
      {{"middle button", kMouse, 2}, nullptr}, {{"pad 4", kPad, 4}, nullptr},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.input.name);
    // Keys stay down until cleared, so without this the Enter of the first case would decide all
    // later ones.
    release_all();
    played.clear();
    ended = 0;
    auto wait = make_wait(click_wait_t::kNoLimit);
    press(c.input);
    plovik::inputter::state_t frame = input_frame();
    wait.lock()->input(frame);
    if (!c.sound) {
      EXPECT_FALSE(wait.expired());
      EXPECT_TRUE(frame.accept_input);
      EXPECT_TRUE(played.empty());
      // Nothing has ended this wait, so it is ended by hand and does not run on beside the waits
      // of the next cases.
      wait.lock()->suicide();
      continue;
    }
    EXPECT_FALSE(frame.accept_input) << "the input is claimed";
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, c.sound);
    EXPECT_EQ(played[0].volume, 1.0f);
    EXPECT_EQ(ended, 1) << "decide and cancel both run the end";
  }
}

TEST_F(ClickWait, InputAlreadyClaimedOrHeldFromTheLastPollIsNoPress) {
  auto wait = make_wait(click_wait_t::kNoLimit);
  press({"Enter", kKey, 0x1C});
  plovik::inputter::state_t frame = input_frame();
  frame.accept_input = false;
  wait.lock()->input(frame);
  // The key is now down in both polls. The input is free again in this frame, so only the missing
  // change from up to down stops it.
  devices->keys_previous[0x1C] = 0x80;
  frame = input_frame();
  wait.lock()->input(frame);
  EXPECT_FALSE(wait.expired());
  EXPECT_TRUE(played.empty());
}

TEST_F(ClickWait, PadButtonsWaitWhileATriggerIsHeldButKeysDoNot) {
  hold_trigger(true);
  auto wait = make_wait(click_wait_t::kNoLimit);
  // These are the four pad buttons that decide or cancel, so the held trigger blocks both kinds.
  for (uint32_t button : {0u, 1u, 2u, 3u}) press({"pad", kPad, button});
  plovik::inputter::state_t frame = input_frame();
  wait.lock()->input(frame);
  EXPECT_FALSE(wait.expired());
  EXPECT_TRUE(played.empty());

  // The frame made before this press is used again: it reads the device states when asked and does
  // not hold a copy. The pad buttons are still down, and the single cancel sound shows that they
  // stay ignored.
  press({"right button", kMouse, 1});
  wait.lock()->input(frame);
  EXPECT_EQ(sound_names(), (std::vector<std::string>{"se002"}));
  EXPECT_EQ(ended, 1);

  hold_trigger(false);
  release_all();
  auto next = make_wait(click_wait_t::kNoLimit);
  press({"pad 3", kPad, 3});
  frame = input_frame();
  next.lock()->input(frame);
  EXPECT_EQ(ended, 2) << "without the trigger the pad decides again";
  // The device object would otherwise keep the address of this fixture's pad record.
  devices->xinput = nullptr;
}

TEST_F(ClickWait, AnEndedWaitKeptForItsEndTakesNoMoreInput) {
  // A frame cut into several steps lists the ended wait until the core's
  // next advance releases it.
  auto wait = make_wait(click_wait_t::kNoLimit);
  press({"Enter", kKey, 0x1C});
  plovik::inputter::state_t frame = input_frame();
  wait.lock()->input(frame);
  ASSERT_FALSE(wait.expired());
  // Enter is still down as well, so a wait that forgot it had ended could react to either key,
  // with a second sound and a second run of the end.
  press({"Escape", kKey, 0x01});
  frame = input_frame();
  wait.lock()->input(frame);
  harness.step(1.0);
  EXPECT_TRUE(frame.accept_input) << "the next step's input belongs to others";
  EXPECT_EQ(sound_names(), (std::vector<std::string>{"se001"}));
  EXPECT_EQ(ended, 1);
}

TEST_F(ClickWait, TheEndRunsWhileTheWaitIsStillAlive) {
  // Declared before the wait is made so that the end can capture it by reference; it is read only
  // when the end runs, after the assignment.
  std::weak_ptr<click_wait_t> wait;
  bool alive_in_end = false;
  wait = plovik::pre_shared::make_pre_shared<click_wait_t>(
      core(), [&] { alive_in_end = !wait.expired(); }, nullptr, click_wait_t::kNoLimit);
  press({"Enter", kKey, 0x1C});
  plovik::inputter::state_t frame = input_frame();
  wait.lock()->input(frame);
  EXPECT_TRUE(alive_in_end);
  EXPECT_FALSE(wait.expired()) << "kept until the core's next advance";
  // Emptying the graveyard by hand releases the wait without a step, which shows that the
  // graveyard held the last owner.
  core().graveyard.clear();
  EXPECT_TRUE(wait.expired());
}

}  // namespace click_wait_test
