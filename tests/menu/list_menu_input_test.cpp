// The list menu's frame step and hover: scripted keys, pad, pointer and wheel
// against the codes the owner hears.
#include "list_menu_fixture.h"

namespace list_menu_test {
namespace list_menu_input_test {

using InputTest = list_menu_fixture_t;

// Enter goes down once and is never released, so the six polls see one press and five frames of
// holding. The decide argument is the index of the current row, here 1.
TEST_F(InputTest, HeldEnterDecidesOnce) {
  recorder_t recorder;
  CMenu* menu = make(recorder, 3);
  menu->Activate();
  menu->current = 1;
  key(28);
  for (int i = 0; i < 6; ++i) update();
  EXPECT_EQ(recorder.arguments(kMenuDecide), (std::vector<intptr_t>{1}));
}

TEST_F(InputTest, HeldDownRepeatsAfterTheDelayThenAtTheInterval) {
  recorder_t recorder;
  CMenu* menu = make(recorder, 20);
  menu->Activate();
  key(208);
  // Frame indices in which a Down code arrived, found by comparing the recorded count before and
  // after the update.
  std::vector<int> fired;
  for (int frame = 0; frame < 9; ++frame) {
    const size_t before = recorder.arguments(kMenuDown).size();
    // Steps of 0.125 are exact in binary, so the sums meet the delay and interval without
    // rounding. The press fires in frame 0, the 0.5 delay ends four frames later in frame 4, and
    // the 0.25 interval then gives 6 and 8.
    update(0.125);  // delay 0.5, interval 0.25
    if (recorder.arguments(kMenuDown).size() > before) fired.push_back(frame);
  }
  EXPECT_EQ(fired, (std::vector<int>{0, 4, 6, 8}));
  // Four steps from row 0. With 20 rows the end of the list is far away, so clamping cannot hide
  // an extra step.
  EXPECT_EQ(menu->current, 4);
}

// Quick taps in consecutive frames: each poll sees a new press (the key came
// up and went down again in between), so each is a step of its own, not a key
// held through the repeat delay; an Enter tapped twice decides twice.
TEST_F(InputTest, TapsInConsecutiveFramesEachStep) {
  recorder_t recorder;
  CMenu* menu = make(recorder, 20);
  menu->Activate();
  for (const uint8_t code : {uint8_t{208}, uint8_t{208}, uint8_t{208}, uint8_t{28}, uint8_t{28}}) {
    // The release at the end of the loop is not followed by an update before the next press.
    // Without clearing the previous state by hand, the second 208 would look like the first one
    // still held.
    input->keys_previous[code] = 0;
    key(code);
    update(0.0166);
    key(code, false);
  }
  // Three Downs lead from row 0 to row 3, and both Enters then decide that same row.
  EXPECT_EQ(menu->current, 3);
  EXPECT_EQ(recorder.arguments(kMenuDecide), (std::vector<intptr_t>{3, 3}));
}

// Enter is already down at the first update after Activate. Without kMenuKeepOpeningKey that press
// is taken as the one that opened the menu and decides nothing; with the flag it counts. A release
// seen by an update ends the swallowing, so the second press decides in both cases.
TEST_F(InputTest, TheKeyThatOpenedTheMenuIsSwallowed) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "swallowed");
    recorder_t recorder;
    CMenu* menu = CMenu::Create(std::make_unique<CMenu>(), 100, 30, recorder_t::callback, &recorder,
                                keep ? kMenuKeepOpeningKey : 0);
    CMenuItem row;
    row.text = "only";
    menu->AddItem(row);
    menu->Activate();
    key(28);
    update();
    EXPECT_EQ(recorder.arguments(kMenuDecide).size(), keep ? 1u : 0u);
    // Held on: nothing new; released and pressed again: decided.
    update();
    key(28, false);
    update();
    key(28);
    update();
    EXPECT_EQ(recorder.arguments(kMenuDecide).size(), keep ? 2u : 1u);
    // The input state outlives this menu. The release has to be polled, or the next pass would
    // start with Enter still held.
    key(28, false);
    update();
    // The menu holds a pointer to this pass's recorder and is deleted while the recorder is still
    // in scope.
    delete menu;
  }
}

