/*
 * Checks how message text is broken into lines, placed, coloured and timed. Most tests lay out one
 * line per call, with a byte counter that carries the position in the text on to the next call.
 * The result is read from the recording sink for what is already drawn and from the glyph queue in
 * Scenario() for what still waits for its time. TextSpeed decides between the two: 12 draws a line
 * at once, 8 queues it. The window's line_count lives on between calls, so tests that lay out
 * several separate texts set it back to 0 themselves.
 */
#include "script/text/text_layout.h"

#include <gtest/gtest.h>

#include "../scenario_fixture.h"
#include "script/host/script_vars.h"

namespace text_layout_test {

using namespace scenario_test;

constexpr int32_t L = 27;  // trunc(1.1 x 25)

class TextLayoutTest : public ScenarioFixture {
 protected:
  void SetUp() override {
    ScenarioFixture::SetUp();
    MessageWindow& window = CurrentWindow();
    window.text_x = 100;
    window.text_y = 40;
    window.name_x = 120;
    window.name_y = 10;
    // Must come before any layout, because the tests pass CurrentWindow().font on to it.
    EnsureWindowFont();
  }

  // Lays out one line of `utf8` from `counter`; the line's text in UTF-8.
  std::string line(const std::string& text, size_t* counter, bool page_start = true) {
    // Only the sink is emptied here. The returned text is what this call drew, followed by the
    // queue entries with a time of 0 or more. Callers pass CP932 bytes, so the counter is a byte
    // offset into those.
    sink.drawn.clear();
    LayoutMessageLine(nullptr, text, counter, &colour_state, page_start, false, CurrentWindow().font, false);
    std::string shown;
    for (const drawn_t& d : sink.drawn) shown += d.text;
    for (const GlyphEntry& g : Scenario().glyph_queue) {
      if (g.time >= 0) shown += platform::cp932_to_utf8(g.text.data());
    }
    return shown;
  }

  std::string repeat(const char* utf8, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += utf8;
    return out;
  }

