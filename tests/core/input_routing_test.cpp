/*
 * Checks the path from raw keyboard, mouse and pad state to directions, skip requests, receivers
 * and the cursor. Tests write into the fixture's device data, run an update and read the channels:
 * 0 combined, 1 keyboard, 2 left stick, 3 right stick. Presses and repeats depend on the previous
 * key state and the fixture's clock, so both must be advanced between updates. The direction key
 * and skip stacks are global and receive pointers to locals, which have to be removed before the
 * test returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/input/core_registry.h"
#include "core/input/direction_keys.h"
#include "core/input/input.h"
#include "core_fixture.h"
#include "platform/dinput/dinput_keys.h"

namespace input_routing_test {

using plovik::input::input_t;

class InputRouting : public core_test::core_fixture_t {
 protected:
  // DirectInput marks a key as down with the high bit of its byte.
  void press(uint8_t code) { devices.keys[code] = 0x80; }
  // The next poll: this state becomes the previous one.
  void next_poll() { std::memcpy(devices.keys_previous, devices.keys, sizeof devices.keys); }
  // Kept for a whole test, so repeat timing and counters carry over from one update to the next.
  input_t record;
};

// Directions count clockwise in eighths from up: 0 up, 2 right, 4 down, 6 left. dir4 uses the same
// numbers but only the even ones, and -1 means no direction.
struct key_case_t {
  const char* name;
  std::vector<uint8_t> keys;
  int32_t dir8, dir4;
  int32_t source;
};

// Opposite keys cancel per axis, and keypad keys count only when no arrow gives a direction. The
// four-way result of a diagonal depends on the keys: up with right gives 0, while keypad 9 gives
// 2.
TEST_F(InputRouting, KeyDirections) {
  const key_case_t cases[] = {
      {"up", {DIK_UP}, 0, 0, 1},
      {"up and right", {DIK_UP, DIK_RIGHT}, 1, 0, 1},
      {"down and left", {DIK_DOWN, DIK_LEFT}, 5, 4, 1},
      {"up and down cancel", {DIK_UP, DIK_DOWN}, -1, -1, -1},
      {"up, down and left give left", {DIK_UP, DIK_DOWN, DIK_LEFT}, 6, 6, 1},
      {"keypad 9", {DIK_NUMPAD9}, 1, 2, 1},
      {"keypad 9 and 3 give nothing", {DIK_NUMPAD9, DIK_NUMPAD3}, -1, -1, -1},
      {"keypad 7", {DIK_NUMPAD7}, 7, 0, 1},
      {"arrow beats keypad", {DIK_LEFT, DIK_NUMPAD9}, 6, 6, 1},
      {"nothing", {}, -1, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(devices.keys, 0, sizeof devices.keys);
    std::memset(devices.keys_previous, 0, sizeof devices.keys_previous);
    // A new record with cleared previous keys makes each case a first press, which is event 2.
    // Reusing one would turn later cases into held keys.
    input_t fresh;
    for (uint8_t k : c.keys) press(k);
    fresh.update();
    const auto& ch = fresh.channels[1];
    EXPECT_EQ(ch.source, c.source);
    if (c.source == 1) {
      EXPECT_EQ(ch.dir8, c.dir8);
      EXPECT_EQ(ch.dir4, c.dir4);
      EXPECT_EQ(ch.event, 2);
      EXPECT_EQ(ch.amount, 1.0f);
      EXPECT_EQ(fresh.channels[0].dir8, c.dir8) << "the combined channel follows the keys";
    } else {
      EXPECT_EQ(ch.event, 0);
    }
  }
}

TEST_F(InputRouting, OverrideKeysReplaceTheArrows) {
  const plovik::input::direction_key_codes_t wasd{{DIK_A, DIK_W, DIK_D, DIK_S}};
  const int32_t serial = plovik::input::push_direction_keys(&wasd);
  // D is the third code of the set and means right. Were the up arrow still read as well, the
  // result would be 1, up and right.
  press(DIK_D);
  press(DIK_UP);  // no longer a direction
  record.update();
  EXPECT_EQ(record.channels[1].dir8, 2);
  // The stack holds a pointer to the local key set, so the entry has to go before the function
  // returns.
  EXPECT_TRUE(plovik::input::remove_direction_keys(0, serial));
}

// The key goes down at 100.0 and gives 2. Updates at 100.2 and 100.45 fall within the delay;
// 100.55 is past it and repeats. 100.6 is only 0.05 s later and stays silent, 100.66 repeats, and
// 100.7 is again too soon.
TEST_F(InputRouting, HeldKeyRepeatsAfterTheDelay) {
  press(DIK_RIGHT);
  std::vector<int32_t> events;
  const double times[] = {0.0, 0.2, 0.45, 0.55, 0.6, 0.66, 0.7};
  for (double t : times) {
    clock = 100.0 + t;
    record.update();
    events.push_back(record.channels[1].event);
    // Must follow the update: the first one has to see a key that was up before, the later ones a
    // key that is held.
    next_poll();
  }
  // Pressed at 0; the delay (0.5 s) ends at 100.5, then one repeat per 0.1 s.
  EXPECT_EQ(events, (std::vector<int32_t>{2, -1, -1, 1, -1, 1, -1}));
}

struct stick_case_t {
  float x, y;
  int32_t source, dir8, dir4;
};

// The stick counts from a deflection of about 0.4 on. Sine as x and cosine as y give an angle
// clockwise from up, and the pair 0.38 and 0.39 brackets the border between up and up-right. On an
// exact diagonal dir4 takes right for up-right but up for up-left.
TEST_F(InputRouting, StickRule) {
  const plovik::input::repeat_clock_t clock_now{1.0, 0.5, 0.1};
  const stick_case_t cases[] = {
      {0.3f, 0.3f, 2, 1, 2},       // deflection 0.424: active
      {0.28f, 0.28f, -1, -1, -1},  // 0.396: idle
      {std::sin(0.38f), std::cos(0.38f), 2, 0, 0},
      {std::sin(0.39f), std::cos(0.39f), 2, 1, 0},
      {-1.0f, 0.0f, 2, 6, 6},
      {0.0f, -1.0f, 2, 4, 4},
      {-0.7f, 0.7f, 2, 7, 0},
  };
  for (const auto& c : cases) {
    // A fresh channel has no earlier direction, so an active stick reports a new press.
    plovik::input::channel_t ch;
    plovik::input::apply_stick_rule(ch, c.x, c.y, 0, 0, clock_now);
    EXPECT_EQ(ch.source, c.source) << c.x << "," << c.y;
    if (c.source == 2) {
      EXPECT_EQ(ch.dir8, c.dir8) << c.x << "," << c.y;
      EXPECT_EQ(ch.dir4, c.dir4) << c.x << "," << c.y;
      EXPECT_EQ(ch.event, 2);
      // The angle is kept from 0 up to, but not including, a full turn, so left is never given as
      // a negative angle.
      EXPECT_GE(ch.angle, 0.0f);
      EXPECT_LT(ch.angle, 6.2831855f);
    }
  }
}

TEST_F(InputRouting, PadSticksAndTriggerDeadZone) {
  DIXInputRecord pad{};
  devices.xinput = &pad;
  struct case_t {
    uint8_t left, right;
    int32_t state;
    // Left pull counts as positive and right pull as negative, each divided by 255. The dead zone
    // affects only the state: a pull of 20 is idle, yet its value is still reported as 20 / 255.
    float trigger;
  } cases[] = {{20, 0, -1, 20 / 255.0f}, {40, 0, 2, 40 / 255.0f}, {0, 255, 2, -1.0f}, {0, 0, -1, 0.0f}};
  for (const auto& c : cases) {
    pad.current.gamepad.bLeftTrigger = c.left;
    pad.current.gamepad.bRightTrigger = c.right;
    record.update();
    EXPECT_EQ(record.trigger_state, c.state);
    EXPECT_FLOAT_EQ(record.trigger, c.trigger);
  }
  pad.current.gamepad.sThumbRX = 32767;
  record.update();
  EXPECT_EQ(record.channels[3].dir8, 2) << "right stick divided by 32767";
  EXPECT_FLOAT_EQ(record.channels[3].amount, 1.0f);
  // With the pad gone the next update must return the stick and trigger to idle instead of keeping
  // the last values.
  devices.xinput = nullptr;
  record.update();
  EXPECT_EQ(record.channels[3].source, -1);
  EXPECT_EQ(record.trigger_state, -1);
  EXPECT_EQ(record.trigger, 0.0f);

  // The DirectInput axes: each side by its own range end, y up.
  devices.pad_min = -1000;
  devices.pad_max = 1000;
  // The DirectInput y axis grows downwards, so the lower end of the range is up, direction 0. No
  // key is down, which leaves the combined channel to the stick.
  devices.pad_state.js.lY = -1000;
  record.update();
  EXPECT_EQ(record.channels[2].dir8, 0);
  EXPECT_EQ(record.channels[0].source, 2) << "the combined channel takes the stick";
}

// Both counters wrap from the highest unsigned value to 0, which is skipped, so one update takes
// them to 1.
TEST_F(InputRouting, CountersSkipZero) {
  record.steps = 0xffffffffu;
  record.updates = 0xffffffffu;
  record.update();
  EXPECT_EQ(record.steps, 1u);
  EXPECT_EQ(record.updates, 1u);
}

struct skip_case_t {
  const char* name;
  bool binding;
  uint8_t key_held;
  int button_held;  // -1 none
  bool trigger;
  bool skip;
};

// A binding replaces the defaults, so Control no longer skips while one is set. A bound key also
// matches through its twin, and a held trigger blocks the pad buttons, bound or not.
TEST_F(InputRouting, SkipInput) {
  DIXInputRecord pad{};
  // The button is stored one higher than its index in rgbButtons, so 4 is met by the bound button
  // cases that press index 3.
  const plovik::input::skip_binding_t bound{DIK_LSHIFT, 4};  // pad button 3
  const skip_case_t cases[] = {
      {"left control", false, DIK_LCONTROL, -1, false, true},
      {"right control", false, DIK_RCONTROL, -1, false, true},
      {"pad button 1", false, 0, 1, false, true},
      {"pad button 1 with trigger", false, 0, 1, true, false},
      {"control with binding", true, DIK_LCONTROL, -1, false, false},
      {"bound key's twin", true, DIK_RSHIFT, -1, false, true},
      {"bound button", true, 0, 3, false, true},
      {"bound button with trigger", true, 0, 3, true, false},
      {"nothing", false, 0, -1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(devices.keys, 0, sizeof devices.keys);
    std::memset(devices.pad_state.js.rgbButtons, 0, sizeof devices.pad_state.js.rgbButtons);
    if (c.key_held) press(c.key_held);
    if (c.button_held >= 0) devices.pad_state.js.rgbButtons[c.button_held] = 0x80;
    pad.current.buttons = c.trigger ? 0x10000 : 0;
    devices.xinput = &pad;
    const int32_t serial = c.binding ? plovik::input::push_skip_binding(&bound) : 0;
    EXPECT_EQ(plovik::input::skip_pressed(), c.skip);
    if (c.binding) {
      // Removed within the same pass; otherwise the next case without a binding would still be
      // judged by this one.
      EXPECT_TRUE(plovik::input::remove_skip_binding(serial));
    }
    devices.xinput = nullptr;
  }
  EXPECT_FALSE(plovik::input::remove_skip_binding(12345));
}

// The newest binding is in force and removing it brings back the one below. Serials are compared
// only with each other, as the starting number may depend on earlier tests.
TEST_F(InputRouting, SkipBindingSerials) {
  const plovik::input::skip_binding_t a{DIK_A, 0}, b{DIK_B, 0};
  const int32_t first = plovik::input::push_skip_binding(&a);
  const int32_t second = plovik::input::push_skip_binding(&b);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(plovik::input::current_skip_binding(), &b);
  EXPECT_TRUE(plovik::input::remove_skip_binding(second));
  EXPECT_EQ(plovik::input::current_skip_binding(), &a);
  EXPECT_TRUE(plovik::input::remove_skip_binding(first));
  EXPECT_EQ(plovik::input::current_skip_binding(), nullptr);
}

// The capturing receiver goes first although its order of 10 is the highest, and it is not called
// again from the list. The rest follow in ascending order, -5 before 5. The state names the
// current receiver during a call and none afterwards.
TEST_F(InputRouting, DispatchServesTheCaptureFirstAndNamesEachReceiver) {
  std::vector<int> order;
  plovik::inputter::state_t state;
  plovik::inputter::container_t receivers;
  auto make = [&](int id, int32_t o) {
    return std::make_shared<core_test::fn_inputter_t>(
        [&order, &state, id](plovik::inputter::state_t& s) {
          order.push_back(id);
          EXPECT_EQ(&s, &state);
          EXPECT_FALSE(s.node.expired());
        },
        o);
  };
  auto a = make(1, 5), b = make(2, -5), captured = make(3, 10);
  receivers.add(a);
  receivers.add(b);
  receivers.add(captured);
  receivers.capture = captured;
  receivers.dispatch(state);
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
  EXPECT_TRUE(state.node.expired());
}

// The cursor hides while the mouse is still and shows once it moved 4 pixels.
TEST_F(InputRouting, CursorHiddenUntilTheMouseMoves) {
  auto* process = push_process("Battle");
  auto core = plovik::pre_shared::make_pre_shared<plovik::core::stepping::core_t>(nullptr, nullptr);
  auto& registry = plovik::input::core_registry();
  EXPECT_EQ(registry.core_count(), 1u);
  // One step before and one after resume() bring the battle into view without moving the mouse.
  frame_poll();
  core->advance(process, false, 0.02);
  core->resume();
  frame_poll();
  core->advance(process, false, 0.02);
  EXPECT_EQ(registry.kind(), 0) << "battle shown with the mouse still";
  cursor_x += 3;
  frame_poll();
  core->advance(process, false, 0.02);
  EXPECT_EQ(registry.kind(), 0) << "3 pixels keep it hidden";
  // Movement is measured from where the cursor was hidden, not per step: 3 + 1 makes the 4 pixels
  // needed.
  cursor_x += 1;
  frame_poll();
  core->advance(process, false, 0.02);
  EXPECT_EQ(registry.kind(), 1) << "4 pixels show it";
  frame_poll();
  core->advance(process, false, 0.02);
  EXPECT_EQ(registry.kind(), 1);
  EXPECT_FALSE(registry.has_table()) << "the moved-away table is dropped";
}

TEST_F(InputRouting, CursorRequestDecidesWhileItLives) {
  auto* process = push_process("Camp");
  auto core = make_core();
  auto request = std::make_shared<plovik::input::cursor_request_t>();
  request->kind = 2;
  plovik::input::core_registry().add_request(request);
  frame_poll();
  core->advance(process, false, 0.02);
  frame_poll();
  core->advance(process, false, 0.02);
  EXPECT_EQ(plovik::input::core_registry().kind(), 2);
  // The registry reads the shared request again at each step, so changing it takes effect without
  // adding it anew.
  request->kind = 0;
  frame_poll();
  core->advance(process, false, 0.02);
  EXPECT_EQ(plovik::input::core_registry().kind(), 0);
  // Ends the test's own hold on the request; after the release call the next step falls back to
  // the plain cursor.
  request.reset();
  plovik::input::core_registry().release_requests();
  frame_poll();
  core->advance(process, false, 0.02);
  EXPECT_EQ(plovik::input::core_registry().kind(), 1);
}

TEST_F(InputRouting, RegistryForgetsDeadCores) {
  auto first = make_core();
  auto second = make_core();
  auto& registry = plovik::input::core_registry();
  EXPECT_EQ(registry.core_count(), 2u);
  EXPECT_TRUE(registry.touch(first.get()));
  // The fixture's list also owns the cores, so they die only when it and both locals let go. The
  // registry itself does not keep them alive.
  cores.clear();
  first.reset();
  second.reset();
  EXPECT_FALSE(registry.touch(nullptr));
  EXPECT_EQ(registry.core_count(), 0u);
}

}  // namespace
