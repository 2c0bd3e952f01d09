// The list menu's placement, frame pieces and drawing.
#include <cmath>
#include <numbers>

#include "framework/graphics/font/d3d_font.h"
#include "framework/graphics/font/font_presets.h"
#include "list_menu_fixture.h"

namespace list_menu_test {
namespace list_menu_draw_test {

using DrawTest = list_menu_fixture_t;

// The downcast relies on the fixture's make_font, which hands out fake_font_t objects; a menu
// holding a font from another maker must not be passed here.
fake_font_t* FontOf(CMenu* menu) { return static_cast<fake_font_t*>(menu->font.get()); }

// Returns the nth piece of a slot in build order, counting from 0, or null when there are fewer.
// The pointer aims into the vector, so it is void once the vector changes.
const menu_piece_t* FindPiece(const std::vector<menu_piece_t>& pieces, int32_t slot, size_t nth = 0) {
  // The slot is tested first, so nth drops on matching pieces only: with slots 3, 1, 3 and nth 1,
  // the second 3 is returned.
  for (const menu_piece_t& p : pieces)
    if (p.slot == slot && nth-- == 0) return &p;
  return nullptr;
}

// A margin is half a picture unless the record gives a value, and it stays 0 without edge
// pictures. The corners follow the margins or the record, and fall back to half the corner picture
// when there is neither.
TEST_F(DrawTest, MarginsFromTheRecordAndThePictures) {
  struct case_t {
    const char* name;
    int32_t r0, r1;
    SIZE edges, tops, corners;  // {0, 0}: picture missing
    int32_t mx, my, cx, cy;
  };
  // In the second case the margins are 32 / 2 = 16 and 24 / 2 = 12. Half the corner picture would
  // be 20, yet the corners take 16 and 12 to match the edges.
  const case_t cases[] = {
      {"nothing", 0, 0, {0, 0}, {0, 0}, {0, 0}, 0, 0, 0, 0},
      {"halves of the pictures", 0, 0, {32, 32}, {32, 24}, {40, 40}, 16, 12, 16, 12},
      {"record wins", 12, 10, {32, 32}, {32, 32}, {32, 32}, 12, 10, 12, 10},
      {"record without edge pictures", 12, 10, {0, 0}, {0, 0}, {32, 32}, 0, 0, 12, 10},
      {"corners alone", 0, 0, {0, 0}, {0, 0}, {40, 20}, 0, 0, 20, 10},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t record[16] = {c.r0, c.r1};
    CMenu::SetLayoutRecord(record);
    recorder_t recorder;
    CMenu* menu = make(recorder, 2);
    // A zero width marks the picture as missing and leaves the slot as make left it; calling
    // picture() anyway would put a 0 x 0 record there.
    if (c.edges.cx) menu->images[1] = picture(c.edges.cx, c.edges.cy);
    if (c.tops.cx) menu->images[2] = picture(c.tops.cx, c.tops.cy);
    if (c.corners.cx) menu->images[3] = picture(c.corners.cx, c.corners.cy);
    CMenu::Layout(menu);
    EXPECT_EQ(menu->margin_x, c.mx);
    EXPECT_EQ(menu->margin_y, c.my);
    EXPECT_EQ(menu->corner_x, c.cx);
    EXPECT_EQ(menu->corner_y, c.cy);
    EXPECT_EQ(menu->outer.left, menu->inner.left - c.mx);
    EXPECT_EQ(menu->outer.bottom, menu->inner.bottom + c.my);
    // Deleted while its recorder is still in scope, because the menu keeps the recorder's address
    // as callback data.
    delete menu;
  }
}

// INT_MIN asks for centring: (1280 - 40) / 2 = 620 and (720 - 60) / 2 = 330. Other positions are
// clamped with the margins counted, so x = 1270 ends at 1224 and x = 0 at 16.
TEST_F(DrawTest, PlacementStaysOnTheScreen) {
  struct case_t {
    int32_t x, y;
    LONG left, top;
  };
  // 40 x 60 content with 16-pixel margins on a 1280 x 720 screen.
  const case_t cases[] = {
      {INT_MIN, INT_MIN, 620, 330},
      {1270, 700, 1280 - 40 - 16, 720 - 60 - 16},
      {0, 5, 16, 16},
      {100, 200, 100, 200},
  };
  for (const case_t& c : cases) {
    recorder_t recorder;
    // The rows "row0" and "row1" give the content size: 4 bytes of 10 pixels across, 2 rows of 30
    // down.
    CMenu* menu = make(recorder, 2);
    menu->images[1] = picture(32, 32);
    menu->images[2] = picture(32, 32);
    // Layout turns the overrides into the inner rectangle, so they must be set before it runs.
    // They replace the y = 100 that make gave to Create.
    menu->x_override = c.x;
    menu->y_override = c.y;
    CMenu::Layout(menu);
    EXPECT_EQ(menu->inner.left, c.left) << c.x;
    EXPECT_EQ(menu->inner.top, c.top) << c.y;
    delete menu;
  }
}

// The frame scales with the row height relative to 30. At 36 the factor is 1.2, so a 16-pixel
// margin becomes 19.2 and is cut to 19, while the content stays 40 wide because the fake font's
// metrics are fixed.
TEST_F(DrawTest, FramePiecesAtNaturalAndScaledSize) {
  // The two leading zeros leave the margins to the pictures, 32 / 2 = 16; the four 4s pull the
  // background in from the outer frame.
  const int32_t record[16] = {0, 0, 4, 4, 4, 4};
  CMenu::SetLayoutRecord(record);
  struct case_t {
    int32_t row_height;
    int32_t mxk;  // trunc(16 k)
  };
  for (const case_t& c : {case_t{30, 16}, case_t{36, 19}}) {
    SCOPED_TRACE(c.row_height);
    recorder_t recorder;
    CMenu* menu = make(recorder, 2, 0, 100, c.row_height);
    for (int i = 0; i < 4; ++i) menu->images[i] = picture(32, 32);
    CMenu::Layout(menu);
    std::vector<menu_piece_t> pieces;
    menu->BuildPieces(pieces);
    const float left = menu->inner.left, top = menu->inner.top;
    const float w = menu->inner.right - menu->inner.left, h = menu->inner.bottom - menu->inner.top;
    // At row height 36 this is 4.8, cut to 4. Margin and inset are truncated separately, so the
    // background starts at left - 19 + 4 = left - 15.
    const int32_t inset_k = static_cast<int32_t>(4 * c.row_height / 30.0);

    const menu_piece_t* background = FindPiece(pieces, 0);
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->wrap);
    // The source rectangle is in unscaled pixels, so 16 and 4 apply at both row heights: 32 + 40 -
    // 4 = 68. That is wider than the 32-pixel picture, which is why the piece has to wrap.
    EXPECT_EQ(background->source[2], 2 * 16 + w - 4);
    EXPECT_EQ(background->destination[0], left - c.mxk + inset_k);
    // Outer top plus outer height less the inset: at row height 36, top - 19 + 38 + 72 - 4 = top +
    // 87.
    EXPECT_EQ(background->destination[3], top - c.mxk + 2 * c.mxk + h - inset_k);

    const menu_piece_t* top_left = FindPiece(pieces, 3, 0);
    const menu_piece_t* bottom_right = FindPiece(pieces, 3, 3);
    // Finding the corner with index 3 proves that index 0 exists too, so top_left needs no check
    // of its own.
    ASSERT_NE(bottom_right, nullptr);
    EXPECT_EQ(top_left->destination[0], left - c.mxk);
    EXPECT_EQ(top_left->destination[2] - top_left->destination[0], c.mxk);
    // The right half of the 32-pixel picture starts at 16. Source offsets do not scale with the
    // row height, unlike the destination.
    EXPECT_EQ(bottom_right->source[0], 16);
    EXPECT_EQ(bottom_right->destination[0], left + w + c.mxk - c.mxk);
    EXPECT_EQ(bottom_right->destination[1], top + h);

    // In slots 1 and 2 the piece with index 1 is the far side: right and bottom.
    const menu_piece_t* right_edge = FindPiece(pieces, 1, 1);
    ASSERT_NE(right_edge, nullptr);
    EXPECT_EQ(right_edge->source[0], 16);
    EXPECT_EQ(right_edge->destination[0], left + w);
    // An edge spans the content height alone; the corners cover the margin above and below it.
    EXPECT_EQ(right_edge->destination[3] - right_edge->destination[1], h);
    const menu_piece_t* bottom_edge = FindPiece(pieces, 2, 1);
    ASSERT_NE(bottom_edge, nullptr);
    EXPECT_EQ(bottom_edge->destination[1], top + h);
    EXPECT_EQ(bottom_edge->destination[3] - bottom_edge->destination[1], c.mxk);
    delete menu;
  }
}

// The flags win over pictures that are present: slots 0 to 3 are filled, yet no piece is built.
// The corners go away together with the edges.
TEST_F(DrawTest, NoEdgesAndNoBackgroundFlags) {
  recorder_t recorder;
  // Left for TearDown to delete, which clears the callback first because the recorder is gone by
  // then.
  CMenu* menu = make(recorder, 2, kMenuNoEdges | kMenuNoBackground);
  for (int i = 0; i < 4; ++i) menu->images[i] = picture(32, 32);
  CMenu::Layout(menu);
  std::vector<menu_piece_t> pieces;
  menu->BuildPieces(pieces);
  EXPECT_TRUE(pieces.empty());
}

// Ten rows of 30 make 300 pixels in a frame of 90, so 210 can be scrolled, and a thumb of 16 has
// 74 to travel. Scroll 105 therefore puts it at 105 * 74 / 210 = 37.
TEST_F(DrawTest, ThumbTravelsOverTheFrame) {
  recorder_t recorder;
  CMenu* menu = make(recorder, 10);
  menu->height_override = 90;
  menu->images[4] = picture(32, 32);
  CMenu::Layout(menu);
  const LONG top = menu->inner.top;
  struct case_t {
    int32_t scroll;
    LONG thumb_top;
  };
  // 16 tall (the picture's half), grown by 8 each way for the hit region.
  for (const case_t& c : {case_t{0, top}, case_t{105, top + 37}, case_t{210, top + 90 - 16}}) {
    // Set by hand after Layout, so BuildPieces has to derive the thumb from the new scroll. It
    // also refreshes thumb_region, which must be read after the call.
    menu->scroll = c.scroll;
    menu->current = 5;
    std::vector<menu_piece_t> pieces;
    menu->BuildPieces(pieces);
    EXPECT_EQ(menu->thumb_region.top, c.thumb_top - 8) << c.scroll;
    EXPECT_EQ(menu->thumb_region.bottom, c.thumb_top + 16 + 8) << c.scroll;
    EXPECT_EQ(menu->thumb_region.left, menu->inner.right);
    const menu_piece_t* body = FindPiece(pieces, 4, 0);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->source[0], 16);
    EXPECT_EQ(body->destination[1], c.thumb_top);
  }
}

