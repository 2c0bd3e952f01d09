// The "Title" process: pointer sequences as window messages, the choice and
// its label call, the hand-over to scripts, the adding of items, animations
// and the memory scenes.
#include <gtest/gtest.h>

#include <cmath>

#include "system/title_draw.h"
#include "title_fixture.h"

namespace title_process_test {

using title_layout = title_item_layout;
using title_test::animation_record_t;
using title_test::item_record_t;
using title_test::TitleTest;

// Runs the title process against recorded services, feeding it window messages and timed updates.
// A message changes the title state at once, storing a result and marking an item as chosen; the
// label call, the backdrop capture and the end of the process wait for the next Update. Tests
// therefore often check twice, before and after an Update. Further tests evaluate item animations
// directly, without a process, by advancing the clock and asking for the look.
constexpr UINT kMove = 0x0200, kLeftDown = 0x0201, kLeftUp = 0x0202, kRightDown = 0x0204, kRightUp = 0x0205,
               kKeyDown = 0x0100;

// Two choosable items side by side (results 1 and 2, labels "a" and "b")
// and one that cannot be chosen with a right value, over them all.
class TitleProcess : public TitleTest {
 protected:
  // Items are added between InitTitle and EndAddTitleItem, and the process starts last. Clearing
  // the results drops anything stored so far, so a test sees just its own.
  void SetUp() override {
    TitleTest::SetUp();
    InitTitle();
    ASSERT_TRUE(add({item_record_t(1, 0, 0, 1).set(title_layout::label, "a"),
                     item_record_t(2, 200, 0, 2).set(title_layout::label, "b"),
                     item_record_t(3, 400, 0, -1).set(title_layout::right_value, 9)}));
    EndAddTitleItem();
    ExecTitle();
    ASSERT_NE(CurrentTitleProcess(), nullptr);
    services.results.clear();
  }
  // Processes go before the base fixture takes down what they work with.
  void TearDown() override {
    CProcess::PopAll();
    TitleTest::TearDown();
  }
  // The position travels through services.pointer, with lparam left at 0, so the process must ask
  // its services where the pointer is. A return of 0 means the message was taken, 1 that it was
  // passed on.
  LRESULT send(UINT message, LONG x, LONG y, WPARAM wparam = 0) {
    services.pointer = {x, y};
    return CurrentTitleProcess()->WindowMessage(nullptr, message, wparam, 0);
  }
  void click(LONG x, LONG y) {
    send(kLeftDown, x, y);
    send(kLeftUp, x, y);
  }
};

TEST_F(TitleProcess, ExecSetsResultOnceAndMakesOneProcess) {
  // SetUp has already called ExecTitle once, so this is the second call.
  ExecTitle();
  EXPECT_EQ(CProcess::Count(), 1u);
  EXPECT_TRUE(CProcess::IsTop("Title"));
  EXPECT_TRUE(services.results.empty()) << "a second exec does nothing";
}

TEST_F(TitleProcess, HoverSetsTheCursorKindAndSoundsOnlyForChoosableItems) {
  EXPECT_EQ(send(kMove, 10, 10), 0);
  EXPECT_EQ(state().hovered, 0);
  EXPECT_EQ(services.cursor_kind, 2);
  send(kMove, 20, 10);
  EXPECT_EQ(services.sounds, std::vector<std::string>{"se004"}) << "same item: no second sound";
  send(kMove, 210, 10);
  // This item has result -1: it becomes the hovered one, but the cursor kind returns to 1 and no
  // sound is added.
  send(kMove, 410, 10);
  EXPECT_EQ(state().hovered, 2);
  EXPECT_EQ(services.cursor_kind, 1);
  send(kMove, 900, 600);
  EXPECT_EQ(state().hovered, -1);
  EXPECT_EQ(services.sounds, (std::vector<std::string>{"se004", "se004"}));
}

TEST_F(TitleProcess, ClickChoosesAndTheNextUpdateCallsTheLabelAndCaptures) {
  click(10, 10);
  EXPECT_EQ(state().pressed, 0);
  EXPECT_EQ(state().chosen, 0);
  // The stored result is the item's own value 1, while pressed and chosen hold its index 0.
  EXPECT_EQ(services.results, std::vector<int32_t>{1});
  EXPECT_EQ(services.sounds, std::vector<std::string>{"se001"});
  CurrentTitleProcess()->Update(1.0 / 60);
  EXPECT_EQ(services.calls, std::vector<std::string>{"title:a"});
  EXPECT_EQ(state().last_called, 0);
  // Update clears the choice after the call and remembers it in last_called, which is why the
  // second Update calls nothing.
  EXPECT_EQ(state().chosen, -1);
  EXPECT_EQ(services.captures, std::vector<std::string>{"BG"});
  CurrentTitleProcess()->Update(1.0 / 60);
  EXPECT_EQ(services.calls.size(), 1u) << "called once";
}

// A choice needs the press and the release on the same item. The release still updates the hover,
// wherever it lands.
TEST_F(TitleProcess, ReleasesAwayFromThePressedItemChooseNothing) {
  send(kLeftDown, 10, 10);
  send(kLeftUp, 900, 600);
  EXPECT_EQ(state().press_candidate, -1);
  EXPECT_EQ(state().chosen, -1);
  EXPECT_EQ(state().hovered, -1);

  send(kLeftDown, 10, 10);
  send(kLeftUp, 210, 10);
  EXPECT_EQ(state().chosen, -1) << "another item is not the one pressed";
  EXPECT_EQ(state().hovered, 1) << "but it becomes the hovered one";
  EXPECT_TRUE(services.results.empty());

  click(410, 10);
  EXPECT_EQ(state().chosen, -1) << "an item with result −1 is never chosen";
}

TEST_F(TitleProcess, RightPressesUseTheRightValueUntilTheGuard) {
  send(kRightDown, 10, 10);
  EXPECT_EQ(state().chosen, -1) << "no right value";
  send(kRightDown, 410, 10);
  EXPECT_EQ(state().chosen, 2);
  EXPECT_EQ(services.results, std::vector<int32_t>{9});
  EXPECT_EQ(services.sounds, std::vector<std::string>{"se002"});
  // No Update runs in this test, so the choice is cleared by hand to make the next one visible.
  state().chosen = -1;
  state().right_guard = true;
  send(kRightDown, 410, 10);
  EXPECT_EQ(state().chosen, -1);
  // Releasing the right button is what lifts the guard; the press after it chooses again.
  send(kRightUp, 410, 10);
  send(kRightDown, 410, 10);
  EXPECT_EQ(state().chosen, 2);
}

TEST_F(TitleProcess, BusyTimeIgnoresLeftPressesAndKeys) {
  ActiveMouse();
  EXPECT_DOUBLE_EQ(TitleBusyTime, 0.1);
  click(10, 10);
  EXPECT_EQ(state().chosen, -1);
  send(kKeyDown, 10, 10, 13);
  EXPECT_TRUE(services.posted.empty());
  // The step of 0.2 is longer than the 0.1 left, and the busy time stops at 0 instead of going
  // negative.
  CurrentTitleProcess()->Update(0.2);
  EXPECT_EQ(TitleBusyTime, 0);
  EXPECT_EQ(send(kKeyDown, 10, 10, 13), 1) << "keys are never taken";
  // Return is turned into two posted messages, yet the key message itself still reports 1.
  EXPECT_EQ(services.posted.size(), 2u) << "Return clicks";
  click(10, 10);
  EXPECT_EQ(state().chosen, 0);
}

TEST_F(TitleProcess, NothingIsTakenWhileSuspendedOrInTheMemoryMenu) {
  services.suspended = true;
  EXPECT_EQ(send(kMove, 10, 10), 1);
  services.suspended = false;
  services.memory_open = true;
  EXPECT_EQ(send(kLeftDown, 10, 10), 1);
  EXPECT_EQ(state().hovered, -1);
}

TEST_F(TitleProcess, UnderAnotherProcessItDrawsOnceCapturesAndSleepsUntilActiveMouse) {
  // The new process lies above the title, so the title is no longer on top when it updates.
  CProcess* above = new CProcess("Script");
  CTitleProcess* title = CurrentTitleProcess();
  title->Update(1.0 / 60);
  EXPECT_EQ(services.captures, std::vector<std::string>{"BG"});
  EXPECT_FALSE(title->IsUpdateEnabled());
  EXPECT_FALSE(title->IsDrawEnabled());
  // This is the way back from sleep: it switches both updating and drawing on again.
  ActiveMouse();
  EXPECT_TRUE(title->IsUpdateEnabled());
  EXPECT_TRUE(title->IsDrawEnabled());
  above->Release();
}

TEST_F(TitleProcess, FastForwardAndTheTypedWord) {
  // The record lasts 100 seconds, so it is still running after the speeded step of 0.5 × 10 = 5.
  state().items[0]->animations.push_back({1, 1, 0, 100, 0, 1, 1, 0, {10, 0, 0, 0}});
  services.fast_forward = true;
  CurrentTitleProcess()->Update(0.5);
  EXPECT_FLOAT_EQ(state().items[0]->animations[0].elapsed, 5.0f) << "ten times the step";
  EXPECT_DOUBLE_EQ(state().hover_time, 5.0);

  Title().flag_bits = {0, 3};
  services.typed = "brackwid";
  CurrentTitleProcess()->Update(0.1);
  EXPECT_EQ(Title().flag_bits, (std::vector<uint8_t>{255, 255})) << "every flag seen";
}

TEST_F(TitleProcess, ExitRequestCapturesAndEndsTheProcess) {
  // This only files a request. The process and its state are still there until the Update below.
  ExitTitle();
  CurrentTitleProcess()->Update(1.0 / 60);
  EXPECT_EQ(CurrentTitleProcess(), nullptr);
  EXPECT_EQ(CProcess::Count(), 0u);
  EXPECT_EQ(CurrentTitleState(), nullptr) << "freed with the process";
  EXPECT_EQ(services.captures, std::vector<std::string>{"BG"});
  ActiveMouse();  // without a process: only the rest of its work
  EXPECT_DOUBLE_EQ(TitleBusyTime, 0.1);
}

TEST_F(TitleProcess, EndAddTitleItemReplacesKeptItemsOnlyWhenSomethingWasAdded) {
  send(kMove, 10, 10);
  // An empty pair of calls keeps the items but still drops the hover, which was on item 0.
  BeginAddTitleItem();
  EndAddTitleItem();
  EXPECT_EQ(state().items.size(), 3u) << "nothing added: the old items stay";
  EXPECT_EQ(state().hovered, -1);

  BeginAddTitleItem();
  // Adding one record is enough to replace the three kept items, and the cursor targets are
  // rebuilt to match.
  ASSERT_TRUE(add({item_record_t(8, 600, 0, 1001)}));
  EndAddTitleItem();
  ASSERT_EQ(state().items.size(), 1u);
  EXPECT_EQ(state().items[0]->id, 8);
  ASSERT_EQ(state().cursor.targets.size(), 1u);
  EXPECT_EQ(state().cursor.targets[0].key, 33);
}

TEST_F(TitleProcess, InitTitleReleasesTheProcessAndStartsEmpty) {
  InitTitle();
  EXPECT_EQ(CurrentTitleProcess(), nullptr);
  EXPECT_EQ(CProcess::Count(), 0u);
  ASSERT_NE(CurrentTitleState(), nullptr);
  EXPECT_TRUE(state().items.empty());
}

TEST_F(TitleProcess, MemoryMenuOfAnEntry) {
  Title().names = {"scene_a+scene_b+scene_c", "single"};
  // Bit n belongs to the nth name of the entry: 0b101 has bits 0 and 2 set, so the first and third
  // scenes are open and the second is locked.
  Title().flag_bits = {0b101, 0};
  const char* texts[8] = {"one", "two", "three", nullptr, nullptr, nullptr, nullptr, nullptr};
  MeMenu(0, texts);
  ASSERT_TRUE(services.memory_open);
  ASSERT_EQ(services.memory_entries.size(), 3u);
  EXPECT_TRUE(services.memory_entries[0].enabled);
  EXPECT_FALSE(services.memory_entries[1].enabled);
  EXPECT_EQ(services.memory_entries[2].text, "three");

  services.memory_choice = 2;
  CurrentTitleProcess()->Update(1.0 / 60);
  EXPECT_EQ(services.results, std::vector<int32_t>{2});
  EXPECT_EQ(services.calls, std::vector<std::string>{"title:_mecall"});
  EXPECT_FALSE(services.memory_open);
  // The index picks a name from the entry opened last: 2 is scene_c, and 3 is past its three
  // names.
  EXPECT_TRUE(MeCall(2, "go"));
  EXPECT_EQ(services.calls.back(), "scene_c:go");
  EXPECT_FALSE(MeCall(3, "go"));

  // One name: chosen at once, called on the next update.
  MeMenu(1, texts);
  EXPECT_FALSE(services.memory_open);
  CurrentTitleProcess()->Update(1.0 / 60);
  EXPECT_EQ(services.results.back(), 0);
  EXPECT_EQ(services.calls.back(), "title:_mecall");
}

// Without the gallery labels the call is refused. With them, entry 0 goes to the label of its
// first name, cg01; entry 1 has no label of its own and falls back to normal; entry 2 does not
// exist. Refused calls leave no trace in the recorded list.
TEST_F(TitleProcess, CallVisualNeedsTheGalleryScript) {
  Title().names = {"cg01+cg02", "cg09"};
  EXPECT_FALSE(CallVisual(0));
  services.labels = {"title_cg:normal", "title_cg:cg01"};
  EXPECT_TRUE(CallVisual(0));
  EXPECT_TRUE(CallVisual(1));
  EXPECT_FALSE(CallVisual(2));
  EXPECT_EQ(services.calls, (std::vector<std::string>{"title_cg:cg01", "title_cg:normal"}));
}

// The look of one item at a given time, with one animation record.
struct look_case_t {
  const char* what;
  animation_record_t animation;
  double time;
  int32_t look;
  // Members left out of a case keep the defaults of title_look_t.
  title_look_t expected;
};

// The numbers follow from the share of the duration that has passed. At 1.0 of 2 seconds a linear
// move gives 100 × 0.5 = 50 and -50 × 0.5 = -25. The squared scale has share 0.25, so it goes from
// 1 towards 3 and 5 and reaches 1 + 2 × 0.25 = 1.5 and 1 + 4 × 0.25 = 2. The quarter rotation is
// at 0.125 of a turn, on top of one whole turn.
TEST_F(TitleTest, AnimationsAtGivenTimes) {
  const look_case_t cases[] = {
      {"move halfway, linear", {1, 1, 0, 2, 1, 0, 100, -50}, 1.0, 0, {50, -25}},
      {"before its start", {1, 1, 1, 2, 1, 0, 100, -50}, 0.5, 0, {0, 0}},
      {"reverse holds the start value before its start", {1, 1, 1, 2, 1, 1, 100, 0}, 0.5, 0, {100, 0}},
      {"reverse is gone once finished", {1, 1, 0, 1, 1, 1, 100, 0}, 2.0, 0, {0, 0}},
      {"scale, square", {1, 2, 0, 2, 9, 0, 3, 5}, 1.0, 0, {0, 0, 1.5f, 2}},
      {"colour, entry 3 at its middle",
       {1, 4, 0, 2, 3, 0, 0, 0, 0, 0},
       1.0,
       0,
       {0, 0, 1, 1, 0, {.5f, .5f, .5f, .5f}}},
      {"rotation", {1, 3, 0, 2, 1, 0, 0.25f}, 1.0, 0, {0, 0, 1, 1, 1.125f * 6.2831855f}},
      {"pressed look only", {1, 1, 0, 2, 1, 0, 100, 0, 0, 0, 2}, 1.0, 0, {0, 0}},
      {"pressed look", {1, 1, 0, 2, 1, 0, 100, 0, 0, 0, 2}, 1.0, 2, {50, 0}},
      {"reversed rotation with a root entry: no NaN",
       {1, 3, 0, 2, 4, 1, 1},
       1.0,
       0,
       {0, 0, 1, 1, 6.2831855f}},
  };
  for (const look_case_t& c : cases) {
    // Each case starts from an empty list, so items[0] is the item just added.
    state().items.clear();
    ASSERT_TRUE(add({item_record_t(1, 0, 0, 1)}, {c.animation}));
    AdvanceTitleAnimations(state(), c.time);
    const title_look_t look = EvaluateTitleLook(*state().items[0], c.look);
    EXPECT_FLOAT_EQ(look.offset_x, c.expected.offset_x) << c.what;
    EXPECT_FLOAT_EQ(look.offset_y, c.expected.offset_y) << c.what;
    EXPECT_FLOAT_EQ(look.scale_x, c.expected.scale_x) << c.what;
    EXPECT_FLOAT_EQ(look.scale_y, c.expected.scale_y) << c.what;
    EXPECT_NEAR(look.angle, c.expected.angle, 1e-5) << c.what;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(look.colour[k], c.expected.colour[k], 1e-6) << c.what;
  }
}

// A run is a row of neighbouring records of one kind; here the scale record splits the moves into
// two runs. At half time the moves stand at 5, 10 and 20. The last run gives 20, and with it
// removed the first run gives 5, not the 10 of its second record.
TEST_F(TitleTest, TheFirstActiveRecordOfARunWinsAndALaterRunOverrides) {
  ASSERT_TRUE(add(
      {item_record_t(1, 0, 0, 1)},
      {{1, 1, 0, 2, 1, 0, 10}, {1, 1, 0, 2, 1, 0, 20}, {1, 2, 0, 2, 1, 0, 3, 3}, {1, 1, 0, 2, 1, 0, 40}}));
  AdvanceTitleAnimations(state(), 1.0);
  const title_look_t look = EvaluateTitleLook(*state().items[0], 0);
  EXPECT_FLOAT_EQ(look.offset_x, 20) << "the later run of moves overrides the first";
  EXPECT_FLOAT_EQ(look.scale_x, 2);
  state().items[0]->animations.pop_back();
  EXPECT_FLOAT_EQ(EvaluateTitleLook(*state().items[0], 0).offset_x, 5)
      << "the second record of a run is skipped";
}

// Factors are limited to 0 to 1 and rounded to the nearest byte: 0.625 × 255 = 159.375 gives 159,
// and 127.5 goes up to 128. NaN has to be caught as well, and gives 0.
TEST(TitleColour, FactorsToBytes) {
  EXPECT_EQ(TitleColourByte(1.5f), 255);
  EXPECT_EQ(TitleColourByte(1.0f), 255);
  EXPECT_EQ(TitleColourByte(0.0f), 0);
  EXPECT_EQ(TitleColourByte(-2.0f), 0);
  EXPECT_EQ(TitleColourByte(0.5f), 128);
  EXPECT_EQ(TitleColourByte(0.625f), 159);
  EXPECT_EQ(TitleColourByte(std::nanf("")), 0);
}

}  // namespace
