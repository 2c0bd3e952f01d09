// Effect lights: the timing of a spawned point light, the fade-out that
// starts from the brightness reached, and the device slots they take.
#include <gtest/gtest.h>

#include <cfloat>

#include "effect/base/effect_table.h"
#include "effect/frame/effect_frame.h"
#include "effect/lights/effect_light.h"
#include "support/effect_harness.h"

namespace effect_test {
namespace {

// Follows effect lights from spawning to removal and through the device slots they occupy.
// SpawnPointLight returns a CAutoLight that points to the CLight it controls: it raises and holds
// the intensity, and when it ends the light fades out by itself. UpdateEffects steps both, and
// ApplyEffectLights gives lights free slots on the device. The slot tests use lights with local
// scope, since destroying a light releases its slot.
const float kAt[3] = {1, 2, 3};
const float kWhite[4] = {1, 1, 1, 1};

class EffectLightTest : public effect_fixture_t {};

TEST_F(EffectLightTest, APointLightRisesHoldsAndFades) {
  // Rise 0.2, hold 0.5 and fade 0.3 s: the light should begin to dim at 0.7 and be gone at 1.0.
  efEffect::CAutoLight* automatic = SpawnPointLight(kAt, kWhite, 10.0f, 0.2, 0.5, 0.3);
  ASSERT_NE(automatic, nullptr);
  efEffect::CLight* light = automatic->light;
  ASSERT_EQ(EffectLights().size(), 1u);
  UpdateEffects(0);  // the first update of each has step 0
  // Frames of 0.05 s: the intensity after each, until the light is gone.
  double first_dim = -1, gone = -1;
  for (int frame = 1; frame <= 30 && gone < 0; ++frame) {
    UpdateEffects(0.05);
    const double t = frame * 0.05;
    // The list is checked before `light` is read, because the pointer is no longer valid once the
    // light is gone.
    if (EffectLights().empty()) {
      gone = t;
      break;
    }
    if (frame == 2) {
      EXPECT_NEAR(light->intensity, 0.5f, 1e-4) << "half way up at 0.1 s";
    }
    // The small margins keep rounding in frame * 0.05 from putting a boundary frame on the wrong
    // side.
    if (t > 0.2 + 1e-9 && t < 0.7 - 1e-9) {
      EXPECT_FLOAT_EQ(light->intensity, 1.0f) << "held at " << t;
      EXPECT_NEAR(light->light.Range, 10.0f * 9.869605f, 1e-3);
    }
    if (first_dim < 0 && t > 0.2 + 1e-9 && light->intensity < 1.0f) first_dim = t;
  }
  // Changes are only seen at frame ends, so each time may be off by one frame of 0.05 s.
  EXPECT_NEAR(first_dim, 0.7, 0.05 + 1e-9);
  EXPECT_NEAR(gone, 1.0, 0.05 + 1e-9);
  EXPECT_EQ(effect_table.live_count(16), 0);
}

TEST_F(EffectLightTest, EndingAtHalfIntensityFadesFromHalf) {
  efEffect::CAutoLight* automatic = SpawnPointLight(kAt, kWhite, 4.0f, 1.0, 0.0, 1.0);
  efEffect::CLight* light = automatic->light;
  UpdateEffects(0);
  UpdateEffects(0.5);
  ASSERT_NEAR(light->intensity, 0.5f, 1e-6);
  // The auto light ends here (its lifetime is the fade-in): the light's fade
  // starts from what it reached.
  automatic->lifetime = 0.5;
  UpdateEffects(0.0);
  EXPECT_EQ(light->ending, 1);
  // The light's clock is set to where a 1 s fade from full would have reached 0.5. A further 0.1 s
  // then gives 1 - 0.6 = 0.4, with no jump back to full brightness.
  EXPECT_NEAR(light->elapsed, 0.5, 1e-9);
  UpdateEffects(0.1);
  EXPECT_NEAR(light->intensity, 0.4f, 1e-5);
}

TEST_F(EffectLightTest, RangeZeroIsDarkAndRangesSetTheAttenuations) {
  efEffect::CLight light(kAt, kWhite, nullptr, 0.0, 2.0f);
  light.SetRange(0);
  EXPECT_EQ(light.light.Range, 0.0f);
  // A range of 0 gets the largest attenuation instead of a division by zero.
  EXPECT_EQ(light.light.Attenuation1, FLT_MAX);
  light.attenuation_factor = 3.0f;
  light.SetRange(2.0f);
  EXPECT_FLOAT_EQ(light.light.Range, 2.0f * 9.869605f);
  EXPECT_FLOAT_EQ(light.light.Attenuation0, 1.0f);
  // Attenuation1 is 6.2831855 divided by the squared range, here 2 * 2 = 4, and Attenuation2 is
  // the same times the factor of 3.
  EXPECT_FLOAT_EQ(light.light.Attenuation1, 6.2831855f / 4.0f);
  EXPECT_FLOAT_EQ(light.light.Attenuation2, 3.0f * 6.2831855f / 4.0f);
}

TEST_F(EffectLightTest, LightsTakeFreeDeviceSlotsFromOneAndGiveThemBack) {
  device_->LightEnable(1, TRUE);  // someone else's light
  efEffect::CLight first(kAt, kWhite, nullptr, 0.0, 1.0f);
  efEffect::CLight second(kAt, kWhite, nullptr, 0.0, 1.0f);
  EXPECT_EQ(ApplyEffectLights(), D3D_OK);
  // Slot 1 is already on and is left to its owner, so the lights get 2 and 3. Slot 0 is free of
  // effect lights too, as the search starts from one.
  EXPECT_EQ(first.device_index, 2);
  EXPECT_EQ(second.device_index, 3);
  BOOL on = FALSE;
  device_->GetLightEnable(2, &on);
  EXPECT_TRUE(on);
  {
    efEffect::CLight third(kAt, kWhite, nullptr, 0.0, 1.0f);
    ApplyEffectLights();
    EXPECT_EQ(third.device_index, 4);
  }
  device_->GetLightEnable(4, &on);
  EXPECT_FALSE(on) << "a light switches its slot off when it goes";
}

TEST_F(EffectLightTest, WithoutAFreeSlotALightWaitsUnlit) {
  const DWORD slots = g_D3DApp->caps.MaxActiveLights;
  ASSERT_GT(slots, 1u);
  for (DWORD i = 1; i < slots; ++i) device_->LightEnable(i, TRUE);
  efEffect::CLight light(kAt, kWhite, nullptr, 0.0, 1.0f);
  // Slots from 1 up are all taken. The failure is reported and the light keeps index -1, so the
  // next call can try again.
  EXPECT_EQ(ApplyEffectLights(), D3DERR_INVALIDCALL);
  EXPECT_EQ(light.device_index, -1);
  device_->LightEnable(slots - 1, FALSE);
  EXPECT_EQ(ApplyEffectLights(), D3D_OK);
  EXPECT_EQ(light.device_index, static_cast<int32_t>(slots - 1));
}

TEST_F(EffectLightTest, ClearingDeletesLightAndEnderInEitherOrder) {
  efEffect::CAutoLight* automatic = SpawnPointLight(kAt, kWhite, 1.0f, 0.1, 0.1, 0.1);
  ASSERT_NE(automatic, nullptr);
  delete automatic->light;  // the light goes first: its ender forgets it
  EXPECT_EQ(automatic->light, nullptr);
  UpdateEffects(0);
  // 0.5 s exceeds the whole 0.3 s schedule, so the ender must finish although its light is already
  // gone.
  UpdateEffects(0.5);
  EXPECT_EQ(effect_table.live_count(16), 0);
}

}  // namespace
}  // namespace effect_test