// An arrow needs both hidden content on its side and a row the cursor can still move to: at scroll
// 60 the up arrow disappears when the cursor is on row 0. The thumb does not depend on the cursor.
TEST_F(DrawTest, ScrollArrowsShowWhereTheCursorCanGo) {
  struct case_t {
    const char* name;
    int32_t flags, rows, scroll, current;
    bool up, down, thumb;
  };
  // Three rows of 30 fill the 90-pixel frame exactly and count as fitting. With ten rows 210 is
  // the end of the scroll range.
  const case_t cases[] = {
      {"top", 0, 10, 0, 0, false, true, true},
      {"middle", 0, 10, 60, 3, true, true, true},
      {"scrolled but on the first row", 0, 10, 60, 0, false, true, true},
      {"on the last row", 0, 10, 210, 9, true, false, true},
      {"no arrows", kMenuNoArrows, 10, 60, 3, false, false, true},
      {"no thumb", kMenuNoThumb, 10, 60, 3, true, true, false},
      {"one row", 0, 1, 0, 0, false, false, false},
      {"everything fits", 0, 3, 0, 1, false, false, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_t recorder;
    CMenu* menu = make(recorder, c.rows, c.flags);
    menu->height_override = 90;
    menu->images[4] = picture(32, 32);
    CMenu::Layout(menu);
    menu->scroll = c.scroll;
    menu->current = c.current;
    std::vector<menu_piece_t> pieces;
    menu->BuildPieces(pieces);
    // A region that is not shown has no width, so this test is enough to tell whether the pointer
    // could hit it.
    auto shown = [](const RECT& r) { return r.right > r.left; };
    EXPECT_EQ(shown(menu->up_region), c.up);
    EXPECT_EQ(shown(menu->down_region), c.down);
    EXPECT_EQ(shown(menu->thumb_region), c.thumb);
    // The position is checked for a shown arrow only, as a hidden one has an empty rectangle. Both
    // arrows touch the content from outside.
    if (c.down) {
      EXPECT_EQ(menu->down_region.top, menu->inner.bottom);
    }
    if (c.up) {
      EXPECT_EQ(menu->up_region.bottom, menu->inner.top);
    }
    delete menu;
  }
}

// The widest row, "abcdef", makes the content 60 wide. Centred "ab" starts at (60 - 20) / 2 = 20
// and right-aligned "abcd" at 60 - 40 = 20, so the equal offsets come from different sums.
TEST_F(DrawTest, RowTextsAreAlignedAndCentredInTheirRows) {
  recorder_t recorder;
  // Starts with no rows, so the fixture's own texts do not join the draws.
  CMenu* menu = make(recorder, 0);
  const std::pair<const char*, int32_t> rows[] = {
      {"abcdef", 0}, {"ab", kMenuItemCentred}, {"abcd", kMenuItemRightAligned}};
  for (const auto& [text, flags] : rows) {
    CMenuItem row;
    row.text = text;
    row.flags = flags;
    row.color = 0xFF102030u;
    menu->AddItem(row);
  }
  CMenu::Draw(menu);
  const LONG left = menu->inner.left, top = menu->inner.top;
  const auto& draws = FontOf(menu)->draws;
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].x, left);
  EXPECT_EQ(draws[1].x, left + 20);
  EXPECT_EQ(draws[2].x, left + 20);
  // A line of 20 in a row of 30 leaves 5 pixels above it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(draws[i].y, top + i * 30 + 5);
  EXPECT_EQ(draws[0].color, 0xFF102030u);
}

