/*
 * Checks the two tables a valet's page can show, one for youkon levels and one for youriki ranks,
 * each built as a figure_panel_t. The fixture fills a small world of units, masters, texts, config
 * values and two valets. Most tests then call add_youkon_lines or add_youriki_lines on a fresh
 * panel and compare its lines, flattened by lines_of, with expected ones. Further tests take a
 * panel through layout, which measures the cells, and then draw, which relies on those measures.
 * The last fixture adds fonts and a frame picture, so that the show functions can put a panel into
 * a balloon owned by the returned handle.
 */
#include "camp/valets/valet_figures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../viewer_fixture.h"
#include "core/balloon/balloon.h"
#include "core/core_host.h"
#include "data/records.h"
#include "data/valet.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/font/d3d_font.h"
#include "framework/graphics/owned_text.h"
#include "platform/d3dx9/backend/image_codec.h"
#include "platform/gdiplus/gdi.h"
#include "plib/resource_path.h"
#include "support/battle_texts.h"

namespace camp_test {
namespace valet_figures_test {

namespace camp = plovik::camp;
using camp::figure_panel_t;
using data_test::fld0;
using data_test::record_t;
using plovik::data::master_entry_layout;

constexpr int32_t kPixie = 0x10000101;
constexpr int32_t kPlain = 0x10000102;  // no youkon at all
constexpr int32_t kBite = 0x1000A001;
constexpr int32_t kSlash = 0x1000A002;
constexpr int32_t kGuard = 0x1000A004;
constexpr int32_t kWard = 0x1000A005;
// A first_level holding this marks an entry granted by rank. Its end_level is then the rank
// needed, as with Guard at rank 2.
constexpr int16_t kByRank = 0x7FFF;

constexpr uint32_t kBlack = figure_panel_t::kBlack, kGrey = figure_panel_t::kGrey,
                   kBlue = figure_panel_t::kBlue, kRed = figure_panel_t::kRed,
                   kTitle = figure_panel_t::kTitleColour;

// The group 1 list of youkon level `level` of kind `kind`.
int32_t level_id(int32_t kind, int32_t level) { return 0x2C010000 + 256 * kind + level; }

record_t unit(int32_t id) {
  using L = plovik::data::unit_layout;
  return record_t(L{}, id).set(L::lower_level_cap, 20).set(L::higher_level_cap, 30);
}

// Bite from level 1, Slash from 8, Guard at rank 2 and Ward at rank 1.
record_t masters() {
  using L = plovik::data::master_layout;
  // Entry order matters: the rank table keeps it, so Guard (rank 2) is expected above Ward (rank
  // 1). Bite and Slash carry plain levels and must not turn up among the ranks.
  record_t r(L{}, kPixie);
  const struct {
    int32_t skill;
    int16_t first;
    int16_t end;
  } entries[] = {{kBite, 1, 99}, {kSlash, 8, 99}, {kGuard, kByRank, 2}, {kWard, kByRank, 1}};
  for (size_t n = 0; n < std::size(entries); ++n) {
    r.set(L::entries, n, master_entry_layout::skill, entries[n].skill);
    r.set(L::entries, n, master_entry_layout::first_level, entries[n].first);
    r.set(L::entries, n, master_entry_layout::end_level, entries[n].end);
  }
  return r;
}

// Text width: ten pixels a byte.
int32_t ten_per_byte(const plovik::string_t& text) { return 10 * static_cast<int32_t>(text.size()); }

// A line as (texts of its cells, colour, height).
using line_t = std::tuple<std::vector<std::string>, uint32_t, int32_t>;

// Reduces a panel to comparable values. Cell widths and alignments are dropped, so tests that care
// about them read the panel directly.
std::vector<line_t> lines_of(const figure_panel_t& panel) {
  std::vector<line_t> out;
  for (const auto& line : panel.lines) {
    std::vector<std::string> texts;
    for (const auto& cell : line.cells) texts.push_back(cell.text.to_std_string());
    out.emplace_back(texts, line.colour, line.height);
  }
  return out;
}

// At scale 1: line height 24, titles 30.
line_t title(const std::string& text, int32_t height = 30) { return {{"", text, ""}, kTitle, height}; }
// The three cells are the mark (text 205), the level number and the effect. The effect is the
// second text of the level's list, so level 1 of kind 1 shows "hits harder" and not "M1".
line_t level(int32_t n, const std::string& effect, uint32_t colour, int32_t height = 24) {
  return {{"*", std::to_string(n), effect}, colour, height};
}
// The line stays black whatever the rank's state. The state shows in a colour prefix inside the
// skill text, which callers pass as part of `skill`.
line_t rank(const std::string& needed, const std::string& skill) { return {{"", needed, skill}, kBlack, 24}; }

class ValetFigures : public viewer_fixture_t {
 protected:
  void SetUp() override {
    viewer_fixture_t::SetUp();
    mount_tables({{"btUnit", fld0({unit(kPixie), unit(kPlain)})}, {"btMaster", fld0({masters()})}});
    // Kind 1 has four levels described, kind 2 levels 1 and 3, kind 3 none.
    test_support::set_battle_texts({{0,
                                     {{79, {"Ranks"}},
                                      {205, {"*"}},
                                      {211, {"%s levels"}},
                                      {328, {"Might"}},
                                      {329, {"Grace"}},
                                      {143, {"???"}}}},
                                    {1,
                                     {{level_id(1, 1), {"M1", "hits harder"}},
                                      {level_id(1, 2), {"M2", "hits twice"}},
                                      {level_id(1, 3), {"M3", "pierces"}},
                                      {level_id(1, 4), {"M4", "crushes"}},
                                      {level_id(2, 1), {"G1", "dodges"}},
                                      {level_id(2, 2), {"G2"}},
                                      {level_id(2, 3), {"G3", "flies"}},
                                      {kBite, {"Bite"}},
                                      {kSlash, {"Slash"}},
                                      {kGuard, {"Guard"}},
                                      {kWard, {"Ward"}}}}});
    // 163 is the number of youkon levels listed per kind, here 4. 173 and 175 are the values
    // needed for ranks 1 and 2, here 10 and 20. Each call replaces the whole set, which later
    // tests use to take values away.
    set_config({{163, 4}, {172, 3}, {173, 10}, {175, 20}});
    auto& map = plovik::data::valet_section().for_write();
    for (int32_t id : {kPixie, kPlain}) {
      plovik::data::valet_t valet;
      valet.unit_id = id;
      valet.level = valet.best_level = 5;
      map[id] = valet;
    }
    // Indexed by kind: two levels reached in kind 1, one in kind 2 and none in kind 3. The planned
    // changes in the tests are added to these numbers.
    map[kPixie].youkon = {0, 2, 1, 0};
  }
};

TEST_F(ValetFigures, PanelSizesAndPositionFollowTheScreenScale) {
  struct case_t {
    double scale;
    int32_t font, line, width, margin;
  };
  // The margin is cut towards zero, not rounded: 4.57 gives 4, and at scale 0.75 (-0.25 / 0.875) *
  // 8 = -2.29 gives -2 where rounding down would give -3. At scale 2.0 it is 9.14, hence 9.
  const case_t cases[] = {
      {1.0, 20, 24, 240, 0},
      {1.5, 30, 36, 360, 4},  // (0.5 / 0.875) * 8 = 4.57
      {0.75, 15, 18, 180, -2},
      {2.0, 40, 48, 480, 9},
  };
  for (const case_t& c : cases) {
    const figure_panel_t panel(c.scale);
    EXPECT_EQ(std::make_tuple(panel.font_size, panel.line_height, panel.content_width, panel.margin),
              std::make_tuple(c.font, c.line, c.width, c.margin))
        << c.scale;
  }
  const RECT scene{100, 20, 1380, 740};
  // The offset from the scene's corner is 192 by 360 at scale 1, so the corner at 100, 20 gives
  // 292, 380.
  const POINT plain = camp::figure_position(1.0, scene);
  EXPECT_EQ(std::make_pair(plain.x, plain.y), std::make_pair(LONG{292}, LONG{380}));
  // 192 * 1.0234375 = 196.5 rounds to the even 196; 360 * it = 368.4375.
  const POINT tie = camp::figure_position(1.0234375, RECT{0, 0, 0, 0});
  EXPECT_EQ(std::make_pair(tie.x, tie.y), std::make_pair(LONG{196}, LONG{368}));
  const POINT up = camp::figure_position(1.0078125, RECT{0, 0, 0, 0});  // 193.5
  // A half goes to the even neighbour, here upwards. Together with the 196.5 above this rules out
  // both cutting and plain rounding up.
  EXPECT_EQ(up.x, 194);
}

TEST_F(ValetFigures, OneKindListsEveryLevelMarkingThePlannedChange) {
  struct case_t {
    const char* name;
    int32_t kind;
    // Planned additions per kind, not totals. For kind 1 a 1 means 2 + 1 = 3 levels reached, and a
    // -1 means 2 - 1 = 1.
    std::array<int32_t, 4> values;
    bool with_values;
    // Chooses the marked level: 1 turns the last level reached under the plan blue, -1 turns the
    // first one no longer reached red, and 0 marks none.
    int32_t change;
    std::vector<line_t> lines;
  };
  const case_t cases[] = {
      {"as it is",
       1,
       {},
       false,
       0,
       {title("Might levels"), level(1, "hits harder", kBlack), level(2, "hits twice", kBlack),
        level(3, "pierces", kGrey), level(4, "crushes", kGrey)}},
      {"one more: the last reached level in blue",
       1,
       {0, 1, 0, 0},
       true,
       1,
       {title("Might levels"), level(1, "hits harder", kBlack), level(2, "hits twice", kBlack),
        level(3, "pierces", kBlue), level(4, "crushes", kGrey)}},
      {"one less: the first unreached level in red",
       1,
       {0, -1, 0, 0},
       true,
       -1,
       {title("Might levels"), level(1, "hits harder", kBlack), level(2, "hits twice", kRed),
        level(3, "pierces", kGrey), level(4, "crushes", kGrey)}},
      {"a level without an effect text is left out",
       2,
       {0, 0, 2, 0},
       true,
       1,
       {title("Grace levels"), level(1, "dodges", kBlack), level(3, "flies", kBlue)}},
      // Text 330 is not set: the title is the format with an empty name.
      {"a kind with nothing described keeps its title", 3, {}, false, 0, {title(" levels")}},
  };
  for (const case_t& c : cases) {
    figure_panel_t panel(1.0);
    // A null pointer stands for no plan at all, so the valet's present levels count as they are.
    camp::add_youkon_lines(panel, kPixie, c.kind, c.with_values ? c.values.data() : nullptr, c.change);
    EXPECT_EQ(lines_of(panel), c.lines) << c.name;
  }

  // Dropping the config removes the level count, so only the title is left even though a change is
  // asked for. This comes after the table of cases because those need the count of 4.
  set_config({});
  figure_panel_t none(1.0);
  camp::add_youkon_lines(none, kPixie, 1, nullptr, 1);
  EXPECT_EQ(lines_of(none), std::vector<line_t>{title("Might levels")}) << "no levels configured";
}

TEST_F(ValetFigures, AllKindsListTheReachedLevelsWithGainsAndLosses) {
  figure_panel_t panel(1.0);
  // Kind 1 loses one of its two levels, kind 2 gains two over its one.
  const int32_t values[4] = {0, -1, 2, 0};
  // Kind 0 asks for all kinds. Unlike the list of a single kind, this leaves out levels that are
  // neither held nor planned, and kind 3, which has none, gets no title. For kind 1, 2 - 1 = 1
  // puts level 2 in red. For kind 2, 1 + 2 = 3 puts level 3 in blue, and level 2 has no effect
  // text.
  camp::add_youkon_lines(panel, kPixie, 0, values, 0);
  // The kind before the next title is set apart by 2 * 24 / 5 = 9 pixels.
  EXPECT_EQ(lines_of(panel), (std::vector<line_t>{title("Might levels"), level(1, "hits harder", kBlack),
                                                  level(2, "hits twice", kRed, 33), title("Grace levels"),
                                                  level(1, "dodges", kBlack), level(3, "flies", kBlue)}));

  figure_panel_t plain(1.0);
  // Kind 4 lies past the last kind and gives the same full list as 0. Without a plan no line is
  // coloured, but the 24 + 9 = 33 pixel line before the second title remains.
  camp::add_youkon_lines(plain, kPixie, 4, nullptr, 0);
  EXPECT_EQ(lines_of(plain), (std::vector<line_t>{title("Might levels"), level(1, "hits harder", kBlack),
                                                  level(2, "hits twice", kBlack, 33), title("Grace levels"),
                                                  level(1, "dodges", kBlack)}));

  // A valet without youkon, the id 0 and an id that belongs to no valet must all leave the panel
  // without even a title.
  for (int32_t id : {kPlain, 0, 0x10000999}) {
    figure_panel_t empty(1.0);
    camp::add_youkon_lines(empty, id, 0, nullptr, 0);
    EXPECT_TRUE(empty.lines.empty()) << std::hex << id;
  }
  EXPECT_EQ(camp::show_youkon_figure(kPlain, 0, nullptr, 0), nullptr) << "no lines, no table";
}

TEST_F(ValetFigures, YourikiRanksShowTheValueNeededAndTheRanksAPlanReaches) {
  struct case_t {
    int32_t added;
    std::vector<line_t> lines;
  };
  // `added` counts ranks on top of the valet's own, which is 0 here: 1 reaches Ward's rank and 2
  // reaches Guard's as well. A skill the plan reaches changes its prefix from a0a0a0 to 3f7fff,
  // while the value needed stays the same.
  const case_t cases[] = {
      // Guard (rank 2) and Ward (rank 1) in master order, both still ahead.
      {0, {title("Ranks"), rank("20", "[a0a0a0]Guard"), rank("10", "[a0a0a0]Ward")}},
      // One rank more reaches Ward.
      {1, {title("Ranks"), rank("20", "[a0a0a0]Guard"), rank("10", "[3f7fff]Ward")}},
      {2, {title("Ranks"), rank("20", "[3f7fff]Guard"), rank("10", "[3f7fff]Ward")}},
  };
  for (const case_t& c : cases) {
    figure_panel_t panel(1.0);
    camp::add_youriki_lines(panel, kPixie, c.added);
    EXPECT_EQ(lines_of(panel), c.lines) << c.added;
  }

  // A rank whose value is not configured shows no value.
  set_config({{172, 3}, {173, 10}});
  figure_panel_t unvalued(1.0);
  camp::add_youriki_lines(unvalued, kPixie, 0);
  // The line for Guard must survive without its value, so the count is still a title and two
  // ranks. The alignment also tells the two apart: -1 for the empty cell, 1 for Ward's 10.
  ASSERT_EQ(unvalued.lines.size(), 3u);
  EXPECT_EQ(unvalued.lines[1].cells[1].text.to_std_string(), "");
  EXPECT_EQ(unvalued.lines[1].cells[1].alignment, -1);
  EXPECT_EQ(unvalued.lines[2].cells[1].alignment, 1);

  for (int32_t id : {0, 0x10000999}) {
    figure_panel_t none(1.0);
    camp::add_youriki_lines(none, id, 1);
    EXPECT_TRUE(none.lines.empty()) << std::hex << id;
    EXPECT_EQ(camp::show_youriki_figure(id, 1), nullptr);
  }
}

TEST_F(ValetFigures, CellsAreMeasuredOnceAndDrawnInTheirColumns) {
  figure_panel_t panel(1.5);  // margin 4, font 30: gap 7
  panel.add_title("Ranks", panel.title_height());
  panel.add_level(2, "ab", kBlack);
  panel.add_level(12, "abcd", kGrey);
  int measured = 0;
  // Layout takes the measuring function from its caller, so the widths here follow from the text
  // length alone and need no font: "abcd" is 40 wide.
  panel.layout([&measured](const plovik::string_t& text) {
    ++measured;
    return ten_per_byte(text);
  });
  // Three lines of three cells, with the empty cells around the title counted too.
  EXPECT_EQ(measured, 9);
  EXPECT_EQ(panel.total_height, 45 + 36 + 36);
  // The title's own widths do not widen the columns.
  EXPECT_EQ(panel.column_widths, (std::vector<int32_t>{10, 20, 40}));

  struct drawn_t {
    int32_t x, y;
    std::string text;
    uint32_t colour;
    bool operator==(const drawn_t&) const = default;
  };
  std::vector<drawn_t> drawn;
  // Nine cells give seven calls, because the title's two empty cells are not drawn. The title
  // starts at the left edge, 110, although its text sits in the middle cell. The number column
  // starts at 110 + 10 = 120 and is 20 wide, so "2" with its width of 10 moves to 130 while "12"
  // stays at 120. The gap of 7 comes only before the effects: 120 + 20 + 7 = 147. Each line starts
  // lower by the height of the one before: 51 + 45 = 96 and 96 + 36 = 132.
  panel.draw({100, 50}, [&drawn](int32_t x, int32_t y, const plovik::string_t& text, uint32_t colour) {
    drawn.push_back({x, y, text.to_std_string(), colour});
  });
  // x0 = 100 + 4 + 6; y = 50 + 4 - 3; the level sits right in its column.
  const std::vector<drawn_t> expected = {
      {110, 51, "Ranks", kTitle}, {110, 96, "*", kBlack},  {130, 96, "2", kBlack},    {147, 96, "ab", kBlack},
      {110, 132, "*", kGrey},     {120, 132, "12", kGrey}, {147, 132, "abcd", kGrey},
  };
  EXPECT_EQ(drawn, expected);

  // The panel keeps its measures: drawing again measures nothing.
  panel.draw({0, 0}, [](int32_t, int32_t, const plovik::string_t&, uint32_t) {});
  EXPECT_EQ(measured, 9);
}

// Real tables: fonts through GDI+ and a plain "balloon" frame picture.
class ValetFigureTables : public ValetFigures {
 protected:
  void SetUp() override {
    ValetFigures::SetUp();
    ASSERT_TRUE(GDIPLUS::Initialize());
    std::vector<uint32_t> argb(16 * 16, 0xFFFFFFFFu);
    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::d3dx9::EncodeImage(D3DXIFF_PNG, argb.data(), 16, 16, true, &png));
    ASSERT_EQ(CreateD3DTextureFromMemory(png.data(), static_cast<UINT>(png.size()), &frame, D3DFMT_A8R8G8B8),
              D3D_OK);
    // A texture made from memory has no file behind it, so it is given the path of the "balloon"
    // picture by hand.
    ASSERT_EQ(ReplaceOwnedText(frame->path, GetResourcePath(RESOURCE_FOLDER::PICTURE, "balloon")), S_OK);
  }
  void TearDown() override {
    // Fonts are made through GDI+, so they are released before it shuts down.
    D3DFont::ReleaseAll();
    GDIPLUS::Shutdown();
    // An ASSERT that fails in SetUp leaves it early but TearDown still runs, so the texture may
    // not exist yet.
    if (frame) frame->Release();
    ValetFigures::TearDown();
  }
  D3DTexture* frame = nullptr;
};

TEST_F(ValetFigureTables, ATableIsABalloonHoldingItsPanelWhileTheHandleLives) {
  const size_t before = CBalloon::List().size();
  auto handle = camp::show_youkon_figure(kPixie, 1, nullptr, 0);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(CBalloon::List().size(), before + 1);
  // The newest balloon is at the back. This pointer and the panel taken from its user_data stay
  // valid only while `handle` lives, and neither may be read after the reset below.
  CBalloon* balloon = CBalloon::List().back();
  auto* panel = static_cast<figure_panel_t*>(balloon->user_data);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->lines.size(), 5u);
  // The balloon leaves the margin free on both sides, hence twice, in width as in height.
  EXPECT_EQ(balloon->content_width, panel->content_width + 2 * panel->margin);
  EXPECT_EQ(balloon->content_height, panel->total_height + 2 * panel->margin);
  EXPECT_EQ(panel->total_height, panel->title_height() + 4 * panel->line_height);
  const POINT at = camp::figure_position(SceneScale, SceneRect);
  EXPECT_EQ(std::make_pair(balloon->anchor_x, balloon->anchor_y),
            std::make_pair(int32_t(at.x), int32_t(at.y)));
  ASSERT_NE(panel->font, nullptr);
  EXPECT_EQ(panel->font->draw_flags, 0x10C00u);
  EXPECT_NE(panel->font->icon_sheet, nullptr);
  EXPECT_GT(panel->lines[1].cells[2].width, 0) << "measured with the font";

