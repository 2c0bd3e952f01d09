// Scenario voices on the loopback device: the volume they start at, the cut
// of the previous message's voices, silent and missing voices, lengths and
// remaining times, and the lip-sync level.
#include <gtest/gtest.h>

#include <cmath>

#include "script/voice_services.h"
#include "voice_fixture.h"

namespace voice_playback_test {

using namespace sound_test;

class VoicePlaybackTest : public VoiceFixture {};

// Volumes are in hundredths of a decibel, so the amplitude factor is 10^(volume / 2000): 0 gives
// 1.0 and -2000 gives 0.1.
float gain_of(LONG volume) { return std::pow(10.0f, static_cast<float>(volume) / 2000.0f); }

TEST_F(VoicePlaybackTest, AVoicePlaysAtItsGroupsVolume) {
  mount({{"voice\\SH_001.wav", line(44100)}, {"voice\\ZM_001.wav", line(44100)}});
  // The setting must be stored before LoadVoiceGroupSettings reads it. It halves the SH_ voice
  // below and leaves ZM_001 at 100 percent.
  WriteRegistryDword(50, "voice", "SHIONE");
  LoadVoiceGroupSettings();
  ASSERT_TRUE(PlayVoice("ZM_001", true));
  ASSERT_EQ(VoiceList().size(), 1u);
  EXPECT_EQ(VoiceList()[0]->GetVolume(), 0);
  EXPECT_EQ(VoiceList()[0]->kind, 2);
  EXPECT_EQ(VoiceList()[0]->volume_percent, 100);
  EXPECT_STREQ(VoiceList()[0]->GetName(), "ZM_001");
  EXPECT_EQ(CurrentVoiceLevel(), 10000);
  auto out = render(2000);
  EXPECT_NEAR(out[2 * 1000], 0.5f, 2e-3f);
  // Without this the ZM_001 voice would stay in the list, and the next PlayVoice would add a
  // second entry.
  StopAllVoices();

  ASSERT_TRUE(PlayVoice("SH_001", true));
  ASSERT_EQ(VoiceList().size(), 1u);
  const LONG half = ScaleVolume(0, 0.5);
  EXPECT_EQ(half, LinearToVolume(0.5));
  EXPECT_EQ(VoiceList()[0]->GetVolume(), half);
  // The level is the volume moved up by 10000, so an unattenuated voice reads 10000 and a quieter
  // one less.
  EXPECT_EQ(CurrentVoiceLevel(), half + 10000);
  out = render(2000);
  EXPECT_NEAR(out[2 * 1000], 0.5f * gain_of(half), 2e-3f);
  EXPECT_TRUE(IsVoicePlaying());
  EXPECT_TRUE(VoiceStarted());
  StopAllVoices();
  EXPECT_FALSE(IsVoicePlaying());
  EXPECT_FALSE(VoiceStarted());
}

TEST_F(VoicePlaybackTest, ANewMessagesFirstVoiceCutsThePrevious) {
  mount({{"voice\\SH_001.wav", line(44100)}, {"voice\\SH_002.wav", line(44100)}});
  ASSERT_TRUE(PlayVoice("SH_001", true));
  ASSERT_TRUE(PlayVoice("SH_002", true));
  EXPECT_EQ(VoiceList().size(), 2u);
  // Arms a cut that the next PlayVoice uses up: that call drops both listed voices before adding
  // its own, so the list goes from 2 to 1.
  SetVoiceCutPrevious(true);
  ASSERT_TRUE(PlayVoice("SH_001", true));
  ASSERT_EQ(VoiceList().size(), 1u);
  EXPECT_STREQ(VoiceList()[0]->GetName(), "SH_001");
  // The cut happened once: the next voice of the message joins.
  ASSERT_TRUE(PlayVoice("SH_002", true));
  EXPECT_EQ(VoiceList().size(), 2u);
  // Only the list held them: the dropped buffers are gone from the device.
  const size_t before = ds()->BufferCount();
  StopAllVoices();
  EXPECT_EQ(ds()->BufferCount(), before - 2);
}

TEST_F(VoicePlaybackTest, SilentSkippedAndMissingVoices) {
  mount({{"voice\\SH_001.wav", line(4410)}});
  VoiceLevel = 0;
  EXPECT_TRUE(PlayVoice("SH_001", true));  // muted: nothing starts, no failure
  EXPECT_TRUE(VoiceList().empty());
  // Put back before the skip case, so that the empty list there comes from skip mode and not from
  // the mute.
  VoiceLevel = 10000;

  Scenario().skip_mode = true;
  EXPECT_TRUE(PlayVoice("SH_001", true));
  EXPECT_TRUE(VoiceList().empty());
  Scenario().skip_mode = false;

  // Cleared so that the single CreateWaveBuffer entry counted below belongs to SH_404.
  log_.clear();
  EXPECT_FALSE(PlayVoice("SH_404", true));
  EXPECT_TRUE(VoiceList().empty());
  EXPECT_EQ(log_.count("DirectSound::CreateWaveBuffer"), 1u);
  // A skipped voice that does not exist is tried, so its failure shows.
  Scenario().skip_mode = true;
  EXPECT_FALSE(PlayVoice("SH_405", true));
  Scenario().skip_mode = false;

  DestroyDirectSound();
  EXPECT_FALSE(PlayVoice("SH_001", true));
  // Both outputs start with values OpenVoice would not return, which shows that it writes them
  // even when it fails: null and 100. The test does not dereference the pointer.
  DSSound* sound = reinterpret_cast<DSSound*>(1);
  int volume = -1;
  EXPECT_EQ(OpenVoice("SH_001", false, &sound, &volume), E_FAIL);
  EXPECT_EQ(sound, nullptr);
  EXPECT_EQ(volume, 100);
}

TEST_F(VoicePlaybackTest, OggIsPreferredAndTimesAreMeasured) {
  mount({{"voice\\SH_001.ogg", ogg_sine(1, 22050, 22050)},
         {"voice\\SH_001.wav", line(4410)},
         {"voice\\SH_002.wav", line(44100 * 2)}});
  // The Ogg file lasts 22050 / 22050 = 1.0 s and the wave only 4410 / 44100 = 0.1 s, so the length
  // tells which one was opened.
  EXPECT_NEAR(GetVoiceTime("SH_001"), 1.0, 1e-6);  // the Ogg file, not the wave
  EXPECT_DOUBLE_EQ(GetVoiceTime("SH_404"), 0.0);
  EXPECT_DOUBLE_EQ(GetVoiceTime(nullptr), 0.0);
  EXPECT_TRUE(VoiceList().empty());  // asking for a length plays nothing

  ASSERT_TRUE(PlayVoice("SH_002", true));
  render(44100 / 2);
  // A null name asks for the time left. Half of a 2 s voice's first second has been rendered, so
  // at most 1.5 s remain; the lower bound lets the play position run a little ahead.
  const double left = GetVoiceTime(nullptr);
  EXPECT_GT(left, 1.3);
  EXPECT_LE(left, 1.5 + 1e-9);
}

TEST_F(VoicePlaybackTest, LipSyncLevelIsTheLoudestPlayingVoice) {
  mount({{"voice\\SH_001.wav", line(44100, 8000)}, {"voice\\ZM_001.wav", line(44100, 20000)}});
  EXPECT_EQ(VoicePlayLevel(), 0u);
  ASSERT_TRUE(PlayVoice("SH_001", true));
  ASSERT_TRUE(PlayVoice("ZM_001", true));
  render(4410);
  // The result is the larger peak, not the sum of 28000 nor the 8000 of the voice started first.
  EXPECT_NEAR(static_cast<double>(VoicePlayLevel()), 20000.0, 200.0);
}

struct replaying_backlog_t : voice_services_t {
  bool BacklogReplayingVoice() override { return true; }
  void RestartAutoWait() override { ++restarts; }
  int restarts = 0;
};

TEST_F(VoicePlaybackTest, ABacklogReplayMarksTheSoundAndRestartsTheAutoWait) {
  mount({{"voice\\SH_001.wav", line(4410)}});
  replaying_backlog_t services;
  SetVoiceServices(&services);
  const bool played = PlayVoice("SH_001", true);
  // The services object is local, so it is detached before an ASSERT can leave the test and a
  // dangling pointer stay behind. That is why the result of PlayVoice is kept and checked
  // afterwards.
  SetVoiceServices(nullptr);
  ASSERT_TRUE(played);
  ASSERT_EQ(VoiceList().size(), 1u);
  EXPECT_STREQ(VoiceList()[0]->GetName(), "@@SH_001");
  EXPECT_EQ(services.restarts, 1);
}

}  // namespace voice_playback_test
