// The working levels made from the volume settings: the master-scaled
// fraction and its clamps, and the levels of music, sound effects and voices.
#include "app/settings/volume_levels.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/app_globals.h"
#include "framework/sound/volume.h"

namespace volume_levels_test {

TEST(VolumeFraction, ScalesTheRowByTheMasterAndStaysBetweenSilenceAndFull) {
  const struct {
    int32_t percent, master, scale;
    double fraction;
  } cases[] = {
      {35, 100, 100, 0.35},  // the master at full leaves the row as it is
      {35, 50, 100, 0.175},  // half the master halves it
      {1, 1, 100, 0.0001},   // the smallest audible step
      {35, 50, 200, 0.35},   // the scale multiplies in
      {0, 100, 100, 0.0},    // a silent row
      {100, 0, 100, 0.0},    // a silent master
      {100, 100, 100, 1.0},  // full
      {150, 100, 100, 1.0},  // a stored row above full
      {100, 300, 100, 1.0},  // a stored master above full
      {-20, 100, 100, 0.0},  // a stored row below silence
      {100, -50, 100, 0.0},  // a stored master below silence
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.percent << " x " << c.master << " x " << c.scale);
    EXPECT_DOUBLE_EQ(VolumeFraction(c.percent, c.master, c.scale), c.fraction);
  }
  EXPECT_DOUBLE_EQ(VolumeFraction(35, 50), 0.175) << "the program's scale is 100";
}

class VolumeLevels : public testing::Test {
 protected:
  void TearDown() override { AppSettings = saved_; }

 private:
  const app_settings_t saved_ = AppSettings;
};

TEST_F(VolumeLevels, FollowTheSettingsAndTheirMutes) {
  const struct {
    int32_t master, music, sound, voice;
    int32_t master_mute, music_mute;
    int32_t music_level, attenuation;
  } cases[] = {
      {50, 35, 95, 100, 0, 0, 1750, static_cast<int32_t>(kVolumeLogFactor * std::log10(0.175))},
      {100, 100, 100, 100, 0, 0, 10000, 0},
      {100, 0, 0, 0, 0, 0, 0, -10000},
      {100, 35, 95, 100, 1, 0, 0, -10000},
      {100, 35, 95, 100, 0, 1, 0, -10000},
      {1, 1, 1, 1, 0, 0, 1, -10000},  // 3320 x log10(0.0001) is below the floor
      {80, 90, 1, 1, 0, 0, 7200, static_cast<int32_t>(kVolumeLogFactor * std::log10(0.72))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.music_level);
    AppSettings.MasterVolume = c.master;
    AppSettings.MusicVolume = c.music;
    AppSettings.SoundVolume = c.sound;
    AppSettings.VoiceVolume = c.voice;
    AppSettings.MasterMute = c.master_mute;
    AppSettings.MusicMute = c.music_mute;
    EXPECT_EQ(ComputeMusicLevel(100), c.music_level);
    EXPECT_EQ(ComputeMusicAttenuation(100), c.attenuation);
    const double sound = c.master_mute ? 0.0 : c.master * c.sound / 10000.0;
    EXPECT_EQ(ComputeSoundEffectLevel(100), LinearToVolumeLevel(sound));
    const double voice = c.master_mute ? 0.0 : c.master * c.voice / 10000.0;
    EXPECT_EQ(ComputeVoiceLevel(100), LinearToVolumeLevel(voice));
  }
}

}  // namespace volume_levels_test
