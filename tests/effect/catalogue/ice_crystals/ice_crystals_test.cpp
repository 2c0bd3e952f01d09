// Crystal groups: the pattern, lean and turn of their axes, lifetimes and
// draws per crystal; the tower's and ring's arrangements and sounds; the ids
// that name them.
#include "effect/catalogue/ice_crystals/ice_crystals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../ice/ice_fixture.h"
#include "effect/catalogue/glaciation/glaciation.h"
#include "effect/catalogue/ice/ice_crystal.h"
#include "effect/sound/sound_effect.h"
#include "framework/sound/play_sound_effect.h"

namespace ice_crystals_test {

// Adds the delayed-sound handler to the ice fixture, so a sound asked for with a delay waits in
// the effect table as a CSoundEffect, where parked() can read it.
class IceCrystalGroup : public ice_test::ice_fixture_t {
 protected:
  void SetUp() override {
    ice_fixture_t::SetUp();
    InstallDelayedSounds();
  }
  void TearDown() override {
    // Taken out before the base fixture tears down, the reverse of the order in SetUp.
    SetDelayedSoundHandler(nullptr);
    ice_fixture_t::TearDown();
  }
  // The delayed sounds parked in the table, as (name, delay) in slot order.
  std::vector<std::pair<std::string, double>> parked() {
    std::vector<std::pair<std::string, double>> found;
    // A waiting effect counts up from a negative elapsed, so the negated value is the time still
    // to wait. The tests read it before any frame runs, when it still equals the delay asked for.
    for (const CSoundEffect* s : in_table<CSoundEffect>()) found.emplace_back(s->name, -s->elapsed);
    return found;
  }
};

TEST_F(IceCrystalGroup, OuterCrystalsLeanOutwardsAndTurnWithTheAngleTheCentreStandsUpright) {
  const D3DXVECTOR3 p(1, 0, 2);
  const float spread = 4, lean = 1;
  // Listed in the order the crystals are made: the centre, four at the full spread along the axes,
  // then four diagonals at half the spread on each axis. The checks pair crystal i with offset i,
  // so the order matters.
  const D3DXVECTOR3 offsets[9] = {{0, 0, 0},  {0, 0, 4},  {0, 0, -4},  {4, 0, 0}, {-4, 0, 0},
                                  {2, 0, -2}, {-2, 0, 2}, {-2, 0, -2}, {2, 0, 2}};
  std::vector<D3DXVECTOR3> axes[2];
  const float angles[2] = {0.0f, 0.7853982f};
  for (int run = 0; run < 2; ++run) {
    ClearEffects();
    // With no delay the return value equals the life of the centre crystal, the longest of the
    // nine.
    EXPECT_DOUBLE_EQ(ice_crystals::SpawnIceCrystals(p, 0.5f, 0.0f, angles[run], lean, spread, 0.0), 0.8);
    const auto crystals = models();
    ASSERT_EQ(crystals.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
      EXPECT_FLOAT_EQ(crystals[i]->base.position[0], p.x + offsets[i].x) << i;
      EXPECT_FLOAT_EQ(crystals[i]->base.position[2], p.z + offsets[i].z) << i;
      // Each later crystal ends 0.01 s before the one made ahead of it, so crystal 8 lives 0.72 s.
      EXPECT_NEAR(crystals[i]->lifetime, 0.8 - 0.01 * i, 1e-12);
      EXPECT_EQ(crystals[i]->end_handler, ShatterIceCrystal);
      EXPECT_EQ(crystals[i]->end_data, 8u);
      // The full height is 24 times the size, here 24 × 0.5.
      EXPECT_FLOAT_EQ(crystals[i]->channels.scale.a[1], 12.0f);
      axes[run].push_back(D3DXVECTOR3(crystals[i]->axis));
    }
  }
  for (int run = 0; run < 2; ++run) {
    EXPECT_NEAR(axes[run][0].x, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(axes[run][0].y, 1.0f);
    EXPECT_NEAR(axes[run][0].z, 0.0f, 1e-6);
  }
  for (size_t i = 1; i < 9; ++i) {
    // With a lean of 1 the axis points from the centre to the offset raised by 14. Crystal 3 gives
    // (4, 14, 0), about (0.275, 0.962, 0) once normalised; the diagonals have shorter offsets and
    // so stand steeper.
    D3DXVECTOR3 expected(offsets[i].x, 14, offsets[i].z);
    D3DXVec3Normalize(&expected, &expected);
    EXPECT_NEAR(axes[0][i].x, expected.x, 1e-6) << i;
    EXPECT_NEAR(axes[0][i].z, expected.z, 1e-6) << i;
    // Turned 45° about the vertical: same tilt, heading moved by π/4.
    EXPECT_NEAR(axes[1][i].y, expected.y, 1e-6) << i;
    // The remainder wraps the difference into ±π, because atan2 jumps there. Crystal 7 has heading
    // -3π/4 and is turned to the jump itself, so the plain difference may come out as -7π/4
    // instead of π/4.
    const float heading = std::atan2(expected.z, expected.x), turned = std::atan2(axes[1][i].z, axes[1][i].x);
    EXPECT_NEAR(std::remainder(heading - turned, 6.2831855f), 0.7853982f, 1e-5) << i;
  }
}

TEST_F(IceCrystalGroup, EachCrystalDrawsWidthMeshGustsGlowsThenItsGlint) {
  const D3DXVECTOR3 p(0, 0, 0);
  const float s = 0.6f;
  // Repeats the engine's draws from the seed. Each call uses up one, so the expectations below
  // must stay in the order in which the spawner draws.
  auto rp = replay();
  effect_test::draw_counter_t draws;
  ice_crystals::SpawnIceCrystals(p, s, 0.9f, 0.0f, 1.0f, 4.0f, 0.25);
  // Per crystal: width, segment word, drift (2), two gusts of two draws and
  // two rings of three, two glow heights, glint lifetime, height and size.
  EXPECT_EQ(draws.draws(), 9 * (1 + 1 + 2 + 2 * (2 + 2 * 3) + 2 + 3));
  // A draw of 0.5 gives 4 × 0.6 = 2.4; the draw moves the width by up to a tenth either way.
  const float width = 4 * s * (0.9f + 0.2f * rp.r());
  const auto crystals = models();
  ASSERT_EQ(crystals.size(), 9u);
  EXPECT_FLOAT_EQ(crystals[0]->base.scale[0], width);
  EXPECT_EQ(crystals[0]->model.segments(), (rp.w() & 1u) ? 4u : 3u);
  EXPECT_DOUBLE_EQ(crystals[0]->elapsed, -0.25);
  // Skips the two drift draws and the sixteen of the gusts, so that the next draw is the first
  // glow height.
  for (int i = 0; i < 2 + 2 * (2 + 2 * 3); ++i) rp.w();
  const float h1 = 24 * s * rp.r(), h2 = 24 * s * rp.r();
  const double glint_life = 1.5 + 0.7 * rp.t();
  const float glint_h = 24 * s * rp.r();
  const float glint_size = s * (4 + 4 * rp.r());
  const auto glows = showing("ball_02");
  // Three glows per crystal: one sized from the crystal's width, then two at the drawn heights h1
  // and h2.
  ASSERT_EQ(glows.size(), 27u);
  EXPECT_FLOAT_EQ(glows[0].params.size[0], 1.2f * width);
  EXPECT_EQ(glows[0].params.colour, 0x406464C8u);
  EXPECT_FLOAT_EQ(glows[1].params.position[1], h1);
  EXPECT_FLOAT_EQ(glows[2].params.position[1], h2);
  EXPECT_EQ(glows[2].params.colour, 0xA03232C8u);
  EXPECT_NEAR(glows[2].start_delay, 0.25, 1e-12);
  const auto stars = showing("cross_01");
  ASSERT_EQ(stars.size(), 9u);
  EXPECT_NEAR(stars[0].lifetime, glint_life, 1e-9);
  EXPECT_FLOAT_EQ(stars[0].params.position[1], glint_h);
  EXPECT_FLOAT_EQ(stars[0].size.a[0], glint_size);
  EXPECT_EQ(showing("wind_00").size(), 9u * 4);
  // The group starts after 0.25 s, so nothing sounds at once. The shatter sounds wait for that
  // delay plus the 0.8 s life, which makes 1.05 s.
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{}));
  EXPECT_EQ(parked(), (std::vector<std::pair<std::string, double>>{
                          {"ef376", 0.25}, {"ef051", 0.25}, {"ef095", 1.05}, {"ef376", 1.05}}));
}

