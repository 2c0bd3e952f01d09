// Effect sounds: claims per name, delays through the effect table, the
// volume a delayed sound captured, and the clear that drops pending ones.
#include <gtest/gtest.h>

#include "effect/base/effect_table.h"
#include "effect/frame/effect_frame.h"
#include "effect/sound/sound_effect.h"
#include "framework/sound/play_sound_effect.h"
#include "framework/sound/volume.h"
#include "support/effect_harness.h"

namespace effect_test {
namespace {

// Sounds are requested by name and a recorder notes which are heard, in which frame and how loud.
// A request with no delay claims its name and plays at once; a delayed one waits in the effect
// table, so frame steps bring it due and a clear removes it. The sound level and the delay handler
// are shared by the whole program, so the fixture sets both before a test and undoes them after.
class EffectSoundTest : public effect_fixture_t {
 protected:
  void SetUp() override {
    effect_fixture_t::SetUp();
    saved_level_ = SoundEffectLevel;
    SoundEffectLevel = 10000;
    InstallDelayedSounds();
  }
  void TearDown() override {
    SetDelayedSoundHandler(nullptr);
    SoundEffectLevel = saved_level_;
    effect_fixture_t::TearDown();
  }
  int32_t saved_level_ = 0;
  sound_recorder_t sounds_;
};

TEST_F(EffectSoundTest, OneNamePlaysOncePerClaim) {
  PlaySoundEffect("ef064", 100, 0);
  PlaySoundEffect("ef064", 100, 0);
  // A negative delay plays at once, like zero.
  PlaySoundEffect("sb024", 100, -1.0);
  EXPECT_EQ(sounds_.names(), (std::vector<std::string>{"ef064", "sb024"}));
}

TEST_F(EffectSoundTest, ADelayedSoundPlaysInTheFrameItsDelayRunsOut) {
  ASSERT_TRUE(PlaySoundEffect("ef071", 100, 0.25));
  EXPECT_EQ(effect_table.live_count(16), 1);
  // Three steps reach 0.1875 s and the fourth exactly 0.25 s. Sixteenths add up without rounding,
  // so the due frame is certain.
  frames.run(3, 0.0625);
  EXPECT_TRUE(sounds_.plays().empty());
  frames.step(0.0625);
  ASSERT_EQ(sounds_.plays().size(), 1u);
  EXPECT_EQ(sounds_.plays()[0].frame, 4);
  EXPECT_EQ(effect_table.live_count(16), 0) << "done once played";
}

TEST_F(EffectSoundTest, ADelayedSoundIsDroppedWhenItsNameWasJustPlayed) {
  PlaySoundEffect("ef805", 100, 0.1);
  frames.step(0.08);
  PlaySoundEffect("ef805", 100, 0);  // claimed for 0.05 s from here
  // The claim made at 0.08 s holds until 0.13 s, and the delay runs out by 0.12 s.
  frames.step(0.04);                  // the delay runs out within the claim
  EXPECT_EQ(sounds_.names(), (std::vector<std::string>{"ef805"}));
  EXPECT_EQ(sounds_.plays()[0].frame, 1);
}

TEST_F(EffectSoundTest, ADelayedSoundKeepsTheVolumeOfWhatAskedForIt) {
  CurrentEffectVolume = 50;
  PlaySoundEffect("ef071", 80, 0.1);
  CurrentEffectVolume = 100;
  frames.run(3, 0.05);
  ASSERT_EQ(sounds_.plays().size(), 1u);
  // The captured 50 gives 50 × 80 / 100 = 40 percent, which is 4000 − 10000 = −6000. Using the
  // later 100 would give −2000.
  EXPECT_EQ(sounds_.plays()[0].volume, 50 * 80 / 100 * 10000 / 100 - 10000);
}

TEST_F(EffectSoundTest, VolumesClampAndLevelZeroOnlyClaims) {
  struct row_t {
    int32_t percent;
    int32_t volume;
  };
  for (const row_t& r : {row_t{150, 0}, row_t{0, -10000}, row_t{100, 0}, row_t{25, -7500}}) {
    // Without this the second row would be refused, as the name is still claimed by the first.
    ClearSoundNames();
    sounds_.clear();
    PlaySoundEffect("se001", r.percent, 0);
    ASSERT_EQ(sounds_.plays().size(), 1u);
    EXPECT_EQ(sounds_.plays()[0].volume, r.volume) << r.percent;
  }
  ClearSoundNames();
  sounds_.clear();
  SoundEffectLevel = 0;
  PlaySoundEffect("se001", 100, 0);
  EXPECT_TRUE(sounds_.plays().empty());
  // The silent request still took the name, so a new claim fails.
  EXPECT_FALSE(ClaimSoundName("se001"));
}

TEST_F(EffectSoundTest, ClearingDropsPendingSounds) {
  // This one is still waiting when the clear comes, while the next has already played.
  PlaySoundEffect("ef077b", 100, 0.2);
  PlaySoundEffect("ef071", 100, 0);
  ClearEffects();
  frames.run(10, 0.05);
  EXPECT_EQ(sounds_.names(), (std::vector<std::string>{"ef071"}));
  EXPECT_TRUE(ClaimSoundName("ef071")) << "the claims went with the clear";
}

}  // namespace
}  // namespace effect_test
