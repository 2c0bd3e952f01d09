// The thrown projectile: its path and pose through the flight, how each kind
// ends, the shuriken's upright spin, the sprite cells, the trail's sparkle,
// kinds and flight times outside the table, a missing model, and the ids.
#include "effect/catalogue/projectiles/projectile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../arrows/flight_checks.h"
#include "../special_fire/fire_pictures.h"
#include "effect/render/billboard.h"
#include "effect/smoke/explode.h"
#include "framework/graphics/xobject/d3d_object.h"

namespace projectile_test {

using efEffect::CProjectile;

using flight_checks::ExpectNear;
using flight_checks::kTinyModel;
using flight_checks::Unit;

// Brings the models and pictures the projectiles load, the path every test flies and a recorder
// for their sounds. The path runs level at height 1 and is 10 units long, 8 along x and 6 along z.
class Projectile : public fire_pictures_test::fire_pictures_fixture_t {
 protected:
  // The base has to be set up before mount() is called. A tiny model stands in for each real one,
  // as only its presence and its pose are examined.
  void SetUp() override {
    fire_pictures_fixture_t::SetUp();
    // No "kunai": its kind flies without a model.
    mount("projectile.pak", {"ball_02", "ball_03", "cross_00", "circle_04", "explo_00", "throw"},
          {{"mesh\\obj\\arrow01.x", kTinyModel},
           {"mesh\\obj\\syuriken.x", kTinyModel},
           {"mesh\\obj\\rock01.x", kTinyModel}});
  }

  // Where the model's origin sits at fraction f: ahead of the path point
  // along the flight by the kind's lift, shrinking to a fifth at arrival.
  static D3DXVECTOR3 Expected(const CProjectile& p, double f) {
    const float g = static_cast<float>(f);
    // For an arrow of size 1.5 and lift 3 the origin leads the path point by 4.5 at the start and
    // by 0.2 × 4.5 = 0.9 at arrival.
    return p.path.At(g) + static_cast<float>((1.0 - 0.8 * f) * p.lift) * p.size * p.path.Forward(g);
  }

  const D3DXVECTOR3 start_{0, 1, 0};
  const D3DXVECTOR3 target_{8, 1, 6};
  effect_test::sound_recorder_t sounds;
};

// The flight takes 1 s and the arrow then stays a further 0.2 s at its target. The steps are sums
// of powers of two, so the elapsed time is exact and the end can be pinned between 1.1875 s and
// 1.25 s.
TEST_F(Projectile, AnArrowPassesItsApexAtHalfTimeRestsAtTheTargetAndEndsOnTheStepReaching1Point2) {
  CProjectile* arrow = SpawnArrow(start_, target_, 4.0f, 1.0f, 1.0);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->kind, 0);
  // SpawnArrow enlarges the size it is given by half: 1.0 becomes 1.5.
  EXPECT_FLOAT_EQ(arrow->size, 1.5f);
  EXPECT_FLOAT_EQ(arrow->lift, 3.0f);
  ASSERT_NE(arrow->model, nullptr);
  // The height is added above the midpoint of start and target: (4, 1, 3) raised by 4. The path
  // runs through this point, so it is no mere control point that bends the curve.
  ExpectNear(arrow->path.apex, D3DXVECTOR3(4, 5, 3));
  frames.step(0.0);
  frames.step(0.5);
  ExpectNear(arrow->path.At(0.5f), arrow->path.apex);
  ExpectNear(arrow->Tip(), Expected(*arrow, 0.5));
  // Its length axis lies along the flight.
  ExpectNear(Unit(D3DXVECTOR3(arrow->world._21, arrow->world._22, arrow->world._23)),
             arrow->path.Forward(0.5f));
  frames.step(0.5);
  ExpectNear(arrow->Tip(), Expected(*arrow, 1.0));
  // Taking off the lead still left at arrival, 0.2 × lift 3 = 0.6 sizes, must give the target
  // itself. This ties Expected() to a known point instead of comparing formula with formula.
  ExpectNear(Expected(*arrow, 1.0) - 0.6f * arrow->size * arrow->path.Forward(1.0f), target_);
  // The model is drawn where the effect put it.
  EXPECT_NEAR(arrow->model->world_matrix._41, arrow->world._41, 1e-4f);
  frames.step(0.1875);
  ASSERT_TRUE(live(arrow));
  // Time past arrival must not carry the arrow on: at 1.1875 s the pose is still that of fraction
  // 1.
  ExpectNear(arrow->Tip(), Expected(*arrow, 1.0));
  frames.step(0.0625);
  EXPECT_FALSE(live(arrow));
  EXPECT_TRUE(sounds.names().empty());
}

