// Device state to logical input events: the table, opposite pairs, key
// repeat on an injected clock, the wheel, the stick, hover and tooltips.
#include <gtest/gtest.h>

#include "core/balloon/balloon.h"
#include "menu2/input_translation.h"
#include "toolkit_fixture.h"

namespace input_test {

using namespace menu2;
using toolkit_test::test_widget_t;
using toolkit_test::toolkit_fixture_t;

// Events of kind press, repeat, release as text: "19+", "19r", "19-".
std::string describe(const std::vector<SInputEvent>& events, bool with_mouse = false) {
  // Mouse moves are left out unless asked for, since a test about keys would otherwise see them
  // whenever the pointer moves.
  std::string out;
  for (const auto& e : events) {
    if (e.id == INPUT_MOUSE_MOVE && !with_mouse) continue;
    if (!out.empty()) out += ' ';
    // Repeat is asked before press, so an event that counts as both reads as "r".
    out += std::to_string(e.id) + (e.is_repeat() ? "r" : e.is_press() ? "+" : "-");
  }
  return out;
}

TEST(InputTranslation, StickDirectionsFollowScreenAxes) {
  struct case_t {
    int32_t x, y;
    Input_ID expected;
  };
  // Negative y is up. At a range of 1000 a push of 400 is too small and 500 is enough. The longer
  // axis wins, as (690, -700) gives up, and a tie such as (700, -700) goes to the horizontal.
  const case_t cases[] = {
      {0, -1000, INPUT_UP},     {0, 1000, INPUT_DOWN},   {-1000, 0, INPUT_LEFT},  {1000, 0, INPUT_RIGHT},
      {400, 0, INPUT_NONE},     {300, 300, INPUT_NONE},  {500, 0, INPUT_RIGHT},   {690, -700, INPUT_UP},
      {700, -700, INPUT_RIGHT}, {700, 690, INPUT_RIGHT}, {-700, 710, INPUT_DOWN}, {-1000, -999, INPUT_LEFT},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StickDirection(c.x, c.y, -1000, 1000), c.expected) << c.x << "," << c.y;
  EXPECT_EQ(StickDirection(1000, 0, 0, 0), INPUT_NONE);  // no range: never divides by zero
}

TEST(InputTranslation, DevicesPressTheirInputsAndOppositesCancel) {
  struct case_t {
    std::vector<uint8_t> keys;
    std::vector<int> mouse;
    std::vector<int> pad;
    std::vector<Input_ID> pressed;
  };
  // Keys are DirectInput scan codes, with 0x2A and 0x36 the two Shift keys. Shift replaces an
  // input and does not add one: 0xC9 alone is page up, with 0x2A it is page left and page up is
  // absent. The lists are compared whole, so an extra input fails the case.
  const case_t cases[] = {
      {{0xC8}, {}, {}, {INPUT_UP}},
      {{0x48}, {}, {}, {INPUT_UP}},
      {{0xC9}, {}, {}, {INPUT_PAGE_UP}},
      {{0x2A, 0xC9}, {}, {}, {INPUT_PAGE_LEFT}},
      {{0x36, 0xD1}, {}, {}, {INPUT_PAGE_RIGHT}},
      {{0xC7}, {}, {}, {INPUT_HOME}},
      {{0x2A, 0xCF}, {}, {}, {INPUT_LAST_COLUMN}},
      {{0x0F}, {}, {}, {INPUT_NEXT_MENU}},
      {{0x2A, 0x0F}, {}, {}, {INPUT_PREV_MENU}},
      {{0x9C}, {}, {}, {INPUT_DECIDE}},
      {{0x39}, {}, {}, {INPUT_CANCEL}},
      {{}, {0}, {}, {INPUT_CLICK}},
      {{}, {3}, {}, {INPUT_PAGE_DOWN}},
      {{}, {4}, {}, {INPUT_PAGE_UP}},
      {{}, {}, {3}, {INPUT_DECIDE}},
      {{}, {}, {2}, {INPUT_CANCEL}},
      {{}, {}, {6}, {INPUT_PREV_MENU}},
      {{0xC8, 0xD0}, {}, {}, {}},                // up and down
      {{0x1C, 0x01}, {}, {}, {}},                // Enter and Escape
      {{}, {0, 1}, {}, {}},                      // both buttons
      {{0xC8, 0xCB, 0xCD}, {}, {}, {INPUT_UP}},  // left-right cancel, up stays
  };
  for (const auto& c : cases) {
    // A fresh object for each case, so no key stays down from the row before.
    DIApplication input;
    input.device_flags = DIAPP_PAD;
    // DirectInput marks a key or button as down with the high bit, 0x80.
    for (uint8_t k : c.keys) input.keys[k] = 0x80;
    for (int b : c.mouse) input.mouse.buttons[b] = 0x80;
    for (int b : c.pad) input.pad_state.js.rgbButtons[b] = 0x80;
    // Ids start at 1 and index the array directly, hence one slot more than there are inputs.
    bool pressed[kKeyInputCount + 1];
    ReadPressedInputs(input, pressed);
    std::vector<Input_ID> got;
    for (int id = 1; id <= kKeyInputCount; ++id)
      if (pressed[id]) got.push_back(static_cast<Input_ID>(id));
    // The -1 makes both branches int, so the code prints as a number and not as a character.
    EXPECT_EQ(got, c.pressed) << "case with " << c.keys.size() << " keys, first "
                              << (c.keys.empty() ? -1 : c.keys[0]);
  }
}

TEST(InputTranslation, TwoNotchesInOneFrameGiveOneWheelInputAndNoCarry) {
  int32_t acc = 59;
  // 59 + 240 = 299 is past the threshold of 60. One input comes out and the accumulator is set to
  // -59, whatever was left over.
  EXPECT_EQ(StepWheel(acc, 240, 60, 59), INPUT_WHEEL_UP);
  EXPECT_EQ(acc, -59);
  EXPECT_EQ(StepWheel(acc, 0, 60, 59), INPUT_NONE);
  // -59 - 120 = -179 is past -60, so the other direction fires and leaves +59.
  EXPECT_EQ(StepWheel(acc, -120, 60, 59), INPUT_WHEEL_DOWN);
  EXPECT_EQ(acc, 59);
  // 59 + 1 = 60 is not enough, as the threshold must be passed; the next step reaches 61. In the
  // same way a full notch of 120 from -59 lands on 61 and fires.
  EXPECT_EQ(StepWheel(acc, 1, 60, 59), INPUT_NONE);
  EXPECT_EQ(StepWheel(acc, 1, 60, 59), INPUT_WHEEL_UP);
}

class Input : public toolkit_fixture_t {};

TEST_F(Input, HoldingAKeyRepeatsAfterTheDelayThenEveryInterval) {
  auto w = drawn_widget();
  // The widget is already drawn, and the clock moves by what frame() is given, so the times below
  // are exact and need no waiting.
  press(0xD0);
  frame(0.01);  // press at t; first repeat due at t + 0.5
  EXPECT_EQ(describe(w->events), "2+");
  frame(0.3);
  EXPECT_EQ(describe(w->events), "2+");
  frame(0.21);  // t + 0.51
  EXPECT_EQ(describe(w->events), "2+ 2r");
  frame(0.1);  // next due t + 0.6: on time
  EXPECT_EQ(describe(w->events), "2+ 2r 2r");
  // A hitch: 0.4 s late. Next due = due + interval + lateness / 2.
  w->events.clear();
  // next_repeat has no slot for id 0, so an input's time is at its id - 1.
  const double due = GetRootWidgets().next_repeat[INPUT_DOWN - 1];
  // frame() without an argument steps the clock by 1/60 s. Taking that off first makes the frame
  // run at due + 0.4.
  clock = due + 0.4 - 1.0 / 60;
  frame();
  EXPECT_EQ(describe(w->events), "2r");
  // Half of the 0.4 s lateness is added to the 0.1 s interval: due + 0.3. One late frame gives one
  // repeat and not the four that fit into the gap.
  EXPECT_NEAR(GetRootWidgets().next_repeat[INPUT_DOWN - 1], due + 0.1 + 0.2, 1e-9);
  press(0xD0, false);
  frame();
  // The next repeat time has already passed by now, but with the key up the frame gives the
  // release alone.
  EXPECT_EQ(describe(w->events), "2r 2-");
}

TEST_F(Input, EventsCarryModifiersAndThePointerPosition) {
  auto w = drawn_widget();
  press(0x1D);
  press(0x1C);
  input->mouse.buttons[2] = 0x80;
  frame();
  // Ctrl and the middle button make no events of their own; they show up as modifier bits on the
  // event of the other key.
  ASSERT_EQ(describe(w->events), "19+");
  const SInputEvent& e = w->events.back();
  EXPECT_EQ(e.modifiers(), kModCtrl | kModMiddleButton);
  EXPECT_EQ(e.x, 10);
  EXPECT_EQ(e.y, 20);
}

TEST_F(Input, MouseMovesAndAnInactiveWindowGiveNoPosition) {
  auto w = drawn_widget();
  mouse_x = 30;
  frame();
  // A move is neither a press nor a repeat, so describe prints it with "-".
  ASSERT_EQ(describe(w->events, true), "25-");
  EXPECT_EQ(w->events.back().x, 30);
  frame();  // no movement: nothing
  EXPECT_EQ(w->events.size(), 1u);
  // The pointer itself stays where it was. Losing the window is reported as one more move, with
  // kNoPosition in both coordinates.
  window_active = false;
  frame();
  ASSERT_EQ(w->events.size(), 2u);
  EXPECT_EQ(w->events.back().x, kNoPosition);
  EXPECT_EQ(w->events.back().y, kNoPosition);
}

TEST_F(Input, AKeyHeldWhileTheLastMenuClosesGivesNothingUntilReleased) {
  auto w = drawn_widget();
  press(0x1C);
  frame();
  EXPECT_EQ(describe(w->events), "19+");
  widgets.clear();
  // The local pointer must go too, or the closed widget would live on through it.
  w.reset();
  frame();  // empty container: input state reset
  auto next = drawn_widget();
  // One second is well past the 0.5 s delay, so a repeat from the held key would show here.
  frame(1.0);
  EXPECT_EQ(describe(next->events), "");
  // The release is swallowed as well: the new widget has not seen the press it belongs to. The
  // press after it is the first event.
  press(0x1C, false);
  frame();
  press(0x1C);
  frame();
  EXPECT_EQ(describe(next->events), "19+");
}

TEST_F(Input, WheelNotchesBecomePressAndReleasePairsUnlessDisabled) {
  auto w = drawn_widget();
  // Two notches at once still make one pair, as StepWheel gives one input a frame.
  input->mouse.wheel = 240;
  frame();
  EXPECT_EQ(describe(w->events), "23+ 23-");
  w->events.clear();
  // The upward step left the accumulator on the negative side, so a single notch down is enough to
  // fire.
  input->mouse.wheel = -120;
  frame();
  EXPECT_EQ(describe(w->events), "24+ 24-");
  w->events.clear();
  wheel_enabled = false;
  input->mouse.wheel = -240;
  frame();
  EXPECT_EQ(describe(w->events), "");
}

TEST_F(Input, TheStickMovesTheCursorInputs) {
  auto w = drawn_widget();
  input->device_flags = DIAPP_PAD;
  input->pad_state.stick_x = -900;
  frame();
  EXPECT_EQ(describe(w->events), "3+");
  // The stick swings from left to down between two frames without a centred frame, so both changes
  // fall into one.
  input->pad_state.stick_x = 0;
  input->pad_state.stick_y = 800;
  frame();
  // Ids are stepped in ascending order: down's press comes before left's release.
  EXPECT_EQ(describe(w->events), "3+ 2+ 3-");
}

// Presses and releases that came between two frames, replayed in order: a
// tap shorter than a frame is a press and a release, and the sampled state
// and key repeat still work as before.
TEST_F(Input, EveryPressAndReleaseBetweenFramesArrivesInOrder) {
  struct change_t {
    uint8_t code;
    bool down;
  };
  // One frame: the changes that came before it and the time it takes. An empty list is a frame in
  // which nothing changed.
  struct frame_t {
    std::vector<change_t> changes;
    double step = 1.0 / 60;
  };
  struct case_t {
    const char* what;
    std::vector<frame_t> frames;
    const char* events;
  };
  constexpr uint8_t kEnter = 0x1C, kDown = 0xD0, kUp = 0xC8, kShift = 0x2A, kPageUp = 0xC9;
  // In the overlapping opposites, up is pressed (1+), down joins and cancels it (1-), up is let go
  // so that down counts (2+), then down is let go (2-). In "let go and pressed again" the sampled
  // key is down at both frames, so the change list alone shows the gap.
  const case_t cases[] = {
      {"a tap inside one frame", {{{{kEnter, true}, {kEnter, false}}}}, "19+ 19-"},
      {"two taps inside one frame",
       {{{{kDown, true}, {kDown, false}, {kDown, true}, {kDown, false}}}},
       "2+ 2- 2+ 2-"},
      {"a press, then the release a frame later", {{{{kEnter, true}}}, {{{kEnter, false}}}}, "19+ 19-"},
      {"a tap and a press that stays",
       {{{{kDown, true}, {kDown, false}, {kDown, true}}}, {}, {{{kDown, false}}}},
       "2+ 2- 2+ 2-"},
      {"let go and pressed again inside one frame",
       {{{{kDown, true}}}, {{{kDown, false}, {kDown, true}}}, {{{kDown, false}}}},
       "2+ 2- 2+ 2-"},
      {"opposites overlapping inside one frame",
       {{{{kUp, true}, {kDown, true}, {kUp, false}, {kDown, false}}}},
       "1+ 1- 2+ 2-"},
      {"Shift held around a tap",
       {{{{kShift, true}, {kPageUp, true}, {kPageUp, false}, {kShift, false}}}},
       "11+ 11-"},
      {"held: the repeats come after the delay",
       {{{{kDown, true}}}, {{}, 0.3}, {{}, 0.21}, {{{kDown, false}}}},
       "2+ 2r 2-"},
      {"a tap while another key repeats",
       {{{{kDown, true}}}, {{}, 0.51}, {{{kEnter, true}, {kEnter, false}}}, {{{kDown, false}}}},
       "2+ 2r 19+ 19- 2-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    widgets.clear();
    // The empty container is what resets the input state; without this frame a held key or a
    // repeat time could reach the next case.
    frame();  // empty: the input state starts afresh
    auto w = drawn_widget();
    for (const frame_t& f : c.frames) {
      for (const change_t& change : f.changes) {
        // A change is entered twice: press() sets the state sampled at the frame, AddChange the
        // ordered list replayed before it. With press() alone a tap inside one frame would end as
        // "up" and leave no trace.
        press(change.code, change.down);
        input->AddChange({DIAPP_KEYBOARD, change.code, change.down, kNoPosition, kNoPosition});
      }
      frame(f.step);
    }
    EXPECT_EQ(describe(w->events), c.events);
  }
}

TEST_F(Input, AClickInsideOneFrameMovesThereThenPressesAndReleases) {
  auto w = drawn_widget();
  // The sampled pointer is already at the place of the click, so one move to (40, 50) covers both,
  // and it comes before the press.
  mouse_x = 40;
  mouse_y = 50;
  input->AddChange({DIAPP_MOUSE, 0, true, 40, 50});
  input->AddChange({DIAPP_MOUSE, 0, false, 40, 50});
  frame();
  ASSERT_EQ(describe(w->events, true), "25- 21+ 21-");
  for (const SInputEvent& e : w->events) {
    EXPECT_EQ(e.x, 40);
    EXPECT_EQ(e.y, 50);
  }
  EXPECT_EQ(w->events[1].modifiers(), kModLeftButton) << "the button is down while it is pressed";
  // The modifiers follow the replay, not the sampled state: the left button is in them for the
  // press and gone for the release.
  EXPECT_EQ(w->events[2].modifiers(), 0u);
  // Clicks at two places in one frame each go where they happened.
  w->events.clear();
  // The sampled pointer ends at 70 while the first click was at 60, so a move is sent before each
  // click, and button 1 lands at 60.
  mouse_x = 70;
  input->AddChange({DIAPP_MOUSE, 1, true, 60, 50});
  input->AddChange({DIAPP_MOUSE, 1, false, 60, 50});
  input->AddChange({DIAPP_MOUSE, 0, true, 70, 50});
  input->AddChange({DIAPP_MOUSE, 0, false, 70, 50});
  frame();
  ASSERT_EQ(describe(w->events, true), "25- 22+ 22- 25- 21+ 21-");
  EXPECT_EQ(w->events[0].x, 60);
  EXPECT_EQ(w->events[3].x, 70);
  // Changes made while no widget stood are nobody's to replay.
  widgets.clear();
  w.reset();
  frame();
  input->AddChange({DIAPP_MOUSE, 0, true, 70, 50});
  input->AddChange({DIAPP_MOUSE, 0, false, 70, 50});
  // This frame runs with an empty container and uses up the two changes, so the widget added next
  // does not get a click made before it stood.
  frame();
  auto next = drawn_widget();
  frame();
  EXPECT_EQ(describe(next->events), "");
}

TEST_F(Input, PointerPlacementIsTriedOnANewFrontWidgetWithinTwoFrames) {
  // add() gives a widget that has not been drawn, unlike drawn_widget(), and placement waits for
  // the first draw.
  auto w = add("w");
  // Lets the attempt succeed; after a success the request is 0 and the third frame does not try
  // again.
  w->place_result = true;
  frame();  // not drawn before: nothing tried
  EXPECT_TRUE(w->placements.empty());
  frame();
  EXPECT_EQ(w->placements, (std::vector<int>{1}));
  EXPECT_EQ(GetRootWidgets().pointer_window, 0);
  frame();
  EXPECT_EQ(w->placements.size(), 1u);
  EXPECT_EQ(w->pointer_request, 0);
  w->RequestPointerPlacement();
  // Put in after the call that opens a new attempt, as the number is what the widget is handed: 1
  // for a new widget, 2 here.
  w->pointer_request = 2;
  frame();
  EXPECT_EQ(w->placements, (std::vector<int>{1, 2}));
}

TEST_F(Input, HoverCallsTheCursorCallbackAndSetsTheCursorKind) {
  auto w = drawn_widget();
  std::vector<bool> calls;
  bool over = true;
  bool handled = false;
  // The returned value tells the caller whether the callback has set the cursor itself; true
  // leaves the cursor kind alone.
  w->callback = [&](bool entering) {
    calls.push_back(entering);
    return handled;
  };
  // The widget reports hover by adding kPassHover to the flags it returns. Entering and leaving
  // are told apart by comparing with the previous answer, so each step below moves the mouse to
  // have an event sent.
  w->on_input = [&](const SInputEvent&, uint32_t flags) { return over ? flags | kPassHover : flags; };
  mouse_x = 50;
  frame();
  EXPECT_EQ(calls, (std::vector<bool>{true}));
  EXPECT_EQ(cursor_kinds.back(), 2);
  over = false;
  mouse_x = 60;
  frame();
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
  EXPECT_EQ(cursor_kinds.back(), 1);
  // A callback that sets the cursor itself keeps the kind untouched.
  over = true;
  handled = true;
  cursor_kinds.clear();
  mouse_x = 70;
  frame();
  EXPECT_TRUE(cursor_kinds.empty());
}

class Tooltip : public toolkit_fixture_t {
 protected:
  // Passes a factory, not a balloon: it runs when the delay is over, so "made" shows both whether
  // and where a tooltip was built.
  int32_t request(float x = 10.4f, float y = 20.6f) {
    return GetRootWidgets().RequestBalloon(
        [this](long bx, long by) {
          made.emplace_back(bx, by);
          return balloon_ptr_t(new CBalloon());
        },
        x, y);
  }
  std::vector<std::pair<long, long>> made;
};

TEST_F(Tooltip, ShownAfterTheDelayAtTheRoundedPointAndHiddenFromTheListDraw) {
  // The delay is in milliseconds and the frames in seconds: two frames of 0.25 reach the 500
  // exactly, and reaching it is enough.
  AppSettings.BalloonTime = 500;
  auto w = drawn_widget();
  const int32_t id = request();
  // Ids of accepted requests are positive, as 0 stands for a refused one.
  EXPECT_GT(id, 0);
  frame(0.25);
  EXPECT_TRUE(made.empty());
  frame(0.25);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0], (std::pair<long, long>{10, 21}));
  CWidgets& root = GetRootWidgets();
  ASSERT_TRUE(root.shown_balloon);
  EXPECT_TRUE(root.shown_balloon->flags & 0x4u);
  EXPECT_EQ(root.shown_balloon_id, id);
  root.HideBalloon(id + 1);  // another id: nothing
  EXPECT_TRUE(root.shown_balloon);
  root.HideBalloon(id);
  EXPECT_FALSE(root.shown_balloon);
}

