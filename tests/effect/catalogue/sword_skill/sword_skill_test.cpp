// Sword skill 4's pillar, glows, rings and smoke; the slash sparks' stroke
// facing the camera and the slash rows.
#include "effect/catalogue/sword_skill/sword_skill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../fire_storm/storm_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"

namespace sword_skill_test {

using efEffect::CSwordSkill04;

// Drives sword skill 4 and the slash sparks through the storm fixture and checks what they leave
// in the draw trace, the effect table and the sound recorder. The skill's pillar and glows exist
// as soon as it is constructed, while its rings and smoke come from stepping the frames. The slash
// tests read the stroke back from the positions of the traced items, so the camera must be set
// before the sparks are spawned. Loops clear the trace, and where needed the effects, so that one
// case does not count into the next.
class SwordSkill : public storm_test::storm_fixture_t {};

TEST_F(SwordSkill, ThePillarStandsOnItsFootAndRepeatsItsPictureMoreForSmallSizes) {
  for (float s : {1.0f, 4.0f}) {
    SCOPED_TRACE(s);
    trace.clear();
    effect_test::sound_recorder_t sounds;
    new CSwordSkill04(D3DXVECTOR3(0, 0, 0), s);
    EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef909", "ef077", "ef933", "ef931", "ef803", "ef063",
                                                        "ef064", "ef072"}));
    ASSERT_EQ(trace.items().size(), 4u);
    const auto& pillar = trace.items()[0];
    EXPECT_EQ(picture(pillar), "beam_02");
    EXPECT_EQ(pillar.class_name, "CPrimitive");
    EXPECT_EQ(pillar.params.pivot[1], 1.0f);
    EXPECT_EQ(pillar.params.uv[0], 0.25f);
    EXPECT_EQ(pillar.params.uv[2], 0.5f);
    // Size 1 repeats the picture 20 times and size 4 five times. The pillar is 40 high at either
    // size, so one repeat covers 2 * s of it and keeps its proportion to the width, which also
    // grows with s.
    EXPECT_EQ(pillar.params.uv[3], 20.0f / s);
    EXPECT_EQ(pillar.size.a[0], 0.25f * s);
    EXPECT_EQ(pillar.size.a[1], 40.0f);
    EXPECT_EQ(pillar.uv.func, TweenVec4Rate);
    // Both v edges move at the same rate, so the picture scrolls along the pillar without
    // stretching.
    EXPECT_EQ(pillar.uv.a[1], -5.0f);
    EXPECT_EQ(pillar.uv.a[3], -5.0f);
    // The trapezoid: up by 0.05, held to 0.7, down to 0 at the end.
    EXPECT_FLOAT_EQ(pillar.size.ease(0.025), 0.5f);
    EXPECT_EQ(pillar.size.ease(0.5), 1.0f);
    EXPECT_FLOAT_EQ(pillar.size.ease(0.85), 0.5f);
    // Each glow is 1.2 times as wide as the one before: 4, 4.8 and 5.76 for size 4. They share the
    // pillar's curve and so swell and fade with it.
    const float widths[] = {s, 1.2f * s, 1.44f * s};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(picture(trace.items()[1 + i]), "ball_02");
      EXPECT_EQ(trace.items()[1 + i].size.a[0], widths[i]);
      EXPECT_EQ(trace.items()[1 + i].size.ease, pillar.size.ease);
    }
    ClearEffects();
  }
}

