/*
 * Checks how balloon text is cut into rows and how the balloon viewer shows, fades and drops what
 * it is given. The first two tests need no camp: they call the splitter directly and let a page
 * write into a plain vector. The others start a camp through the fixture and drive its viewer with
 * step(). Pages, shows and sheer requests are held by shared handles, so a test acts mostly by
 * keeping or resetting a handle. A new page needs two steps before its texts are on screen.
 */
#include "camp/balloons/balloon_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "../viewer_fixture.h"
#include "camp/system.h"
#include "widget/balloon_box.h"
#include "widget/edge_pattern.h"

namespace camp_test {
namespace balloon_viewer_test {

using plovik::camp::balloon_viewer_t;
using plovik::camp::preview_t;

std::string str(const plovik::string_t& text) { return {text.c_str(), text.size()}; }

using line_list_t = std::vector<std::pair<std::string, int32_t>>;

// Turns the pieces into plain pairs of text and row advance, so a whole split can be compared with
// one EXPECT_EQ.
line_list_t lines_of(const char* text) {
  line_list_t out;
  for (const auto& line : balloon_viewer_t::split_lines(text)) out.push_back({str(line.text), line.advance});
  return out;
}

// A bare "\n" moves down one row; "/", "\r", "\r\n" and the end of the text move down four.
// Leading and doubled separators leave an empty piece, but a trailing one does not: "one/" gives a
// single piece, and the empty text gives none.
TEST(BalloonSplitLines, SeparatorsAndTheRowsEachPieceTakes) {
  struct case_t {
    const char* text;
    line_list_t lines;
  };
  // "\x95\x5c" is a Shift-JIS letter whose second byte is a backslash and
  // "\x83\x5e" one whose second byte is not a separator either: both must
  // come back whole.
  const case_t cases[] = {
      {"", {}},
      {"word", {{"word", 4}}},
      {"one/two", {{"one", 4}, {"two", 4}}},
      {"one\ntwo", {{"one", 1}, {"two", 4}}},
      {"one\r\ntwo", {{"one", 4}, {"two", 4}}},
      {"one\rtwo", {{"one", 4}, {"two", 4}}},
      {"one//two", {{"one", 4}, {"", 4}, {"two", 4}}},
      {"one/", {{"one", 4}}},
      {"/one", {{"", 4}, {"one", 4}}},
      {"a\n\nb", {{"a", 1}, {"", 1}, {"b", 4}}},
      {"\x95\x5c/\x83\x5e[ff0000]x", {{"\x95\x5c", 4}, {"\x83\x5e[ff0000]x", 4}}},
  };
  for (const case_t& c : cases) EXPECT_EQ(lines_of(c.text), c.lines) << "text: " << c.text;
}

using part_row_t = std::tuple<int32_t, double, int32_t, std::string, int32_t, bool>;

// Parts of other types are skipped, so a row count taken from this result covers texts only.
std::vector<part_row_t> rows_of(const balloon_viewer_t::parts_t& parts) {
  std::vector<part_row_t> out;
  for (const auto& part : parts) {
    auto* text = dynamic_cast<balloon_viewer_t::text_part_t*>(part.get());
    if (!text) continue;
    out.emplace_back(text->row, text->indent, text->alignment, str(text->text), text->advance,
                     text->emphasis);
  }
  return out;
}

// Each add returns the row below what it added, which is the start row plus the advances of its
// pieces. "first/second" from row 5 gives 5 + 4 + 4 = 13, and "tight\nbelow" from row 13 gives 13
// + 1 + 4 = 18. The first bool turns splitting on, the second sets the emphasis.
TEST(BalloonPage, TextsBecomePartsAtRowsAndIndents) {
  balloon_viewer_t::parts_t parts;
  // The page writes through this pointer, so the vector has to outlive it.
  balloon_viewer_t::page_t page{std::make_shared<int>(0), &parts};

  EXPECT_EQ(page.add_left_text(1, "Name", false, true, 0), 5);
  EXPECT_EQ(page.add_left_text(5, "first/second", true, false, 2.0), 13);
  EXPECT_EQ(page.add_left_text(13, "tight\nbelow", true, false, 2.0), 18);
  EXPECT_EQ(page.add_text(1, 1, "12", false, false, 11.0), 5);
  EXPECT_EQ(page.add_left_text(20, "", true, false, 0), 20) << "an empty split text adds nothing";
  EXPECT_EQ(page.add_left_text(20, "", false, false, 0), 24) << "an unsplit empty text still takes its rows";
  EXPECT_EQ(page.add_left_text(24, "end/", true, false, 0), 28);

  const std::vector<part_row_t> expected = {
      {1, 0.0, -1, "Name", 4, true},    {5, 2.0, -1, "first", 4, false},  {9, 2.0, -1, "second", 4, false},
      {13, 2.0, -1, "tight", 1, false}, {14, 2.0, -1, "below", 4, false}, {1, 11.0, 1, "12", 4, false},
      {20, 0.0, -1, "", 4, false},      {24, 0.0, -1, "end", 4, false},
  };
  EXPECT_EQ(rows_of(parts), expected);

  // A default page has no parts to write to: the text is dropped and the row comes back unchanged,
  // so a caller that chains rows still works.
  balloon_viewer_t::page_t none;
  EXPECT_EQ(none.add_left_text(3, "lost", false, false, 0), 3);
  EXPECT_EQ(none.add_text(3, -1, "lost", true, false, 0), 3);
}

class BalloonViewerTest : public viewer_fixture_t {
 protected:
  // The camp starts on first use, which lets a test set its config or battle flag beforehand.
  balloon_viewer_t& viewer() {
    if (!system) system = start();
    return *system->balloon_viewer;
  }
  // The default of zero seconds lets pages and shows take effect without moving the fade.
  void step(double seconds = 0.0, bool running = true) { viewer().advance(step_state(seconds, running)); }
  // The page on screen, as its texts.
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (const auto& t : texts_of(viewer().widgets)) out.push_back(t.text);
    return out;
  }
  // Only the handle outlives this call, and it is what keeps the page alive. A caller that ignores
  // the result releases the page at once.
  std::shared_ptr<void> page(const char* text) {
    auto p = viewer().begin_page();
    p.add_left_text(1, text, false, false, 0);
    return p.handle;
  }
  double box_alpha() { return viewer().box->alpha; }
  double group_alpha() { return viewer().group->alpha; }