  // Drawing walks the lines in their colours: the last one is grey.
  panel->font->default_color = 0xFFFFFFFFu;
  EXPECT_EQ(balloon->Draw(), 1);
  EXPECT_EQ(panel->font->default_color, kGrey);

  handle.reset();
  EXPECT_EQ(CBalloon::List().size(), before) << "the balloon goes, and with it the panel";

  auto ranks = camp::show_youriki_figure(kPixie, 1);
  ASSERT_NE(ranks, nullptr);
  EXPECT_EQ(static_cast<figure_panel_t*>(CBalloon::List().back()->user_data)->lines.size(), 3u);
}

// Under an open notice the table dims with the camp: its frame and its texts
// at half brightness; bright again once the box is gone.
TEST_F(ValetFigureTables, ATableDimsWhileANoticeIsOpen) {
  // The host's callback holds a reference to this local, so the host has to be reset before the
  // test returns.
  size_t open_boxes = 0;
  plovik::core::host().toplevel_menu_count = [&open_boxes] { return open_boxes; };
  auto handle = camp::show_youkon_figure(kPixie, 1, nullptr, 0);
  ASSERT_NE(handle, nullptr);
  CBalloon* balloon = CBalloon::List().back();
  auto* panel = static_cast<figure_panel_t*>(balloon->user_data);
  ASSERT_NE(panel, nullptr);
  struct case_t {
    size_t boxes;
    D3DCOLOR frame, last_text;
  };
  // One balloon is drawn in both states, the open box first, so the second pass shows that the
  // dimming is undone and not kept. Only the colour channels drop: the frame goes from 0xFF to
  // 0x80 in each, with alpha left at 0xFF.
  const case_t cases[] = {{1, 0xFF808080u, 0xFF505050u}, {0, 0xFFFFFFFFu, kGrey}};
  for (const case_t& c : cases) {
    open_boxes = c.boxes;
    // The box count takes effect during drawing, so the colours are read only after Draw.
    EXPECT_EQ(balloon->Draw(), 1);
    EXPECT_EQ(balloon->frame_color, c.frame) << c.boxes;
    EXPECT_EQ(panel->font->default_color, c.last_text) << c.boxes;
  }
  handle.reset();
  plovik::core::reset_host();
}

}  // namespace
}  // namespace camp_test