TEST_F(IceCrystalGroup, WithoutWindTheGroupMakesNoGusts) {
  effect_test::draw_counter_t draws;
  ice_crystals::SpawnIceCrystals(D3DXVECTOR3(0, 0, 0), 0.5f, 0.0f, 0.0f, 1.0f, 4.0f, 0.0);
  // A wind of 0 drops the sixteen gust draws, leaving 9 per crystal and 81 in all.
  EXPECT_EQ(draws.draws(), 9 * (1 + 1 + 2 + 2 + 3));
  EXPECT_TRUE(showing("wind_00").empty());
}

TEST_F(IceCrystalGroup, TheTowerStacksFiveTurnedGroupsAndSoundsWhenTheLowestShatters) {
  ice_crystals::SpawnIceCrystalTower(D3DXVECTOR3(0, 0, 0), 1.0f, 0.0);
  const auto crystals = models();
  ASSERT_EQ(crystals.size(), 45u);
  for (size_t g = 0; g < 5; ++g) {
    // Index 9 g is the centre crystal of group g. Each group stands 4 higher and starts 0.1 s
    // later, so the top one is at 16 and starts after 0.4 s.
    EXPECT_FLOAT_EQ(crystals[9 * g]->base.position[1], 4.0f * g);
    EXPECT_NEAR(crystals[9 * g]->elapsed, -0.1 * g, 1e-12);
  }
  // The lowest group is half again as tall (size 0.75 against 0.5) and leans
  // harder; all are turned by 45°.
  EXPECT_FLOAT_EQ(crystals[0]->channels.scale.a[1], 18.0f);
  EXPECT_FLOAT_EQ(crystals[9]->channels.scale.a[1], 12.0f);
  // Crystals 3 and 12 hold the same place in the first and second group, so their tilts can be
  // compared directly.
  EXPECT_GT(std::fabs(crystals[3]->axis[0]), std::fabs(crystals[12]->axis[0]));
  // Unturned, this crystal would lean along x alone; a turn of 45° shares the lean equally between
  // x and z.
  EXPECT_NEAR(std::fabs(crystals[3]->axis[0]), std::fabs(crystals[3]->axis[2]), 1e-6);
  // Two gusts of two rings per group; the groups have no wind of their own.
  EXPECT_EQ(showing("wind_00").size(), 20u);
  size_t late_806 = 0;
  for (const auto& [name, delay] : parked()) late_806 += name == "ef806" && std::fabs(delay - 0.8) < 1e-9;
  EXPECT_EQ(late_806, 1u);
}