  // Null until viewer() first runs. A test that ends the camp itself must set it back to null, or
  // viewer() would use a dead camp.
  plovik::camp::system_t* system = nullptr;
};

TEST_F(BalloonViewerTest, ComposedTextsStandAtTheirRowsWithTheBalloonStyle) {
  auto p = viewer().begin_page();
  p.add_left_text(1, "[i:3]name", false, true, 2.0);
  p.add_text(5, 1, "51", false, false, 12.3);
  p.add_left_text(13, "107", false, false, 0.25);
  step();
  EXPECT_TRUE(viewer().widgets.empty()) << "a page is drawn from the advance after the one that saw it";
  step();

  // The expected places fit x = 10 * indent and y = 16 + 7 * row: row 5 at indent 12.3 gives 123
  // and 51. Indent 0.25 gives 2.5, which lands on 2.
  const std::vector<shown_text_t> expected = {
      {20, 23, -1, "[i:3]name"}, {123, 51, 1, "51"}, {2, 107, -1, "107"}};
  EXPECT_EQ(texts_of(viewer().widgets), expected);
  for (const auto& node : viewer().widgets) {
    auto& text = dynamic_cast<plovik::widget::font_text_t&>(*node);
    EXPECT_EQ(text.align.vertical, 1);
    EXPECT_EQ(text.draw_flags & 0x800u, 0u);
    EXPECT_EQ(text.icon_sheet, viewer().icon_sheet);
    EXPECT_EQ(text.color, 0xFF000000u);
    EXPECT_EQ(text.edge_type, plovik::widget::kEdgeNone) << "outlined only in a battle";
  }
  auto& first = dynamic_cast<plovik::widget::font_text_t&>(*viewer().widgets[0]);
  auto& second = dynamic_cast<plovik::widget::font_text_t&>(*viewer().widgets[1]);
  // This bit follows the emphasis argument, which was true for the first text and false for the
  // second.
  EXPECT_NE(first.draw_flags & 0x2000000u, 0u);
  EXPECT_EQ(second.draw_flags & 0x2000000u, 0u);
  size_t children = 0;
  viewer().group->children.walk([&](plovik::draw::node_t&) { ++children; });
  EXPECT_EQ(children, 4u) << "the box and three texts";
}

TEST_F(BalloonViewerTest, TextsAreOutlinedInABattle) {
  // Set before page(), whose call to viewer() starts the camp.
  io->battle = true;
  auto p = page("fight");
  step();
  step();
  ASSERT_EQ(viewer().widgets.size(), 1u);
  auto& text = dynamic_cast<plovik::widget::font_text_t&>(*viewer().widgets[0]);
  EXPECT_EQ(text.edge_type, plovik::widget::kEdgeThickOutline);
  EXPECT_EQ(text.edge_color, 0xFFF0F1DAu);
}

TEST_F(BalloonViewerTest, PagesStackByKeyAndTheNewestLiveOneIsShown) {
  auto a = page("A");
  step();
  step();
  EXPECT_EQ(shown(), std::vector<std::string>{"A"});

  auto b = page("B");
  step();
  EXPECT_EQ(shown(), std::vector<std::string>{"A"}) << "B waits one advance";
  step();
  EXPECT_EQ(shown(), std::vector<std::string>{"B"});

  auto c = page("C");
  c.reset();  // begun and released before the next advance: never drawn
  step();
  step();
  EXPECT_EQ(shown(), std::vector<std::string>{"B"});

  // Releasing the top page brings back the one below, which was kept while it was covered.
  b.reset();
  step();
  step();
  EXPECT_EQ(shown(), std::vector<std::string>{"A"});
  // Taken while A is still drawn. It can expire only once both the widget list and the group have
  // let go of the node.
  std::weak_ptr<plovik::draw::node_t> old = viewer().widgets[0];

  a.reset();
  step();
  step();
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(old.expired()) << "the released widgets leave the group";
  EXPECT_TRUE(viewer().pages.empty());
}

// No step runs here, so begin_page itself has to erase the dead entry. A had key 0 and B has 1; C
// gets 2, one above the highest key left.
TEST_F(BalloonViewerTest, AnOlderPageReleasedMeanwhileIsDroppedWhenTheNextBegins) {
  auto a = page("A");
  auto b = page("B");
  a.reset();
  auto c = page("C");
  std::vector<int32_t> keys;
  for (const auto& [key, entry] : viewer().pages) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<int32_t>{1, 2})) << "the dead page 0 is erased and C goes on top";
}