TEST_F(SwordSkill, ItEndsOnTheStepOfItsSixthRingWithSmokeEveryHundredth) {
  auto* skill = new CSwordSkill04(D3DXVECTOR3(0, 0, 0), 2.0f);
  frames.step(0.0);
  // Five steps reach 0.525 s and cross the ring times 0.1 to 0.5 once each. Steps of 0.105 stay
  // clear of the tenths, where rounding could move a ring to the next step.
  for (int i = 0; i < 5; ++i) frames.step(0.105);
  // Fatal on purpose, because the next line reads a member of the skill.
  ASSERT_TRUE(live(skill));
  EXPECT_EQ(skill->rings_made, 5u);
  EXPECT_EQ(in_table<CEffectModel>().size(), 5u);
  EXPECT_GT(traced("smoke_00"), 40u);
  // At 0.63 s the sixth ring is made, and the skill ends in that same step.
  frames.step(0.105);
  EXPECT_FALSE(live(skill));
  // A long step makes no more than six rings either.
  ClearEffects();
  auto* long_one = new CSwordSkill04(D3DXVECTOR3(0, 0, 0), 2.0f);
  frames.step(0.0);
  // Three seconds cross thirty ring times at once, so the limit of six has to hold inside a single
  // update and not just between updates.
  frames.step(3.0);
  EXPECT_FALSE(live(long_one));
  EXPECT_EQ(in_table<CEffectModel>().size(), 6u);
}

// The ring is the pillars' ring in fire colours, depth-tested, turning by
// its own π/10.
TEST_F(SwordSkill, ItsRingsWidenFromItsFootAndTurnByATenthOfPi) {
  new CSwordSkill04(D3DXVECTOR3(1, 2, 3), 2.0f);
  frames.step(0.0);
  frames.step(0.105);
  const auto rings = in_table<CEffectModel>();
  ASSERT_EQ(rings.size(), 1u);
  const CEffectModel& ring = *rings[0];
  EXPECT_EQ(ring.base.position[0], 1.0f);
  EXPECT_EQ(ring.base.position[2], 3.0f);
  EXPECT_EQ(ring.base.scale[1], 2.4f);
  EXPECT_EQ(ring.base.first_colour, 0x00C85032u);
  // The two colours differ in the alpha byte alone, 0x00 against 0x78, so blending between them
  // changes the opacity and not the hue.
  EXPECT_EQ(ring.base.last_colour, 0x78C85032u);
  EXPECT_EQ(ring.depth_test, 1);
  EXPECT_EQ(ring.channels.scale.a[0], 2.0f);
  EXPECT_FLOAT_EQ(ring.channels.scale.a[1], 0.6f);
  // The target is the ring's own starting rotation plus π/10, so the turn is the same whatever
  // rotation the ring starts with.
  EXPECT_EQ(ring.channels.rotation.a[0], ring.base.rotation + 0.31415927f);
  EXPECT_EQ(ring.channels.opacity.a[0], 0.2f);
  EXPECT_EQ(ring.channels.opacity.b[0], 0.8f);
}

// The first burst of the stroke (the hit sparks' first item): its position.
class SlashSparks : public storm_test::storm_fixture_t {
 protected:
  // Reduces the trace to the distinct places of the stroke, in spawn order. An item within 1e-4 of
  // the last kept place counts as part of the same burst, so the several items of one burst give
  // one entry. The spawner's return value is checked with EXPECT because gtest's fatal ASSERT
  // cannot be used in a function that returns a value.
  std::vector<D3DXVECTOR3> burst_places(float angle) {
    trace.clear();
    EXPECT_EQ(SpawnSlashSparks(D3DXVECTOR3(0, 0, 0), 0x8CC85032u, 1.0f, angle, 0xC8C85032u), 0.025);
    std::vector<D3DXVECTOR3> places;
    for (const auto& item : trace.items()) {
      const D3DXVECTOR3 p(item.params.position[0], item.params.position[1], item.params.position[2]);
      if (places.empty()) {
        places.push_back(p);
        continue;
      }
      const D3DXVECTOR3 apart = p - places.back();
      if (D3DXVec3Length(&apart) > 1e-4f) places.push_back(p);
    }
    return places;
  }
};

TEST_F(SlashSparks, AtSeventyTwoDegreesTheStrokeStandsVerticalWhateverThePitch) {
  for (const D3DXVECTOR3& view : {D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(1, -1, 0), D3DXVECTOR3(0.3f, -0.9f, -0.3f)}) {
    look(-10.0f * view, D3DXVECTOR3(0, 0, 0));
    // 1.2566371 is 72 degrees. At angle 0 the stroke points to (-0.951, 0.309), which is 162
    // degrees, and 162 - 72 = 90 is straight up.
    const auto places = burst_places(1.2566371f);
    ASSERT_EQ(places.size(), 3u);
    const D3DXVECTOR3 stroke = places[2] - places[0];
    EXPECT_NEAR(stroke.x, 0.0f, 1e-5);
    EXPECT_NEAR(stroke.z, 0.0f, 1e-5);
    EXPECT_NEAR(stroke.y, 1.2f, 1e-5);  // from −0.6 size to +0.6 size
  }
}