// At scroll 45 half of row 1 is hidden. Without smooth scrolling the list starts with the whole of
// row 1 and two rows fill the 60 pixels; with it, 15 + 30 + 15 shows parts of three rows.
TEST_F(DrawTest, ScrolledRowsAreCutAtTheFrame) {
  struct case_t {
    int32_t flags;
    std::vector<std::string> drawn;
    int32_t first_y;  // relative to the inner top
  };
  // Row 1 is cut to 15 pixels when smooth: (15 - 20) / 2 = -2.
  for (const case_t& c :
       {case_t{0, {"row1", "row2"}, 5}, case_t{kMenuSmoothScroll, {"row1", "row2", "row3"}, -2}}) {
    recorder_t recorder;
    CMenu* menu = make(recorder, 6, c.flags);
    menu->height_override = 60;
    CMenu::Layout(menu);
    menu->scroll = 45;
    CMenu::Draw(menu);
    std::vector<std::string> drawn;
    for (const auto& d : FontOf(menu)->draws) drawn.push_back(d.text);
    EXPECT_EQ(drawn, c.drawn);
    // For the cut row -5 / 2 truncates towards zero, giving -2 and not -3, so its text begins
    // above the inner top.
    EXPECT_EQ(FontOf(menu)->draws.front().y, menu->inner.top + c.first_y);
    delete menu;
  }
}