// From -1 the next value would be 0, so the counter goes on to 1 and the new page takes that as
// its sequence.
TEST_F(BalloonViewerTest, ThePageCounterSkipsZero) {
  viewer().page_counter = -1;
  auto p = viewer().begin_page();
  EXPECT_EQ(viewer().pages.rbegin()->second.sequence, 1);
  EXPECT_EQ(viewer().page_counter, 1);
}

// Showing waits for an advance, but hiding happens inside the release of the last handle, with no
// step needed.
TEST_F(BalloonViewerTest, ShowHandlesAreSharedAndTheLastReleaseHides) {
  EXPECT_EQ(group_alpha(), 0.0);
  auto first = viewer().show();
  auto second = viewer().show();
  EXPECT_EQ(first, second);
  EXPECT_EQ(group_alpha(), 0.0) << "visible from the next advance";
  step();
  EXPECT_EQ(group_alpha(), 1.0);
  first.reset();
  EXPECT_EQ(group_alpha(), 1.0);
  second.reset();
  EXPECT_EQ(group_alpha(), 0.0);
  step();
  EXPECT_EQ(group_alpha(), 0.0);
}

TEST_F(BalloonViewerTest, TheBoxFadesTowardTheTargetAtTwoPerSecond) {
  // Entry 199 is the alpha used by sheer(false) and entry 200 the one used by sheer(true).
  set_config({{199, 0.25}, {200, 0.75}});
  auto show = viewer().show();
  auto sheer = viewer().sheer(false);
  step(0.1);
  EXPECT_DOUBLE_EQ(box_alpha(), 0.25) << "a new show takes the target at once";
  sheer.reset();
  EXPECT_DOUBLE_EQ(viewer().target_alpha, 1.0);
  // Each step of 0.1 s moves the alpha by 2 * 0.1 = 0.2. The fourth would reach 1.05 and is held
  // at the target of 1.0.
  const double expected[] = {0.45, 0.65, 0.85, 1.0, 1.0};
  for (double alpha : expected) {
    step(0.1);
    EXPECT_NEAR(box_alpha(), alpha, 1e-12);
  }
  step(0.0);
  EXPECT_DOUBLE_EQ(box_alpha(), 1.0) << "a paused step moves nothing";

  sheer = viewer().sheer(true);
  step(0.05, false);
  EXPECT_DOUBLE_EQ(box_alpha(), 1.0) << "nothing happens while the scene does not run";
  step(0.05);
  EXPECT_NEAR(box_alpha(), 0.9, 1e-12);

  // The old handle must go first: while it lives, show() hands out the same one and no new show
  // begins. The box then jumps from 0.9 straight to 0.75, even in a step of zero seconds.
  show.reset();
  show = viewer().show();
  step(0.0);
  EXPECT_DOUBLE_EQ(box_alpha(), 0.75) << "shown again at the target without a fade";
  EXPECT_EQ(group_alpha(), 1.0);
}