TEST_F(InputTest, UpOnTheFirstRow) {
  for (const bool wrap : {false, true}) {
    recorder_t recorder;
    CMenu* menu = make(recorder, 3, wrap ? kMenuWrap : 0);
    // Two rows of 30 fit into 60. Wrapping from row 0 to row 2 must therefore scroll by 3 * 30 -
    // 60 = 30, while without wrapping both cursor and view stay at 0.
    menu->height_override = 60;
    CMenu::Layout(menu);
    menu->Activate();
    key(200);
    update();
    key(200, false);
    update();
    EXPECT_EQ(menu->current, wrap ? 2 : 0);
    EXPECT_EQ(menu->scroll, wrap ? 30 : 0);
    // The Up code is sent even when the cursor has nowhere to go, and the polled release adds no
    // second one.
    EXPECT_EQ(recorder.arguments(kMenuUp).size(), 1u);
    delete menu;
  }
}

TEST_F(InputTest, DownSkipsADisabledRow) {
  recorder_t recorder;
  CMenu* menu = make(recorder, 3);
  menu->At(1)->flags |= kMenuItemDisabled;
  menu->Activate();
  // Drops what set-up and activation sent, so that the list below holds the key's effects alone.
  recorder.heard.clear();
  key(208);
  update();
  EXPECT_EQ(menu->current, 2);
  // The owner hears the key's code first and the cursor code after it. Row 1 is passed over within
  // the one step, without a cursor code of its own.
  EXPECT_EQ(recorder.events(), (std::vector<int32_t>{kMenuDown, kMenuCursor}));
  // Enter on a row that cannot be decided says nothing.
  menu->At(2)->flags |= kMenuItemUndecidable;
  key(208, false);
  key(28);
  update();
  EXPECT_TRUE(recorder.arguments(kMenuDecide).empty());
}

// One key per case, pressed on row 4 of 10 with rows 2 to 4 in view. A page is the three rows that
// fit, so page down goes from 4 to 7 and page up from 4 to 1. On a disabled menu neither the
// cancel key nor the decide key is heard.
TEST_F(InputTest, KeysAndTheirCodes) {
  struct case_t {
    uint8_t code;
    int32_t flags;
    int32_t expected_code;  // -1: none
    int32_t expected_current;
  };
  const case_t cases[] = {
      {1, 0, kMenuCancel, 4},      {14, 0, kMenuCancel, 4},    {57, 0, kMenuCancel, 4},
      {1, kMenuDisabled, -1, 4},   {203, 0, kMenuLeft, 4},     {205, 0, kMenuRight, 4},
      {75, 0, kMenuLeft, 4},       {209, 0, kMenuPageDown, 7}, {201, 0, kMenuPageUp, 1},
      {80, 0, kMenuDown, 5},       {72, 0, kMenuUp, 3},        {156, 0, kMenuDecide, 4},
      {156, kMenuDisabled, -1, 4},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    recorder_t recorder;
    CMenu* menu = make(recorder, 10, c.flags);
    menu->height_override = 90;  // pages of three rows
    CMenu::Layout(menu);
    menu->Activate();
    menu->current = 4;
    menu->scroll = 60;
    recorder.heard.clear();
    key(c.code);
    update();
    key(c.code, false);
    update();
    const std::vector<int32_t> events = recorder.events();
    if (c.expected_code < 0) {
      EXPECT_TRUE(events.empty());
    } else {
      ASSERT_FALSE(events.empty());
      EXPECT_EQ(events.front(), c.expected_code);
      // The argument is the row the cursor was on before the move: page down ends on row 7 but
      // still reports 4.
      EXPECT_EQ(recorder.heard.front().second, 4);
    }
    EXPECT_EQ(menu->current, c.expected_current);
    delete menu;
  }
}

// With this flag a step leaves the visible rows instead of moving inside them. From rows 0 to 2
// Down goes to row 3 and scrolls by 4 * 30 - 90 = 30, which leaves rows 1 to 3 in view, and Up
// then goes to row 0.
TEST_F(InputTest, JumpPastTheView) {
  recorder_t recorder;
  CMenu* menu = make(recorder, 10, kMenuJumpPastView);
  menu->height_override = 90;
  CMenu::Layout(menu);
  menu->Activate();
  key(208);
  update();
  key(208, false);
  EXPECT_EQ(menu->current, 3);  // the first row below the view
  EXPECT_EQ(menu->scroll, 30);
  // Polls the release of Down before Up is pressed, so the two keys are never down in the same
  // frame.
  update();
  key(200);
  update();
  EXPECT_EQ(menu->current, 0);  // the row above the view
}

