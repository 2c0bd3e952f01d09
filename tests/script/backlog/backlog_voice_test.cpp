// The backlog's voice replay on the loopback device: the highlighted entry's
// voices play again under their replay names, marks go only to entries with
// a voice that can play, and a press on a slot replays it.
#include <gtest/gtest.h>

#include "../sound/voice_fixture.h"
#include "app/frame/process.h"
#include "framework/graphics/d3d_application.h"
#include "script/backlog/backlog.h"
#include "script/backlog/backlog_window.h"
#include "script/message/message_window.h"

namespace backlog_voice_test {

class BacklogVoiceTest : public VoiceFixture {
 protected:
  void SetUp() override {
    VoiceFixture::SetUp();
    DestroyBacklog();
    saved_rect_ = SceneRect;
    SceneRect = {0, 0, 1280, 720};
    mount({{"voice\\SH_001.wav", line(44100)}});
    GetBacklog().AddEntry("spoken", "Shione", "SH_001", "");
    GetBacklog().AddEntry("silent", "", "", "");
    GetBacklog().OpenWindow(false);
  }
  void TearDown() override {
    DestroyBacklog();
    SceneRect = saved_rect_;
    VoiceFixture::TearDown();
  }
  RECT saved_rect_{};
};

TEST_F(BacklogVoiceTest, TheHighlightedEntrysVoicePlaysAgain) {
  Backlog& log = GetBacklog();
  // Two entries fill slots 2 and 3.
  EXPECT_TRUE(log.SlotHasVoice(2));
  EXPECT_FALSE(log.SlotHasVoice(3));
  EXPECT_FALSE(log.PlaySlotVoices(3));
  EXPECT_TRUE(VoiceList().empty());
  ASSERT_TRUE(log.PlaySlotVoices(2));
  ASSERT_EQ(VoiceList().size(), 1u);
  EXPECT_STREQ(VoiceList()[0]->GetName(), "@@SH_001");
  const auto out = render(2000);
  EXPECT_NEAR(out[2 * 1000], 0.5f, 2e-3f);
  EXPECT_FALSE(BacklogReplayingVoice()) << "only while it starts them";
}

TEST_F(BacklogVoiceTest, APressOnASlotReplaysIt) {
  backlog_input_t press;
  press.pointer = {400, 2 * 180 + 20};
  press.left_pushed = press.left_held = true;
  double step = 1.0 / 60;
  bool consumed = false;
  GetBacklog().HandleInput(press, step, consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(GetBacklog().window->cursor, 2);
  ASSERT_EQ(VoiceList().size(), 1u);
  EXPECT_STREQ(VoiceList()[0]->GetName(), "@@SH_001");
}

TEST_F(BacklogVoiceTest, MutedVoicesGetNoMark) {
  WriteRegistryDword(0, "voice", "female");
  ResetVoiceGroups();
  EXPECT_FALSE(GetBacklog().SlotHasVoice(2));
  EXPECT_FALSE(GetBacklog().PlaySlotVoices(2));
}

}  // namespace
