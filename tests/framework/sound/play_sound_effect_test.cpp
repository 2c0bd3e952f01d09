// Effect sounds: one play per name within 0.05 s of frame time, the level
// from the effect volume, the percent and the sound-effect level.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/sound/play_sound_effect.h"
#include "framework/sound/sound_cache.h"
#include "framework/sound/volume.h"
#include "sound_test_util.h"

namespace play_sound_effect_test {

using namespace sound_test;

// Fixture that puts the sound globals in a known state before each test: full level, full effect
// volume, no claimed names and an empty cache. The two files hold 4410 frames, 0.1 s each, so a
// claim of 0.05 s ends before the sound would.
class PlaySoundEffectTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // Taken before the next line overwrites the level, so that TearDown can put the caller's
    // values back.
    saved_ = {SoundEffectLevel, VoiceLevel};
    SoundEffectLevel = 10000;
    CurrentEffectVolume = 100;
    ClearSoundNames();
    plovik::sound::reset();
    mount({{"sound\\ef064.wav", wav(1, 44100, 16, pcm16(constant(4410, 1, 10000)))},
           {"sound\\sb024.wav", wav(1, 44100, 16, pcm16(constant(4410, 1, 10000)))}});
  }
  void TearDown() override {
    SetSeVolumeParams(saved_);
    CurrentEffectVolume = 100;
    // The delayed-sound test installs a lambda that refers to a local variable, so the handler
    // must not outlive the test.
    SetDelayedSoundHandler(nullptr);
    ClearSoundNames();
    plovik::sound::reset();
    SoundTest::TearDown();
  }
  se_volume_params_t saved_{};
};

TEST_F(PlaySoundEffectTest, ANameSoundsOnceUntilItsClaimRunsOut) {
  EXPECT_TRUE(PlaySoundEffect("ef064", 100, 0));
  EXPECT_TRUE(PlaySoundEffect("ef064", 100, 0));
  EXPECT_TRUE(PlaySoundEffect("sb024", 100, 0));
  // The repeated "ef064" returned true without a buffer of its own: one for "ef064" and one for
  // "sb024" make two.
  EXPECT_EQ(ds()->BufferCount(), 2u);
  AgeSoundNames(0.025);
  EXPECT_TRUE(PlaySoundEffect("ef064", 100, 0));
  EXPECT_EQ(ds()->BufferCount(), 2u);
  // The two steps add up to the full 0.05 s. At 0.025 s the name was still claimed; now it may
  // sound again.
  AgeSoundNames(0.025);
  EXPECT_TRUE(PlaySoundEffect("ef064", 100, 0));
  EXPECT_EQ(ds()->BufferCount(), 3u);
}

TEST_F(PlaySoundEffectTest, TheLevelIsEffectVolumeTimesPercentTimesTheSoundLevel) {
  struct case_t {
    int32_t effect, percent, level;
    LONG volume;
  };
  // The expected volume is level × effect% × percent% − 10000, held at 0 or below. For example
  // 8000 × 100% × 50% = 4000 gives -6000, while 150% would give 15000 and is held to 0.
  for (case_t c : {case_t{100, 100, 10000, 0},
                   {100, 150, 10000, 0},
                   {100, 0, 10000, -10000},
                   {50, 100, 10000, -5000},
                   {100, 50, 8000, -6000}}) {
    // Without this the second case would find "ef064" still claimed: the call would return true,
    // start no buffer and leave b null.
    ClearSoundNames();
    // Leaves the new play as the only buffer, so the loop below can't pick up one from an earlier
    // case.
    ds()->ReleaseAllBuffers();
    CurrentEffectVolume = c.effect;
    SoundEffectLevel = c.level;
    ASSERT_TRUE(PlaySoundEffect("ef064", c.percent, 0));
    DSSound* b = nullptr;
    ds()->ForEachBuffer([&](DSSound* s) { b = s; });
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetVolume(), c.volume) << c.effect << " " << c.percent << " " << c.level;
  }
}

TEST_F(PlaySoundEffectTest, LevelZeroPlaysNothingButClaimsTheName) {
  SoundEffectLevel = 0;
  EXPECT_TRUE(PlaySoundEffect("ef064", 100, 0));
  EXPECT_EQ(ds()->BufferCount(), 0u);
  SoundEffectLevel = 10000;
  // A refused claim shows that the silent play had already taken the name.
  EXPECT_FALSE(ClaimSoundName("ef064"));
}

TEST_F(PlaySoundEffectTest, DelayedSoundsGoToTheEffectLayer) {
  EXPECT_FALSE(PlaySoundEffect("ef064", 100, 0.5));  // nobody to hold it
  double asked = 0;
  // Returning true tells PlaySoundEffect that the sound was accepted, and that becomes its own
  // result. No buffer is made at this point.
  SetDelayedSoundHandler([&](const char*, int32_t, double delay) {
    asked = delay;
    return true;
  });
  EXPECT_TRUE(PlaySoundEffect("ef064", 100, 0.5));
  EXPECT_EQ(asked, 0.5);
  EXPECT_EQ(ds()->BufferCount(), 0u);
}

TEST_F(PlaySoundEffectTest, AMissingFileIsLoggedAndPlaysNothing) {
  log_.clear();
  EXPECT_FALSE(PlaySoundEffect("nothere", 100, 0));
  EXPECT_EQ(log_.count("DirectSound::CreateWaveBuffer: E_FAIL"), 1u);
  // Ages any claim by its full 0.05 s, so the second try can't be swallowed as a repeat of the
  // first.
  AgeSoundNames(0.05);
  EXPECT_FALSE(PlaySoundEffect("nothere", 100, 0));
  EXPECT_EQ(log_.count("DirectSound::CreateWaveBuffer: E_FAIL"), 2u) << "reported at every try";
  EXPECT_FALSE(plovik::sound::is_cached("nothere"));
}

TEST_F(PlaySoundEffectTest, ANameIsDecodedOnceAndEveryPlayCopiesIt) {
  EXPECT_TRUE(PlaySoundEffect("ef064", 100, 0));
  ASSERT_TRUE(plovik::sound::is_cached("ef064"));
  for (int i = 0; i < 3; ++i) {
    // Each round outlasts the claim but renders nothing, so the earlier buffers are still there: 1
    // + 3 plays make 4.
    AgeSoundNames(0.05);
    EXPECT_TRUE(PlaySoundEffect("ef064", 100, 0));
  }
  EXPECT_EQ(ds()->BufferCount(), 4u) << "four plays at once";
  EXPECT_EQ(plovik::sound::cache_size(), 1u);
  // Each copy plays at its own level.
  ClearSoundNames();
  CurrentEffectVolume = 50;
  ds()->ReleaseAllBuffers();
  EXPECT_TRUE(PlaySoundEffect("ef064", 100, 0));
  DSSound* b = nullptr;
  ds()->ForEachBuffer([&](DSSound* s) { b = s; });
  ASSERT_NE(b, nullptr);
  // 10000 × 50% × 100% = 5000, which is 5000 below full level, although the samples were cached
  // while the effect volume was 100.
  EXPECT_EQ(b->GetVolume(), -5000);
}

}  // namespace
