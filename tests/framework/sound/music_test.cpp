// Streamed music through the loopback device: intro then loop, loops, plays
// once, archive-only files, pauses, levels and fades; the CD player without
// a drive; no music window at all.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "framework/sound/music.h"
#include "framework/sound/volume.h"
#include "platform/base/registry.h"
#include "platform/win32/timers.h"
#include "plib/registry.h"
#include "sound_test_util.h"

namespace music_test {

using namespace sound_test;

// The most frames rendered between two looks at the streaming worker, about 23 ms of sound.
constexpr uint32_t kChunk = 1024;
constexpr size_t kPeriod = 5000;

// Stereo 16-bit music whose left channel is a ramp starting at `base` and
// whose right channel is a constant tag, so a test knows what it hears.
std::string music(size_t frames, int16_t tag, size_t period = kPeriod) {
  std::vector<int16_t> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    s[2 * i] = ramp_value(i, period);
    s[2 * i + 1] = tag;
  }
  return wav(2, 44100, 16, pcm16(s));
}

// Undoes the conversion to float, with rounding to remove its error. The tag comes back as written
// only while the music plays at full level.
int16_t tag_at(const std::vector<float>& out, size_t frame) {
  return static_cast<int16_t>(std::lround(out[2 * frame + 1] * 32768.0f));
}
int16_t left_at(const std::vector<float>& out, size_t frame) {
  return static_cast<int16_t>(std::lround(out[2 * frame] * 32768.0f));
}

class MusicTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    platform::registry_reset();
    // Rendering runs faster than real time, so the streaming worker has to poll far more often
    // than usual to keep the buffer filled. TearDown puts the interval back to 100, as the setting
    // outlives the fixture.
    SetMusicPollInterval(1);
    MusicLevels().ceiling = 10000;
  }
  void TearDown() override {
    // The music window goes first, while everything the base fixture set up is still there.
    DestroyMusicWindow();
    SetMusicPollInterval(100);
    MusicLevels().ceiling = 10000;
    SoundTest::TearDown();
    platform::registry_reset();
  }

  // Starts music as the scenario engine does: paused, level, resume.
  void start(const std::string& path, int32_t mode, int32_t level = 10000) {
    PlayMusic(0, path.c_str(), mode);
    MusicLevels().target = level;
    SendMusicMessage(WM_MUSIC_LEVEL, static_cast<WPARAM>(level), 0);
    PauseMusic(FALSE);
    // Playing begins some time after the resume request, so rendering straight away could record
    // silence at the front and shift every frame the tests compare.
    wait_until([] { return MusicRunning(); });
  }

  template <class F>
  static void wait_until(F done) {
    // The limit is in real time and only stops a broken test from hanging. A failed ASSERT here
    // leaves this helper alone, so the calling test is marked as failed but carries on.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_TRUE(done());
  }

  // Renders in pieces, letting the streaming worker poll after each one as
  // it would in real time.
  std::vector<float> play_for(size_t frames) {
    std::vector<float> out;
    out.reserve(frames * 2);
    for (size_t done = 0; done < frames;) {
      // The last piece may be shorter: 4000 frames are rendered as three pieces of 1024 and one of
      // 928.
      const auto n = static_cast<uint32_t>(std::min<size_t>(kChunk, frames - done));
      std::vector<float> piece = render_with_timers(n);
      out.insert(out.end(), piece.begin(), piece.end());
      done += n;
      if (MusicRunning()) {
        const uint64_t seen = MusicPollCount();
        // One poll may already have been under way when the count was read, so only the second is
        // sure to have begun after this piece was rendered. The wait also ends if the music stops,
        // since the count might then stand still.
        wait_until([&] { return MusicPollCount() >= seen + 2 || !MusicRunning(); });
      }
    }
    return out;
  }
};