// A non-zero answer to a move code means the owner has dealt with the key, and the menu leaves its
// cursor alone.
TEST_F(InputTest, AnsweredMoveCodesKeepTheCursor) {
  recorder_t recorder;
  recorder.answers[kMenuDown] = 1;
  CMenu* menu = make(recorder, 3);
  menu->Activate();
  key(208);
  update();
  EXPECT_EQ(menu->current, 0);
}

// Unless the owner answers the arrow's own code, a click on the arrow goes on as an ordinary Down
// step, with the same codes as the key. An answer stops it after the first code.
TEST_F(InputTest, ArrowRegionsSendTheirCodeFirst) {
  for (const bool answered : {false, true}) {
    recorder_t recorder;
    if (answered) recorder.answers[kMenuDownArrow] = 1;
    CMenu* menu = make(recorder, 5);
    menu->Activate();
    menu->down_region = RECT{0, 0, 20, 20};
    recorder.heard.clear();
    mouse_x = 5;
    mouse_y = 5;
    button(0);
    update();
    std::vector<int32_t> expected{kMenuDownArrow};
    if (!answered) expected = {kMenuDownArrow, kMenuDown, kMenuCursor};
    EXPECT_EQ(recorder.events(), expected);
    // The button state is shared by both passes, so its release is polled before the next menu is
    // made.
    button(0, false);
    update();
    delete menu;
  }
}

