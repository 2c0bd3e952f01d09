// The sound fade: a tenth of the linear level off every 100 ms tick of its
// window-less timer, buffers let go once silent or ended, the timer gone with
// the list, and nothing taken once the application closes or the fade ended.
#include "battle/interface/signs/sound_fade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "signs_fixture.h"

namespace sound_fade_test {

using namespace plovik::Interface;
using namespace signs_fixture;

// Fades fake sounds by hand: a test passes lists of them to start_sound_fade, calls tick() to pump
// the timer at a time of its choosing, and reads volume, stopped and freed from the states it
// still shares with the fade. The fade is global, so clear_fade runs before and after each test,
// and AppClosing goes back to 0 for the next one.
class SoundFadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_fade();
    // So far ahead of the timer clock, a fade timer started during the test is already due at the
    // first pump.
    next_ = platform::timer_clock_ms() + 10'000'000;
  }
  void TearDown() override {
    clear_fade();
    AppClosing = 0;
  }
  // Pumps at next_, then moves it on by one interval, so successive calls let one period pass
  // each. Returns how many timers fired.
  size_t tick() {
    const size_t fired = platform::pump_timers(next_);
    next_ += kFadeInterval;
    return fired;
  }
  uint64_t next_ = 0;
};

TEST_F(SoundFadeTest, AFullVolumeSoundIsInaudibleAfterTenTicksAndStoppedAtTheEleventh) {
  auto full = std::make_shared<fake_state_t>();
  start_sound_fade(fake_list({full}));
  ASSERT_NE(sound_fade().timer, 0u);
  // 10^(v / 3320) less 0.1, back to hundredths of a decibel, truncated.
  const int32_t volumes[] = {-151, -320, -512, -733, -995, -1315, -1727, -2307, -3292, -8989};
  // Each step starts from the truncated volume before it: 0 becomes level 0.9, which is -151.9 and
  // is kept as -151. Truncating toward 0 leaves the level slightly high, so the tenth tick ends
  // near 0.002 and an eleventh is needed to go below 0.
  for (int32_t expected : volumes) {
    ASSERT_EQ(tick(), 1u);
    EXPECT_EQ(full->volume, expected);
  }
  EXPECT_FALSE(full->stopped);
  ASSERT_EQ(tick(), 1u);
  EXPECT_TRUE(full->stopped) << "the level went below 0";
  EXPECT_TRUE(full->freed) << "and the fade let go of it";
  EXPECT_TRUE(sound_fade().lists.empty());
  EXPECT_EQ(sound_fade().timer, 0u);
  EXPECT_EQ(tick(), 0u) << "the timer was killed with the list empty";
}

TEST_F(SoundFadeTest, EndedSoundsAreDroppedAndEachListLeavesWhenEmpty) {
  auto ended = std::make_shared<fake_state_t>();
  auto quiet = std::make_shared<fake_state_t>();
  quiet->volume = -8000;  // level 0.0039: gone at the first tick
  auto loud = std::make_shared<fake_state_t>();
  start_sound_fade(fake_list({ended, quiet}));
  start_sound_fade(fake_list({loud}));
  ASSERT_EQ(sound_fade().lists.size(), 2u);
  ended->playing = false;
  tick();
  EXPECT_TRUE(ended->freed);
  EXPECT_FALSE(ended->stopped) << "a sound that ended is let go, not stopped";
  EXPECT_TRUE(quiet->stopped);
  EXPECT_TRUE(quiet->freed);
  ASSERT_EQ(sound_fade().lists.size(), 1u) << "the emptied list left";
  EXPECT_EQ(loud->volume, -151);
  EXPECT_NE(sound_fade().timer, 0u) << "one list still fades";
  loud->volume = -10000;  // below -9,999 counts as silent
  tick();
  EXPECT_TRUE(loud->stopped);
  EXPECT_EQ(sound_fade().timer, 0u);
}

TEST_F(SoundFadeTest, LevelsAndVolumesKeepToTheirRanges) {
  struct level_case_t {
    int32_t volume;
    double level;
  } const levels[] = {
      {-10000, 0.0}, {-9999, std::pow(10.0, -9999 / 3320.0)}, {-3320, 0.1}, {0, 1.0}, {250, 1.0}};
  // The formula would give about 0.001 for -10000, but that volume reads as exactly 0; 250 is
  // capped at full level.
  for (const level_case_t& c : levels) EXPECT_DOUBLE_EQ(fade_level(c.volume), c.level) << c.volume;
  struct volume_case_t {
    double level;
    int32_t volume;
  } const volumes[] = {{1.0, 0}, {1.5, 0}, {0.5, -999}, {1e-9, -10000}, {0.0, -10000}};
  // 0.5 gives 3320 * log10(0.5) = -999.4, truncated to -999. 1e-9 would give -29880 and is held at
  // -10000.
  for (const volume_case_t& c : volumes) EXPECT_EQ(fade_volume(c.level), c.volume) << c.level;
}

TEST_F(SoundFadeTest, NothingIsTakenOnceTheApplicationCloses) {
  AppClosing = 1;
  auto sound = std::make_shared<fake_state_t>();
  {
    sound_list_t list = fake_list({sound});
    start_sound_fade(std::move(list));
  }
  EXPECT_TRUE(sound_fade().lists.empty());
  EXPECT_EQ(sound_fade().timer, 0u) << "no timer was started";
  EXPECT_EQ(sound->volume, 0) << "the sound was never turned down";
}

TEST_F(SoundFadeTest, TheExitCleanUpKillsTheTimerAndTurnsTheFadeOff) {
  auto sound = std::make_shared<fake_state_t>();
  start_sound_fade(fake_list({sound}));
  end_sound_fade();
  EXPECT_TRUE(sound->freed);
  EXPECT_EQ(sound_fade().timer, 0u);
  EXPECT_EQ(tick(), 0u);
  auto later = std::make_shared<fake_state_t>();
  start_sound_fade(fake_list({later}));
  EXPECT_TRUE(sound_fade().lists.empty()) << "a fade turned off takes nothing more";
}

}  // namespace sound_fade_test