TEST_F(MusicTest, IntroPlaysThenTheLoopRepeats) {
  const size_t intro = 75000, loop = 100000;
  loose("music/bgm01a.wav", music(intro, 1111));
  const std::string path = loose("music/bgm01b.wav", music(loop, 2222));
  ASSERT_TRUE(CreateMusicWindow(&window_));
  // Cuts off the five characters of "b.wav" and puts "a.wav" in their place. Only the intro is
  // named, so the player has to find the loop file by itself.
  start(path.substr(0, path.size() - 5) + "a.wav", kMusicIntroThenLoop);
  auto out = play_for(intro + 2 * loop + 10000);
  // After the buffer's first pass the refills arrive in time: every frame is
  // the intro, then the loop over and over.
  for (size_t f = 0; f < intro; f += 997) {
    ASSERT_EQ(tag_at(out, f), 1111) << f;
    ASSERT_EQ(left_at(out, f), ramp_value(f, kPeriod)) << f;
  }
  for (size_t f = intro; f < out.size() / 2; f += 997) {
    ASSERT_EQ(tag_at(out, f), 2222) << f;
    ASSERT_EQ(left_at(out, f), ramp_value((f - intro) % loop, kPeriod)) << f;
  }
}

TEST_F(MusicTest, WithoutItsLoopFileAnIntroRepeats) {
  const size_t intro = 80000;
  // A period of 7000 doesn't divide the 80000 frames: the ramp is 3000 frames into a period when
  // the file ends and must jump back to its start there. A repeat from the wrong place would show.
  const std::string path = loose("music/bgm02a.wav", music(intro, 1234, 7000));
  ASSERT_TRUE(CreateMusicWindow(&window_));
  start(path, kMusicIntroThenLoop);
  auto out = play_for(2 * intro + 5000);
  for (size_t f = 0; f < out.size() / 2; f += 1009) {
    ASSERT_EQ(tag_at(out, f), 1234) << f;
    ASSERT_EQ(left_at(out, f), ramp_value(f % intro, 7000)) << f;
  }
}

TEST_F(MusicTest, ShortMusicPlaysOnceOrLoopsWithoutStreaming) {
  const size_t frames = 50000;  // 200,000 bytes: smaller than the buffer
  const std::string path = loose("music/bgm03a.wav", music(frames, 3333));
  ASSERT_TRUE(CreateMusicWindow(&window_));
  start(path, kMusicPlayOnce);
  auto out = play_for(frames + 20000);
  EXPECT_EQ(tag_at(out, frames - 100), 3333);
  EXPECT_EQ(peak(out, 1, frames + 10, frames + 20000), 0.0f);
  StopMusic();
  start(path, kMusicLoop);
  out = play_for(2 * frames + 5000);
  // Frame 50300 is frame 300 of the second pass.
  EXPECT_EQ(tag_at(out, frames + 300), 3333);
  EXPECT_EQ(left_at(out, frames + 300), ramp_value(300, kPeriod));
}

TEST_F(MusicTest, StreamedMusicPlayedOnceEndsInSilence) {
  const size_t frames = 100000;  // 400,000 bytes: streamed
  const std::string path = loose("music/bgm04a.wav", music(frames, 4444));
  ASSERT_TRUE(CreateMusicWindow(&window_));
  start(path, kMusicPlayOnce);
  auto out = play_for(frames + 30000);
  for (size_t f = 0; f < frames; f += 1013) ASSERT_EQ(left_at(out, f), ramp_value(f, kPeriod)) << f;
  EXPECT_EQ(peak(out, 1, frames + 10, frames + 30000), 0.0f);
  EXPECT_TRUE(MusicRunning());  // the buffer keeps looping over silence until stopped
  StopMusic();
  EXPECT_FALSE(MusicRunning());
}

TEST_F(MusicTest, MusicOnlyAnArchiveHoldsStreamsFromIt) {
  const size_t frames = 120000;
  mount({{"music\\bgm05a.wav", music(frames, 5555)}});
  ASSERT_TRUE(CreateMusicWindow(&window_));
  start(GetResourcePath(RESOURCE_FOLDER::BGM, 5), kMusicLoop);
  // 140000 frames go past the end of the 120000 in the entry, so the return to its start is
  // checked too.
  auto out = play_for(frames + 20000);
  // Past the first buffer's worth the samples still come from the entry.
  for (size_t f = 60000; f < out.size() / 2; f += 1019) {
    ASSERT_EQ(tag_at(out, f), 5555) << f;
    ASSERT_EQ(left_at(out, f), ramp_value(f % frames, kPeriod)) << f;
  }
}

