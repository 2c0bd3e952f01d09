// Sound effects and voices by name through the decoded-PCM cache.
#include "framework/sound/sound_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/sound/volume.h"
#include "sound_test_util.h"

namespace sound_cache_test {

using namespace sound_test;
using namespace plovik::sound;

// Sets both levels to full and turns voice power off, so the rendered amplitude is the sample
// value divided by 32768 unless a test changes something. The globals are put back before the base
// class takes the device down.
class SoundCacheTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    saved_ = {SoundEffectLevel, VoiceLevel};
    SetSeVolumeParams({10000, 10000});
    // VoicePower isn't part of the saved parameters, so it is set to 0 by hand here and again in
    // TearDown.
    VoicePower = 0;
  }
  void TearDown() override {
    SetSeVolumeParams(saved_);
    VoicePower = 0;
    SoundTest::TearDown();
  }
  // Steady level of the left channel a little into the sound.
  float level_of(const std::vector<float>& out) { return out[2 * 300]; }

  se_volume_params_t saved_{};
};

TEST_F(SoundCacheTest, ANameIsDecodedOnceAndPlaysFromTheCache) {
  mount({{"sound\\se001.wav", wav(1, 44100, 16, pcm16(constant(2000, 1, 8000)))}});
  buffer_ptr first = play_se("se001", 1.0f, 0.0f);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, kKindSoundEffect);
  // 2000 mono frames of 2 bytes each.
  EXPECT_EQ(first->size, 4000u);
  EXPECT_NEAR(first->duration, 2000.0 / 44100, 1e-9);
  buffer_ptr second = play_se("se001", 1.0f, 0.0f);
  // Both plays return the same cache entry, so the pointer stands for the decoded sound and not
  // for one play of it.
  EXPECT_EQ(second, first);
  auto out = render(1000);
  EXPECT_NEAR(level_of(out), 2 * 8000 / 32768.0f, 1e-3f);  // both plays sound together
  EXPECT_EQ(cache_size(), 1u);
}

TEST_F(SoundCacheTest, VolumeAndPanReachTheOutput) {
  mount({{"sound\\tone.wav", wav(1, 44100, 16, pcm16(constant(4000, 1, 10000)))}});
  // Levels count hundredths of a decibel below 10000, so 9400 is -600.
  SoundEffectLevel = 10000 - 600;  // -6 dB
  ASSERT_TRUE(play_se("tone", 0.5f, 0.5f));
  auto out = render(1000);
  // The level's volume scaled by half on the 3,320 × log10 scale; pan 0.5
  // attenuates the left channel by 999.
  const float expected = 10000 / 32768.0f * std::pow(10.0f, ScaleVolume(-600, 0.5) / 2000.0f);
  // Output is interleaved left and right, so index 2 × 300 + 1 is the right channel of frame 300,
  // which a positive pan leaves alone. Dividing by 2000 in the exponent turns hundredths of a
  // decibel into an amplitude factor: -600 gives about 0.5.
  EXPECT_NEAR(out[2 * 300 + 1], expected, 2e-3f);
  EXPECT_NEAR(out[2 * 300], expected * std::pow(10.0f, -999 / 2000.0f), 2e-3f);
}

TEST_F(SoundCacheTest, VolumeAboveOneStartsTwoBuffersAtHalfEach) {
  mount({{"sound\\boom.wav", wav(1, 44100, 16, pcm16(constant(4000, 1, 5000)))}});
  ds_sound_list_t started;
  ASSERT_TRUE(play_se("boom", 1.6f, 0.0f, &started));
  ASSERT_EQ(started.size(), 2u);
  // A volume of 1.6 is shared as 1.6 / 2 = 0.8 for each buffer. The sum of the two equal signals
  // is louder than one buffer at full volume could be.
  for (const ds_sound_ptr& s : started) EXPECT_EQ(s->GetVolume(), ScaleVolume(0, 0.8));
  auto out = render(1000);
  EXPECT_NEAR(level_of(out), 2 * 5000 / 32768.0f * std::pow(10.0f, ScaleVolume(0, 0.8) / 2000.0f), 2e-3f);
}

// Level 0, volume 0 and an empty name are each refused before the cache is touched. A missing file
// differs: it does leave an entry.
TEST_F(SoundCacheTest, NothingIsLoadedOrPlayedAtLevelZero) {
  mount({{"sound\\quiet.wav", wav(1, 44100, 16, pcm16(constant(100, 1, 1)))}});
  SoundEffectLevel = 0;
  EXPECT_FALSE(play_se("quiet", 1.0f, 0.0f));
  EXPECT_EQ(cache_size(), 0u);
  SoundEffectLevel = 10000;
  EXPECT_FALSE(play_se("quiet", 0.0f, 0.0f));
  EXPECT_FALSE(play_se("", 1.0f, 0.0f));
  EXPECT_EQ(cache_size(), 0u);
}

TEST_F(SoundCacheTest, MissingFilesLeaveAnEmptyEntryAndLogNothing) {
  log_.clear();
  EXPECT_FALSE(play_se("absent", 1.0f, 0.0f));
  EXPECT_FALSE(is_cached("absent"));
  // The name has an entry, but is_cached is false because the entry holds no samples. That is what
  // lets the later request try the file again.
  EXPECT_EQ(cache_size(), 1u);
  EXPECT_TRUE(log_.lines().empty());
  // Once the file is there, the next request loads it.
  mount({{"sound\\absent.wav", wav(1, 44100, 16, pcm16(constant(100, 1, 1)))}});
  EXPECT_TRUE(play_se("absent", 1.0f, 0.0f));
  EXPECT_TRUE(is_cached("absent"));
}