TEST_F(BalloonViewerTest, SheerRequestsOfOneAlphaShareAndAnotherStacksOnTop) {
  set_config({{199, 0.5}, {200, 0.8}});
  auto& v = viewer();
  EXPECT_FALSE(v.box->blur);
  auto menu1 = v.sheer(false);
  auto menu2 = v.sheer(false);
  EXPECT_EQ(v.sheers.size(), 1u) << "two menus share one request";
  EXPECT_TRUE(v.box->blur);
  EXPECT_DOUBLE_EQ(v.target_alpha, 0.5);

  menu1.reset();
  EXPECT_DOUBLE_EQ(v.target_alpha, 0.5) << "the other menu still holds it";
  EXPECT_TRUE(v.box->blur);

  // The newest request decides, not the lowest alpha: 0.8 wins over the 0.5 still held beneath it.
  auto windows = v.sheer(true);
  EXPECT_EQ(v.sheers.size(), 2u);
  EXPECT_DOUBLE_EQ(v.target_alpha, 0.8);
  windows.reset();
  EXPECT_DOUBLE_EQ(v.target_alpha, 0.5);

  menu2.reset();
  EXPECT_DOUBLE_EQ(v.target_alpha, 1.0);
  EXPECT_FALSE(v.box->blur);
}

// The alphas differ by only 0.005, so the second request joins the first and the target keeps the
// first one's value.
TEST_F(BalloonViewerTest, CloseAlphasCountAsOne) {
  set_config({{199, 0.5}, {200, 0.505}});
  auto menu = viewer().sheer(false);
  auto windows = viewer().sheer(true);
  EXPECT_EQ(viewer().sheers.size(), 1u);
  EXPECT_DOUBLE_EQ(viewer().target_alpha, 0.5);
}

TEST_F(BalloonViewerTest, ADimPreviewAlsoHoldsTheBalloonTranslucent) {
  // Calling viewer() first is required here, because it fills in the system pointer used below.
  auto& v = viewer();
  std::vector<std::shared_ptr<void>> handles;
  system->add_preview(handles, preview_t{std::make_shared<int>(1), false});
  EXPECT_EQ(handles.size(), 1u);
  EXPECT_DOUBLE_EQ(v.target_alpha, 1.0);
  // A dim preview adds two handles, its own and a sheer request, which takes the count from 1 to
  // 3.
  system->add_preview(handles, preview_t{std::make_shared<int>(2), true});
  EXPECT_EQ(handles.size(), 3u);
  EXPECT_DOUBLE_EQ(v.target_alpha, 0.5);
  handles.clear();
  EXPECT_DOUBLE_EQ(v.target_alpha, 1.0);
}

TEST_F(BalloonViewerTest, HandlesReleasedAfterTheCampEndedDoNothing) {
  auto show = viewer().show();
  auto sheer = viewer().sheer(false);
  auto p = viewer().begin_page();
  p.add_left_text(1, "late", false, false, 0);
  std::weak_ptr<balloon_viewer_t> alive = system->balloon_viewer;
  plovik::camp::release_process_body();
  system = nullptr;
  // Proves the viewer is really gone before the resets below. They carry no expectations: their
  // release code simply has to run without needing the viewer.
  ASSERT_TRUE(alive.expired());
  show.reset();
  sheer.reset();
  p.handle.reset();
}

}  // namespace
}  // namespace camp_test
