// Screen and field fades: the opacity of a screen fade over its life, its
// blend modes as drawn, and how long a field fade marks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/base/effect_table.h"
#include "effect/fades/field_fade.h"
#include "effect/fades/screen_fade.h"
#include "effect/frame/effect_frame.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "support/effect_harness.h"

namespace fade_test {

using platform::d3d9::call_t;

// Lets a test name absolute times while the table takes steps. Times must not go backwards, as the
// step is the difference from the last one.
class FadeTest : public effect_test::effect_fixture_t {
 protected:
  // Advances the table to `t` seconds after the first (zero) update.
  void advance_to(double t) {
    // The zero update starts the effects already in the table, so later times count from their
    // start. It happens once per test: spawn before the first advance.
    if (!started_) {
      UpdateEffects(0);
      started_ = true;
    }
    UpdateEffects(t - now_);
    now_ = t;
  }
  bool started_ = false;
  // The times used here are whole sixteenths of a second, which a double holds exactly, so the
  // summed steps meet limits such as 0.5 without rounding.
  double now_ = 0;
};

TEST_F(FadeTest, ABlackFadeRisesHoldsAndClears) {
  efEffect::CScreenFade* fade = SpawnScreenFade(0xFF000000u, 2, 1.0, 0.25, 0.5);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->pass_id, 8);
  EXPECT_EQ(effect_table.live_count(8), 1);
  struct sample_t {
    double t;
    uint32_t colour;
  };
  // The opacity rises until 0.25, holds until 0.5 and falls to nothing at 1.0. Alpha is cut down,
  // not rounded: halfway gives 255 × 0.5 = 127.5, so 0x7F, and at 0.875 a quarter is left, 63.75,
  // so 0x3F.
  const sample_t samples[] = {
      {0.0, 0x00000000u}, {0.125, 0x7F000000u}, {0.25, 0xFF000000u},  {0.375, 0xFF000000u},
      {0.5, 0xFF000000u}, {0.75, 0x7F000000u},  {0.875, 0x3F000000u},
  };
  for (const sample_t& s : samples) {
    advance_to(s.t);
    EXPECT_EQ(fade->CurrentColour(), s.colour) << s.t << " s";
  }
  advance_to(1.0);
  EXPECT_EQ(effect_table.live_count(8), 0) << "gone at 1 s";
}

TEST_F(FadeTest, AHalfAlphaColourNeverPassesHalf) {
  efEffect::CScreenFade* fade = SpawnScreenFade(0x80FFFFFFu, 2, 1.0, 0.25, 0.5);
  uint32_t highest = 0;
  // Steps 4 to 8 fall in the hold, so the peak is surely sampled. The loop stops at 15/16 because
  // the fade ends at 1 s and its pointer must not be read after that.
  for (int i = 0; i < 16; ++i) {
    advance_to(i / 16.0);
    highest = std::max(highest, fade->CurrentColour() >> 24);
  }
  EXPECT_EQ(highest, 0x80u);
  // A tween that overshoots (up to twice the opacity) still stops there; one
  // that gives no number gives nothing.
  fade->opacity.set(TweenFloat, EaseLinear);
  // No update runs between these changes and the checks, so CurrentColour has to work out the
  // opacity from the tween at the time of the call.
  fade->opacity.a[0] = 2.0f;
  EXPECT_EQ(fade->CurrentColour(), 0x80FFFFFFu);
  // Not a number clears the alpha alone; the white in the lower 24 bits stays.
  fade->opacity.a[0] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(fade->CurrentColour(), 0x00FFFFFFu);
}