// A non-zero answer to kMenuBeforeRow suppresses the menu's own text for that row. The code is
// still sent for both rows.
TEST_F(DrawTest, AnsweredRowCodeSkipsTheText) {
  recorder_t recorder;
  recorder.answers[kMenuBeforeRow] = 1;
  CMenu* menu = make(recorder, 2);
  CMenu::Draw(menu);
  EXPECT_TRUE(FontOf(menu)->draws.empty());
  EXPECT_EQ(recorder.arguments(kMenuBeforeRow).size(), 2u);
}

// The side that does not fit is scaled and the other is kept. Six bytes need 60 pixels, so a width
// of 30 gives 12 * 30 / 60 = 6; a line of 20 in a row of 10 gives 25 * 10 / 20 = 12.5, cut to 12.
TEST_F(DrawTest, ShrinkToFitMakesSmallerRowFonts) {
  struct case_t {
    const char* name;
    int32_t row_height, width;
    const char* text;
    bool made;
    LONG font_width, font_height;
  };
  // The default description is 25 tall; a zero width counts as 12.
  const case_t cases[] = {
      {"fits", 30, INT_MIN, "abc", false, 0, 0},
      {"too wide", 30, 30, "abcdef", true, 6, 25},
      {"too tall", 10, INT_MIN, "abc", true, 12, 12},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_t recorder;
    CMenu* menu = make(recorder, 0, 0, 100, c.row_height);
    menu->shrink_to_fit = 1;
    CMenuItem row;
    row.text = c.text;
    menu->AddItem(row);
    menu->width_override = c.width;
    CMenu::Layout(menu);
    // Counted after Layout, so the difference is what the two Draw calls asked for and leaves out
    // the menu's own font.
    const size_t fonts_before = fonts.size();
    CMenu::Draw(menu);
    CMenu::Draw(menu);  // the row font is made once
    ASSERT_EQ(fonts.size(), fonts_before + (c.made ? 1 : 0));
    if (c.made) {
      EXPECT_EQ(last_font()->description.lfWidth, c.font_width);
      EXPECT_EQ(last_font()->description.lfHeight, c.font_height);
      EXPECT_EQ(last_font()->draws.size(), 2u);
      // A shrunk row is drawn with its own font alone; the menu's font must not draw the text a
      // second time.
      EXPECT_TRUE(FontOf(menu)->draws.empty());
    }
    delete menu;
  }
}