  // The running tag colour, handed to each layout call by pointer; a test that needs a fresh start
  // sets it to 0.
  D3DCOLOR colour_state = 0;
};

TEST_F(TextLayoutTest, ColumnsWrapAndHanging) {
  AppSettings.TextSpeed = 12;  // drawn in one call: the sink sees the whole line
  struct row_t {
    const char* name;
    std::string text;
    std::string first_line;
  };
  const std::string a28 = repeat("あ", 28);
  // Each text is longer than one line. The indent does not use up any of the 28 columns, and an
  // opening bracket takes the indent's place, so 28 characters still follow it. A hanging
  // character takes one place beyond the 28.
  const row_t rows[] = {
      {"28 columns fill the line", a28 + "い", "　" + a28},
      {"a no-line-start character hangs", a28 + "。い", "　" + a28 + "。"},
      {"two of them do not", a28 + "。。い", "　" + a28},
      {"an opening character is not indented", "「" + repeat("あ", 29), "「" + repeat("あ", 28)},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    Scenario() = ScenarioRunState{};
    CurrentWindow().line_count = 0;
    const std::string text = sjis(row.text.c_str());
    size_t counter = 0;
    EXPECT_EQ(line(text, &counter), row.first_line);
    EXPECT_LT(counter, text.size());
  }
}

TEST_F(TextLayoutTest, NextLineOfAnOpenedTextIsIndentedAndMovesDown) {
  AppSettings.TextSpeed = 12;
  const std::string text = sjis(("「" + repeat("あ", 30)).c_str());
  size_t counter = 0;
  line(text, &counter);
  const int32_t first_y = sink.drawn.at(0).y;
  // The first line took the bracket and 28 of the 30 characters, which leaves two.
  EXPECT_EQ(line(text, &counter, false), "　" + repeat("あ", 2));
  EXPECT_EQ(counter, text.size() + 1);  // used up, terminator included
  EXPECT_EQ(sink.drawn.at(0).y - first_y, Scenario().line_heights[0]);
  // 1.45 * 27 = 39.15 is cut to 39, so the second line starts 39 lower.
  EXPECT_EQ(Scenario().line_heights[0], L + static_cast<int32_t>(1.45 * L) - L);
  EXPECT_EQ(CurrentWindow().line_count, 2);
}

TEST_F(TextLayoutTest, RevealTimesFollowTextSpeed) {
  AppSettings.TextSpeed = 8;
  size_t counter = 0;
  line(sjis("あいう"), &counter);
  std::vector<double> times;
  for (const GlyphEntry& g : Scenario().glyph_queue) {
    // The indent space and entries with empty text are queued too; leaving them out keeps just the
    // three characters.
    if (g.text[0] != 0 && platform::cp932_to_utf8(g.text.data()) != "　") times.push_back(g.time);
  }
  ASSERT_EQ(times.size(), 3u);
  EXPECT_DOUBLE_EQ(times[2] - times[0], 0.03);

  // A fixed step: nothing before its time, everything after the last.
  Scenario().page_clock = 0.0149;
  // One character takes 0.015 s at this speed. 0.0149 is just short of a step and 0.016 just past
  // it, so exactly one more glyph appears between them.
  sink.drawn.clear();
  RevealDueGlyphs();
  EXPECT_FALSE(AreAllGlyphsRevealed());
  const size_t early = sink.drawn.size();
  Scenario().page_clock = 0.016;
  RevealDueGlyphs();
  EXPECT_EQ(sink.drawn.size(), early + 1);
  Scenario().page_clock = 0.05;
  RevealDueGlyphs();
  EXPECT_TRUE(AreAllGlyphsRevealed());
  EXPECT_EQ(sink.drawn.back().text, "う");
  // The line starts one character left of text_x to make room for the indent: 100 - 27 + 3 * 27 =
  // 154.
  EXPECT_EQ(sink.drawn.back().x, 100 - L + 3 * L);  // after the indent and two characters
}

TEST_F(TextLayoutTest, ColourTagsWhileRevealing) {
  AppSettings.TextSpeed = 8;
  CurrentWindow().text_colour = 0x80FFFFFFu;
  struct row_t {
    const char* text;
    D3DCOLOR colour;
  };
  // Six digits take their alpha from the window colour, here 0x80, while eight digits bring their
  // own. An empty tag returns to the window colour, and [0] gives plain 0 without the window's
  // alpha.
  const row_t rows[] = {{"[ff0000]あ", 0x80FF0000u},
                        {"[ff0000]い[]あ", 0x80FFFFFFu},
                        {"[0]あ", 0u},
                        {"[ff00ff00]あ", 0xFF00FF00u}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.text);
    CurrentWindow().line_count = 0;
    colour_state = 0;
    size_t counter = 0;
    line(sjis(row.text), &counter);
    ASSERT_FALSE(Scenario().glyph_queue.empty());
    EXPECT_EQ(platform::cp932_to_utf8(Scenario().glyph_queue.back().text.data()), "あ");
    EXPECT_EQ(Scenario().glyph_queue.back().colour, row.colour);
  }
}

TEST_F(TextLayoutTest, RubyCentredWhenWiderAndSpreadWhenNarrower) {
  AppSettings.TextSpeed = 12;
  const int32_t R = 4 * L / 9;
  const int32_t base_x = 100 - L + L;  // after the indentation space
  struct row_t {
    const char* text;
    std::vector<int32_t> ruby_x;
  };
  // With R = 12 the wide ruby is 48 across, so it starts at 100 + 13 - 24 = 89 and steps by 12.
  // The narrow one splits the 54 wide base in two halves and centres a character on each: 107 and
  // 134.
  const row_t rows[] = {
      // One base column under four ruby characters: centred on the base.
      {"{漢/かんじじ}",
       {base_x + L / 2 - R * 8 / 4, base_x + L / 2 - R * 8 / 4 + R, base_x + L / 2 - R * 8 / 4 + 2 * R,
        base_x + L / 2 - R * 8 / 4 + 3 * R}},
      // Two base columns under two ruby characters: one over each.
      {"{漢字/かん}", {base_x + 1 * 2 * L / 4 - R / 2, base_x + 3 * 2 * L / 4 - R / 2}},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.text);
    CurrentWindow().line_count = 0;
    size_t counter = 0;
    line(sjis(row.text), &counter);
    std::vector<int32_t> xs;
    for (const drawn_t& d : sink.drawn) {
      // Ruby is told from the base text by its smaller font height.
      if (d.font_height == R) xs.push_back(d.x);
    }
    EXPECT_EQ(xs, row.ruby_x);
    EXPECT_EQ(counter, sjis(row.text).size() + 1);
  }
  // The base stays in the line and the ruby does not.
  CurrentWindow().line_count = 0;
  size_t counter = 0;
  line(sjis("{漢字/かん}です"), &counter);
  EXPECT_EQ(sink.drawn.back().text, "　漢字です");
}

