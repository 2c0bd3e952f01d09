// Grid menu drawing: the default item text placement with its cached layout,
// the half-width final mark, the outline, the visible-cell loops, the fixed
// column and header strips, the cursor, the draw callbacks, the clip and the
// default tooltip.
#include <gtest/gtest.h>

#include <set>

#include "menu2/widgets.h"
#include "menu2_fixture.h"

namespace menu2_draw_test {

using namespace menu2;
using menu2_test::menu2_fixture_t;
using menu2_test::text_draw_t;
using platform::d3d9::call_t;
using platform::d3d9::recorded_call_t;

// Checks what a grid menu draws, where and under which clip, by recording it instead of comparing
// pixels. Text draws and measurements are collected by the fixture's text engine, cells by the
// item_draw callback, cursors by a counting appearance, and scissor state is read back from the
// device. The first tests call the item's static drawing functions on one fixed cell; the later
// ones run OnDraw on a whole menu. The device is opened and the font made before each test body.
struct counting_cursor_t : CCursorAppearance {
  void Rebuild() override {}
  void Draw(const SDrawContext& c) override { drawn.push_back({c.x, c.y}); }
  void SetSize(float w, float h) override { sizes.push_back({w, h}); }
  std::vector<std::pair<float, float>> drawn;
  // Size and position arrive through separate calls, so they are kept in separate lists; a test
  // reads the last size beside the recorded position.
  std::vector<std::pair<float, float>> sizes;
};

class Menu2Draw : public menu2_fixture_t {
 protected:
  // The base fixture comes first, since it installs the text engine whose hooks record the draws.
  void SetUp() override {
    menu2_fixture_t::SetUp();
    open_device();
    font = std::make_shared<D3DFont>();
  }
  // Undoes SetUp in reverse: the font goes before the base fixture resets the text engine.
  void TearDown() override {
    font.reset();
    menu2_fixture_t::TearDown();
  }

  // A 200 x 40 cell at (10, 20).
  CMenu2Item::SDrawParam cell() const {
    CMenu2Item::SDrawParam p;
    // A raw pointer into the shared font, which therefore has to outlive the draws that use this
    // parameter. The item is left for the caller to fill in.
    p.font = font.get();
    p.x = 10;
    p.y = 20;
    p.width = 200;
    p.height = 40;
    return p;
  }

  // At least one draw must have been recorded, as back() on an empty vector is undefined.
  const text_draw_t& last_draw() const { return draws.back(); }

