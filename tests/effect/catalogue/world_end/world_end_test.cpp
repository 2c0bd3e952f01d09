// The world end: its doubled clock, the one ring however many ring times a
// step passes, the gathering rules that win while the step starts before 3.0,
// the blast that never ends the effect in its own step, its colourings and
// its rows through the factory.
#include "effect/catalogue/world_end/world_end.h"

#include <gtest/gtest.h>

#include <string>

#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/fades/screen_fade.h"
#include "effect/meshes/mesh_effect.h"
#include "spell_fixture.h"

namespace world_end_test {

using efEffect::CWorldEnd;

class WorldEnd : public spell_test::spell_fixture_t {
 protected:
  // A light world end at the origin, started, its clock then set to `clock`.
  CWorldEnd* at_clock(double clock, uint32_t a = 0x00A0D2F0u, uint32_t b = 0x00FFFFFFu) {
    auto* spell = new CWorldEnd(D3DXVECTOR3(0, 0, 0), a, b, 1.0f);
    frames.step(0.0);
    spell->elapsed = clock;
    trace.clear();
    sounds.clear();
    return spell;
  }
  size_t plays(const char* name) const {
    size_t n = 0;
    for (const auto& s : sounds.names()) n += s == name;
    return n;
  }
};

TEST_F(WorldEnd, AStepMakesOneRingHoweverManyRingTimesItPasses) {
  const struct {
    double from, step;  // the clock before, the frame step (the clock moves 2 × step)
    size_t rings;
  } cases[] = {
      {3.7, 0.2, 1},    // to 4.1: 3.8 and 4.0
      {3.7, 0.3, 1},    // to 4.3: all three
      {3.95, 0.05, 1},  // to 4.05: 4.0 alone
      {3.5, 0.1, 0},    // to 3.7: none yet
      {4.02, 0.05, 0},  // 4.0 was the step before's
      {4.15, 0.1, 1},   // to 4.35: 4.2, and the blast waits for the next step
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " + 2 × " << c.step);
    ClearEffects();
    auto* spell = at_clock(c.from);
    frames.step(c.step);
    EXPECT_DOUBLE_EQ(spell->elapsed, c.from + 2 * c.step);
    EXPECT_EQ(in_table<CEffectModel>().size(), c.rings);
    EXPECT_EQ(plays("ef082"), c.rings);
    EXPECT_TRUE(items_of("ring00").empty());
  }
  // The ring implodes from 40 × size to nothing, opaque at its top row.
  ClearEffects();
  at_clock(3.7);
  frames.step(0.1);
  const auto rings = in_table<CEffectModel>();
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_FLOAT_EQ(rings[0]->base.scale[0], 40.0f);
  EXPECT_EQ(rings[0]->base.first_colour, 0xFFA0D2F0u);
  EXPECT_EQ(rings[0]->base.last_colour, 0x00A0D2F0u);
  EXPECT_EQ(rings[0]->lifetime, 0.5);
}

TEST_F(WorldEnd, AJumpFromBeforeThreePastTheRingsGathersAndMakesNoRing) {
  auto* spell = at_clock(2.9);
  spell->state = 1;   // as it is by then
  frames.step(0.48);  // the clock from 2.9 to 3.86
  EXPECT_TRUE(in_table<CEffectModel>().empty());
  EXPECT_EQ(plays("ef082"), 0u);
  // A spark per 0.03 and two pillars per 0.3 of the doubled clock the step passed.
  const auto sparks = items_of("ball_02", [](const auto& item) { return item.params.pivot[1] == 0.0f; });
  const auto pillars = items_of("ball_02", [](const auto& item) { return item.params.pivot[1] == -1.0f; });
  EXPECT_EQ(sparks.size(), 32u);  // 2.91 … 3.84
  EXPECT_EQ(pillars.size(), 6u);  // 3.0, 3.3, 3.6
}

TEST_F(WorldEnd, ABlastStepThatReachesTheEndLeavesTheEndingToTheNextUpdate) {
  auto* spell = at_clock(4.4);
  frames.step(1.05);  // the clock to 6.5
  EXPECT_TRUE(live(spell));
  EXPECT_EQ(items_of("ring00").size(), 1u);
  EXPECT_TRUE(in_table<efEffect::CScreenFade>().empty());
  frames.step(0.0);
  EXPECT_FALSE(live(spell));
}

TEST_F(WorldEnd, EveryPieceSetsItsOwnAlphaOnColourA) {
  for (const uint32_t stray : {0x00000000u, 0x37000000u}) {
    SCOPED_TRACE(stray);
    ClearEffects();
    auto* spell = at_clock(0.4, stray | 0x141450u, stray | 0x000000u);
    frames.step(0.35);  // the glows at 0.5 and the first pillars at 1.2
    spell->elapsed = 4.4;
    frames.step(0.1);  // the blast
    spell->elapsed = 5.4;
    frames.step(0.1);  // the fade
    ASSERT_FALSE(trace.items().empty());
    for (const auto& item : trace.items()) {
      const uint32_t alpha = item.params.colour >> 24;
      if (picture(item) == "ring00") {
        EXPECT_EQ(item.params.colour, 0x64000000u);
        continue;
      }
      EXPECT_EQ(item.params.colour & 0xFFFFFFu, 0x141450u) << picture(item);
      EXPECT_TRUE(alpha == 0xC8 || alpha == 0xFF) << picture(item) << " " << alpha;
    }
    const auto fades = in_table<efEffect::CScreenFade>();
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0]->colour, 0xFF000000u);
  }
}

TEST_F(WorldEnd, BothRowsRunTheirThreeAndAQuarterSecondsAtSixtyStepsASecond) {
  for (const int32_t id : {419, 420}) {
    SCOPED_TRACE(id);
    ClearEffects();
    trace.clear();
    EffectRequest request;
    request.position[0] = 3.0f;
    const auto spells = create<CWorldEnd>(request, id);
    ASSERT_EQ(spells.size(), 1u);
    EXPECT_FLOAT_EQ(spells[0]->size, 1.5f);
    EXPECT_EQ(spells[0]->colour_a, id == 419 ? 0x00A0D2F0u : 0x00141450u);
    EXPECT_EQ(spells[0]->colour_b, id == 419 ? 0x00FFFFFFu : 0x00000000u);
    EXPECT_EQ(spells[0]->centre.x, 3.0f);
    sounds.clear();
    const int steps = frames_until_gone(spells[0], 1.0 / 60.0, 400);
    // 3.25 s: the sum of the steps falls a rounding short of 6.5 in the
    // 195th, so the 196th ends it.
    EXPECT_EQ(steps, 196);
    EXPECT_EQ(plays("ef082"), 3u);
    EXPECT_EQ(items_of("ring00").size(), 1u);
  }
}

}  // namespace world_end_test
