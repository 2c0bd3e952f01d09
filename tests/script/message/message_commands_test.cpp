/*
 * Runs the script commands that set a message window's font, speaker, frame and text, and checks
 * how long a page then waits. Script_text queues a text; FlushPendingTexts or Script_page lays it
 * out, and the sink records the strings drawn. The state they share is the window's line_count: -1
 * stands for a page not yet begun, so a test that starts another page sets it back by hand.
 */
#include "script/message/message_commands.h"

#include <gtest/gtest.h>

#include "../scenario_fixture.h"
#include "app/settings/message_font.h"
#include "script/host/script_vars.h"
#include "script/message/message_window_view.h"

namespace message_commands_test {

using namespace scenario_test;

class MessageCommandsTest : public ScenarioFixture {
 protected:
  void SetUp() override {
    ScenarioFixture::SetUp();
    MessageWindow& window = CurrentWindow();
    window.text_x = 100;
    window.text_y = 40;
    window.name_x = 120;
    window.name_y = 10;
    AppSettings.TextSpeed = 12;
  }
  // The drawn strings alone, in drawing order, so that a name and its text can be compared as one
  // list.
  std::vector<std::string> drawn() {
    std::vector<std::string> out;
    for (const drawn_t& d : sink.drawn) out.push_back(d.text);
    return out;
  }
};

TEST_F(MessageCommandsTest, DefaultFontCallKeepsTheUsersFont) {
  Script_font(-1, false, 1.0f, false, false, "", 255, 255, 255);
  // A reference, so the checks after the second call see the changed window.
  const MessageWindow& window = CurrentWindow();
  EXPECT_EQ(window.font_desc.log_font.lfWeight, MessageFontRecord.log_font.lfWeight);
  EXPECT_STREQ(window.font_desc.log_font.lfFaceName, MessageFontRecord.log_font.lfFaceName);
  EXPECT_EQ(window.font_desc.log_font.lfHeight, 27);
  EXPECT_TRUE(window.follow_default_font);
  EXPECT_EQ(window.text_colour, 0xFFFFFFFFu);

  Script_font(700, true, 2.0f, true, false, "Other", 0x1ff, 0, 0x80);
  EXPECT_FALSE(window.follow_default_font);
  EXPECT_STREQ(window.font_desc.log_font.lfFaceName, "Other");
  // The size is a factor on the usual line height: 2 x 27 = 54.
  EXPECT_EQ(window.font_desc.log_font.lfHeight, 54);
  EXPECT_EQ(window.font_desc.log_font.lfWeight, 700);
  EXPECT_EQ(window.font_desc.style, 3);
  EXPECT_EQ(window.text_colour, 0xFFFF0080u);  // low 8 bits of each
}

TEST_F(MessageCommandsTest, SpeakerNames) {
  SetScriptVar("Code", 5);
  struct row_t {
    const char* given;
    std::string name;
  };
  const row_t rows[] = {{"Aki", "Aki"}, {"*Aki", ""}, {"#3", "5"}, {"", ""}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.given);
    // Any value but -1 would do: it shows that setting a name begins a new page even when the name
    // comes out empty.
    CurrentWindow().line_count = 2;
    Script_name(row.given);
    EXPECT_EQ(CurrentWindow().name, row.name);
    EXPECT_EQ(CurrentWindow().line_count, -1);
  }
  Script_EraseVar("Code");
}

TEST_F(MessageCommandsTest, FrameRebuildsOnlyOnChangeOrForce) {
  // The frame sprites and the eight buttons sharing them go with a rebuild.
  struct frame_parts_t : message_window_services_t {
    int releases = 0;
    void ReleaseFrameParts() override { ++releases; }
  } parts;
  SetMessageWindowServices(&parts);
  Script_frame("a", "b", false);
  // The first call counts as a change, since the window had other frame names before.
  EXPECT_EQ(parts.releases, 1);
  // Marks in both windows. They survive the repeated call and turn to 0 when the rebuild is
  // forced, which shows that a rebuild resets both windows, not just the current one.
  CurrentWindow().name_x = 5;
  MessageWindows()[1].text_y = 7;
  Script_frame("a", "b", false);
  EXPECT_EQ(CurrentWindow().name_x, 5);
  EXPECT_EQ(parts.releases, 1);
  Script_frame("a", "b", true);
  EXPECT_EQ(CurrentWindow().name_x, 0);
  EXPECT_EQ(MessageWindows()[1].text_y, 0);
  EXPECT_EQ(parts.releases, 2);
  Script_frame("a", "c", false);
  EXPECT_EQ(parts.releases, 3);
}