TEST_F(SlashSparks, AtAngleZeroTheStrokeLeansLeftInThePlaneFacingTheCamera) {
  look(D3DXVECTOR3(-10, 0, 0), D3DXVECTOR3(0, 0, 0));
  const auto places = burst_places(0.0f);
  ASSERT_EQ(places.size(), 3u);
  // (−0.951, 0.309, 0) turned from +z onto +x: the x part goes to −z.
  const D3DXVECTOR3 offset = places[2];
  // The camera looks along +x, so a stroke in the plane facing it has no x part. The last burst
  // stands 0.6 * 0.309 = 0.185 up and 0.6 * 0.951 = 0.571 to the side.
  EXPECT_NEAR(offset.x, 0.0f, 1e-5);
  EXPECT_NEAR(offset.y, 0.6f * 0.309017f, 1e-5);
  EXPECT_NEAR(std::fabs(offset.z), 0.6f * 0.951057f, 1e-5);
  // The stroke is symmetric about its middle burst, so the first place mirrors the last and the
  // second lies at the target's height.
  EXPECT_NEAR(places[0].y, -offset.y, 1e-6);
  EXPECT_NEAR(places[1].y, 0.0f, 1e-6);
}

TEST_F(SlashSparks, TheSlashIdsPlayTheirRowsSounds) {
  const struct {
    int32_t id;
    std::vector<std::string> sounds;
    size_t smoke_puffs;
  } cases[] = {
      {175, {"sb020"}, 0},
      {176, {"sb020", "sb023"}, 0},
      {451, {"sb020", "sb023"}, 0},
      {452, {"sb020", "sb023"}, 0},
      {602, {"sb020", "sb023"}, 0},
      {603, {"sb020", "sb023"}, 0},
      {604, {"sb020", "sb023", "ef063", "ef064"}, 160},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(EffectIdLive(c.id));
    frames.step(0.1);  // the sounds of the last case are free again
    trace.clear();
    effect_test::sound_recorder_t sounds;
    EffectRequest request;
    request.effect_id = c.id;
    request.size = 2.0f;
    // Null is the expected result here and no failure: these ids hand back no effect object, and
    // their work shows in the sounds and the trace.
    EXPECT_EQ(CreateEffect(request), nullptr);
    EXPECT_EQ(sounds.names(), c.sounds);
    EXPECT_EQ(traced("smoke_00"), c.smoke_puffs);
  }
  EXPECT_TRUE(EffectIdLive(197));
}

TEST_F(SlashSparks, ThePoisonStrikeSlashesAboveItsTargetBeforeItsPoisonCloud) {
  ASSERT_TRUE(EffectIdLive(395));
  effect_test::sound_recorder_t sounds;
  EffectRequest request;
  request.effect_id = 395;
  request.size = 2.0f;
  EXPECT_EQ(CreateEffect(request), nullptr);
  const auto names = sounds.names();
  // The slash accounts for the first two names, so a third shows that the poison followed it.
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "sb020");
  EXPECT_EQ(names[1], "sb023");
  // The middle burst of the stroke stands 1.4 sizes above the target.
  const auto places = [&] {
    std::vector<float> ys;
    for (const auto& item : trace.items()) ys.push_back(item.params.position[1]);
    return ys;
  }();
  // The items of the cloud and of the outer bursts are in the same trace, so the check asks for at
  // least one item at 1.4 * 2 = 2.8.
  EXPECT_NE(std::find_if(places.begin(), places.end(), [](float y) { return std::fabs(y - 2.8f) < 1e-5f; }),
            places.end());
}

}  // namespace sword_skill_test