TEST_F(MusicTest, LevelFollowsTheCeilingAndPauseHoldsTheMusic) {
  const std::string path = loose("music/bgm06a.wav", music(100000, 16384));
  ASSERT_TRUE(CreateMusicWindow(&window_));
  start(path, kMusicLoop, 5000);
  auto out = play_for(4000);
  // Level 5,000 is half the amplitude (-999 hundredths of a decibel).
  EXPECT_NEAR(out[2 * 3000 + 1], 0.5f * std::pow(10.0f, LinearToVolume(0.5) / 2000.0f), 1e-3f);
  // The ceiling takes effect with the next level message. At 0 it silences the music although the
  // message still asks for 5000.
  MusicLevels().ceiling = 0;
  SendMusicMessage(WM_MUSIC_LEVEL, 5000, 0);
  out = play_for(4000);
  EXPECT_EQ(peak(out, 1, 2000, 4000), 0.0f);
  MusicLevels().ceiling = 10000;
  SendMusicMessage(WM_MUSIC_LEVEL, 10000, 0);
  PauseMusic(TRUE);
  // While paused, the elapsed time is reported as 0.
  EXPECT_EQ(SendMusicMessage(WM_MUSIC_ELAPSED, 0, 0), 0);
  out = play_for(3000);
  EXPECT_EQ(peak(out, 1, 0, 3000), 0.0f);
  PauseMusic(FALSE);
  out = play_for(3000);
  EXPECT_NEAR(out[2 * 2000 + 1], 0.5f, 1e-3f);
}

TEST_F(MusicTest, TheSameMusicAgainIsNotRestarted) {
  // The long period is what makes a restart visible. After 20000 frames, frame 500 of the next
  // render is frame 20500, which is 5500 into a period of 15000, while a restart would give 500.
  // With the usual period of 5000 both would give the same sample.
  const std::string path = loose("music/bgm07a.wav", music(100000, 7777, 15000));
  ASSERT_TRUE(CreateMusicWindow(&window_));
  start(path, kMusicLoop);
  play_for(20000);
  PlayMusic(0, path.c_str(), kMusicLoop);
  PauseMusic(FALSE);
  auto out = play_for(1000);
  EXPECT_EQ(left_at(out, 500), ramp_value(20500, 15000));
}

TEST_F(MusicTest, AFadeOutEndsSilentAndStopRestoresTheTargetLevel) {
  const std::string path = loose("music/bgm08a.wav", music(100000, 16384));
  ASSERT_TRUE(CreateMusicWindow(&window_));
  start(path, kMusicLoop);
  FadeMusic(1000, 0);
  // The fade's one second and a tenth more, so the tail that must be silent lies wholly after the
  // fade.
  auto out = play_for(44100 + 4410);
  EXPECT_EQ(MusicLevels().current, 0);
  EXPECT_EQ(peak(out, 1, 44100 + 2205, 44100 + 4410), 0.0f);
  StopMusic();
  EXPECT_EQ(MusicLevels().current, 0);  // the next music starts at the fade's target
}

