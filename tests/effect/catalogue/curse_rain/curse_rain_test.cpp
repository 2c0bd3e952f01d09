// The curse rain: 350 drops a second however the steps fall, never more
// than 700, the end in the step of the 700th, nothing for a step of 0, the
// drops on the disc of radius 22 and the sound bed; the charge burst's
// pieces with the height from the second parameter.
#include "effect/catalogue/curse_rain/curse_rain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../paper_charms/charms_fixture.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/smoke/concentrate.h"
#include "effect/sound/sound_effect.h"
#include "effect/tween/tweens.h"

namespace curse_rain_test {

using efEffect::CCurseRain;

class CurseRain : public charms_test::charms_fixture_t {
 protected:
  // The drops made so far: each one's streak shows "hit2".
  size_t drops() { return items_of("hit2").size(); }
};

TEST_F(CurseRain, TheirIdsAreLive) {
  for (int32_t id : {422, 444}) EXPECT_TRUE(EffectIdLive(id)) << id;
}

// Driven by hand, as the frame does: elapsed grows by the step, then the
// update runs; `drops` is the total after each update.
TEST_F(CurseRain, ItLetsThreeHundredFiftyFallASecondAndEndsInTheStepOfTheSevenHundredth) {
  struct case_t {
    const char* name;
    std::vector<double> steps;
    std::vector<int> drops;
    std::vector<bool> going;
  };
  const case_t cases[] = {
      {"one second at a time", {0.0, 1.0, 1.0}, {0, 350, 700}, {true, true, false}},
      {"steps of 0 emit nothing", {0.0, 0.0, 0.0}, {0, 0, 0}, {true, true, true}},
      {"a long step stops at 700", {0.0, 0.5, 5.0}, {0, 175, 700}, {true, true, false}},
      {"one step past the end", {3.0}, {700}, {false}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEffects();
    trace.clear();
    auto* rain = new CCurseRain(D3DXVECTOR3(0, 0, 0), 1.0f);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      rain->elapsed += c.steps[i];
      EXPECT_EQ(rain->Update(c.steps[i]), c.going[i]);
      EXPECT_EQ(rain->count, c.drops[i]);
      EXPECT_EQ(drops(), static_cast<size_t>(c.drops[i]));
    }
  }
}

TEST_F(CurseRain, AtSixtyFramesASecondItFallsOnTheDiscAndIsGoneAfterTwoSeconds) {
  const D3DXVECTOR3 centre(5, 1, -3);
  EffectRequest request = request_of(422, centre, D3DXVECTOR3(0, 0, 0), 1.0f);
  DropEffectResult(CreateEffect(request));
  const auto rains = in_table<CCurseRain>();
  ASSERT_EQ(rains.size(), 1u);
  const int steps = frames_until_gone(rains[0], 1.0 / 60.0, 200);
  EXPECT_GE(steps, 119);
  EXPECT_LE(steps, 121);
  const auto streaks = items_of("hit2");
  ASSERT_EQ(streaks.size(), 700u);
  for (const auto& streak : streaks) {
    // Each streak ends where its drop lands.
    const float* ground = streak.position.a;
    EXPECT_LE(std::hypot(ground[0] - centre.x, ground[2] - centre.z), 22.0f + 1e-4f);
    EXPECT_EQ(ground[1], centre.y);
  }
}

// The whole bed is queued at once: what plays at 0 plays now, the rest waits
// in the table (40 of each drop sound between 0.75 and 2.75 s).
TEST_F(CurseRain, ItsSoundBedIsQueuedAtConstruction) {
  new CCurseRain(D3DXVECTOR3(0, 0, 0), 1.0f);
  EXPECT_EQ(played("ef940"), 1u);
  EXPECT_EQ(played("ef077"), 1u);
  const struct {
    const char* name;
    size_t waiting;
    double earliest, latest;
  } bed[] = {{"ef077", 2, 1.0, 2.0},
             {"ef807z", 5, 0.75, 2.75},
             {"ef703", 40, 0.75, 2.75},
             {"ef704", 40, 0.75, 2.75}};
  const auto waiting = in_table<CSoundEffect>();
  EXPECT_EQ(waiting.size(), 87u);
  for (const auto& sound : bed) {
    SCOPED_TRACE(sound.name);
    size_t n = 0;
    for (const CSoundEffect* s : waiting) {
      if (s->name != sound.name) continue;
      ++n;
      EXPECT_GE(-s->elapsed, sound.earliest);
      EXPECT_LE(-s->elapsed, sound.latest);
    }
    EXPECT_EQ(n, sound.waiting);
  }
}

TEST_F(CurseRain, TheChargeBurstGathersAtTheRaisedPointAndSwirlsOnTheGround) {
  const D3DXVECTOR3 p(2, 1, -1);
  const float s = 2.0f, height = 3.0f;
  EffectRequest request = request_of(444, p, D3DXVECTOR3(0, 0, 0), s);
  request.parameter2 = effect_word_t::of_float(height);
  DropEffectResult(CreateEffect(request));

  const auto lights = in_table<efEffect::CConcentrate>();
  ASSERT_EQ(lights.size(), 2u);
  EXPECT_EQ(lights[0]->colour, 0x78FFFFFFu);
  EXPECT_EQ(lights[1]->colour, 0x78C86432u);
  EXPECT_EQ(lights[0]->position.y, p.y + height);

  const struct {
    const char* picture;
    size_t count;
    double spacing;
    uint32_t colour;
  } rings[] = {{"circle_11", 3, 0.08, 0x64C86432u}, {"circle_04", 2, 0.08, 0x64FFFFFFu}};
  for (const auto& ring : rings) {
    const auto items = items_of(ring.picture);
    ASSERT_EQ(items.size(), ring.count) << ring.picture;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_NEAR(items[i].start_delay, ring.spacing * static_cast<double>(i), 1e-9);
      EXPECT_EQ(items[i].params.colour, ring.colour);
      EXPECT_EQ(items[i].params.position[1], p.y + height);
    }
  }