// The four values fit 255 * sin(2t) cut to an integer, so a pulse takes pi / 2; at pi / 12 it is
// 127.5, cut to 127.
TEST_F(DrawTest, HighlightPulses) {
  EXPECT_EQ(CMenu::HighlightAlpha(0.0), 0u);
  EXPECT_EQ(CMenu::HighlightAlpha(std::numbers::pi / 4), 255u);
  EXPECT_EQ(CMenu::HighlightAlpha(std::numbers::pi / 12), 127u);  // sin(pi/6) = 0.5
  EXPECT_EQ(CMenu::HighlightAlpha(std::numbers::pi / 2), 0u);
}

// With the mouse the pointer glides to 8 pixels inside the right edge; after a key move or with
// the warp flag it jumps to 1 pixel inside. One request moves it once.
TEST_F(DrawTest, PointerFollowsTheCursorRow) {
  struct case_t {
    const char* name;
    int32_t flags;
    bool glide;
  };
  for (const case_t& c : {case_t{"mouse", 0, true}, case_t{"keys", kMenuKeyMove, false},
                          case_t{"warp", kMenuWarpPointer, false}}) {
    SCOPED_TRACE(c.name);
    // Both vectors belong to the fixture and would still hold the previous case's entries.
    glides.clear();
    warps.clear();
    recorder_t recorder;
    CMenu* menu = make(recorder, 3);
    menu->Activate();  // asks for the pointer to follow
    menu->current = 1;
    menu->flags |= c.flags;
    // Beyond the right side of the 1280-pixel screen, so the pointer does not already rest on the
    // row.
    mouse_x = 2000;
    // Row 1 begins 30 below the inner top, and its middle is another 15 down.
    const int32_t middle = menu->inner.top + 30 + 15;
    CMenu::Draw(menu);
    if (c.glide) {
      EXPECT_EQ(glides, (std::vector<std::pair<int32_t, int32_t>>{{menu->inner.right - 8, middle}}));
      EXPECT_TRUE(warps.empty());
    } else {
      EXPECT_EQ(warps, (std::vector<std::pair<int32_t, int32_t>>{{menu->inner.right - 1, middle}}));
      // The warp uses up the key mark, so it cannot turn a later move into a jump.
      EXPECT_FALSE(menu->flags & kMenuKeyMove);
    }
    EXPECT_FALSE(menu->flags & kMenuFollowPointer);
    // Nothing more until the cursor moves again.
    glides.clear();
    warps.clear();
    CMenu::Draw(menu);
    EXPECT_TRUE(glides.empty() && warps.empty());
    delete menu;
  }
}