  std::shared_ptr<D3DFont> font;
};

// The text is placed by the space left in the cell, 120 across and 20 down, and half a pixel is
// added. Right gives 10 + 120 + 0.5 = 130.5 and centre 70.5. Without a vertical flag the text is
// in the middle, at 20 + 10 + 0.5 = 30.5.
TEST_F(Menu2Draw, TextIsAlignedInItsCellOnPixelCentres) {
  struct case_t {
    uint32_t flags;
    bool offset;
    float x, y;
  };
  // "abcdefgh" measures 80 x 20.
  const case_t cases[] = {
      {0, false, 10.5f, 30.5f},
      {kItemAlignRight, false, 130.5f, 30.5f},
      {kItemAlignCenter, false, 70.5f, 30.5f},
      {kItemAlignTop, false, 10.5f, 20.5f},
      {kItemAlignBottom | kItemAlignCenter, false, 70.5f, 40.5f},
      {kItemAlignRight, true, 133.5f, 28.5f},
  };
  for (const case_t& c : cases) {
    draws.clear();
    const CMenu2Item item(c.flags, "abcdefgh", 0xFF102030u);
    // Added after the alignment: 130.5 + 3 = 133.5 and 30.5 - 2 = 28.5.
    const D3DXVECTOR2 offset(3, -2);
    CMenu2Item::DrawText(cell(), item, 0xFF102030u, 0, c.offset ? &offset : nullptr, item.text.c_str(),
                         item.text.size());
    ASSERT_EQ(draws.size(), 1u) << c.flags;
    EXPECT_EQ(last_draw().x, c.x) << std::hex << c.flags;
    EXPECT_EQ(last_draw().y, c.y) << std::hex << c.flags;
    EXPECT_EQ(last_draw().color, 0xFF102030u);
    EXPECT_EQ(last_draw().text, "abcdefgh");
  }
}

TEST_F(Menu2Draw, TransparentOrEmptyTextsDrawNothing) {
  const CMenu2Item item(kItemAlignRight, "abc");
  // The text colour has alpha 0 while the outline colour is opaque, so a transparent text takes
  // its outline with it.
  CMenu2Item::DrawText(cell(), item, 0x00FFFFFFu, 0xFF000000u, nullptr, "abc", 3);
  // Here both colours are opaque and the length of 0 alone stops the draw, even though the pointer
  // leads to real text.
  CMenu2Item::DrawText(cell(), item, 0xFFFFFFFFu, 0xFF000000u, nullptr, "abc", 0);
  EXPECT_TRUE(draws.empty());
}

// With the flag, a mark at the end counts as one byte less: four bytes are measured as 30 pixels,
// so x is 10 + 200 - 30 + 0.5 = 180.5 instead of 170.5. Spaces after the mark do not hide it, and
// keep their own width.
TEST_F(Menu2Draw, FinalFullWidthMarkIsMeasuredHalfWidth) {
  struct case_t {
    const char* name;
    // One literal is split before its "b" because a hex escape takes in every hex digit that
    // follows, and b is one.
    std::string text;
    bool rule;
    float x;
  };
  // Right-aligned in a 200-pixel cell at x 10; 10 pixels a byte.
  const case_t cases[] = {
      {"final comma", "ab\x81\x41", true, 180.5f},
      {"final full stop before spaces", "ab\x81\x42  ", true, 160.5f},
      {"comma inside the text",
       "a\x81\x41"
       "b",
       true, 170.5f},
      {"comma bytes that end another character", "\x88\x81\x41", true, 180.5f},
      {"without the flag", "ab\x81\x41", false, 170.5f},
  };
  for (const case_t& c : cases) {
    draws.clear();
    const CMenu2Item item(kItemAlignRight | (c.rule ? kItemHalfWidthFinalMark : 0u), c.text);
    // The cell comes from the parameter and not from the menu, so the menu's 10 x 10 size has no
    // effect on the expected x.
    CMenu2Item::CDefaultDraw(*make_menu(0, 0, 10, 10), [&] {
      CMenu2Item::SDrawParam p = cell();
      p.item = &item;
      return p;
    }());
    ASSERT_EQ(draws.size(), 1u) << c.name;
    // In the case starting with 0x88, that byte pairs with 0x81 and leaves 0x41 on its own. The
    // text must be scanned from its start: looking at the last two bytes alone would find a mark
    // and give 190.5.
    EXPECT_EQ(last_draw().x, c.x) << c.name;
    EXPECT_EQ(last_draw().text, c.text) << c.name;  // drawn with its full-width mark
    menus.clear();
  }
}

// The outline is one engine call with eight offsets, made before the text so that the text lies on
// top. It takes its red, green and blue from the outline colour, but its alpha is worked out anew:
// an opaque outline colour comes out at 90 under opaque text.
TEST_F(Menu2Draw, OutlineIsDrawnEightTimesWithAWeakerAlpha) {
  struct case_t {
    D3DCOLOR color;
    int32_t font_height;
    uint32_t outline_alpha;  // 0: no outline draw
  };
  const case_t cases[] = {{0xFFFFFFFFu, 24, 90}, {0x80FFFFFFu, 48, 14}, {0x10FFFFFFu, 24, 0}};
  for (const case_t& c : cases) {
    draws.clear();
    // The engine's height hook reads this member, so it must be set before the draw.
    font_height = c.font_height;
    const CMenu2Item item(0, "abc");
    CMenu2Item::DrawText(cell(), item, c.color, 0xFF203040u, nullptr, "abc", 3);
    if (c.outline_alpha == 0) {
      // The outline's alpha has fallen to 0, so its call is left out and the text is the only
      // draw.
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_TRUE(draws[0].offsets.empty());
      continue;
    }
    ASSERT_EQ(draws.size(), 2u);
    const text_draw_t& outline = draws[0];
    EXPECT_EQ(outline.color, (c.outline_alpha << 24) | 0x203040u);
    EXPECT_EQ(outline.extra_flags, 0x900u);
    // Eight x, y pairs in one flat list.
    ASSERT_EQ(outline.offsets.size(), 16u);
    // Offsets are given for a font 24 high and grow with it: at 48 the first pair is (-1.84,
    // -0.76).
    const float s = static_cast<float>(c.font_height) / 24.0f;
    EXPECT_FLOAT_EQ(outline.offsets[0], -0.92f * s);
    EXPECT_FLOAT_EQ(outline.offsets[1], -0.38f * s);
    EXPECT_FLOAT_EQ(outline.offsets[14], 0.38f * s);
    EXPECT_FLOAT_EQ(outline.offsets[15], 0.92f * s);
    EXPECT_EQ(outline.x, draws[1].x);
    EXPECT_EQ(draws[1].color, c.color);
    EXPECT_EQ(draws[1].extra_flags, 0u);
  }
}

// The measured layout is kept with the item and used again until the item is touched, the cell
// width changes or another font is used. Code that changes an item's text in place has to call
// Touch, or the old layout may be used.
TEST_F(Menu2Draw, LayoutIsMeasuredAgainOnlyAfterAChange) {
  CMenu2Item item(kItemAlignCenter, "abc");
  CMenu2Item::SDrawParam p = cell();
  // Captures by reference, so the later changes to p reach the next draw.
  const auto draw = [&] {
    CMenu2Item::DrawText(p, item, 0xFFFFFFFFu, 0, nullptr, item.text.c_str(), item.text.size());
  };
  draw();
  draw();
  EXPECT_EQ(measures, 1);
  item.Touch();
  draw();
  EXPECT_EQ(measures, 2);
  p.width = 100;
  draw();
  EXPECT_EQ(measures, 3);
  // The text is 30 wide, so centring leaves (100 - 30) / 2 = 35 on the left.
  EXPECT_EQ(last_draw().x, 10 + 35 + 0.5f);
  auto other_font = std::make_shared<D3DFont>();
  p.font = other_font.get();
  draw();
  EXPECT_EQ(measures, 4);
  // With no text to draw, the call still returns the layout. Nothing is measured for it, as the
  // count of 4 at the end confirms, and x_offset is without the half pixel.
  const CMenu2Item::SLayoutCache* cache = CMenu2Item::DrawText(p, item, 0, 0, nullptr, nullptr, 0);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->x_offset, 35.0f);
  EXPECT_EQ(cache->cell_width, 100.0f);

