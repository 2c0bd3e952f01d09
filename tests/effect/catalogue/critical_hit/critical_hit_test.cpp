// The critical hit: its two slashes at 60 steps a second and after a long
// pause, each slash's axis, length and pieces against the engine's replay
// under two known cameras, the two forms through the factory, and the spark
// spray.
#include "effect/catalogue/critical_hit/critical_hit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/camera/effect_camera.h"
#include "effect/factory/effect_factory.h"
#include "effect/render/primitive.h"
#include "effect/smoke/concentrate.h"
#include "effect/tween/easing.h"
#include "effect/tween/random_points.h"

namespace critical_hit_test {

using efEffect::CCriticalHit;

// A critical hit fires two slashes at fixed moments and ends with the second, and these tests
// drive it both by the frame clock and by calling Update directly. What each slash hands over is
// read from the trace, while a second recorder gives access to the items themselves for fields the
// trace lacks. Directions, lengths and sparks are recomputed from a replay of the seeded engine,
// so the tests must draw in the same order as the effect.
class CriticalHit : public fire_test::fire_fixture_t {
 protected:
  void SetUp() override {
    fire_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "critical.pak",
                                                    {"recite_0", "circle_01", "ball_05"}));
  }
  // Puts the engine back to the seed where replay() starts, so that a later slash can be compared
  // with a fresh replay.
  void reseed() { effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]); }

  // The slash streaks traced so far: "recite_0" quads lying in the world.
  size_t streaks() {
    size_t n = 0;
    // The class name is needed as well as the picture, because the star pieces also show recite_0
    // without being a CPrimitive.
    for (const auto& item : trace.items())
      n += item.class_name == "CPrimitive" && picture(item) == "recite_0";
    return n;
  }
};

TEST_F(CriticalHit, At60StepsASecondTheSlashesComeInTheStepsReachingTheirMomentsAndTheSecondEndsIt) {
  const struct {
    int32_t id;
    uint32_t slash, flash;
    std::vector<std::string> sounds;
  } forms[] = {{507, 0x7864B4DCu, 0xA06464C8u, {"ef933"}},
               {508, 0x78C83232u, 0xA0C83232u, {"sb023", "sb024"}}};
  const double dt = 1.0 / 60.0;
  // The steps whose elapsed time first reaches 0.01 s and 0.15 s, summed as
  // the table sums them.
  int first = 0, second = 0;
  double e = 0.0;
  // Nine steps of 1/60 s make exactly 0.15 only on paper; the rounded sum may fall just short and
  // push the slash to step ten. Adding up in the same way finds the right step without assuming
  // either.
  for (int k = 1; second == 0; ++k) {
    e += dt;
    if (first == 0 && e >= 0.01) first = k;
    if (e >= 0.15) second = k;
  }
  for (const auto& form : forms) {
    SCOPED_TRACE(form.id);
    ClearEffects();
    trace.clear();
    sounds.clear();
    EffectRequest request;
    request.position[1] = 2.0f;
    const std::vector<CCriticalHit*> made = create<CCriticalHit>(request, form.id);
    ASSERT_EQ(made.size(), 1u);
    CCriticalHit* hit = made[0];
    EXPECT_EQ(sounds.names(), form.sounds);
    // The light burst before the slashes.
    const auto light = in_table<efEffect::CConcentrate>();
    ASSERT_EQ(light.size(), 1u);
    EXPECT_EQ(light[0]->colour, 0x786464C8u);
    EXPECT_EQ(light[0]->streak_pass, 5);
    EXPECT_DOUBLE_EQ(light[0]->end_time, 0.15);
    EXPECT_DOUBLE_EQ(light[0]->interval, 0.005);
    EXPECT_FLOAT_EQ(light[0]->radius, 40.0f);
    EXPECT_FLOAT_EQ(light[0]->size, 0.2f);
    frames.step(0.0);
    std::vector<int> slash_steps;
    // Two steps beyond the second slash show that no third one follows.
    for (int k = 1; k <= second + 2; ++k) {
      const size_t before = streaks();
      frames.step(dt);
      if (streaks() > before) slash_steps.push_back(k);
      EXPECT_LE(streaks() - before, 1u) << k;
      // The hit leaves the table in the very step of its second slash, not one later.
      EXPECT_EQ(live(hit), k < second) << k;
    }
    EXPECT_EQ(slash_steps, (std::vector<int>{first, second}));
    // Each slash: a streak and a ring in the slash colour, two star pieces in
    // the flash colour, one faint white.
    size_t in_flash = 0;
    for (const auto& item : trace.items()) {
      if (item.class_name == "CPrimitive") {
        EXPECT_EQ(item.params.colour, form.slash);
        EXPECT_EQ(item.params.position[1], 2.0f);
      } else if (picture(item) == "recite_0") {
        // Two of the three star pieces carry the flash colour, so two slashes give four. The white
        // piece is not counted.
        in_flash += item.params.colour == form.flash;
      }
    }
    EXPECT_EQ(traced("circle_01"), 2u);
    EXPECT_EQ(in_flash, 4u);
  }
}