// A hidden menu hears neither the drawing codes nor the closing notice. A disabled one draws
// nothing, but it is still marked as drawn and told kMenuAllDrawn.
TEST_F(DrawTest, HiddenAndDisabledMenusAreNotDrawn) {
  recorder_t hidden_recorder, disabled_recorder;
  CMenu* hidden = make(hidden_recorder, 2, kMenuHidden);
  CMenu* disabled = make(disabled_recorder, 2, kMenuDisabled);
  CMenu::DrawAll();
  EXPECT_TRUE(hidden_recorder.arguments(kMenuBeforeDraw).empty());
  EXPECT_TRUE(disabled_recorder.arguments(kMenuBeforeDraw).empty());
  EXPECT_TRUE(hidden_recorder.arguments(kMenuAllDrawn).empty());
  EXPECT_EQ(disabled_recorder.arguments(kMenuAllDrawn).size(), 1u);
  EXPECT_FALSE(hidden->flags & kMenuDrawn);
  EXPECT_TRUE(disabled->flags & kMenuDrawn);
  EXPECT_FALSE(disabled->flags & kMenuFollowPointer);
  // The next update clears the drawn mark.
  CMenu::UpdateAll(0.0);
  EXPECT_FALSE(disabled->flags & kMenuDrawn);
}

// The all-drawn notice may delete a menu the walk has not reached yet and
// even draw every menu again from inside: each walk keeps its own copy of the
// list, and a deleted menu hears nothing more.
TEST_F(DrawTest, AllDrawnNoticesMayDeleteMenusAndDrawAgain) {
  struct nested_t {
    CMenu* victim = nullptr;
    int32_t heard = 0;
    int32_t nested_draws = 0;
  };
  // Static because the callback is a plain function pointer and its lambda can capture nothing.
  // The assignment below resets it for repeated runs in one process.
  static nested_t nested;
  nested = {};
  auto deleting = [](CMenu*, int32_t code, intptr_t, void*) -> int32_t {
    if (code != kMenuAllDrawn) return 0;
    ++nested.heard;
    if (nested.victim) {
      delete nested.victim;
      // Cleared before the nested DrawAll, which calls this same lambda again; a stale pointer
      // would be deleted twice.
      nested.victim = nullptr;
      ++nested.nested_draws;
      CMenu::DrawAll();  // walks a list without the deleted menu
    }
    return 0;
  };
  recorder_t victim_recorder, survivor_recorder;
  CMenu* survivor = make(survivor_recorder, 1);
  nested.victim = make(victim_recorder, 1);  // older than the deleter: reached after it
  // Created last and therefore told first. The unary plus turns the lambda into a function
  // pointer, and the data is null because the state lives in nested.
  CMenu* deleter = CMenu::Create(std::make_unique<CMenu>(), 100, 30, +deleting, nullptr, kMenuKeepOpeningKey);
  ASSERT_NE(deleter, nullptr);
  CMenuItem row;
  row.text = "row";
  deleter->AddItem(row);
  // UpdateAll clears the drawn marks between the rounds, as between two frames.
  for (int round = 0; round < 2; ++round) {
    CMenu::DrawAll();
    CMenu::UpdateAll(0.0);
  }
  EXPECT_EQ(nested.nested_draws, 1);
  EXPECT_EQ(nested.heard, 3) << "the outer walk, the nested one, the next frame";
  EXPECT_TRUE(victim_recorder.arguments(kMenuAllDrawn).empty()) << "deleted before its turn";
  EXPECT_EQ(survivor_recorder.arguments(kMenuAllDrawn).size(), 3u);
  // The survivor and the deleter are left: deleting a menu takes it off the list.
  EXPECT_EQ(CMenu::List().size(), 2u);
  EXPECT_TRUE(CMenu::IsAlive(survivor));
  CMenu::DeleteAll();
}

