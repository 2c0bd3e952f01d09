// Keyboard and pad navigation of the title: neighbours, keys, Page Up and
// Page Down, and the pad's posted keys.
#include <gtest/gtest.h>

#include "title_fixture.h"

namespace cursor_test {

using title_test::item_record_t;
using title_test::posted_t;
using title_test::TitleTest;

constexpr UINT kMove = 0x0200, kLeftDown = 0x0201, kLeftUp = 0x0202, kRightDown = 0x0204, kRightUp = 0x0205,
               kKeyDown = 0x0100;
constexpr int32_t kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

// A plus of items (100 × 50 each): centre, one left, one right, one above
// and one below, and a far one off to the lower right that overlaps none.
class TitleCursor : public TitleTest {
 protected:
  // The fourth value of a record varies what the item offers: the tests below expect 1002 to give
  // a target bound to key 34, and -1 to give no target.
  void SetUp() override {
    TitleTest::SetUp();
    ASSERT_TRUE(
        add({item_record_t(0, 300, 300, 1), item_record_t(1, 100, 300, 2), item_record_t(2, 500, 300, 3),
             item_record_t(3, 300, 100, 4), item_record_t(4, 300, 500, 5), item_record_t(5, 900, 650, 1002),
             item_record_t(6, 700, 100, -1)}));
    BuildCursorTargets(state());
  }
  // Where a key takes the pointer from (x, y): the target's index, −1 none.
  int32_t key_from(LONG x, LONG y, int32_t key) {
    // Emptied first, so that after the call the list holds just the messages of this one key.
    services.posted.clear();
    if (!state().cursor.Key({x, y}, key)) return -1;
    for (size_t i = 0; i < state().cursor.targets.size(); ++i) {
      const RECT& r = state().cursor.targets[i].rect;
      // A target is recognised by where the pointer lands: the middle of its width and one pixel
      // above its bottom edge. For the centre item, 300 to 400 by 300 to 350, that is (350, 349).
      if (services.pointer.x == (r.left + r.right) / 2 && services.pointer.y == r.bottom - 1)
        return int32_t(i);
    }
    // The key was accepted but the pointer rests on no target. This differs from -1, so a wrong
    // landing place can't pass for an ignored key.
    return -2;
  }
};

TEST_F(TitleCursor, TargetsSkipItemsThatCannotBeChosen) {
  // Seven items were added; the one with -1 is left out, which makes six. The centre item's point
  // is the middle of its rectangle, 300 + 50 and 300 + 25.
  ASSERT_EQ(state().cursor.targets.size(), 6u);
  EXPECT_EQ(state().cursor.targets[0].x, 350);
  EXPECT_EQ(state().cursor.targets[0].y, 325);
  EXPECT_EQ(state().cursor.targets[5].key, 34);
}

TEST_F(TitleCursor, Neighbours) {
  struct case_t {
    int32_t target;
    int32_t left, up, right, down;
  };
  const case_t cases[] = {
      {0, 1, 3, 2, 4},  // the centre: overlapping neighbours all round
      {1, 1, 3, 0, 4},  // nothing further left: itself; up and down by the nearest
      {2, 0, 3, 5, 4},  // right of it only the far one, which overlaps nothing
      {5, 2, 2, 5, 5},
  };
  for (const case_t& c : cases) {
    const CursorTarget& t = state().cursor.targets[size_t(c.target)];
    // The neighbour order left, up, right, down is also the order of the key codes 37 to 40.
    EXPECT_EQ(t.neighbour[0], c.left) << c.target;
    EXPECT_EQ(t.neighbour[1], c.up) << c.target;
    EXPECT_EQ(t.neighbour[2], c.right) << c.target;
    EXPECT_EQ(t.neighbour[3], c.down) << c.target;
  }
}

TEST_F(TitleCursor, ArrowsMoveThePointerAndPostAMove) {
  // The start point (350, 320) lies inside the centre item, so the answers are that target's
  // neighbours from the table above.
  EXPECT_EQ(key_from(350, 320, kLeft), 1);
  ASSERT_EQ(services.posted.size(), 1u);
  EXPECT_EQ(services.posted[0].message, kMove);
  EXPECT_EQ(key_from(350, 320, kDown), 4);
  // Outside every target: the nearest in the direction, else the nearest of all.
  EXPECT_EQ(key_from(1200, 700, kLeft), 5);
  // Target 5 ends at x = 1000, so nothing lies to the right of 1200 and the nearest of all is
  // taken.
  EXPECT_EQ(key_from(1200, 700, kRight), 5);
  // Target 1 wins over target 3 by straight-line distance to the centres: 150² + 325² = 128125
  // against 350² + 125² = 138125.
  EXPECT_EQ(key_from(0, 0, kUp), 1) << "nothing above: the nearest of all";
  EXPECT_EQ(key_from(350, 320, 65), -1) << "other keys do nothing";
}

TEST_F(TitleCursor, ReturnEscapeAndBoundPageKeysClick) {
  state().cursor.Key({0, 0}, 13);
  // Return and Escape click where the pointer already is: no move is posted before the button
  // messages.
  EXPECT_EQ(services.posted, (std::vector<posted_t>{{kLeftDown, 0}, {kLeftUp, 0}}));
  services.posted.clear();
  state().cursor.Key({0, 0}, 27);
  EXPECT_EQ(services.posted, (std::vector<posted_t>{{kRightDown, 0}, {kRightUp, 0}}));
  services.posted.clear();
  EXPECT_EQ(key_from(0, 0, 34), 5);
  // The move must come before the click, so that the click falls on the item bound to the key.
  EXPECT_EQ(services.posted, (std::vector<posted_t>{{kMove, 0}, {kLeftDown, 0}, {kLeftUp, 0}}));
  EXPECT_EQ(key_from(0, 0, 33), -1) << "no item bound to Page Up";
}

TEST_F(TitleTest, OneItemKeepsThePointerOnIt) {
  ASSERT_TRUE(add({item_record_t(0, 300, 300, 1)}));
  BuildCursorTargets(state());
  for (int32_t key : {kLeft, kUp, kRight, kDown}) {
    // Each direction starts again from a point inside the item but away from its resting place, so
    // the check shows that the key moved the pointer and did not just leave it there.
    services.pointer = {310, 310};
    ASSERT_TRUE(state().cursor.Key(services.pointer, key));
    EXPECT_EQ(services.pointer.x, 350);
    EXPECT_EQ(services.pointer.y, 349);
  }
}

// Keeps just the key-down messages, so pointer moves and clicks in the same list don't disturb the
// comparison.
std::vector<WPARAM> keys_posted(const title_test::recording_services_t& services) {
  std::vector<WPARAM> keys;
  for (const posted_t& p : services.posted)
    if (p.message == kKeyDown) keys.push_back(p.wparam);
  return keys;
}

TEST_F(TitleTest, StickRepeatsAfterTheFirstDelayThenAtTheInterval) {
  services.pad.pad_present = true;
  services.pad.threshold = 1000;
  // The delays and the frame time are exact binary fractions, so the sums of times can be compared
  // with EXPECT_EQ without a tolerance.
  services.pad.first_delay = 0.5;
  services.pad.repeat_interval = 0.25;
  services.pad.x = 900;  // exactly at 9/10 of the threshold
  std::vector<double> times;
  double now = 0;
  for (int frame = 0; frame < 12; ++frame, now += 0.125) {
    services.posted.clear();
    TitlePadInput(0.125);
    if (!keys_posted(services).empty()) {
      EXPECT_EQ(keys_posted(services), std::vector<WPARAM>{kRight});
      times.push_back(now);
    }
  }
  ASSERT_GE(times.size(), 3u);
  // The delay of 0.5 is used up after four frames of 0.125 and the fifth posts the key: 5 × 0.125
  // = 0.625. The interval of 0.25 likewise takes two frames and one more, 0.375.
  EXPECT_EQ(times[1] - times[0], 0.625) << "the first delay, then the frame that finds it run out";
  EXPECT_EQ(times[2] - times[1], 0.375) << "then the repeat interval";

  services.pad.x = 899;
  services.posted.clear();
  // Twenty frames of 0.05 make a full second, longer than the first delay and one interval
  // together, so a repeat that was still running would show.
  for (int frame = 0; frame < 20; ++frame) TitlePadInput(0.05);
  EXPECT_TRUE(keys_posted(services).empty()) << "inside the dead zone";
}

TEST_F(TitleTest, PadAndWheelKeys) {
  struct case_t {
    const char* what;
    void (*set)(title_pad_poll_t&);
    std::vector<WPARAM> keys;
  };
  const case_t cases[] = {
      {"wheel forward", [](title_pad_poll_t& p) { p.wheel = 120; }, {kUp}},
      {"wheel backward", [](title_pad_poll_t& p) { p.wheel = -120; }, {kDown}},
      {"diagonal: the larger deflection",
       [](title_pad_poll_t& p) {
         p.pad_present = true;
         p.x = -1000;
         p.y = 950;
       },
       {kLeft}},
      {"equal deflections: horizontal",
       [](title_pad_poll_t& p) {
         p.pad_present = true;
         p.x = 1000;
         p.y = -1000;
       },
       {kRight}},
      {"button 0", [](title_pad_poll_t& p) { p.pad_pushed[0] = true; }, {13}},
      {"numpad enter", [](title_pad_poll_t& p) { p.numpad_enter = true; }, {13}},
      {"button 2", [](title_pad_poll_t& p) { p.pad_pushed[2] = true; }, {27}},
      {"space", [](title_pad_poll_t& p) { p.space = true; }, {27}},
      {"side button 1", [](title_pad_poll_t& p) { p.side_button[0] = true; }, {33}},
      {"button 6", [](title_pad_poll_t& p) { p.pad_pushed[6] = true; }, {33}},
      {"button 7", [](title_pad_poll_t& p) { p.pad_pushed[7] = true; }, {34}},
  };
  for (const case_t& c : cases) {
    // Repeat state is kept between calls of TitlePadInput; without the reset a direction from the
    // case before could hold back the key expected here.
    ResetTitlePadInput();
    services.pad = title_pad_poll_t{};
    c.set(services.pad);
    services.posted.clear();
    TitlePadInput(0.016);
    EXPECT_EQ(keys_posted(services), c.keys) << c.what;
  }
}

}  // namespace