  // Three ring meshes above the raised point, then the two flared rings on
  // the ground turning opposite ways.
  const auto meshes = in_table<CEffectModel>();
  ASSERT_EQ(meshes.size(), 5u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(meshes[k]->base.position[1], p.y + height + 0.1f, 1e-5f);
    EXPECT_NEAR(meshes[k]->elapsed, -0.05 * static_cast<double>(k), 1e-12);
  }
  const float spins[] = {0.9424779f, -0.9424779f};
  for (size_t m = 0; m < 2; ++m) {
    const CEffectModel& flare = *meshes[3 + m];
    EXPECT_EQ(flare.base.position[1], p.y);
    EXPECT_EQ(flare.channels.rotation.func, TweenFloatRate);
    EXPECT_EQ(flare.channels.rotation.a[0], spins[m]);
    EXPECT_EQ(flare.base.first_colour, 0xFFC83232u);
    EXPECT_EQ(flare.base.last_colour, 0x32C83232u);
    EXPECT_EQ(flare.channels.scale.a[0], 1.2f * s);
    EXPECT_NE(flare.texture, nullptr);
  }

  const auto swirls = items_of("wind_00");
  ASSERT_EQ(swirls.size(), 10u);
  for (size_t w = 0; w < swirls.size(); ++w) {
    SCOPED_TRACE(w);
    EXPECT_NEAR(swirls[w].start_delay, 0.025 * static_cast<double>(w), 1e-9);
    const uint32_t alpha = swirls[w].params.colour >> 24;
    EXPECT_GE(alpha, 100u);
    EXPECT_LT(alpha, 150u);
    EXPECT_EQ(swirls[w].params.position[1], p.y);
  }
  for (const char* name : {"ef044", "ef061", "ef703", "ef908", "ef933"}) EXPECT_EQ(played(name), 1u) << name;
}

}  // namespace curse_rain_test