TEST_F(SoundCacheTest, TheLeastRecentlyUsedNameIsEvictedAtTheCapacity) {
  std::vector<std::pair<std::string, std::string>> files;
  const std::string tiny = wav(1, 44100, 16, pcm16(constant(10, 1, 1)));
  // s0 to s129 are two files more than the capacity of 128, enough to force two evictions.
  for (int i = 0; i < 130; ++i) files.emplace_back("sound\\s" + std::to_string(i) + ".wav", tiny);
  mount(files);
  for (int i = 0; i < 128; ++i) {
    std::string name = "s";
    name += std::to_string(i);
    ASSERT_TRUE(find_or_load_se(name.c_str(), 0, 1));
  }
  // Using s0 again makes s1 the oldest.
  ASSERT_TRUE(find_or_load_se("s0", 0, 1));
  // The 129th name pushes out s1, since s0 was just used again. The cache stays at 128 entries.
  ASSERT_TRUE(find_or_load_se("s128", 0, 1));
  EXPECT_EQ(cache_size(), 128u);
  EXPECT_TRUE(is_cached("s0"));
  EXPECT_FALSE(is_cached("s1"));
  EXPECT_TRUE(is_cached("s128"));
  // With s1 gone, s2 is the oldest and goes next, which shows that the order of use holds beyond
  // the first eviction.
  ASSERT_TRUE(find_or_load_se("s129", 0, 1));
  EXPECT_FALSE(is_cached("s2"));
  EXPECT_TRUE(is_cached("s129"));
}

TEST_F(SoundCacheTest, AStarredNameIsAVoiceAtTheSoundEffectLevel) {
  mount({{"voice\\ab001.wav", wav(1, 44100, 16, pcm16(constant(4000, 1, 10000)))}});
  std::string asked;
  // The function receives the name without its star and answers in percent; 50 becomes the 0.5 in
  // the expected level. It refers to the local string, and the base TearDown removes it.
  set_voice_volume_function([&](const char* name, uint8_t) {
    asked = name;
    return 50;
  });
  // If play_se used this level, the result would be a further 20 dB down and miss the expected
  // value.
  VoiceLevel = 10000 - 2000;  // not used by play_se
  buffer_ptr b = play_se("*ab001", 1.0f, 0.0f);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->kind, kKindVoice);
  EXPECT_EQ(asked, "ab001");
  auto out = render(1000);
  EXPECT_NEAR(level_of(out), 10000 / 32768.0f * std::pow(10.0f, ScaleVolume(0, 0.5) / 2000.0f), 2e-3f);
  // A character whose voice is off plays nothing.
  set_voice_volume_function([](const char*, uint8_t) { return 0; });
  invalidate_volumes();
  EXPECT_FALSE(play_se("*ab001", 1.0f, 0.0f));
}

TEST_F(SoundCacheTest, VoicePowerDoublesVoicesAsTheyAreDecoded) {
  mount({{"voice\\v1.wav", wav(1, 44100, 16, pcm16(constant(4000, 1, 20000)))},
         {"voice\\v2.wav", wav(1, 44100, 16, pcm16(constant(4000, 1, 10000)))}});
  ASSERT_TRUE(play_voice(kKindVoice, "v2", 0, 1.0f, 0.0f));  // cached before the switch
  // Plays out all 4000 frames of v2, so that it doesn't add to the level measured for v1.
  render(4000);
  VoicePower = 1;
  ASSERT_TRUE(play_voice(kKindVoice, "v1", 0, 1.0f, 0.0f));
  auto out = render(1000);
  // 20000 doubled is 40000, beyond the 16-bit range, so the sample stops at 32767.
  EXPECT_NEAR(level_of(out), 32767 / 32768.0f, 1e-3f);  // clipped
  render(4000);
  ASSERT_TRUE(play_voice(kKindVoice, "v2", 0, 1.0f, 0.0f));
  out = render(1000);
  // Doubling happens at decoding and v2 was already in the cache, so switching VoicePower doesn't
  // change names that are loaded.
  EXPECT_NEAR(level_of(out), 10000 / 32768.0f, 1e-3f);  // kept its amplitude
}

TEST_F(SoundCacheTest, PlaysShareTheDecodedSamples) {
  mount({{"sound\\many.wav", wav(2, 44100, 16, pcm16(constant(2000, 2, 100)))}});
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(play_se("many", 1.0f, 0.0f));
  // One buffer for each play, although all twenty come from a single cached name.
  EXPECT_EQ(ds()->BufferCount(), 20u);
  auto out = render(1000);
  EXPECT_NEAR(level_of(out), 20 * 100 / 32768.0f, 1e-3f);
  // Each frees itself after it ends.
  render_with_timers(44100 * 2);
  // The 2000 frames last about 45 ms. The two seconds rendered above also fire the window timers,
  // which plain render doesn't do, and the ended buffers are gone afterwards.
  EXPECT_EQ(ds()->BufferCount(), 0u);
}

TEST_F(SoundCacheTest, WithoutADeviceNothingIsLoaded) {
  mount({{"sound\\x.wav", wav(1, 44100, 16, pcm16(constant(10, 1, 1)))}});
  // The base TearDown destroys the device again, so DestroyDirectSound has to accept being called
  // with none.
  DestroyDirectSound();
  EXPECT_FALSE(play_se("x", 1.0f, 0.0f));
  EXPECT_FALSE(is_cached("x"));
}

}  // namespace
