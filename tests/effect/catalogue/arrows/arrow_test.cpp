// The arrow: its path, its pose before the first update, the sounds and
// impact each spawner's row makes, flight times that are no positive
// number, the streaks off its trail, the burst and the arrow ids.
#include "effect/catalogue/arrows/arrow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../special_fire/fire_pictures.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/smoke/explode.h"
#include "flight_checks.h"
#include "framework/graphics/xobject/d3d_object.h"

namespace arrow_test {

using efEffect::arrow_path_t;
using efEffect::CArrow;

using flight_checks::ExpectNear;
using flight_checks::Unit;

// Where the world matrix puts the model's origin.
D3DXVECTOR3 Origin(const D3DXMATRIX& m) { return D3DXVECTOR3(m._41, m._42, m._43); }

TEST(ArrowPath, AStraightShotRunsTheSegmentAtConstantSpeedHeadingAlongIt) {
  const D3DXVECTOR3 p(1, 2, 3), e(11, -2, 7);
  const arrow_path_t path{p, 0.5f * (p + e), e};
  for (double t : {0.0, 0.2, 0.5, 0.7, 0.95, 1.0}) {
    SCOPED_TRACE(t);
    ExpectNear(path.At(t), p + static_cast<float>(t) * (e - p));
    ExpectNear(path.Forward(t), Unit(e - p));
  }
}

TEST(ArrowPath, AnArcPassesItsApexAtHalfTimeHeadingAlongTheShot) {
  const D3DXVECTOR3 p(0, 0, 0), e(8, 0, 6), apex(4, 5, 3);
  const arrow_path_t path{p, apex, e};
  ExpectNear(path.At(0.0), p);
  ExpectNear(path.At(0.5), apex);
  ExpectNear(path.At(1.0), e);
  // The tangent at the apex, from both halves.
  const double h = 1e-3;
  ExpectNear(Unit(path.At(0.5 + h) - path.At(0.5 - h)), Unit(e - p), 1e-3f);
  EXPECT_GT(path.Forward(0.25).y, 0.0f);
  EXPECT_LT(path.Forward(0.75).y, 0.0f);
  // The path never leaves the vertical plane of the shot.
  for (double t : {0.1, 0.3, 0.6, 0.9}) EXPECT_NEAR(path.At(t).x * 6.0f - path.At(t).z * 8.0f, 0.0f, 1e-4f);
}

class Arrow : public fire_pictures_test::fire_pictures_fixture_t {
 protected:
  void SetUp() override {
    fire_pictures_fixture_t::SetUp();
    mount("arrow.pak",
          {"ball_02", "ball_03", "beam_00", "beam_02", "shine_00", "cross_00", "hit1", "circle_04"},
          {{"mesh\\obj\\arrow01.x", flight_checks::kTinyModel}});
  }

  struct run_t {
    std::vector<std::string> sounds;
    bool rotate_hit = false;
    bool explosion = false;
    int frames = 0;
  };
  // Runs frames of `step` from the spawn until no arrow is left (at most
  // `limit`), noting what the impact left in the table.
  run_t run_to_end(double step, int limit = 200) {
    run_t run;
    frames.step(0.0);
    while (!in_table<CArrow>().empty() && run.frames < limit) {
      run.rotate_hit |= !in_table<efEffect::CRotateHit>().empty();
      run.explosion |= !in_table<efEffect::CExplode>().empty();
      frames.step(step);
      ++run.frames;
    }
    run.rotate_hit |= !in_table<efEffect::CRotateHit>().empty();
    run.explosion |= !in_table<efEffect::CExplode>().empty();
    run.sounds = sounds.names();
    return run;
  }
  static size_t count(const std::vector<std::string>& names, const char* name) {
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
  }

  // Frames of a sixteenth of a second, flights of 0.3 s: the arrows end in
  // the eighth frame, at exactly T + 0.2 s.
  static constexpr double kStep = 0.0625;
  static constexpr double kFlight = 0.3;

  // The traced "ball_03" glows.
  std::vector<test_support::traced_item_t> showing_balls() {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (picture(item) == "ball_03") found.push_back(item);
    return found;
  }

