// Background voice channels stepped on a fake clock: the shuffled order of
// their lines, the checks twice a second, the back-off when nothing opens,
// stepping aside for a scenario voice of the same group, and "BackVoice".
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "voice_fixture.h"

namespace back_voice_test {

class BackVoiceTest : public VoiceFixture {
 protected:
  void SetUp() override {
    VoiceFixture::SetUp();
    channel_.random = {};  // a fixed seed: the same shuffle every run
  }
  void TearDown() override {
    StopBackVoice(channel_);
    VoiceFixture::TearDown();
  }

  void enable(std::vector<std::string> lines) {
    channel_.lines = std::move(lines);
    channel_.enabled = true;
  }
  // Lets the current line finish, then runs one check.
  std::string next_line() {
    render(2000);
    UpdateBackVoice(channel_, kBackVoiceCheck);
    return channel_.currentName;
  }

  BackVoiceChannel channel_;
};

TEST_F(BackVoiceTest, ThreeLinesPlayAsAShuffledSequenceOfSix) {
  mount({{"voice\\ZM_a.wav", line(441)}, {"voice\\ZM_b.wav", line(441)}, {"voice\\ZM_c.wav", line(441)}});
  enable({"ZM_a", "ZM_b", "ZM_c"});
  std::vector<std::string> played;
  UpdateBackVoice(channel_, 0.0);
  played.push_back(channel_.currentName);
  for (int i = 0; i < 5; ++i) played.push_back(next_line());
  std::map<std::string, int> counts;
  for (const std::string& name : played) ++counts[name];
  EXPECT_EQ(counts, (std::map<std::string, int>{{"ZM_a", 2}, {"ZM_b", 2}, {"ZM_c", 2}}));
  EXPECT_TRUE(channel_.order.empty());
  EXPECT_NE(played, (std::vector<std::string>{"ZM_a", "ZM_a", "ZM_b", "ZM_b", "ZM_c", "ZM_c"}));
  // The seventh line starts a fresh order of six.
  EXPECT_FALSE(next_line().empty());
  EXPECT_EQ(channel_.order.size(), 5u);
  ASSERT_TRUE(channel_.current);
  EXPECT_EQ(channel_.current->kind, 2);
  EXPECT_STREQ(channel_.current->GetName(), channel_.currentName.c_str());
}

TEST_F(BackVoiceTest, ASingleLineRepeatsWithoutAnOrder) {
  mount({{"voice\\ZM_a.wav", line(441)}});
  enable({"ZM_a"});
  UpdateBackVoice(channel_, 0.0);
  EXPECT_EQ(channel_.currentName, "ZM_a");
  EXPECT_EQ(next_line(), "ZM_a");
  EXPECT_EQ(next_line(), "ZM_a");
  EXPECT_TRUE(channel_.order.empty());
}

TEST_F(BackVoiceTest, TheChannelIsExaminedTwiceASecond) {
  mount({{"voice\\ZM_a.wav", line(441)}});
  enable({"ZM_a"});
  UpdateBackVoice(channel_, 0.0);
  render(2000);  // the line is over, but the next check is half a second away
  UpdateBackVoice(channel_, 0.25);
  EXPECT_TRUE(channel_.current);
  UpdateBackVoice(channel_, 0.125);
  EXPECT_TRUE(channel_.current);
  UpdateBackVoice(channel_, 0.125);
  EXPECT_EQ(channel_.timer, kBackVoiceCheck);
}

TEST_F(BackVoiceTest, WhenNoLineOpensTheChannelWaitsFiveSeconds) {
  mount({{"voice\\ZM_a.wav", line(441)}});
  VoiceLevel = 0;  // every line muted
  enable({"ZM_a", "ZM_b"});
  UpdateBackVoice(channel_, 0.0);
  EXPECT_FALSE(channel_.current);
  EXPECT_DOUBLE_EQ(channel_.timer, kBackVoiceRetry);
  VoiceLevel = 10000;
  UpdateBackVoice(channel_, 4.9);
  EXPECT_FALSE(channel_.current);
  UpdateBackVoice(channel_, 0.2);
  EXPECT_EQ(channel_.currentName, "ZM_a");  // the missing ZM_b is tried and passed over
}

TEST_F(BackVoiceTest, ALineStepsAsideForAVoiceOfItsGroup) {
  mount({{"voice\\SH_bg.wav", line(44100 * 4)},
         {"voice\\ZM_bg.wav", line(44100 * 4)},
         {"voice\\SH_talk.wav", line(44100 * 4)}});
  BackVoiceChannel other;
  other.random = {};
  other.lines = {"ZM_bg"};
  other.enabled = true;
  enable({"SH_bg"});
  UpdateBackVoice(channel_, 0.0);
  UpdateBackVoice(other, 0.0);
  ASSERT_TRUE(channel_.current);
  ASSERT_TRUE(PlayVoice("SH_talk", true));
  UpdateBackVoice(channel_, kBackVoiceCheck);
  UpdateBackVoice(other, kBackVoiceCheck);
  EXPECT_FALSE(channel_.current);
  ASSERT_EQ(channel_.fading.size(), 1u);
  EXPECT_TRUE(other.current);  // another group's line goes on

  // The fade lasts half a second.
  DSSound* fading = channel_.fading.front().sound.get();
  render(441);
  UpdateBackVoice(channel_, 0.25);
  ASSERT_EQ(channel_.fading.size(), 1u);
  EXPECT_EQ(fading->GetVolume(), ScaleVolume(0, 0.5));
  UpdateBackVoice(channel_, 0.25);
  EXPECT_TRUE(channel_.fading.empty());
  // No new line while the voice plays; one once it has ended.
  UpdateBackVoice(channel_, kBackVoiceCheck);
  EXPECT_FALSE(channel_.current);
  StopAllVoices();
  UpdateBackVoice(channel_, kBackVoiceCheck);
  EXPECT_EQ(channel_.currentName, "SH_bg");
  StopBackVoice(other);
}

TEST_F(BackVoiceTest, TurningBackVoiceOffFadesTheLineAndStartsNoOther) {
  mount({{"voice\\ZM_a.wav", line(44100 * 4)}});
  enable({"ZM_a"});
  UpdateBackVoice(channel_, 0.0);
  ASSERT_TRUE(channel_.current);
  AppSettings.BackVoice = 0;
  UpdateBackVoice(channel_, kBackVoiceCheck);
  EXPECT_FALSE(channel_.current);
  EXPECT_EQ(channel_.fading.size(), 1u);
  UpdateBackVoice(channel_, kBackVoiceCheck);
  UpdateBackVoice(channel_, kBackVoiceCheck);
  EXPECT_FALSE(channel_.current);
  EXPECT_TRUE(channel_.fading.empty());
}

TEST_F(BackVoiceTest, StopStopsEverythingAtOnce) {
  mount({{"voice\\ZM_a.wav", line(44100 * 4)}, {"voice\\ZM_b.wav", line(44100 * 4)}});
  enable({"ZM_a", "ZM_b"});
  UpdateBackVoice(channel_, 0.0);
  channel_.FadeOutCurrent();
  channel_.timer = 0;
  UpdateBackVoice(channel_, 0.125);
  ASSERT_TRUE(channel_.current);
  ASSERT_EQ(channel_.fading.size(), 1u);
  const size_t buffers = ds()->BufferCount();
  StopBackVoice(channel_);
  EXPECT_FALSE(channel_.current);
  EXPECT_TRUE(channel_.fading.empty());
  EXPECT_TRUE(channel_.lines.empty());
  EXPECT_TRUE(channel_.order.empty());
  EXPECT_FALSE(channel_.enabled);
  EXPECT_TRUE(channel_.currentName.empty());
  EXPECT_EQ(ds()->BufferCount(), buffers - 2);
}

}  // namespace
