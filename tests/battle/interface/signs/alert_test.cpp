// The alert: its pulse (fade in 0.75 s, hold 0.5 s, fade out 1.5 s, pause
// 1.5 s), its warning sound 2 s after it is shown and every 12 s after, the
// end of a hidden alert after its pulse, and its sound handed to the fade.
#include "battle/interface/signs/alert.h"

#include <gtest/gtest.h>

#include <memory>

#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/signs/sound_fade.h"
#include "signs_fixture.h"
#include "widget/image_box.h"

namespace alert_test {

using namespace plovik::Interface;
using namespace signs_fixture;

class AlertTest : public SignsTest {
 protected:
  std::shared_ptr<alert_t> alert() { return cockpit().alert.lock(); }
};

TEST_F(AlertTest, OnePulseRunsThroughItsFourPhasesIn4Point25Seconds) {
  screen().show_alert(true);
  const std::shared_ptr<alert_t> sign = alert();
  ASSERT_NE(sign, nullptr);
  ASSERT_NE(sign->image, nullptr);
  EXPECT_EQ(panels_fixture::image_of(*sign->image), 1300);
  EXPECT_EQ(sign->image->alpha, 0.0);
  // Frames of 1/64 s: the phases end after 48, 32, 96 and 96 frames.
  struct point_t {
    int frame;
    int32_t phase;
    double alpha;
  } const points[] = {{24, alert_t::kFadingIn, 0.5},   {48, alert_t::kHolding, 1.0},
                      {79, alert_t::kHolding, 1.0},    {80, alert_t::kFadingOut, 1.0},
                      {128, alert_t::kFadingOut, 0.5}, {176, alert_t::kPausing, 0.0},
                      {271, alert_t::kPausing, 0.0},   {272, alert_t::kFadingIn, 0.0}};
  int done = 0;
  for (const point_t& p : points) {
    // The table holds frames counted from the show, in ascending order, so only the difference is
    // stepped: 24, then 48 - 24 = 24 more. A frame on a boundary already belongs to the next
    // phase.
    steps(p.frame - done);
    done = p.frame;
    EXPECT_EQ(sign->phase, p.phase) << "frame " << p.frame;
    EXPECT_DOUBLE_EQ(sign->image->alpha, p.alpha) << "frame " << p.frame;
  }
}

TEST_F(AlertTest, TheWarningSoundComesAfterTwoSecondsThenEveryTwelveAndAShowAgainChangesNothing) {
  screen().show_alert(true);
  // Two seconds are 128 frames, so this stops one short. If the second show restarted the wait,
  // the sound would not come on the next frame.
  steps(127);
  EXPECT_TRUE(played.empty());
  screen().show_alert(true);  // already shown: left alone
  steps(1);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].name, "sc700");
  EXPECT_EQ(played[0].volume, 1.0f);
  // Twelve seconds are 768 frames; again one short, then the last.
  steps(767);
  EXPECT_EQ(played.size(), 1u);
  steps(1);
  ASSERT_EQ(played.size(), 2u);
  EXPECT_TRUE(played_states[0]->freed) << "the new sound's buffers replace the old ones";
  EXPECT_FALSE(played_states[1]->freed);
}

TEST_F(AlertTest, HiddenWhileFadingInItFinishesThePulseAndEndsWithItsSoundFading) {
  screen().show_alert(true);
  steps(128);  // the first sound
  ASSERT_EQ(played_states.size(), 1u);
  // A weak pointer lets the test see the alert end without keeping it alive.
  const std::weak_ptr<alert_t> watched = cockpit().alert;
  steps(272 - 128 + 10);  // in the second pulse's fade in
  ASSERT_EQ(alert()->phase, alert_t::kFadingIn);
  screen().show_alert(false);
  EXPECT_EQ(sound_fade().lists.size(), 1u) << "the warning sound fades out";
  EXPECT_NE(sound_fade().timer, 0u);
  EXPECT_FALSE(played_states[0]->freed);
  // The second fade in was 10 frames along, and 10 + 38 = 48 completes it.
  steps(38);
  EXPECT_EQ(alert()->phase, alert_t::kHolding) << "the fade in completes";
  EXPECT_EQ(alert()->image->alpha, 1.0);
  steps(1);
  EXPECT_EQ(alert()->phase, alert_t::kFadingOut) << "a hidden alert does not hold";
  // The whole fade out still takes 96 frames; hiding cuts only the hold and the pause.
  steps(96);
  ASSERT_FALSE(watched.expired());
  EXPECT_EQ(alert()->phase, alert_t::kPausing);
  steps(1);
  EXPECT_TRUE(watched.expired()) << "it ends instead of pausing";
  EXPECT_EQ(played.size(), 1u) << "no sound while hidden";
}

TEST_F(AlertTest, ShownAgainBeforeItsEndTheSameAlertSoundsTwoSecondsLater) {
  screen().show_alert(false);
  EXPECT_TRUE(cockpit().alert.expired()) << "hiding without an alert makes none";
  screen().show_alert(true);
  const std::shared_ptr<alert_t> sign = alert();
  steps(10);
  screen().show_alert(false);
  // Frame 110 is still inside the first pulse, which ends its fade at 176, so the hidden alert is
  // there to be revived.
  steps(100);
  screen().show_alert(true);
  EXPECT_EQ(alert(), sign) << "revived, not replaced";
  // The wait starts over at the second show. Had it gone on from the first, the sound would have
  // come after 128 - 110 = 18 frames.
  steps(127);
  EXPECT_TRUE(played.empty());
  steps(1);
  EXPECT_EQ(played.size(), 1u);
  steps(1000);
  EXPECT_EQ(alert(), sign) << "a shown alert keeps pulsing";
}

TEST_F(AlertTest, AnAlertEndedWithTheSceneHandsItsSoundToTheFade) {
  screen().show_alert(true);
  steps(128);
  ASSERT_EQ(played_states.size(), 1u);
  harness().release_screen();
  core()->owned->clear();
  EXPECT_EQ(sound_fade().lists.size(), 1u);
  EXPECT_FALSE(played_states[0]->freed);
  tick();
  EXPECT_EQ(played_states[0]->volume, -151);
}

}  // namespace alert_test