  const CMenu2Item top_left(kItemAlignTop, "abc");
  // Text at the top left needs no measured size to be placed, so there is no layout and the result
  // is null; callers have to check for it.
  EXPECT_EQ(CMenu2Item::DrawText(p, top_left, 0, 0, nullptr, nullptr, 0), nullptr);
  CMenu2Item::DrawText(p, top_left, 0xFFFFFFFFu, 0, nullptr, "abc", 3);
  EXPECT_EQ(measures, 4);  // top-left texts are never measured
}

// The loop starts from the scroll and not from row 0. At 120000 pixels the first row is 5000, and
// five rows of 24 fill the view; row 5005 would begin at 220, the view's bottom edge, and is left
// out.
TEST_F(Menu2Draw, OnlyVisibleCellsAreDrawn) {
  auto menu = make_menu(100, 100, 200, 120);
  fill(*menu, 0, 10000);
  std::vector<std::pair<int, float>> drawn;
  menu->item_draw = [&](const CMenu2&, const CMenu2Item::SDrawParam& p) { drawn.push_back({p.row, p.y}); };
  menu->SetScroll({0, 5000 * 24.0f});
  menu->OnDraw(false);
  const std::vector<std::pair<int, float>> expected = {
      {5000, 100}, {5001, 124}, {5002, 148}, {5003, 172}, {5004, 196}};
  EXPECT_EQ(drawn, expected);
  drawn.clear();
  menu->OnDraw(true);  // the stencil pass draws no cells
  EXPECT_TRUE(drawn.empty());
}

