// The volume arithmetic: linear levels, pans and scaled volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/sound/volume.h"

namespace volume_test {

// The expected values fit 3320 * log10(level) cut toward zero: 0.5 gives -999.4, so -999, and
// 0.0001 gives -13280, which is held at -10000. A NaN level must also land on the floor.
TEST(Volume, LinearToVolumeTruncatesAndClamps) {
  struct case_t {
    double level;
    int32_t volume;
  };
  for (case_t c : {case_t{0.5, -999},
                   {0.0001, -10000},
                   {1.5, 0},
                   {1.0, 0},
                   {0.0, -10000},
                   {-1.0, -10000},
                   {0.1, -3320},
                   {std::numeric_limits<double>::quiet_NaN(), -10000}}) {
    EXPECT_EQ(LinearToVolume(c.level), c.volume) << c.level;
  }
}

// The far side's level is 1 - |pan|, so 0.5 gives 999 and 0.99999 leaves 0.00001, past the floor,
// hence the full 10000.
TEST(Volume, PanFromLinearAttenuatesTheFarSide) {
  struct case_t {
    double pan;
    int32_t expected;
  };
  for (case_t c : {case_t{-0.5, -999},
                   {0.5, 999},
                   {0.0, 0},
                   {-1.0, -10000},
                   {1.0, 10000},
                   {-2.0, -10000},
                   {0.99999, 10000}}) {
    EXPECT_EQ(PanFromLinear(c.pan), c.expected) << c.pan;
  }
}

TEST(Volume, ScaleVolumeGoesThroughTheLinearLevel) {
  EXPECT_EQ(ScaleVolume(-2000, 0.5), -2999);
  EXPECT_EQ(ScaleVolume(0, 0.5), -999);
  // The floor stands for level zero, so doubling it stays silent.
  EXPECT_EQ(ScaleVolume(-10000, 2.0), -10000);
  EXPECT_EQ(ScaleVolume(-1000, 1.0), -1000);
  EXPECT_EQ(ScaleVolume(0, 3.0), 0);
}

TEST(Volume, LinearToVolumeLevelIsTheAttenuationPlusTenThousand) {
  EXPECT_EQ(LinearToVolumeLevel(0.5), 9001);
  EXPECT_EQ(LinearToVolumeLevel(1.0), 10000);
  EXPECT_EQ(LinearToVolumeLevel(0.0), 0);
  EXPECT_EQ(LinearToVolumeLevel(0.0009), 0);  // below -9,999
  // 0.95 attenuates by 73.96, cut to 73, hence 10000 - 73.
  EXPECT_EQ(LinearToVolumeLevel(0.95), 9927);
}

TEST(Volume, SeVolumeParamsSetBothLevels) {
  // The levels are globals shared with other tests, so they are put back at the end.
  const se_volume_params_t saved{SoundEffectLevel, VoiceLevel};
  SetSeVolumeParams({1234, 5678});
  EXPECT_EQ(SoundEffectLevel, 1234);
  EXPECT_EQ(VoiceLevel, 5678);
  SetSeVolumeParams(saved);
}

}  // namespace
