/*
 * Checks a message window's own font, the cache that keeps further fonts by their description, and
 * what a reset or a font change does to them. The window font has to exist first, because
 * CacheFont does nothing without it. The cache reads its time from a clock that the tests move by
 * hand, which fixes the order of use.
 */
#include "script/message/message_window.h"

#include <gtest/gtest.h>

#include <cstring>

#include "../scenario_fixture.h"
#include "app/settings/message_font.h"

namespace message_window_test {

using namespace scenario_test;

// The clock is a lambda without captures, so its time cannot be a member of the fixture.
double fake_now = 0;

class MessageWindowTest : public ScenarioFixture {
 protected:
  void SetUp() override {
    ScenarioFixture::SetUp();
    SetFontCacheClock([] { return fake_now; });
    fake_now = 0;
  }
  void TearDown() override {
    SetFontCacheClock(nullptr);
    ScenarioFixture::TearDown();
  }
  MessageFontDesc desc_of(LONG height, const char* face = "IPAGothic") {
    MessageFontDesc desc = WindowFontDesc();
    desc.log_font.lfHeight = height;
    std::strncpy(desc.log_font.lfFaceName, face, sizeof desc.log_font.lfFaceName - 1);
    return desc;
  }
};

TEST_F(MessageWindowTest, CachingTheWindowsOwnFontMakesNothing) {
  EnsureWindowFont();
  const int made = fonts_made;
  CacheFont(CurrentWindow().font->desc());
  EXPECT_EQ(fonts_made, made);
  EXPECT_EQ(FontCacheSize(), 0u);
  EXPECT_EQ(FindFont(CurrentWindow().font->desc()), CurrentWindow().font);
  // Without a window font nothing is cached.
  ReleaseResources(CurrentWindow());
  CacheFont(desc_of(40));
  EXPECT_EQ(FontCacheSize(), 0u);
}

TEST_F(MessageWindowTest, TrimmingEvictsTheFontUsedLongestAgo) {
  EnsureWindowFont();
  for (LONG h = 10; h < 15; ++h) {
    fake_now += 1;
    CacheFont(desc_of(h));
  }
  ASSERT_EQ(FontCacheSize(), 5u);
  fake_now += 1;
  // Finding a font counts as using it. Heights 10 to 14 were cached at times 1 to 5; this moves 10
  // to time 6 and leaves 11, from time 2, as the one to go.
  ASSERT_NE(FindFont(desc_of(10)), nullptr);  // the oldest is used again
  TrimFontCache();
  EXPECT_EQ(FontCacheSize(), 4u);
  EXPECT_NE(FindFont(desc_of(10)), nullptr);
  EXPECT_EQ(FindFont(desc_of(11)), nullptr);
  // A height of 0 stands for the window font's height.
  EXPECT_TRUE(SameFont(desc_of(0), desc_of(CurrentWindow().font->desc().log_font.lfHeight)));
  EXPECT_FALSE(SameFont(desc_of(12, "Other"), desc_of(12)));
}

TEST_F(MessageWindowTest, ResetUsesTheLineHeightWhateverTheStoredFont) {
  // A height no window should take over: the reset must give 27, from the line height. The record
  // is global, so the test's last line restores it.
  MessageFontRecord.log_font.lfHeight = 99;
  MessageWindow& window = CurrentWindow();
  window.line_count = 3;
  window.pending_texts.push_back("x");
  ResetState(window);
  EXPECT_EQ(window.font_desc.log_font.lfHeight, 27);
  EXPECT_EQ(window.line_count, -1);
  EXPECT_TRUE(window.pending_texts.empty());
  EXPECT_EQ(window.stored_x, -1);
  MessageFontRecord = DefaultMessageFont();
}

TEST_F(MessageWindowTest, FontChangeRebuildsTheWindowFont) {
  EnsureWindowFont();
  const font_ref_t before = CurrentWindow().font;
  MessageFontHeight = 30;
  OnMessageFontChanged();
  ASSERT_NE(CurrentWindow().font, before);
  // 1.1 x 30 = 33.
  EXPECT_EQ(CurrentWindow().font->desc().log_font.lfHeight, 33);
  EXPECT_EQ(CurrentWindow().font_desc.log_font.lfHeight, 33);  // it follows the default
}

}  // namespace