TEST_F(IceCrystalGroup, TheRingPlacesEightSmallGroupsAroundACentreOne) {
  ice_crystals::SpawnIceCrystalRing(D3DXVECTOR3(0, 0, 0));
  const auto crystals = models();
  ASSERT_EQ(crystals.size(), 81u);
  // Crystals 0 to 8 are the centre group, and each later nine is one group of the ring. Crystal 9
  // is therefore the first ring group's centre, at angle 0 and radius 10, and crystal 18 the
  // second's, at 45°.
  EXPECT_EQ(crystals[0]->end_data, 10u);
  EXPECT_EQ(crystals[9]->end_data, 5u);
  EXPECT_FLOAT_EQ(crystals[9]->base.position[0], 10.0f);
  EXPECT_NEAR(crystals[18]->base.position[2], 10 * std::sin(0.7853982f), 1e-5);
  // The groups' own first sounds play once: the name claim drops the repeats.
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef376", "ef051", "ef806", "ef803"}));
}

TEST_F(IceCrystalGroup, TheirIdsAreLiveAndReturnNothing) {
  struct row_t {
    int32_t id;
    size_t models;
    size_t glaciations;
  };
  const row_t rows[] = {{48, 9, 0}, {49, 0, 1}, {50, 45, 0}, {414, 81, 0}};
  for (const row_t& row : rows) {
    ClearEffects();
    EffectRequest request;
    request.effect_id = row.id;
    ASSERT_TRUE(EffectIdLive(row.id)) << row.id;
    // The call returns null even when the id has made its effects, so the result is judged by what
    // is in the tables.
    EXPECT_EQ(CreateEffect(request), nullptr) << row.id;
    EXPECT_EQ(models().size(), row.models) << row.id;
    const auto glaciations = in_table<efEffect::CGlaciation>();
    ASSERT_EQ(glaciations.size(), row.glaciations) << row.id;
  }
}

}  // namespace ice_crystals_test
