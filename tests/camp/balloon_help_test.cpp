/*
 * Checks that flatten_text turns each match of a pattern held in the battle texts into one blank,
 * and that an empty or malformed pattern leaves the text unchanged.
 */
#include <gtest/gtest.h>

#include "camp/balloon_viewer.h"
#include "data/battle/btText.h"
#include "support/battle_texts.h"
#include "support/log_lines.h"

namespace {

using plovik::camp::balloon_viewer_t;

class FlattenText : public ::testing::Test {
 protected:
  // Drops the pattern a test installed, so that the next test does not read it.
  void TearDown() override { plovik::battle::texts().reset(); }
  static void pattern(const char* text) { test_support::set_battle_texts({{0, {{230, {text}}}}}); }
};

TEST_F(FlattenText, EveryMatchOfTheDataPatternBecomesOneBlank) {
  pattern("[\\r\\n]+|/");
  EXPECT_EQ(balloon_viewer_t::flatten_text("one\r\n\ntwo/three"), "one two three");
  // Double-byte text is matched as characters: the trail byte 0x5C of
  // "表" is no backslash and no "/" either.
  pattern("\\\\");
  EXPECT_EQ(balloon_viewer_t::flatten_text("\x95\x5C\\x"), "\x95\x5C x");
}

TEST_F(FlattenText, AnEmptyOrBrokenPatternLeavesTextsAsTheyAre) {
  test_support::log_lines_t log;
  pattern("");
  EXPECT_EQ(balloon_viewer_t::flatten_text("a\nb"), "a\nb");
  // The character class is never closed, so this cannot compile as a regular expression. Two calls
  // show that the error is not logged per call.
  pattern("([a");
  EXPECT_EQ(balloon_viewer_t::flatten_text("a\nb"), "a\nb");
  EXPECT_EQ(balloon_viewer_t::flatten_text("c\nd"), "c\nd");
  EXPECT_EQ(log.count("flattening pattern"), 1u) << "logged once";
}

}  // namespace