TEST_F(InputTest, ClicksOnRowsAndBesideThem) {
  // The values index the array of points below, so both must keep the same order.
  enum where_t { kRow, kBeside, kUpArrow, kDownArrow, kThumb };
  struct case_t {
    const char* name;
    int32_t flags;
    int32_t row_flags;
    where_t where;
    // Decide arguments expected: 2 is the index of the clicked current row, -1 stands for a click
    // that missed it, and an empty list means no decide at all.
    std::vector<intptr_t> decided;
  };
  const case_t cases[] = {
      {"current row", 0, 0, kRow, {2}},
      {"disabled current row", 0, kMenuItemDisabled, kRow, {}},
      {"beside, plain", 0, 0, kBeside, {}},
      {"beside, modal", kMenuModal, 0, kBeside, {-1}},
      {"beside, passive", kMenuPassive, 0, kBeside, {-1}},
      {"beside, modal but disabled", kMenuModal | kMenuDisabled, 0, kBeside, {}},
      // The scroll parts lie beside the current row as well.
      {"down arrow, modal", kMenuModal, 0, kDownArrow, {-1}},
      {"up arrow, passive", kMenuPassive, 0, kUpArrow, {-1}},
      {"thumb, modal", kMenuModal, 0, kThumb, {-1}},
      {"down arrow, plain", 0, 0, kDownArrow, {}},
      {"thumb, modal but disabled", kMenuModal | kMenuDisabled, 0, kThumb, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_t recorder;
    CMenu* menu = make(recorder, 4, c.flags);
    menu->Activate();
    // Set directly, so the click lands on a row that is already current and sends no cursor code
    // beforehand.
    menu->current = 2;
    menu->At(2)->flags |= c.row_flags;
    menu->up_region = RECT{600, 10, 620, 30};
    menu->down_region = RECT{600, 40, 620, 60};
    menu->thumb_region = RECT{1000, 10, 1010, 60};
    // The row point lies 2 * 30 + 10 = 70 below the inner top, ten pixels into row 2. The last
    // three points fall inside the up, down and thumb regions set above.
    const POINT at[] = {{menu->inner.left + 5, menu->inner.top + 2 * 30 + 10},
                        {menu->inner.left + 5, 5},
                        {610, 20},
                        {610, 50},
                        {1005, 30}};
    mouse_x = at[c.where].x;
    mouse_y = at[c.where].y;
    button(0);
    update();
    button(0, false);
    update();
    EXPECT_EQ(recorder.arguments(kMenuDecide), c.decided);
    delete menu;
  }
}

// A modal menu reports a click outside its rows as a decide. The owner's answer stops the rest of
// the frame, so the recorded list holds that one code.
TEST_F(InputTest, AnsweredModalClickEndsTheFrame) {
  recorder_t recorder;
  recorder.answers[kMenuDecide] = 1;
  CMenu* menu = make(recorder, 2, kMenuModal);
  menu->Activate();
  recorder.heard.clear();
  mouse_x = mouse_y = 5;
  button(0);
  update();
  EXPECT_EQ(recorder.codes(), (std::vector<int32_t>{kMenuDecide}));
}

// Compare the unanswered arrow click on a plain menu, which goes on to Down and a cursor code.
// Here the arrow is also a place beside the current row of a modal menu, so the decide is asked
// first and its answer wins.
TEST_F(InputTest, AnsweredModalClickOnAnArrowStopsTheArrowThatFrame) {
  recorder_t recorder;
  recorder.answers[kMenuDecide] = 1;
  CMenu* menu = make(recorder, 5, kMenuModal);
  menu->Activate();
  menu->down_region = RECT{600, 40, 620, 60};
  recorder.heard.clear();
  mouse_x = 610;
  mouse_y = 50;
  button(0);
  update();
  // The press first takes what is under the pointer (the arrow), then the
  // answered decide ends the frame before the arrow moves anything.
  EXPECT_EQ(recorder.codes(), (std::vector<int32_t>{kMenuPointerOverScroll, kMenuDecide}));
  EXPECT_EQ(recorder.arguments(kMenuDecide), (std::vector<intptr_t>{-1}));
  EXPECT_EQ(menu->current, 0);
}

// The recorder deletes the menu from inside the decide callback. The frame step must not touch the
// menu after that call returns, and the menu must have left both the list and the active slot.
TEST_F(InputTest, ACallbackMayDeleteTheMenu) {
  recorder_t recorder;
  recorder.delete_on_decide = true;
  CMenu* menu = make(recorder, 2);
  menu->Activate();
  key(28);
  update();
  EXPECT_TRUE(CMenu::List().empty());
  EXPECT_EQ(CMenu::Active(), nullptr);
  // Enter is still down and no menu is left, so the step also has to cope with an empty list.
  update();
}

// Kind 2 is set over the current row and over the thumb, kind 1 over another row and over empty
// space. Being on a row is thus not enough: the one below the first gives 1.
TEST_F(InputTest, PointerKindFollowsRowsAndRegions) {
  recorder_t recorder;
  CMenu* menu = make(recorder, 4);
  menu->Activate();
  menu->thumb_region = RECT{900, 100, 910, 130};
  struct case_t {
    int32_t x, y, kind;
  };
  const int32_t row_x = menu->inner.left + 1, row_y = menu->inner.top + 1;
  for (const case_t& c :
       {case_t{row_x, row_y, 2}, case_t{row_x, row_y + 30, 1}, case_t{905, 110, 2}, case_t{5, 5, 1}}) {
    // Emptied for each point, so the comparison also proves that the kind is set exactly once per
    // frame.
    pointer_kinds.clear();
    mouse_x = c.x;
    mouse_y = c.y;
    update();
    EXPECT_EQ(pointer_kinds, (std::vector<int32_t>{c.kind})) << c.x << "," << c.y;
  }
}

// A negative wheel delta gives positive rows, and each row scrolls by 30 from the starting 60. The
// largest scroll is 10 * 30 - 90 = 210, so none of these cases is clamped.
TEST_F(InputTest, WheelScrollsByRows) {
  struct case_t {
    int32_t delta;
    int32_t answer;
    std::vector<intptr_t> rows;
    int32_t scroll;
  };
  const case_t cases[] = {
      {-120, 0, {1}, 90},   // down one notch
      {120, 0, {-1}, 30},   // up one notch
      {-40, 0, {}, 60},     // under the threshold
      {-360, 0, {3}, 150},  // (301 + 60) / 120: three rows at once
      {-120, 1, {1}, 60},   // the owner scrolls itself
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.delta);
    recorder_t recorder;
    recorder.answers[kMenuWheel] = c.answer;
    CMenu* menu = make(recorder, 10);
    menu->height_override = 90;
    CMenu::Layout(menu);
    menu->Activate();  // the accumulator starts at the reset value
    menu->scroll = 60;
    input->mouse.wheel = c.delta;
    update();
    EXPECT_EQ(recorder.arguments(kMenuWheel), c.rows);
    // In the answered case the row count is still reported, but the view stays at 60 because the
    // owner took over the scrolling.
    EXPECT_EQ(menu->scroll, c.scroll);
    delete menu;
  }
}