// This kind has no rest at its target: the update that reaches the flight time makes the burst and
// ends the arrow. The step of 0.3 s goes from 0.25 s to 0.55 s, across the 0.5 s of the flight.
TEST_F(Projectile, TheBurstArrowBurstsAndEndsOnTheStepReachingItsFlightTime) {
  CProjectile* arrow = SpawnBurstArrow(start_, target_, 2.0f, 1.0f, 0.5, 0.0);
  ASSERT_NE(arrow, nullptr);
  frames.step(0.0);
  frames.step(0.25);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef044", "ef037"}));
  EXPECT_TRUE(in_table<efEffect::CExplode>().empty());
  // Both points are taken now because the arrow is gone after the next step, and its path and pose
  // can no longer be read then.
  const D3DXVECTOR3 before = arrow->Tip();
  const D3DXVECTOR3 at_target = Expected(*arrow, 1.0);
  frames.step(0.3);
  // Gone in the update that reached T: its last pose is the one short of it.
  EXPECT_FALSE(live(arrow));
  const D3DXVECTOR3 short_of = before - at_target;
  EXPECT_GT(D3DXVec3Length(&short_of), 1.0f);
  const std::vector<efEffect::CExplode*> flames = in_table<efEffect::CExplode>();
  ASSERT_EQ(flames.size(), 1u);
  // The flames stand 1.5 above the target, and their piece size follows the arrow's enlarged size:
  // 2.5 × 1.5 = 3.75.
  ExpectNear(flames[0]->position, target_ + D3DXVECTOR3(0, 1.5f, 0));
  EXPECT_FLOAT_EQ(flames[0]->piece_size, 2.5f * 1.5f);
  EXPECT_EQ(flames[0]->mask, 1u);
  EXPECT_EQ(sounds.names().back(), "ef803");
  EXPECT_EQ(traced("ball_03"), 24u);
  EXPECT_EQ(traced("circle_04"), 1u);
}

TEST_F(Projectile, TheSeventhKindExplodesInAWideningRingOfFlamesAtItsTarget) {
  // The constructor takes the apex itself, not a height, so the midpoint gives a straight flight.
  // The step of 0.25 s below equals the flight time, which shows that reaching it exactly is
  // enough to end.
  auto* p = new CProjectile(7, start_, 0.5f * (start_ + target_), target_, 2.0f, 0.25);
  frames.step(0.0);
  frames.step(0.25);
  EXPECT_FALSE(live(p));
  const std::vector<efEffect::CExplode*> flames = in_table<efEffect::CExplode>();
  ASSERT_EQ(flames.size(), 1u);
  EXPECT_FLOAT_EQ(flames[0]->start_radius, 3.2f);
  EXPECT_FLOAT_EQ(flames[0]->end_radius, 8.8f);
  // All bits are set here, where the burst arrow's flames carry just one.
  EXPECT_EQ(flames[0]->mask, 0xFFFFFFFFu);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef060", "ef061"}));
}