TEST_F(CriticalHit, AStepPastBothMomentsFiresTheFirstSlashAndTheNextStepTheSecond) {
  auto* hit = new CCriticalHit(D3DXVECTOR3(0, 0, 0), 0x78C83232u, 0xA0C83232u, 1.0f);
  frames.step(0.0);
  // The 0.5 s step passes both 0.01 s and 0.15 s, but an update fires at most one slash. The
  // second waits for the next step, however short, and ends the hit there.
  frames.step(0.5);
  EXPECT_EQ(hit->slash_count, 1);
  EXPECT_EQ(streaks(), 1u);
  ASSERT_TRUE(live(hit));
  frames.step(1.0 / 60.0);
  EXPECT_EQ(streaks(), 2u);
  EXPECT_FALSE(live(hit));
}

// A level camera whose view direction and right axis are known: a slash
// rolled by r and leaning by α lies along −sin r R + cos r (cos α Y + sin α D).
TEST_F(CriticalHit, EachSlashLiesInTheCameraPlaneRolledAndLeaningByItsDraws) {
  // Each row states the axes its camera must yield: looking along +Z puts right at +X, and looking
  // along +X puts it at −Z. Two views are needed to show that the slash follows the camera and not
  // the world axes.
  const struct {
    D3DXVECTOR3 eye, target;
    D3DXVECTOR3 right, direction;
  } cameras[] = {
      {{0, 3, -20}, {0, 3, 0}, {1, 0, 0}, {0, 0, 1}},
      {{-20, 3, 0}, {0, 3, 0}, {0, 0, -1}, {1, 0, 0}},
  };
  // The angles are in radians: the first slash leans by −25° and rolls 45° to either side, the
  // second leans by −15°, stays upright apart from its jitter, and is 1.2 times as long.
  const struct {
    float tilt;
    bool aside;
    float scale;
  } slashes[] = {{-0.4363323f, true, 1.0f}, {-0.2617994f, false, 1.2f}};
  const float size = 1.5f;
  const D3DXVECTOR3 at(1, 2, 3);
  for (const auto& camera : cameras) {
    look(camera.eye, camera.target);
    ClearEffects();
    frames.step(0.0);  // the effect camera takes the look
    auto* hit = new CCriticalHit(at, 0x78C83232u, 0xA0C83232u, size);
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(testing::Message() << "camera " << camera.right.x << " slash " << k);
      trace.clear();
      // Made anew for each slash, just after the trace is cleared, so that index i means the same
      // item in both lists.
      fire_test::hand_over_recorder_t handed;
      reseed();
      // Setting elapsed straight to the slash's moment avoids stepping there. Update returns true
      // after the first slash and false after the second.
      hit->elapsed = CCriticalHit::kSlashMoments[k];
      EXPECT_EQ(hit->Update(0.005), k == 0);
      smoke_test::replay_t r = replay();
      // 2r − 1 turns a draw into −1 to 1, here for a jitter of up to 5° around the lean. The roll
      // below varies by up to 15° in the same way.
      const float alpha = slashes[k].tilt + (2.0f * r.r() - 1.0f) * 0.08726646f;
      // The side is drawn only for the first slash. The second takes one draw fewer, and drawing
      // here regardless would shift its roll and length.
      const float base = slashes[k].aside ? ((r.w() & 1u) ? -0.7853982f : 0.7853982f) : 0.0f;
      const float roll = base + (2.0f * r.r() - 1.0f) * 0.2617994f;
      // A draw of 0.5 gives 1.0 × 1.0 × 1.5 × 45 = 67.5 for the first slash and 81 for the second.
      const float length = (0.9f + r.r() * 0.20000005f) * slashes[k].scale * size * 45.0f;
      const D3DXVECTOR3 up(0, 1, 0);
      // Without roll the slash stands along the up axis, and its negative lean tips the top
      // towards the camera. The roll then turns it towards the right axis.
      const D3DXVECTOR3 want = -std::sin(roll) * camera.right +
                               std::cos(roll) * (std::cos(alpha) * up + std::sin(alpha) * camera.direction);

      const auto& items = trace.items();
      // The order is fixed: the streak and its ring, three star pieces, then 24 sparks from index
      // 5 on. The indices used below depend on it.
      ASSERT_EQ(items.size(), 2u + 3u + 24u);
      const char* textures[] = {"recite_0", "circle_01"};
      const float ends[] = {length, 0.87f * length};
      for (size_t i = 0; i < 2; ++i) {
        auto* piece = dynamic_cast<CPrimitive*>(handed.items()[i]);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(picture(items[i]), textures[i]);
        EXPECT_NEAR(piece->axis[0], want.x, 1e-4f);
        EXPECT_NEAR(piece->axis[1], want.y, 1e-4f);
        EXPECT_NEAR(piece->axis[2], want.z, 1e-4f);
        EXPECT_EQ(piece->align_to_axis, 1);
        EXPECT_EQ(piece->face_camera, 0);
        EXPECT_EQ(piece->depth_test, 0);
        EXPECT_EQ(items[i].pass, 5);
        EXPECT_DOUBLE_EQ(items[i].lifetime, 0.5);
        EXPECT_FLOAT_EQ(items[i].params.size[0], 0.0f);
        EXPECT_FLOAT_EQ(items[i].size.a[0], ends[i]);
        EXPECT_FLOAT_EQ(items[i].size.a[1], ends[i]);
        EXPECT_EQ(items[i].size.ease, EaseRoot4);
        EXPECT_FLOAT_EQ(items[i].opacity.b[0], 0.7f);
      }
      EXPECT_FLOAT_EQ(items[0].params.uv[0], 0.6f);
      EXPECT_FLOAT_EQ(items[0].params.uv[3], 0.4f);
      EXPECT_FLOAT_EQ(items[1].params.uv[2], 1.0f);
      // The star flash, then the orange spray reaching 8 × size × (0.9 … 1.8).
      EXPECT_FLOAT_EQ(items[3].size.a[0], 12.0f * size);
      for (size_t i = 5; i < items.size(); ++i) {
        EXPECT_EQ(picture(items[i]), "ball_03");
        // The spray is orange whatever colours the hit was given. The alpha is masked out because
        // it varies from spark to spark.
        EXPECT_EQ(items[i].params.colour & 0xFFFFFFu, 0xC86432u);
        const D3DXVECTOR3 way =
            D3DXVECTOR3(items[i].position.a[0], items[i].position.a[1], items[i].position.a[2]) - at;
        // For a size of 1.5 the unit is 8 × 1.5 = 12, so the sparks end between 10.8 and 21.6 from
        // the hit.
        const float reach = D3DXVec3Length(&way) / (8.0f * size);
        EXPECT_GE(reach, 0.9f - 1e-4f);
        EXPECT_LT(reach, 1.8f + 1e-4f);
      }
    }
    EXPECT_EQ(hit->slash_count, 2);
  }
}