TEST_F(TextLayoutTest, GlobalWordsInALine) {
  AppSettings.TextSpeed = 12;
  SetScriptVar("Result", 42);
  size_t counter = 0;
  EXPECT_EQ(line(sjis("値#0です"), &counter), "　値42です");
  CurrentWindow().line_count = 0;
  counter = 0;
  log.clear();
  EXPECT_EQ(line(sjis("値#9です"), &counter), "　値です");
  EXPECT_NE(log.find("GetGlobalWord: error. no(9)"), std::string::npos);
  // All digits after the sign form one number: #12 has no word and vanishes, while a sign without
  // digits counts as #0.
  EXPECT_EQ(ExpandGlobalWords("a#12b#c"), "ab" + std::to_string(42) + "c");
  Script_EraseVar("Result");
}

TEST_F(TextLayoutTest, NameLineConsumesNothingAndIsDrawnAtOnce) {
  AppSettings.TextSpeed = 8;
  const std::string text = sjis("あいう");
  size_t counter = 0;
  LayoutMessageLine(sjis("花子").c_str(), text, &counter, nullptr, true, true, CurrentWindow().font, false);
  EXPECT_EQ(counter, 0u);
  EXPECT_TRUE(Scenario().glyph_queue.empty());
  ASSERT_EQ(sink.drawn.size(), 1u);
  EXPECT_EQ(sink.drawn[0].text, "花子");
  // Two characters are 54 wide, so half of that, one L, lies left of the anchor.
  EXPECT_EQ(sink.drawn[0].x, 120 - L);  // centred on the name anchor
  EXPECT_EQ(sink.drawn[0].y, 0);
}

TEST_F(TextLayoutTest, BoundsAreKept) {
  AppSettings.TextSpeed = 12;
  // Lines past the tenth are not laid out.
  const std::string text = sjis(repeat("あ\n", 12).c_str());
  size_t counter = 0;
  int lines = 0;
  // The limit of 20 calls ends the loop even if a refused line leaves the counter where it was.
  while (counter <= text.size() && lines < 20) {
    LayoutMessageLine(nullptr, text, &counter, nullptr, true, false, CurrentWindow().font, false);
    ++lines;
  }
  EXPECT_EQ(CurrentWindow().line_count, 10);
  EXPECT_NE(log.find("more than 10 lines"), std::string::npos);

  // Colour tags do not count as columns; the line buffer still ends.
  CurrentWindow().line_count = 0;
  // The tags take up 6000 bytes but no column, so the column limit cannot end this line.
  const std::string tags = repeat("[ff]", 1500) + "あ";
  counter = 0;
  std::string line_buffer;
  line_request_t request;
  request.text = tags;
  request.consumed = &counter;
  request.line = &line_buffer;
  request.routine = &sink;
  request.font = CurrentWindow().font;
  EXPECT_EQ(LayoutTextLine(request, 0, 0), 0);
  EXPECT_LT(line_buffer.size(), kLineBufferSize);
  EXPECT_EQ(counter, tags.size() + 1);
}

TEST_F(TextLayoutTest, MessageLengthHelpers) {
  // A brace group without a slash is dropped whole, and an unclosed one is dropped up to the end
  // of the text.
  EXPECT_EQ(StripRuby("a{b/c}d{e}f{g"), "abdf");
  EXPECT_EQ(StripRuby("{漢/かん}x"), "漢x");
  EXPECT_EQ(StripBracketTags("a[ff]b[c"), "ab");
  EXPECT_EQ(Script_GetMsgLength("[ff0000]{AB/x}C"), "ABC");
  std::string plain;
  AppendPlainText(plain, "a[ff]b{c/d}e");
  EXPECT_EQ(plain, "abce    ");
}

TEST_F(TextLayoutTest, CharacterTimeTable) {
  EXPECT_DOUBLE_EQ(CharacterTimeForSpeed(0), 0.115);
  EXPECT_DOUBLE_EQ(CharacterTimeForSpeed(8), 0.015);
  EXPECT_DOUBLE_EQ(CharacterTimeForSpeed(13), 0);
  EXPECT_DOUBLE_EQ(CharacterTimeForSpeed(-1), 0);
  // The override wins over the time that TextSpeed would give.
  Scenario().char_time_override = 0.5;
  EXPECT_DOUBLE_EQ(CharacterTime(), 0.5);
}

}  // namespace