TEST_F(Projectile, TheShurikenKeepsItsYAxisUpAndSpinsAtAQuarterOfTheArrowRate) {
  auto* shuriken = new CProjectile(4, start_, start_ + D3DXVECTOR3(4, 3, 3), target_, 1.0f, 0.5);
  EXPECT_FLOAT_EQ(shuriken->lift, 0.0f);
  for (double f : {0.1, 0.4, 0.8}) {
    SCOPED_TRACE(f);
    // Pose() is called directly, without a frame, so any fraction can be examined on its own. It
    // rewrites the world matrix that the following lines read.
    shuriken->Pose(f);
    const D3DXVECTOR3 d = shuriken->path.Forward(static_cast<float>(f));
    const D3DXVECTOR3 y = Unit(D3DXVECTOR3(shuriken->world._21, shuriken->world._22, shuriken->world._23));
    // As close to world up as the flight allows: perpendicular to it, up.
    EXPECT_NEAR(D3DXVec3Dot(&y, &d), 0.0f, 1e-4f);
    // World up less its part along the flight is the upright direction closest to vertical. It
    // needs a flight that is not itself vertical, or nothing would be left to normalise.
    const D3DXVECTOR3 up = Unit(D3DXVECTOR3(0, 1, 0) - d.y * d);
    ExpectNear(y, up);
    ExpectNear(shuriken->Tip(), shuriken->path.At(static_cast<float>(f)));
  }
  // trunc(0.5 × 16) = 8 half turns over the flight (an arrow's rate would
  // give 32): at f = 1/8 the x axis has turned half a turn about y from
  // where a still shuriken (T < 1/16) holds it.
  auto* still = new CProjectile(4, start_, start_ + D3DXVECTOR3(4, 3, 3), target_, 1.0f, 1.0 / 32.0);
  shuriken->Pose(1.0 / 8.0);
  still->Pose(1.0 / 8.0);
  // A half turn reverses the x axis, hence the minus sign. At the arrow's rate the same fraction
  // would make four half turns and bring the axis back to where it was, so the check tells the two
  // rates apart.
  ExpectNear(D3DXVECTOR3(shuriken->world._11, shuriken->world._12, shuriken->world._13),
             -D3DXVECTOR3(still->world._11, still->world._12, still->world._13), 1e-3f);
}