// The active menu gets 0.01 whatever its group. The others are numbered from newest to oldest: the
// last group 0 menu gets 0.02, the two of group 2 share 0.03, and the older group 0 menu gets
// 0.04, so group 0 menus do not share a depth.
TEST_F(DrawTest, DepthsByGroupWithTheActiveMenuNearest) {
  struct case_t {
    const char* name;
    int32_t active_group;
    std::vector<float> depths;  // menus in creation order
  };
  // Creation order: active, g0, g2, g2, g0.
  const case_t cases[] = {
      {"active in group 0", 0, {0.01f, 0.04f, 0.03f, 0.03f, 0.02f}},
      {"active in group 2", 2, {0.01f, 0.04f, 0.03f, 0.03f, 0.02f}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_t recorders[5];
    const int32_t groups[5] = {c.active_group, 0, 2, 2, 0};
    CMenu* menus[5];
    for (int i = 0; i < 5; ++i) {
      menus[i] = make(recorders[i], 1);
      menus[i]->draw_group = groups[i];
    }
    menus[0]->Activate();
    // DrawAll changes this global while it walks and has to put it back, which is why the recorder
    // samples the depth inside the callback.
    const float saved = ScreenDepth;
    CMenu::DrawAll();
    EXPECT_EQ(ScreenDepth, saved);
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(recorders[i].depths_at_draw.size(), 1u) << i;
      EXPECT_FLOAT_EQ(recorders[i].depths_at_draw[0], c.depths[i]) << i;
      EXPECT_EQ(recorders[i].arguments(kMenuAllDrawn).size(), 1u);
    }
    // Empties the list before this round's recorders go out of scope; leftover menus would also
    // shift the depths of the next case.
    CMenu::DeleteAll();
  }
}

// Point filtering needs both factors at 1: a row height of 36 or a scene scale of 1.5 stretches
// the picture, and either one switches to linear.
TEST_F(DrawTest, FramesArePointFilteredOnlyAtNaturalSize) {
  open();
  struct case_t {
    int32_t row_height;
    double scene_scale;
    DWORD filter;
  };
  for (const case_t& c :
       {case_t{30, 1.0, D3DTEXF_POINT}, case_t{36, 1.0, D3DTEXF_LINEAR}, case_t{30, 1.5, D3DTEXF_LINEAR}}) {
    SceneScale = c.scene_scale;
    recorder_t recorder;
    CMenu* menu = make(recorder, 2, 0, 100, c.row_height);
    menu->images[0] = picture(32, 32);
    CMenu::Layout(menu);
    // Starts from a filter that no case expects, so a Draw that left the sampler alone would fail.
    // Draw leaves its own filter set, so it can be read afterwards.
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
    ASSERT_TRUE(CMenu::Draw(menu));
    DWORD filter = 0;
    device_->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
    EXPECT_EQ(filter, c.filter) << c.row_height << " " << c.scene_scale;
    delete menu;
  }
}

TEST_F(DrawTest, DrawAllPutsTheRenderStatesBack) {
  open();
  recorder_t recorder;
  CMenu* menu = make(recorder, 3);
  menu->Activate();
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  device_->SetRenderState(D3DRS_ALPHAREF, 7);
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  CMenu::DrawAll();
  // The variables start with values other than the expected ones, so a read that fails cannot pass
  // the checks.
  DWORD z = 1, ref = 0, test = 1;
  device_->GetRenderState(D3DRS_ZENABLE, &z);
  device_->GetRenderState(D3DRS_ALPHAREF, &ref);
  device_->GetRenderState(D3DRS_ALPHATESTENABLE, &test);
  EXPECT_EQ(z, static_cast<DWORD>(FALSE));
  EXPECT_EQ(ref, 7u);
  EXPECT_EQ(test, static_cast<DWORD>(FALSE));
}