TEST_F(MessageCommandsTest, APageShowsTheNameOnceThenTheText) {
  Script_name("Aki");
  Script_text(sjis("こんにちは").c_str());
  Script_page(-1, false, 0);
  // The line is drawn with a full-width space in front, while the snapshot's page text below is
  // kept without it.
  EXPECT_EQ(drawn(), (std::vector<std::string>{"Aki", "　こんにちは"}));
  EXPECT_EQ(sink.clears, 1) << "the text's first line keeps the name the page began with";
  EXPECT_TRUE(Scenario().message_wait);
  EXPECT_EQ(CurrentWindow().visibility, 2);
  EXPECT_EQ(CurrentWindow().line_count, 1);
  EXPECT_EQ(Scenario().mark_flags & 2, 2u);
  EXPECT_EQ(Snapshot().page_text, sjis("こんにちは"));

  // The next page has no name unless it is set again.
  sink.drawn.clear();
  CurrentWindow().line_count = -1;
  Script_text("x");
  Script_page(-1, false, 0);
  EXPECT_EQ(drawn(), (std::vector<std::string>{"　x"}));
}

TEST_F(MessageCommandsTest, AutoWaitStaysWellAboveTheStart) {
  AppSettings.MsgAutoInterval = 150;
  AppSettings.MsgAutoUnit = 60;
  // Five characters of two bytes and the two-byte indent make 12 bytes, and 12 x 60 / 2 = 360.
  Script_text(sjis("あいうえお").c_str());
  FlushPendingTexts();
  // 150 at the start; the line's 12 bytes add 360, which is above 200.
  EXPECT_EQ(Scenario().page_auto_wait_ms, 150 + 360);
  Scenario().page_auto_wait_ms = 0;
  CurrentWindow().line_count = -1;
  Script_text("a");  // adds 2 x 60 / 2 = 60 only
  FlushPendingTexts();
  EXPECT_EQ(Scenario().page_auto_wait_ms, 150 + 200);
}

TEST_F(MessageCommandsTest, PageWaitsInAutoModeAndForVoices) {
  AppSettings.TextSpeed = 8;  // 0.015 s a character
  Scenario().auto_mode = true;
  AppSettings.MsgAutoInterval = 1000;
  Script_text(sjis("あいう").c_str());
  Script_page(-1, false, 0);
  // Three characters end the reveal at 0.045; the wait starts from the last.
  const uint32_t rest = static_cast<uint32_t>(1000 * (0.045 - 0.015)) + 1000;
  EXPECT_EQ(Scenario().wait_ms, std::max<uint32_t>(rest, Scenario().page_auto_wait_ms));

  Scenario().auto_mode = false;
  CurrentWindow().line_count = -1;
  Script_text("a");
  Script_page(-1, false, 2.5);
  // The last argument is in seconds and holds without auto mode too; wait_ms carries it as 2500
  // milliseconds at least.
  EXPECT_DOUBLE_EQ(Scenario().page_end_wait, 2.5);
  EXPECT_GE(Scenario().wait_ms, 2500u);
}

TEST_F(MessageCommandsTest, ATextThatDoesNotFitIsLogged) {
  std::string many;
  // The text holds a backslash and an n, not a newline character; the text command makes the line
  // break. Twelve lines are asked for and the count stops at 10.
  for (int i = 0; i < 12; ++i) many += "a\\n";
  Script_text(many.c_str());
  FlushPendingTexts();
  EXPECT_NE(log.find("script:_text: warning. " + many), std::string::npos);
  EXPECT_EQ(CurrentWindow().line_count, 10);
}

}  // namespace message_commands_test