TEST_F(Projectile, SpriteKindsCutTheirCellOfTheThrowSheet) {
  struct cell_case_t {
    int32_t kind;
    float half_width, half_height;
    float uv[4];
  };
  // The texture corners are left, top, right, bottom in a sheet of 128 pixels, and the half height
  // follows from the cell's shape. Kind 8 cuts 51 by 38 pixels, so 1.4 × 38 / 51 = 1.0431; kind 6
  // cuts 24 by 27, so 0.6 × 27 / 24 = 0.675.
  const cell_case_t cases[] = {
      {6, 0.6f, 0.675f, {0.03125f, 0.046875f, 0.21875f, 0.2578125f}},
      {7, 0.8f, 0.8f * 33.0f / 25.0f, {36 / 128.0f, 4 / 128.0f, 61 / 128.0f, 37 / 128.0f}},
      {8, 1.4f, 1.0431373f, {3 / 128.0f, 55 / 128.0f, 54 / 128.0f, 93 / 128.0f}},
      {9, 0.8f, 0.8f * 51.0f / 40.0f, {60 / 128.0f, 44 / 128.0f, 100 / 128.0f, 95 / 128.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto* p = new CProjectile(c.kind, start_, 0.5f * (start_ + target_), target_, 1.0f, 0.5);
    EXPECT_EQ(p->model, nullptr);
    EXPECT_EQ(p->pass_id, 0);
    ASSERT_NE(p->head, nullptr);
    EXPECT_NE(p->head->texture, nullptr);
    EXPECT_NEAR(p->head->base.size[0], c.half_width, 1e-5f);
    EXPECT_NEAR(p->head->base.size[1], c.half_height, 1e-5f);
    EXPECT_FLOAT_EQ(p->head->base.pivot[1], 0.8f);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(p->head->base.uv[i], c.uv[i]);
  }
  // The four are then carried half way through their flights, so their updates run too.
  frames.step(0.0);
  frames.step(0.25);
}

TEST_F(Projectile, TheTrailArrowSparklesOncePerStepHoweverManyTicksItCovers) {
  CProjectile* arrow = SpawnTrailArrow(start_, target_, 1.0f, 1.0);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->pass_id, 5);
  ASSERT_NE(arrow->head, nullptr);
  EXPECT_EQ(arrow->head->base.colour, 0xFF6464C8u);
  frames.step(0.0);
  frames.step(0.1);  // five ticks of 0.02 s
  // Five ticks would make ten crosses and five balls if each one sparkled. One step gives a single
  // sparkle of two crosses and one ball, so a slow frame does not flood the screen.
  EXPECT_EQ(traced("cross_00"), 2u);
  EXPECT_EQ(traced("ball_02"), 1u);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef933", "ef037"}));
  frames.step(0.01);
  EXPECT_EQ(traced("cross_00"), 2u);  // no tick in this step
}

TEST_F(Projectile, KindsAndFlightTimesOutsideTheTableAndAMissingModelEndQuietly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct case_t {
    int32_t kind;
    double flight;
    int frames_alive;  // steps of 0.125 s it survives
  };
  // A usable flight of 0.5 s ends 0.2 s after arrival: five steps reach 0.625 s, and the sixth
  // passes 0.7 s. NaN, infinite, negative and zero times count as 0, which leaves one step at
  // 0.125 s. Kind 2 bursts on arrival and so survives none.
  const case_t cases[] = {
      {-1, 0.5, 5},      {10, 0.5, 5}, {INT_MAX, 0.5, 5},
      {INT_MIN, 0.5, 5}, {3, 0.5, 5},  // no "kunai" model mounted
      {0, nan, 1},       {0, -2.0, 1}, {0, 0.0, 1},
      {2, nan, 0},       {0, inf, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.flight);
    auto* p = new CProjectile(c.kind, start_, 0.5f * (start_ + target_), target_, 1.0f, c.flight);
    if (c.kind != 0 && c.kind != 2) {
      EXPECT_EQ(p->model, nullptr);
      EXPECT_EQ(p->head, nullptr);
    }
    frames.step(0.0);
    int alive = 0;
    // The limit of 20 steps turns a projectile that would never end into a failed comparison, not
    // a test that hangs.
    while (live(p) && alive < 20) {
      frames.step(0.125);
      alive += live(p) ? 1 : 0;
    }
    EXPECT_EQ(alive, c.frames_alive);
    // Clears what a case leaves behind, such as the flames of kind 2, before the next one begins.
    ClearEffects();
  }
}

TEST_F(Projectile, TheArrowIdsAreLiveAndFlyFromThePositionToTheSecondPosition) {
  EffectRequest request;
  request.position[1] = 1;
  request.second_position[0] = 8;
  request.second_position[1] = 1;
  request.second_position[2] = 6;
  request.size = 2;
  request.parameter2 = effect_word_t::of_float(0.4f);
  request.parameter3 = effect_word_t::of_float(3.0f);
  struct id_case_t {
    int32_t id;
    int32_t kind;
    float apex_y;
  };
  // The apex is the midpoint's height 1 plus the 3 of parameter3. Id 68 flies straight and leaves
  // that height out, so its apex stays at 1.
  for (const id_case_t c : {id_case_t{19, 0, 4.0f}, {68, 1, 1.0f}, {73, 2, 4.0f}}) {
    SCOPED_TRACE(c.id);
    const std::vector<CProjectile*> made = create<CProjectile>(request, c.id);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->kind, c.kind);
    EXPECT_FLOAT_EQ(made[0]->size, 3.0f);
    // The time arrives as a float and is kept as a double. 0.4f widened differs from the double
    // 0.4, so the comparison is made in float.
    EXPECT_FLOAT_EQ(static_cast<float>(made[0]->flight_time), 0.4f);
    ExpectNear(made[0]->path.apex, D3DXVECTOR3(4, c.apex_y, 3));
    ExpectNear(made[0]->path.end, target_);
    ClearEffects();
  }
}

}  // namespace projectile_test