// Mode 6 multiplies the screen by the source colour, and alpha has no part in that blend, so the
// strength must sit in the colour itself: 0xFF becomes 128, 0x80 becomes 64 and 0x40 becomes 32.
TEST_F(FadeTest, TheBlendModesAsDrawn) {
  struct case_t {
    int32_t mode;
    DWORD source, destination;
    uint32_t colour;
  };
  // Colour 0x80FF8040 held at its alpha.
  const case_t cases[] = {
      {5, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0x80FF8040u},
      {6, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0x80804020u},  // premultiplied: × 128 / 255
      {2, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x80FF8040u},
  };
  IDirect3DDevice9* device = g_D3DApp->device;
  for (const case_t& c : cases) {
    ClearEffects();
    // With no rise, and the fall put at the very end, the colour is at full strength straight
    // after the spawn, without an update.
    efEffect::CScreenFade* fade = SpawnScreenFade(0x80FF8040u, c.mode, 1.0, 0.0, 1.0);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->CurrentColour(), c.colour) << "mode " << c.mode;
    // These values differ from what each case expects at the fill, so both the fade's own settings
    // and their return can be told apart. They are set before the recording is cleared, so as not
    // to count as the fade's.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    platform::d3d9::clear_recorded_calls(device);
    ASSERT_TRUE(fade->Draw());
    // The states in force at the fill (a draw of a screen quad).
    DWORD source = 0, destination = 0, z = TRUE;
    bool drawn = false;
    // Replays the state changes up to the first draw and stops there, since the restoring calls
    // that follow would overwrite the values in force at the fill. A blend left at 0 was not set
    // at all, as Direct3D's blend values begin at 1.
    for (const auto& call : platform::d3d9::recorded_calls(device)) {
      if (call.call == call_t::draw_primitive_up) {
        drawn = true;
        break;
      }
      if (call.call != call_t::set_render_state) continue;
      if (call.a == D3DRS_SRCBLEND) source = call.b;
      if (call.a == D3DRS_DESTBLEND) destination = call.b;
      if (call.a == D3DRS_ZENABLE) z = call.b;
    }
    EXPECT_TRUE(drawn);
    EXPECT_EQ(source, c.source) << "mode " << c.mode;
    EXPECT_EQ(destination, c.destination) << "mode " << c.mode;
    EXPECT_EQ(z, static_cast<DWORD>(FALSE));
    DWORD after_source = 0, after_destination = 0;
    device->GetRenderState(D3DRS_SRCBLEND, &after_source);
    device->GetRenderState(D3DRS_DESTBLEND, &after_destination);
    EXPECT_EQ(after_source, static_cast<DWORD>(D3DBLEND_ONE)) << "put back";
    EXPECT_EQ(after_destination, static_cast<DWORD>(D3DBLEND_ZERO)) << "put back";
  }
}

TEST_F(FadeTest, AFieldFadeMarksItsDelayAndDuration) {
  // With neither a duration nor a delay there is nothing to mark, so no effect is made or
  // registered.
  EXPECT_EQ(SpawnFieldFade(0, 0.5f, 0), nullptr);
  EXPECT_TRUE(effect_table.empty());
  efEffect::CFieldFade* fade = SpawnFieldFade(0, 0.5f, 0.5);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->pass_id, 16);
  EXPECT_FLOAT_EQ(fade->start, 1.0f);
  advance_to(0.375);
  EXPECT_EQ(effect_table.live_count(16), 1);
  advance_to(0.5);
  EXPECT_EQ(effect_table.live_count(16), 0) << "ends once 0.5 s have passed";
}

TEST_F(FadeTest, AFieldFadeWithADurationEndsAfterBoth) {
  // Duration and delay add up: 1.0 + 0.5 = 1.5 s, so this one still lives at 1.375.
  SpawnFieldFade(1.0, 0.0f, 0.5);
  // A negative duration counts as none; spans that never end are refused.
  SpawnFieldFade(-1.0, 0.0f, 0.25);
  EXPECT_EQ(SpawnFieldFade(std::numeric_limits<double>::infinity(), 0.0f, 0), nullptr);
  EXPECT_EQ(SpawnFieldFade(1.0, 0.0f, std::numeric_limits<double>::quiet_NaN()), nullptr);
  EXPECT_EQ(SpawnScreenFade(0xFF000000u, 2, std::numeric_limits<double>::infinity(), 0.25, 0.5), nullptr);
  // The second fade has used up its 0.25 s delay and is gone, which leaves one.
  advance_to(0.25);
  EXPECT_EQ(effect_table.live_count(16), 1);
  advance_to(1.375);
  EXPECT_EQ(effect_table.live_count(16), 1);
  advance_to(1.5);
  EXPECT_EQ(effect_table.live_count(16), 0);
}

}  // namespace fade_test
