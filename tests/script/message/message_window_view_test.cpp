/*
 * Follows the hiding and showing of message windows and the moment a save snapshot is taken. A
 * window's visibility and the fade time shared in the scenario state together give the fade
 * fraction, which runs from 0 to 1 as a window hides. The snapshot part gathers the page's text
 * and decides, one call at a time, whether to take the picture.
 */
#include "script/message/message_window_view.h"

#include <gtest/gtest.h>

#include "../scenario_fixture.h"

namespace message_window_view_test {

using namespace scenario_test;

class MessageWindowViewTest : public ScenarioFixture {
 protected:
  int updates = 0;
  // Static, because the updater is a lambda without captures and can reach the count only this
  // way.
  static inline int* counter = nullptr;
  void SetUp() override {
    ScenarioFixture::SetUp();
    counter = &updates;
    SetMessagePlaneUpdater([] { ++*counter; });
  }
  void TearDown() override {
    SetMessagePlaneUpdater(nullptr);
    Snapshot() = SaveSnapshot{};
    ScenarioFixture::TearDown();
  }
};

TEST_F(MessageWindowViewTest, WithoutEffectsAFadeIsInstant) {
  AppSettings.AdvEffectEnable = 0;
  HideMessageWindow(false);
  ShowMessageWindow(false);
  EXPECT_EQ(CurrentWindow().visibility, 2);
  EXPECT_EQ(Scenario().window_fade_time, 0);
  EXPECT_DOUBLE_EQ(WindowFadeFraction(), 0);  // fully visible
  AppSettings.AdvEffectEnable = 1;
  HideMessageWindow(false);
  EXPECT_FLOAT_EQ(Scenario().window_fade_time, 0.2f);
  EXPECT_DOUBLE_EQ(WindowFadeFraction(), 0);  // just begun to hide
  Scenario().window_fade_time = 0;
  EXPECT_DOUBLE_EQ(WindowFadeFraction(), 1);
  HideMessageWindow(true);
  // Of the calls above, only the one with true runs the plane updater.
  EXPECT_EQ(updates, 1);
}

TEST_F(MessageWindowViewTest, DualWindowsHideAndComeBackTogether) {
  Scenario().dual_windows = true;
  MessageWindows()[0].visibility = 2;
  MessageWindows()[1].visibility = 2;
  Scenario().current_window = 1;
  HideMessageWindow(false);
  // Hidden as a pair, both stand at 1 and return to 2. Without dual windows the other one drops to
  // 0, and showing does not bring it back.
  EXPECT_EQ(MessageWindows()[0].visibility, 1);
  EXPECT_EQ(MessageWindows()[1].visibility, 1);
  ShowMessageWindow(false);
  EXPECT_EQ(MessageWindows()[0].visibility, 2);
  EXPECT_EQ(MessageWindows()[1].visibility, 2);
  // Without dual windows the other one stays hidden.
  Scenario().dual_windows = false;
  HideMessageWindow(false);
  EXPECT_EQ(MessageWindows()[0].visibility, 0);
  ShowMessageWindow(false);
  EXPECT_EQ(MessageWindows()[0].visibility, 0);
  EXPECT_EQ(MessageWindows()[1].visibility, 2);
}

TEST_F(MessageWindowViewTest, SnapshotTextAndTiming) {
  AppendSnapshotText("a");
  AppendSnapshotText("b");
  EXPECT_EQ(Snapshot().page_text, "ab");
  // The next append replaces the text instead of adding to it, and so begins a new page.
  Snapshot().text_restart = true;
  AppendSnapshotText("c");
  EXPECT_EQ(Snapshot().page_text, "c");

  // The start's request word holds the first frame back.
  DecideSaveSnapshot();
  EXPECT_FALSE(Snapshot().take_now);
  DecideSaveSnapshot();
  EXPECT_TRUE(Snapshot().take_now);
  Snapshot().take_now = false;
  // A hold drops the pending request altogether; it is not kept for a later frame.
  Snapshot().hold = 1;
  DecideSaveSnapshot();
  EXPECT_FALSE(Snapshot().pending);
  EXPECT_FALSE(Snapshot().take_now);
}

}  // namespace