// Column -1 is the fixed column and row -1 the header. Both strips take their space from the body,
// whose first cell starts at (120, 124) in a menu at (100, 100). The comparison also fixes the
// order: body cells column by column, then the fixed column, then the header.
TEST_F(Menu2Draw, FixedColumnAndHeaderAreDrawnInTheirStrips) {
  auto menu = make_menu(100, 100, 300, 96, 2);
  fill(*menu, 0, 2);
  fill(*menu, 1, 2);
  // AddItem appends to the current column, so the strip is filled by selecting it first.
  menu->SetCurrentColumn(-1);
  menu->AddItem(CMenu2Item(0, "r0"));
  menu->AddItem(CMenu2Item(0, "r1"));
  menu->SetCurrentColumn(0);
  menu->SetColumnHeader(0, CMenu2Item(0, "A"));
  menu->SetColumnHeader(1, CMenu2Item(0, "B"));
  std::vector<std::string> drawn;
  menu->item_draw = [&](const CMenu2&, const CMenu2Item::SDrawParam& p) {
    drawn.push_back(std::to_string(p.column) + "," + std::to_string(p.row) + "@" +
                    std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) +
                    " " + std::to_string(static_cast<int>(p.width)) + "x" +
                    std::to_string(static_cast<int>(p.height)) + " " + p.item->text);
  };
  menu->OnDraw(false);
  // Widest texts: "item" 40 and the fixed "r0" 20: the automatic fixed
  // column is the measured 20; cells (300 - 20) / 2 = 140 wide.
  const std::vector<std::string> expected = {
      "0,0@120,124 140x24 item", "0,1@120,148 140x24 item", "1,0@260,124 140x24 item",
      "1,1@260,148 140x24 item", "-1,0@100,124 20x24 r0",   "-1,1@100,148 20x24 r1",
      "0,-1@120,100 140x24 A",   "1,-1@260,100 140x24 B",
  };
  EXPECT_EQ(drawn, expected);
}

TEST_F(Menu2Draw, CursorIsDrawnOnlyWhileItsCellIsInView) {
  auto menu = make_menu(100, 100, 200, 96);
  fill(*menu, 0, 20);
  auto cursor = std::make_shared<counting_cursor_t>();
  menu->SetCursorAppearance(cursor);
  menu->SetCursorCell(0, 2);
  menu->OnDraw(false);
  ASSERT_EQ(cursor->drawn.size(), 1u);
  // Row 2 begins 48 below the menu's top at 100.
  EXPECT_EQ(cursor->drawn[0], (std::pair<float, float>{100, 148}));
  EXPECT_EQ(cursor->sizes.back(), (std::pair<float, float>{200, 24}));

  menu->SetScroll({0, 240});  // the cursor row is above the view
  menu->OnDraw(false);
  EXPECT_EQ(cursor->drawn.size(), 1u);

  // A whole-row cursor spans from the first visible cell to the view's right.
  auto grid = make_menu(100, 100, 300, 96, 3);
  for (int c = 0; c < 3; ++c) fill(*grid, c, 5);
  CMenu2::SOptions o = grid->options();
  o.cursor_whole_row = true;
  grid->SetOptions(o);
  auto row_cursor = std::make_shared<counting_cursor_t>();
  grid->SetCursorAppearance(row_cursor);
  grid->SetCursorCell(2, 1);
  grid->OnDraw(false);
  // The cursor is in column 2, yet it is drawn from x 100, the left edge of the first column. The
  // expected width is 299 in a view of 300.
  ASSERT_EQ(row_cursor->drawn.size(), 1u);
  EXPECT_EQ(row_cursor->drawn[0], (std::pair<float, float>{100, 124}));
  EXPECT_EQ(row_cursor->sizes.back(), (std::pair<float, float>{299, 24}));

  // An item with flag 0x2 hides the cursor.
  grid->GetItem({2, 1})->flags |= kItemNoCursor;
  grid->OnDraw(false);
  EXPECT_EQ(row_cursor->drawn.size(), 1u);
}

// A refusal from before_draw ends the pass early: no cells, no clip and no after_draw call, so the
// two callbacks cannot be relied on as a pair.
TEST_F(Menu2Draw, BeforeDrawCanHideTheWholeMenu) {
  auto menu = make_menu(100, 100, 200, 96);
  fill(*menu, 0, 3);
  bool show = false;
  int after = 0;
  menu->before_draw = [&](const CMenu2&, bool) { return show; };
  menu->after_draw = [&](const CMenu2&, bool) { ++after; };
  // Clears what earlier steps recorded, so a scissor call found below can only come from OnDraw.
  platform::d3d9::clear_recorded_calls(device_);
  menu->OnDraw(false);
  EXPECT_TRUE(draws.empty());
  EXPECT_EQ(after, 0);
  for (const recorded_call_t& call : platform::d3d9::recorded_calls(device_))
    EXPECT_NE(call.call, call_t::set_scissor_rect) << "nothing of the menu is drawn";
  show = true;
  menu->OnDraw(false);
  EXPECT_EQ(draws.size(), 3u);
  EXPECT_EQ(after, 1);
}