TEST_F(CriticalHit, TheSprayThrows24SparksAsTheEngineDraws) {
  const D3DXVECTOR3 p(2, 1, -1);
  const float reach = 4.0f;
  fire_test::hand_over_recorder_t handed;
  SpawnBall03Spray(p, 0x806464C8u, reach);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 24u);
  // One replay runs through all 24 sparks, so a single missing or extra draw would upset every
  // spark after it.
  smoke_test::replay_t r = replay();
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    const double lifetime = 0.3 + 0.2 * static_cast<double>(r.r());
    const float half = (0.3f + 0.4f * r.r()) * 0.7f;
    // The remainder lies between 0 and 126, which keeps the alpha from 128 to 254: a draw of 200
    // leaves 73 and gives 201.
    const uint32_t alpha = 128u + r.w() % 127u;
    // The two angles are drawn in separate initialisers, which run from left to right. Drawn
    // inside the argument list of UnitDirection, their order would be unspecified.
    const float a = 6.2831855f * r.r(), b = 6.2831855f * r.r();
    // With a draw of 0.5 and a reach of 4 the spark travels 0.9 × 4 × 1.5 = 5.4.
    const D3DXVECTOR3 end = p + UnitDirection(a, b) * ((0.6f + 0.6f * r.r()) * reach * 1.5f);
    EXPECT_EQ(picture(items[i]), "ball_03");
    EXPECT_EQ(items[i].pass, 5);
    EXPECT_DOUBLE_EQ(items[i].lifetime, lifetime);
    EXPECT_FLOAT_EQ(items[i].params.size[0], half);
    EXPECT_FLOAT_EQ(items[i].params.size[1], half);
    EXPECT_EQ(items[i].params.colour, alpha << 24 | 0x6464C8u);
    EXPECT_GE(alpha, 128u);
    EXPECT_LE(alpha, 254u);
    EXPECT_EQ(items[i].position.ease, EaseSqrt);
    EXPECT_NEAR(items[i].position.a[0], end.x, 1e-4f);
    EXPECT_NEAR(items[i].position.a[1], end.y, 1e-4f);
    EXPECT_NEAR(items[i].position.a[2], end.z, 1e-4f);
    EXPECT_FLOAT_EQ(items[i].opacity.a[0], 0.2f);
    EXPECT_FLOAT_EQ(items[i].opacity.b[0], 0.8f);
    EXPECT_EQ(handed.items()[i]->depth_test, 0);
  }
}

}  // namespace critical_hit_test