  const D3DXVECTOR3 p_{0, 1, 0};
  const D3DXVECTOR3 e_{12, 1, 0};
  effect_test::sound_recorder_t sounds;
};

TEST_F(Arrow, BeforeItsFirstUpdateItIsPosedAtTheStartAndThenFollowsThePath) {
  auto* arrow = new CArrow(p_, 0.5f * (p_ + e_), e_, 2.0f, 1.0f, 0.0f, 1, 0, false, 0.4);
  ASSERT_NE(arrow->model, nullptr);
  ASSERT_NE(arrow->head, nullptr);
  // 3 model units ahead of the path point along the flight, scaled by s.
  ExpectNear(Origin(arrow->world), p_ + D3DXVECTOR3(6, 0, 0));
  frames.step(0.0);
  frames.step(0.2);
  ExpectNear(Origin(arrow->world), D3DXVECTOR3(6, 1, 0) + D3DXVECTOR3(3.6f, 0, 0));
  // The model's y axis lies along the flight.
  ExpectNear(Unit(D3DXVECTOR3(arrow->world._21, arrow->world._22, arrow->world._23)), D3DXVECTOR3(1, 0, 0));
  // The model draws where the effect put it.
  ExpectNear(Origin(arrow->model->world_matrix), Origin(arrow->world));
}

TEST_F(Arrow, TheModelTurnsSixteenTimesAboutItsAxisInAHalfSecondFlight) {
  auto* arrow = new CArrow(p_, 0.5f * (p_ + e_), e_, 1.0f, 0.0f, 0.0f, 0, 0, false, 0.5);
  // At t its x axis has turned 32 π t about the flight (the x axis of the
  // world): a sixty-fourth of the flight is a quarter turn.
  arrow->Pose(1.0 / 64.0);
  const D3DXVECTOR3 x_axis(arrow->world._11, arrow->world._12, arrow->world._13);
  arrow->Pose(0.0);
  const D3DXVECTOR3 x0(arrow->world._11, arrow->world._12, arrow->world._13);
  EXPECT_NEAR(D3DXVec3Dot(&x_axis, &x0), 0.0f, 1e-3f);
  arrow->Pose(1.0 / 32.0);
  const D3DXVECTOR3 half(arrow->world._11, arrow->world._12, arrow->world._13);
  EXPECT_NEAR(D3DXVec3Dot(&half, &x0), -1.0f, 1e-3f);
  arrow->Pose(1.0);
  const D3DXVECTOR3 whole(arrow->world._11, arrow->world._12, arrow->world._13);
  EXPECT_NEAR(D3DXVec3Dot(&whole, &x0), 1.0f, 1e-3f);
}

TEST_F(Arrow, EachSpawnerMakesItsLaunchSoundsAndOnlyTheArcsStrike) {
  struct case_t {
    const char* name;
    std::function<void(const D3DXVECTOR3&, const D3DXVECTOR3&)> spawn;
    std::vector<std::string> launch;  // in order, first of all
    bool hit;                         // "sb023"
    bool burst;                       // "ef060" and the explosion
    bool rotate;                      // "ef803" and the rotating hit
    bool spark;                       // "ef909"
    bool model;
  };
  const auto shot = [](auto f, bool look) {
    return [f, look](const D3DXVECTOR3& p, const D3DXVECTOR3& e) { f(p, e, 1.0f, look, kFlight); };
  };
  const auto arc = [](auto f) {
    return [f](const D3DXVECTOR3& p, const D3DXVECTOR3& e) { f(p, e, 4.0f, 1.0f, kFlight); };
  };
  const std::vector<std::string> shot1{"ef933", "ef037"};
  const std::vector<std::string> shot2{"ef933", "ef037", "ef044", "ef048"};
  const std::vector<std::string> shot3{"ef933", "ef037", "ef044", "ef048", "ef082", "ef703", "ef931"};
  const std::vector<std::string> arc_launch{"ef044", "ef037"};
  const case_t cases[] = {
      {"shot 1", shot(SpawnArrowShot1, false), shot1, false, false, false, false, true},
      {"shot 2 alternate", shot(SpawnArrowShot2, true), shot2, false, false, false, false, false},
      {"shot 3", shot(SpawnArrowShot3, false), shot3, false, false, false, false, true},
      {"arc 1", arc(SpawnArrowArc1), arc_launch, true, false, false, false, true},
      {"arc 2", arc(SpawnArrowArc2), arc_launch, true, true, false, false, true},
      {"arc 3",
       [](const D3DXVECTOR3& p, const D3DXVECTOR3& e) { SpawnArrowArc3(p, e, 4, 1, false, kFlight); },
       arc_launch, true, true, true, false, true},
      {"arc 3 spark",
       [](const D3DXVECTOR3& p, const D3DXVECTOR3& e) { SpawnArrowArc3(p, e, 4, 1, true, kFlight); },
       arc_launch, false, false, false, true, true},
      {"arc alt 3", arc(SpawnArrowArcAlt3), arc_launch, true, true, true, false, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEffects();
    sounds.clear();
    c.spawn(p_, e_);
    const std::vector<CArrow*> arrows = in_table<CArrow>();
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0]->model != nullptr, c.model);
    const run_t run = run_to_end(kStep);
    // Lives until T + 0.2 s.
    EXPECT_EQ(run.frames, 8);
    ASSERT_GE(run.sounds.size(), c.launch.size());
    EXPECT_EQ(std::vector<std::string>(run.sounds.begin(), run.sounds.begin() + c.launch.size()), c.launch);
    if (!c.hit && !c.spark) {
      EXPECT_EQ(run.sounds, c.launch);
    }
    EXPECT_EQ(count(run.sounds, "sb023"), c.hit ? 1u : 0u);
    // (The spark hit plays its own "ef060" later.)
    if (!c.spark) {
      EXPECT_EQ(count(run.sounds, "ef060"), c.burst ? 1u : 0u);
    }
    EXPECT_EQ(run.explosion, c.burst);
    EXPECT_EQ(count(run.sounds, "ef803"), c.rotate ? 1u : 0u);
    EXPECT_EQ(run.rotate_hit, c.rotate);
    EXPECT_EQ(count(run.sounds, "ef909"), c.spark ? 1u : 0u);
  }
}