// The stick has to pass a high threshold, not just leave the dead zone, before it counts as a
// direction. When both axes are pushed the larger one decides, and a button takes precedence over
// the stick.
TEST_F(InputTest, PadSticksAndButtons) {
  struct case_t {
    const char* name;
    int32_t x, y;
    // Index into the pad's button array; -1 presses none.
    int button;
    int32_t expected;
  };
  const case_t cases[] = {
      {"stick down", 0, 950, -1, kMenuDown},
      {"stick up", 0, -950, -1, kMenuUp},
      {"stick left", -950, 0, -1, kMenuLeft},
      {"larger axis wins", 950, 600, -1, kMenuRight},
      {"inside the dead zone", 400, 0, -1, -1},
      {"between dead zone and 90 percent", 800, 0, -1, -1},
      {"button 0", 0, 0, 0, kMenuDecide},
      {"button 2", 0, 0, 2, kMenuCancel},
      {"button 6 over the stick", 0, 950, 6, kMenuPageUp},
      {"button 5", 0, 0, 5, kMenuPageDown},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_t recorder;
    CMenu* menu = make(recorder, 10);
    menu->Activate();
    menu->current = 4;
    recorder.heard.clear();
    input->device_flags = DIAPP_PAD;
    input->pad_state.stick_x = c.x;
    input->pad_state.stick_y = c.y;
    // DirectInput marks a pressed button by the high bit of its byte.
    if (c.button >= 0) input->pad_state.js.rgbButtons[c.button] = 0x80;
    update();
    // Only the first event is compared, since a move code is followed by the cursor code it
    // causes.
    const std::vector<int32_t> events = recorder.events();
    if (c.expected < 0)
      EXPECT_TRUE(events.empty());
    else
      EXPECT_EQ(events.empty() ? -1 : events.front(), c.expected);
    // The neutral pad is polled once, so the next case begins with a fresh press rather than a
    // held one.
    input->pad_state = DIPadState{};
    update();
    delete menu;
  }
}

// The content is 300 tall in a view of 90, so the scroll range is 210. Dragging by 20 of the 40
// pixels of travel gives 105. Without smooth scrolling that 3.5 rows becomes four whole rows, or
// 120. In both cases row 4, starting at 120, is the first row fully in view, and the cursor is
// pulled from row 0 to it.
TEST_F(InputTest, ThumbDragScrollsAndMovesTheCursor) {
  struct case_t {
    int32_t flags;
    int32_t scroll, current;
  };
  for (const case_t& c : {case_t{0, 120, 4}, case_t{kMenuSmoothScroll, 105, 4}}) {
    recorder_t recorder;
    CMenu* menu = make(recorder, 10, c.flags);
    menu->height_override = 90;
    CMenu::Layout(menu);
    menu->Activate();
    const LONG top = menu->inner.top;
    // A thumb 50 tall in a 90-tall frame: 40 pixels of travel.
    menu->thumb_region = RECT{1000, top, 1010, top + 50};
    mouse_x = 1005;
    // Gripped ten pixels below the thumb's top. The press alone must not scroll; only the distance
    // moved from the grip counts.
    mouse_y = top + 10;
    button(0);
    update();
    EXPECT_EQ(menu->scroll, 0);
    mouse_y = top + 30;
    update();
    EXPECT_EQ(menu->scroll, c.scroll);
    EXPECT_EQ(menu->current, c.current);
    button(0, false);
    update();
    delete menu;
  }
}

// With no travel left, the ratio of drag to travel would divide by zero. The content is still
// taller than the view, so a scroll of 0 shows that the drag was ignored.
TEST_F(InputTest, AThumbAsTallAsItsTrackDoesNotScroll) {
  recorder_t recorder;
  CMenu* menu = make(recorder, 10);
  menu->height_override = 90;
  CMenu::Layout(menu);
  menu->Activate();
  menu->thumb_region = RECT{1000, menu->outer.top, 1010, menu->outer.bottom};
  mouse_x = 1005;
  mouse_y = menu->outer.top + 40;
  button(0);
  update();
  mouse_y += 20;
  update();
  EXPECT_EQ(menu->scroll, 0);
}

