/*
 * Tests the viewer's plain text pages and the flattening of texts by a pattern taken from the
 * battle texts. The flattening tests call a static method and need texts alone; the page tests
 * start a system, ask its viewer for a page and read the parts back through the handle they got. A
 * page is found by its owner, so the handle has to stay alive while its parts are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "../viewer_fixture.h"
#include "camp/balloons/balloon_viewer.h"
#include "camp/system.h"
#include "data/battle/btText.h"
#include "support/battle_texts.h"
#include "support/log_lines.h"

namespace balloon_help_test {

using plovik::camp::balloon_viewer_t;

class FlattenText : public ::testing::Test {
 protected:
  void TearDown() override { plovik::battle::texts().reset(); }
  static void pattern(const char* text) { test_support::set_battle_texts({{0, {{230, {text}}}}}); }
};

TEST_F(FlattenText, EveryMatchOfTheDataPatternBecomesOneBlank) {
  // The + makes "\r\n\n" a single match, so three characters become one blank.
  pattern("[\\r\\n]+|/");
  EXPECT_EQ(balloon_viewer_t::flatten_text("one\r\n\ntwo/three"), "one two three");
  // Double-byte text is matched as characters: the trail byte 0x5C of
  // "表" is no backslash.
  pattern("\\\\");
  EXPECT_EQ(balloon_viewer_t::flatten_text("\x95\x5C\\x"), "\x95\x5C x");
}

TEST_F(FlattenText, AnEmptyOrBrokenPatternLeavesTextsAsTheyAre) {
  test_support::log_lines_t log;
  pattern("");
  EXPECT_EQ(balloon_viewer_t::flatten_text("a\nb"), "a\nb");
  pattern("([a");
  EXPECT_EQ(balloon_viewer_t::flatten_text("a\nb"), "a\nb");
  EXPECT_EQ(balloon_viewer_t::flatten_text("c\nd"), "c\nd");
  EXPECT_EQ(log.count("flattening pattern"), 1u) << "logged once";
}

// row, indent, alignment, text, emphasis
using part_t = std::tuple<int32_t, double, int32_t, std::string, bool>;

class BalloonHelp : public camp_test::viewer_fixture_t {
 protected:
  // The parts of the page a handle keeps.
  std::vector<part_t> parts_of(const std::shared_ptr<void>& handle) {
    // Picks the page whose owner is the handle, then keeps its text parts; the cast drops parts of
    // other types.
    std::vector<part_t> out;
    for (const auto& [key, entry] : system->balloon_viewer->pages) {
      if (entry.owner.lock() != handle) continue;
      for (const auto& part : entry.parts)
        if (auto* text = dynamic_cast<balloon_viewer_t::text_part_t*>(part.get()))
          out.emplace_back(text->row, text->indent, text->alignment, text->text.to_std_string(),
                           text->emphasis);
    }
    return out;
  }
  void SetUp() override {
    viewer_fixture_t::SetUp();
    system = start();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->balloon_viewer, nullptr);
  }
  plovik::camp::system_t* system = nullptr;
};

TEST_F(BalloonHelp, TextPutsTheTitleOnRowOneAndTheSplitBodyFromRowFive) {
  // The emphasis flag reaches the title alone: both body lines come back with false. Body lines
  // are four rows apart, 5 and then 9.
  auto page = system->balloon_viewer->text("Title", "first/second", true);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(parts_of(page),
            (std::vector<part_t>{
                {1, 0.0, -1, "Title", true}, {5, 0.0, -1, "first", false}, {9, 0.0, -1, "second", false}}));
  // An empty body adds no part, not even an empty line on row 5.
  auto unsplit = system->balloon_viewer->text("a/b", "", false);
  EXPECT_EQ(parts_of(unsplit), (std::vector<part_t>{{1, 0.0, -1, "a/b", false}}))
      << "the title is never split";
}

TEST_F(BalloonHelp, HelpShowsTheTextsNameAndItsFirstListEntry) {
  // Text 80 has a second string, which becomes the body and is split at "/"; text 81 has just its
  // name.
  test_support::set_battle_texts({{0, {{80, {"Keys", "Rebinds/the keys"}}, {81, {"Keyboard"}}}}});
  EXPECT_EQ(
      parts_of(system->balloon_viewer->help(80)),
      (std::vector<part_t>{
          {1, 0.0, -1, "Keys", false}, {5, 0.0, -1, "Rebinds", false}, {9, 0.0, -1, "the keys", false}}));
  EXPECT_EQ(parts_of(system->balloon_viewer->help(81)),
            (std::vector<part_t>{{1, 0.0, -1, "Keyboard", false}}))
      << "no list: the title alone";
}

}  // namespace