TEST_F(Tooltip, AnyChangeOfTheContainerDropsAPendingOrShownTooltip) {
  AppSettings.BalloonTime = 500;
  auto w = drawn_widget();
  request();
  frame(0.25);
  auto other = add("other");  // added while pending
  // 0.25 + 0.5 is past the delay, so the tooltip would have been built by now had the request
  // survived.
  frame(0.5);
  EXPECT_TRUE(made.empty());
  EXPECT_FALSE(GetRootWidgets().pending_balloon);

  request();
  frame(0.6);
  ASSERT_TRUE(GetRootWidgets().shown_balloon);
  // The tooltip falls for a change of order as well as for an added widget, since its place
  // depended on what stood in front.
  w->RaiseInOrder();  // other was in front: this moves an entry
  frame();
  EXPECT_FALSE(GetRootWidgets().shown_balloon);
  EXPECT_EQ(GetRootWidgets().shown_balloon_id, 0);
}

TEST_F(Tooltip, DisabledTooltipsAreNeverRequested) {
  AppSettings.BalloonEnable = 0;
  EXPECT_EQ(request(), 0);
  // Refused by the setting here; below, with tooltips enabled, a null text is refused by itself.
  EXPECT_EQ(GetRootWidgets().RequestTextBalloon("", 0, 0), 0);
  AppSettings.BalloonEnable = 1;
  EXPECT_EQ(GetRootWidgets().RequestTextBalloon(nullptr, 0, 0), 0);
  AppSettings.BalloonTime = -5;
  request();
  // A step of zero shows that no time has to pass.
  frame(0.0);
  EXPECT_EQ(made.size(), 1u);  // a negative delay shows at the next frame
}

}  // namespace input_test