TEST_F(MusicTest, FadesTickEvery50Milliseconds) {
  ASSERT_TRUE(CreateMusicWindow(&window_));
  struct case_t {
    DWORD duration;
    int ticks;
  };
  // One tick for each 50 ms: 1000 gives 20 and 400 gives 8. A fade of 30 ms, shorter than one
  // tick, still takes one.
  for (case_t c : {case_t{1000, 20}, {30, 1}, {400, 8}}) {
    SendMusicMessage(WM_MUSIC_LEVEL, 10000, 0);
    const uint64_t t0 = platform::timer_clock_ms();
    FadeMusic(c.duration, 2000);
    // Each pump goes to 20 ms past the next tick (70, 120, 170 and so on), so it can run one tick
    // at a time. The limit of 100 stops the loop if the level never reaches 2000.
    int ticks = 0;
    while (MusicLevels().current != 2000 && ticks < 100) platform::pump_timers(t0 + 50 * ++ticks + 20);
    EXPECT_EQ(ticks, c.ticks) << c.duration;
    EXPECT_EQ(platform::pump_timers(t0 + 50 * (ticks + 1) + 20), 0u) << c.duration;  // timer 2 has ended
  }
  // A stop after a fade sets the level to the fade's target.
  SendMusicMessage(WM_MUSIC_LEVEL, 9000, 0);
  // No timers are pumped before the stop, so the level can only get to 3000 by jumping there.
  FadeMusic(1000, 3000);
  StopMusic();
  EXPECT_EQ(MusicLevels().current, 3000);
}

TEST_F(MusicTest, ADamagedMusicFileLogsAndPlaysNothing) {
  const std::string path = loose("music/bgm09a.wav", "RIFF\x10\x00\x00\x00WAVEjunk");
  ASSERT_TRUE(CreateMusicWindow(&window_));
  log_.clear();
  PlayMusic(0, path.c_str(), kMusicLoop);
  PauseMusic(FALSE);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(MusicRunning());
  // The error may be logged later than the calls above, so the test waits for it. A second error
  // line would keep the count from being 1 and fail the test.
  wait_until([&] { return log_.count("dslib:Wave Error(") == 1; });
  StopMusic();
}

TEST_F(MusicTest, WithoutAMusicDeviceThereIsNoWindow) {
  // The value 0 for this setting turns music off. The calls below must then do nothing, and the
  // fade in particular must not leave a timer behind.
  WriteRegistryDword(0, "main", "MusicDevice");
  EXPECT_FALSE(CreateMusicWindow(&window_));
  EXPECT_EQ(GetMusicWindow(), nullptr);
  PlayMusic(0, "music\\bgm01a.wav", kMusicLoop);
  FadeMusic(1000, 0);
  EXPECT_EQ(platform::timer_count(), 0u);
  EXPECT_EQ(SendMusicMessage(WM_MUSIC_ELAPSED, 0, 0), 0);
}

TEST_F(MusicTest, WithoutASoundDeviceTheStreamingPlayerIsNotMade) {
  DestroyDirectSound();
  EXPECT_FALSE(CreateMusicWindow(&window_));
}

TEST_F(MusicTest, TheCdPlayerFindsNoDiscAndIgnoresPlayRequests) {
  // The value 2 selects the CD player, which is created even though there is no disc to play.
  WriteRegistryDword(2, "main", "MusicDevice");
  ASSERT_TRUE(CreateMusicWindow(&window_));
  EXPECT_EQ(GetMusicDeviceKind(), kMusicCd);
  PlayMusic(2, nullptr, 1);
  PauseMusic(FALSE);
  EXPECT_EQ(SendMusicMessage(WM_MUSIC_PLAY, 1, 3), 0);
  EXPECT_FALSE(MusicRunning());
  EXPECT_EQ(SendMusicMessage(WM_MUSIC_ELAPSED, 0, 0), 0);
  // Its levels and fades still work (the level is not held at the target).
  SendMusicMessage(WM_MUSIC_LEVEL, 10000, 0);
  const uint64_t t0 = platform::timer_clock_ms();
  // 100 ms make two ticks in equal steps: 10000 falls to 5000 at the first and to 0 at the second,
  // after which the timer must be gone.
  FadeMusic(100, 0);
  platform::pump_timers(t0 + 55);
  EXPECT_EQ(MusicLevels().current, 5000);
  platform::pump_timers(t0 + 110);
  EXPECT_EQ(MusicLevels().current, 0);
  EXPECT_EQ(platform::timer_count(), 0u);
}

}  // namespace