TEST_F(Arrow, ALaunchedArrowMakesNoImpactWhateverItsImpactLevelAndSparkFlag) {
  auto* arrow = new CArrow(p_, 0.5f * (p_ + e_), e_, 1.0f, 0.7f, 0.0f, 1, 3, false, 0.3);
  arrow->spark_impact = 1;
  const run_t run = run_to_end(kStep);
  EXPECT_EQ(run.sounds, (std::vector<std::string>{"ef933", "ef037"}));
  EXPECT_FALSE(run.rotate_hit);
  EXPECT_FALSE(run.explosion);
}

TEST_F(Arrow, AFlightTimeThatIsNoPositiveNumberHasArrivedAtTheFirstUpdate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double t : {0.0, -1.0, nan, inf, -inf}) {
    SCOPED_TRACE(t);
    ClearEffects();
    sounds.clear();
    auto* arrow = new CArrow(p_, 0.5f * (p_ + e_), e_, 1.0f, 0.2f, 3.0f, 0, 1, false, t);
    frames.step(0.0);
    ASSERT_TRUE(live(arrow));
    EXPECT_EQ(count(sounds.names(), "sb023"), 1u);
    // At the end, 0.6 model units ahead.
    ExpectNear(Origin(arrow->world), e_ + D3DXVECTOR3(0.6f, 0, 0));
    const run_t run = run_to_end(kStep);
    EXPECT_EQ(run.frames, 4);  // gone in the frame passing 0.2 s
    EXPECT_EQ(count(run.sounds, "sb023"), 1u);
  }
}

TEST_F(Arrow, TheTrailShedsStreaksOnlyWhileATickLeavesFlightTimeAhead) {
  struct case_t {
    double flight_time;
    size_t streaks;  // "effect06"
  };
  // One step of 0.135 s passes four ticks, at τ = 0, 0.03, 0.06 and 0.09;
  // three streaks each while τ + 0.03 < T.
  const case_t cases[] = {{0.03, 0}, {0.02, 0}, {0.1, 9}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.flight_time);
    ClearEffects();
    trace.clear();
    new CArrow(p_, 0.5f * (p_ + e_), e_, 1.0f, 0.4f, 3.0f, 0, 0, false, c.flight_time);
    frames.step(0.0);
    frames.step(0.135);
    EXPECT_EQ(traced("effect06"), c.streaks);
  }
}

TEST_F(Arrow, TheBurstsBallsKeepTheirSizeAtEverySizeAndOnlyFlyFurther) {
  std::vector<std::vector<float>> sizes;
  for (float s : {1.0f, 5.0f}) {
    effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]);
    trace.clear();
    EXPECT_NE(SpawnArrowBurst(p_, 0xC86464C8u, s), nullptr);
    std::vector<float> half;
    float reach = 0.0f;
    for (const auto& item : showing_balls()) {
      half.push_back(item.params.size[0]);
      reach = std::max(reach, std::fabs(item.position.a[1] - p_.y));
      EXPECT_GE(item.position.a[1], p_.y);  // the upper half
    }
    EXPECT_EQ(half.size(), 24u);
    EXPECT_LE(reach, 3.0f * 1.2f * s + 1e-3f);
    sizes.push_back(half);
  }
  EXPECT_EQ(sizes[0], sizes[1]);
}

TEST_F(Arrow, EveryArrowIdIsLiveAndTheFactoryFliesTheArcToTheSecondPosition) {
  for (int32_t id : {69,  70,  71,  74,  75,  76,  225, 226, 227, 237, 238, 239, 245, 265, 266,
                     267, 271, 272, 273, 274, 275, 276, 324, 325, 326, 327, 328, 329, 379, 597})
    EXPECT_TRUE(EffectIdLive(id)) << id;
  EffectRequest request;
  request.position[1] = 1;
  request.second_position[0] = 12;
  request.second_position[1] = 1;
  request.size = 1;
  request.parameter2 = effect_word_t::of_float(0.4f);
  request.parameter3 = effect_word_t::of_float(5.0f);
  const std::vector<CArrow*> arrows = create<CArrow>(request, 597);
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_FLOAT_EQ(static_cast<float>(arrows[0]->flight_time), 0.4f);
  ExpectNear(arrows[0]->path.apex, D3DXVECTOR3(6, 6, 0));
  ExpectNear(arrows[0]->path.end, e_);
  EXPECT_EQ(arrows[0]->spark_impact, 1);
}

}  // namespace arrow_test
