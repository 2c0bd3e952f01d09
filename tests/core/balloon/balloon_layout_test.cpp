#include "core/balloon/balloon_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace balloon_layout_test {

using namespace plovik::balloon;

std::array<int32_t, 4> as_array(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

struct lines_case_t {
  const char* text;
  int32_t longest;
  int32_t count;
};

TEST(BalloonTextLines, LinesEndAtLineFeedsAndSlashesAndCodesAreNotCounted) {
  const lines_case_t cases[] = {
      {"ab/cd", 2, 2},
      {"a[bc]d", 2, 1},              // only the outer letters count
      {"", 0, 1},                    // an empty text is one line
      {"abc\n", 3, 2},               // a trailing separator adds an empty line
      {"x/yyy\nzz", 3, 3},           // the longest line wins
      {"[FF0000]red[]/b", 3, 2},     // colour codes and empty codes
      {"ab]cd", 4, 1},               // a stray closing bracket is not counted
      {"ab[cd/ef", 2, 2},            // an unclosed code counts nothing after it
      {"\x82\xA0\x82\xA2/u", 4, 2},  // two kana are four bytes
      {"\x81\x5B\x81\x5D", 4, 1},    // trail bytes that look like brackets are text
      {"\x81\x5B/\x82\xA0\x82\xA0\x82\xA0", 6, 2},
  };
  for (const lines_case_t& c : cases) {
    const text_lines_t lines = CountTextLines(c.text);
    EXPECT_EQ(lines.longest, c.longest) << c.text;
    EXPECT_EQ(lines.count, c.count) << c.text;
  }
  EXPECT_EQ(CountTextLines(nullptr).count, 1);
}

TEST(BalloonTextLines, TheMeasuredCopyLosesCodesAndSeparators) {
  const std::pair<const char*, const char*> cases[] = {
      {"a[bc]d", "ad"},
      {"ab/cd\nef", "abcdef"},
      {"ab[cd", "ab"},        // an unclosed code takes the rest
      {"[x\x81\x5D]y", "y"},  // the trail byte 0x5D does not close the code
      {"\x81\x5Bq", "\x81\x5Bq"},
      {"[]", ""},
  };
  std::string out = "stale";
  for (const auto& [text, expected] : cases) {
    StripForMeasure(text, &out);
    EXPECT_EQ(out, expected) << text;
  }
}

TEST(BalloonBox, FramedBoxesAreSizedAndPlacedOnTheAnchor) {
  const cell_size_t cell = CellSizeOf(35, 33);  // integer division: 8 x 8
  ASSERT_EQ(cell.width, 8);
  ASSERT_EQ(cell.height, 8);
  struct case_t {
    int32_t anchor_x, anchor_y;
    bool no_tail;
    uint32_t flags;
    std::array<int32_t, 4> box;
  };
  // Content 100 x 40: 116 x 64, or 116 x 56 when centred.
  const case_t cases[] = {
      {200, 300, false, 0, {142, 228, 258, 292}},                // above, tail below the box
      {200, 30, false, 0, {142, 31, 258, 95}},                   // no room above: below the anchor
      {200, 300, true, 0, {142, 244, 258, 308}},                 // no tail: one cell lower
      {200, 30, true, 0, {142, 47, 258, 111}},                   // no tail and no room
      {200, 300, false, kBalloonCentred, {142, 272, 258, 328}},  // centred on the anchor
      {200, 63, false, 0, {142, 64, 258, 128}},                  // one pixel short of room
      {200, 64, false, 0, {142, -8, 258, 56}},                   // exactly enough room
  };
  for (const case_t& c : cases) {
    const SIZE size = FramedBoxSize(cell, 100, 40, c.flags);
    const RECT box = PlaceBox(size, c.anchor_x, c.anchor_y, 1, cell, c.no_tail, c.flags);
    EXPECT_EQ(as_array(box), c.box) << c.anchor_y << " " << c.no_tail << " " << c.flags;
  }
  // An odd width puts the extra pixel on the right.
  const RECT odd = PlaceBox(SIZE{117, 64}, 200, 300, 1, cell, false, 0);
  EXPECT_EQ(odd.left, 142);
  EXPECT_EQ(odd.right, 259);
}

TEST(BalloonBox, ATextBalloonWithoutRoomAboveStartsOneLineBelowTheAnchor) {
  const cell_size_t cell{10, 10};
  const SIZE size = TextBoxSize(cell, 90, 24, 2, false, false);
  EXPECT_EQ(size.cx, 110);
  EXPECT_EQ(size.cy, 68);
  EXPECT_EQ(PlaceBox(size, 50, 10, 24, cell, false, 0).top, 10 + 24);
  EXPECT_EQ(PlaceBox(size, 50, 400, 24, cell, false, 0).bottom, 400 - 10);
  // Icon columns and a title row.
  const SIZE full = TextBoxSize(cell, 90, 24, 2, true, true);
  EXPECT_EQ(full.cx, 150);
  EXPECT_EQ(full.cy, 92);
}

TEST(BalloonBox, KeptInsideTheSceneLeftBeforeRightAndTopBeforeBottom) {
  const RECT scene{0, 60, 1920, 1140};
  struct case_t {
    RECT box;
    std::array<int32_t, 4> shown;
  };
  const case_t cases[] = {
      {{1850, 200, 1950, 260}, {1820, 200, 1920, 260}},  // past the right edge
      {{-30, 200, 70, 260}, {0, 200, 100, 260}},         // past the left edge
      {{100, 40, 200, 100}, {100, 60, 200, 120}},        // above the scene
      {{100, 1100, 200, 1160}, {100, 1080, 200, 1140}},  // below it
      {{-10, 0, 2000, 1200}, {-90, -60, 1920, 1140}},    // too big: right and bottom edges win
      {{10, 100, 110, 160}, {10, 100, 110, 160}},        // inside: unchanged
  };
  for (const case_t& c : cases) EXPECT_EQ(as_array(KeepInside(c.box, scene)), c.shown);
}

TEST(BalloonFrame, NinePartsTileTheBoxFromTheirCells) {
  const cell_size_t cell{8, 6};
  const RECT box{100, 50, 200, 110};
  const auto parts = FrameParts(box, cell);
  // Source cell (column, row) and destination of each part, in drawing order.
  struct expected_t {
    int32_t column, row;
    std::array<int32_t, 4> destination;
  };
  const expected_t expected[9] = {
      {0, 0, {100, 50, 108, 56}},    // top-left corner
      {2, 0, {192, 50, 200, 56}},    // top-right corner
      {2, 2, {192, 104, 200, 110}},  // bottom-right corner
      {0, 2, {100, 104, 108, 110}},  // bottom-left corner
      {1, 0, {108, 50, 192, 56}},    // top edge
      {1, 2, {108, 104, 192, 110}},  // bottom edge
      {0, 1, {100, 56, 108, 104}},   // left edge
      {2, 1, {192, 56, 200, 104}},   // right edge
      {1, 1, {108, 56, 192, 104}},   // centre
  };
  int64_t area = 0;
  for (size_t i = 0; i < 9; ++i) {
    const auto& e = expected[i];
    const std::array<int32_t, 4> source{e.column * 8, e.row * 6, (e.column + 1) * 8, (e.row + 1) * 6};
    EXPECT_EQ(parts[i].source, source) << "part " << i;
    EXPECT_EQ(parts[i].destination, e.destination) << "part " << i;
    const auto& d = parts[i].destination;
    area += int64_t{d[2] - d[0]} * (d[3] - d[1]);
  }
  EXPECT_EQ(area, 100 * 60);
}

TEST(BalloonFrame, TheTailPointsAtTheAnchorFromBelowOrAbove) {
  const cell_size_t cell{8, 6};
  const RECT box{100, 50, 200, 110};
  struct case_t {
    int32_t anchor_y;
    uint32_t flags;
    bool up;
  };
  const case_t cases[] = {
      {200, 0, false},                                // anchor below the top: down
      {20, 0, true},                                  // anchor above the box: up
      {200, kBalloonTailUp, true},                    // forced up
      {20, kBalloonTailDown, false},                  // forced down
      {20, kBalloonTailUp | kBalloonTailDown, true},  // up wins
      {50, 0, false},                                 // level with the top is not above
  };
  for (const case_t& c : cases) {
    bool up = !c.up;
    const frame_quad_t tail = TailPart(box, cell, 151, c.anchor_y, c.flags, &up);
    EXPECT_EQ(up, c.up) << c.anchor_y << " " << c.flags;
    const int32_t top = c.up ? 50 - 6 - 1 : 110 - 6;
    EXPECT_EQ(tail.destination, (std::array<int32_t, 4>{147, top, 155, top + 12}));
    // The fourth column's upper two cells, turned over when pointing up.
    const std::array<int32_t, 4> source =
        c.up ? std::array<int32_t, 4>{24, 12, 32, 0} : std::array<int32_t, 4>{24, 0, 32, 12};
    EXPECT_EQ(tail.source, source);
  }
}

TEST(BalloonFrame, TextOriginAndIconArea) {
  const RECT box{100, 50, 300, 250};
  EXPECT_EQ(TextOrigin(box, {8, 7}, false).x, 108);
  EXPECT_EQ(TextOrigin(box, {8, 7}, true).x, 140);
  EXPECT_EQ(TextOrigin(box, {8, 7}, true).y, 57);
  // trunc(7 x 1.4) = 9; 10 x 1.4 = 14 exactly.
  EXPECT_EQ(as_array(IconRect(box, {8, 7})), (std::array<int32_t, 4>{108, 250 - 9 - 28, 140, 250 - 9}));
  EXPECT_EQ(as_array(IconRect(box, {10, 10})), (std::array<int32_t, 4>{110, 250 - 14 - 40, 150, 250 - 14}));
}

TEST(BalloonFrame, QuarterAlphaOfATextColour) {
  EXPECT_EQ(QuarterAlpha(0xFF40C0FFu), 0x3F40C0FFu);
  EXPECT_EQ(QuarterAlpha(0x80123456u), 0x20123456u);
  EXPECT_EQ(QuarterAlpha(0x04FFFFFFu), 0x01FFFFFFu);
}

}  // namespace