// Draw asks the shell for a new font when the menu has none. If that fails it returns false before
// kMenuAfterDraw is sent.
TEST_F(DrawTest, AFontThatCannotBeMadeSkipsTheMenu) {
  recorder_t recorder;
  CMenu* menu = make(recorder, 1);
  menu->font.reset();
  // Replaced after make, so the menu itself is created with a working font; TearDown puts the
  // default shell back.
  MenuShell.make_font = [](const LOGFONTA&) -> menu_font_ptr { return nullptr; };
  EXPECT_FALSE(CMenu::Draw(menu));
  EXPECT_TRUE(recorder.arguments(kMenuAfterDraw).empty());
}

}  // namespace
}  // namespace list_menu_test

namespace list_menu_test {
namespace list_menu_draw_test {

using DefaultFontTest = list_menu_fixture_t;

// New list menus ask for the bold antialiased face of the current preset
// group, 25 tall until start-up puts the message-font height in.
TEST_F(DefaultFontTest, ListMenusAskForTheBoldAntialiasedPresetFace) {
  // The group and the shared font go back as they were, whatever fails.
  struct restore_t {
    // Read when restore is declared, before the loop changes the group. The destructor also runs
    // when an ASSERT returns early.
    int32_t group = CurrentFontPresetGroup();
    ~restore_t() {
      SetCurrentFontPresetGroup(group);
      CMenu::ForgetDefaultFont();
    }
  } restore;
  struct case_t {
    int32_t group;
    const char* face;
  };
  for (const case_t& c :
       {case_t{kFontPresetUdGothic, kFaceBizUdGothic}, case_t{kFontPresetMsGothic, kFaceMsGothic}}) {
    SCOPED_TRACE(c.group);
    SetCurrentFontPresetGroup(c.group);
    // Forgetting drops both the face and the height: the second case expects 25 again although the
    // first one set 31.
    CMenu::ForgetDefaultFont();
    recorder_t recorder;
    CMenu* first = make(recorder, 1);
    ASSERT_NE(first, nullptr);
    const LOGFONTA asked = FontOf(first)->description;
    EXPECT_STREQ(asked.lfFaceName, c.face);
    EXPECT_EQ(asked.lfWeight, 700);  // bold
    EXPECT_EQ(asked.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_EQ(asked.lfHeight, 25);

    // Only the height changes; menus made before keep theirs.
    CMenu::SetDefaultFontHeight(31);
    CMenu* second = make(recorder, 1);
    ASSERT_NE(second, nullptr);
    const LOGFONTA later = FontOf(second)->description;
    EXPECT_EQ(later.lfHeight, 31);
    EXPECT_STREQ(later.lfFaceName, c.face);
    EXPECT_EQ(later.lfWeight, 700);
    EXPECT_EQ(later.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_EQ(FontOf(first)->description.lfHeight, 25);
    delete second;
    delete first;
  }
}

TEST_F(DefaultFontTest, FontLayerFontsMeasureLinesAndSurviveTheirRelease) {
  open();
  ASSERT_TRUE(GDIPLUS::Initialize());
  // A copy, so the height set here does not touch the menus' default.
  LOGFONTA description = CMenu::DefaultFont();
  description.lfHeight = 20;
  // Goes to the default shell directly, because the fixture has put the fake font maker into
  // MenuShell.
  menu_font_ptr font = DefaultMenuShell().make_font(description);
  ASSERT_NE(font, nullptr);
  const int32_t line = font->LineHeight();
  EXPECT_GT(line, 0);
  const SIZE one = font->Extent("abcd");
  // The width is that of the widest line, "abcd", and the heights of the two lines add up.
  const SIZE two = font->Extent("ab\nabcd");
  EXPECT_GT(one.cx, 0);
  EXPECT_EQ(two.cx, one.cx);
  EXPECT_EQ(two.cy, 2 * one.cy);
  EXPECT_EQ(one.cy, line);
  // Teardown drops every font; the menu's holder then stays quiet.
  D3DFont::ReleaseAll();
  EXPECT_EQ(font->Extent("abcd").cx, 0);
  font->Draw(0, 0, "abcd", 0xFFFFFFFFu);
  // The holder is dropped before GDI+ shuts down, so it does not outlive the library.
  font.reset();
  GDIPLUS::Shutdown();
}

}  // namespace
}  // namespace list_menu_test