// The menu's tick falls back to 0 after a frame unless the owner answers kMenuUpdated. The second
// check expects 0.125 and not 0.25, because the first step was already dropped.
TEST_F(InputTest, UpdatedCodeKeepsTheStep) {
  recorder_t recorder;
  CMenu* menu = make(recorder, 2);
  menu->Activate();
  update(0.125);
  EXPECT_EQ(menu->tick, 0.0);
  recorder.answers[kMenuUpdated] = 1;
  update(0.125);
  EXPECT_EQ(menu->tick, 0.125);
}

TEST_F(InputTest, BalloonAppearsWhenTheCountdownRunsOut) {
  // The setting is in milliseconds while update takes seconds: three steps of 0.125 reach 375 and
  // show nothing, the fourth reaches 500 and shows the text.
  AppSettings.BalloonTime = 500;
  recorder_t recorder;
  CMenu* menu = make(recorder, 2);
  menu->At(0)->balloon = "help";
  menu->Activate();
  for (int i = 0; i < 3; ++i) update(0.125);
  EXPECT_TRUE(balloon_texts.empty());
  update(0.125);
  EXPECT_EQ(balloon_texts, (std::vector<std::string>{"help"}));
  // Balloons switched off: none.
  CMenu::HideBalloon();
  AppSettings.BalloonEnable = 0;
  // Six steps last 0.75 seconds, longer than the countdown, so the unchanged count is due to the
  // switch and not to a short wait.
  for (int i = 0; i < 6; ++i) update(0.125);
  EXPECT_EQ(balloon_texts.size(), 1u);
}

// Moving the pointer onto a row of an inactive menu activates that menu and takes the row as
// current. The menu left behind hears a cursor code of -1.
TEST_F(InputTest, HoverMakesAnotherMenuActive) {
  recorder_t first_recorder, second_recorder;
  CMenu* first = make(first_recorder, 3, 0, 100);
  CMenu* second = make(second_recorder, 3, 0, 400);
  first->Activate();
  // 35 pixels below the inner top is five pixels into row 1.
  move_pointer(second->inner.left + 3, second->inner.top + 30 + 5);
  EXPECT_EQ(CMenu::Active(), second);
  EXPECT_EQ(second->current, 1);
  EXPECT_EQ(second_recorder.arguments(kMenuPointerOver).size(), 1u);
  EXPECT_EQ(second_recorder.arguments(kMenuCursor).back(), 1);
  EXPECT_EQ(first_recorder.arguments(kMenuCursor).back(), -1);
  // Over a disabled row the cursor stays where it is.
  second->At(2)->flags |= kMenuItemDisabled;
  move_pointer(second->inner.left + 3, second->inner.top + 60 + 5);
  EXPECT_EQ(second->current, 1);
}

// Hover does not change the active menu when that menu is modal, or when the menu under the
// pointer is passive or hidden.
TEST_F(InputTest, ModalOrPassiveMenusHoldTheHover) {
  struct case_t {
    const char* name;
    int32_t first_flags, second_flags;
  };
  for (const case_t& c :
       {case_t{"active is modal", kMenuModal, 0}, case_t{"other is passive", 0, kMenuPassive},
        case_t{"other is hidden", 0, kMenuHidden}}) {
    SCOPED_TRACE(c.name);
    recorder_t first_recorder, second_recorder;
    CMenu* first = make(first_recorder, 3, c.first_flags, 100);
    CMenu* second = make(second_recorder, 3, c.second_flags, 400);
    first->Activate();
    move_pointer(second->inner.left + 3, second->inner.top + 5);
    EXPECT_EQ(CMenu::Active(), first);
    // Both menus go before their recorders leave scope, and the next case starts from an empty
    // list.
    CMenu::DeleteAll();
  }
}

TEST_F(InputTest, HoverArgumentPacksThePointer) {
  recorder_t recorder;
  CMenu* menu = make(recorder, 2);
  menu->Activate();
  move_pointer(menu->inner.left + 7, menu->inner.top + 3);
  // The y coordinate fills the high 16 bits and x the low 16. The sum is done unsigned and then
  // narrowed to 32 bits signed, so that a set top bit would widen to a negative argument.
  const uint32_t packed = static_cast<uint32_t>(menu->inner.top + 3) << 16 | (menu->inner.left + 7);
  EXPECT_EQ(recorder.arguments(kMenuPointerOver), (std::vector<intptr_t>{static_cast<int32_t>(packed)}));
}

}  // namespace list_menu_input_test
}  // namespace list_menu_test