// The body, the fixed column and the header each get their own scissor rectangle, so a cell
// scrolled partly out cannot paint over a strip. The menu reaches to x 400, and the screen width
// of 350 cuts the body and the header there.
TEST_F(Menu2Draw, EachStripIsClippedAndTheClipIsPutBack) {
  ScreenWidth = 350;  // the strips are clamped to the screen
  auto menu = make_menu(100, 100, 300, 96);
  fill(*menu, 0, 1);
  menu->SetCurrentColumn(-1);
  menu->AddItem(CMenu2Item(0, "r0"));
  menu->SetCurrentColumn(0);
  menu->SetColumnHeader(0, CMenu2Item(0, "A"));
  // An unusual rectangle, so finding it again after the draw shows that the menu put it back.
  const RECT before{1, 2, 3, 4};
  device_->SetScissorRect(&before);
  std::vector<std::string> clips;
  menu->item_draw = [&](const CMenu2&, const CMenu2Item::SDrawParam& p) {
    // Read inside the callback because the clip changes from strip to strip during one OnDraw.
    RECT r{};
    DWORD on = FALSE;
    device_->GetScissorRect(&r);
    device_->GetRenderState(D3DRS_SCISSORTESTENABLE, &on);
    clips.push_back(std::to_string(p.column) + "," + std::to_string(p.row) + ": " + std::to_string(on) + " " +
                    std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                    "," + std::to_string(r.bottom));
  };
  menu->OnDraw(false);
  // Fixed column 20 wide, header 24 high; the right edge clamped to 350.
  const std::vector<std::string> expected = {"0,0: 1 120,124,350,196", "-1,0: 1 100,124,120,196",
                                             "0,-1: 1 120,100,350,124"};
  EXPECT_EQ(clips, expected);
  RECT after{};
  device_->GetScissorRect(&after);
  EXPECT_EQ(after.left, 1);
  EXPECT_EQ(after.bottom, 4);
  // Starts as TRUE so that the check passes only if the device reports the test as off.
  DWORD enabled = TRUE;
  device_->GetRenderState(D3DRS_SCISSORTESTENABLE, &enabled);
  EXPECT_EQ(enabled, static_cast<DWORD>(FALSE));
}

// A failed font is remembered, so the second draw does not ask for it again. The cell height still
// resolves to 24, which keeps layout and scrolling usable without a font.
TEST_F(Menu2Draw, AMenuWithoutAFontDrawsNoCells) {
  fonts_available = false;
  auto menu = make_menu(100, 100, 200, 96);
  fill(*menu, 0, 3);
  int items = 0;
  menu->item_draw = [&](const CMenu2&, const CMenu2Item::SDrawParam&) { ++items; };
  menu->OnDraw(false);
  menu->OnDraw(false);
  EXPECT_EQ(items, 0);
  EXPECT_EQ(fonts_made, 1);  // one attempt until another font is installed
  EXPECT_EQ(menu->GetGeometry().cell_height, 24.0f);
}

// The anchor is half the cell's width across, 40 + 50 = 90, and half its height down, but at most
// 16. At height 50 that gives 60 + 16 = 76, and at height 20 it gives 60 + 10 = 70.
TEST_F(Menu2Draw, DefaultTooltipIsAnchoredUnderTheCellsMiddle) {
  auto menu = make_menu(0, 0, 100, 100);
  CMenu2Item item(0, "x");
  // Holds a pointer to the item, so the balloon text set below is seen without building the
  // parameter again.
  CMenu2Item::SBalloonParam p{&item, 0, 40, 60, 100, 50};
  EXPECT_EQ(CMenu2Item::CDefaultBalloon(*menu, p), 0u);  // no balloon text
  item.balloon_text = "help";
  const unsigned id = CMenu2Item::CDefaultBalloon(*menu, p);
  EXPECT_NE(id, 0u);
  const CWidgets& root = GetRootWidgets();
  ASSERT_NE(root.pending_balloon, nullptr);
  EXPECT_EQ(root.pending_balloon->id, static_cast<int32_t>(id));
  EXPECT_EQ(root.pending_balloon->x, 90.0f);
  EXPECT_EQ(root.pending_balloon->y, 76.0f);  // min(25, 16) below the top
  p.height = 20;
  CMenu2Item::CDefaultBalloon(*menu, p);
  EXPECT_EQ(root.pending_balloon->y, 70.0f);
}

}  // namespace
