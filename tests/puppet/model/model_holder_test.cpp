// The model holder: loading, lengths, cross-fades with the history, counted
// and single passes, stopping, the yaw turn, the pose's world matrix and
// alpha touched only on change, and the drawn bit.
#include "puppet/holder/model_holder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/layer3d/scene_services.h"
#include "field/model.h"
#include "framework/graphics/xobject/d3d_mesh.h"
#include "framework/graphics/xobject/d3d_object.h"
#include "model_fixture.h"

namespace puppet_model_test {
namespace holder_test {

using plovik::puppet::model_t;
using plovik::puppet::name_t;

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;

// Advances in frames of 0.02 s.
void run(model_t& m, double seconds) {
  for (double t = 0; t < seconds - 1e-9; t += 0.02) m.advance(0.02);
}

const float kUnit[2] = {1.0f, 1.0f};

TEST_F(ModelFigureTest, LoadsHiddenAndUnadvancedWithTheLengthsOfItsSets) {
  model_t& m = figure();
  ASSERT_NE(m.model, nullptr);
  ASSERT_NE(m.object(), nullptr);
  EXPECT_TRUE(m.is_model());
  // The figure draws and advances its model itself.
  EXPECT_EQ(m.model->flags & (kModelDrawn | kModelAdvanced), 0);
  EXPECT_DOUBLE_EQ(m.anime_length("WAVE"), 1.0);
  EXPECT_DOUBLE_EQ(m.anime_length("nod"), 0.5);
  EXPECT_DOUBLE_EQ(m.variant_length("Nod"), 0.5);
  // No such set: the current track's period.
  EXPECT_DOUBLE_EQ(m.anime_length("Run"), 0.0);
  ASSERT_TRUE(m.play("Nod", false));
  EXPECT_DOUBLE_EQ(m.anime_length("Run"), 0.5);
}

TEST_F(ModelFigureTest, LoadingLeavesTheFieldStageHookToTheLayer) {
  int owner = 0;
  auto& hook = plovik::core::layer3d::field_stage_hook();
  hook = plovik::core::layer3d::stage_hook_t{&owner, [](void*, int32_t, bool, void*) { return true; }};
  figure();
  EXPECT_EQ(hook.object, &owner);
  EXPECT_NE(hook.call, nullptr);
  hook = {};
}

TEST_F(ModelFigureTest, AFigureWithoutAModelDoesNothing) {
  model_t m(name_t("no/such/figure"), 0, false);
  EXPECT_EQ(m.model, nullptr);
  EXPECT_FALSE(m.play("Wave", false));
  EXPECT_FALSE(m.play_at("Wave", 0.5));
  EXPECT_FALSE(m.play_times("Wave", 0, 2));
  EXPECT_DOUBLE_EQ(m.anime_length("Wave"), 0.0);
  EXPECT_EQ(m.locater("Hand"), nullptr);
  m.advance(0.1);
  m.pose(nullptr, D3DXVECTOR3(1, 2, 3), kUnit, NAN, 0xFFFFFFFF);
  m.render(plovik::render::pass_t{}, 255, nullptr);
  EXPECT_FALSE(m.playing);
}

TEST_F(ModelFigureTest, AMissingSetLeavesPlayAndCountedPlaysAloneButStopsPlayAt) {
  model_t& m = figure();
  ASSERT_TRUE(m.play("Wave", false));
  EXPECT_TRUE(m.playing);
  EXPECT_EQ(m.motion, "Wave");
  EXPECT_FALSE(m.play("Run", false));
  EXPECT_FALSE(m.play_times("Run", 0, 1));
  EXPECT_TRUE(m.playing);
  EXPECT_EQ(m.object()->current_animation, 0);
  EXPECT_FALSE(m.play_at("Run", 0.2));
  EXPECT_FALSE(m.playing);
  EXPECT_EQ(m.motion, "Run");
}

TEST_F(ModelFigureTest, PlayAtStartsWithinOnePassAndTheLargestTimeAtTheEnd) {
  model_t& m = figure();
  ASSERT_TRUE(m.play_at("Wave", 2.25));
  EXPECT_NEAR(m.object()->GetTrackTime(), 0.25, 1e-9);
  EXPECT_NEAR(place_of("Hand").x, 1.5f, 1e-4f);
  ASSERT_TRUE(m.play_at("Wave", std::numeric_limits<double>::max()));
  EXPECT_NEAR(m.object()->GetTrackTime(), 1.0, 1e-9);
  EXPECT_TRUE(m.playing);
  EXPECT_EQ(m.object()->flags & kObjectPlayOnce, 0u);
}

// A new set started soon after the last one fades from the oldest remembered
// track that ran long enough, put back where it was.
TEST_F(ModelFigureTest, AQuickChangeFadesFromTheOldestTrackThatRanLongEnough) {
  struct row_t {
    double nod_time;    // how long Nod ran before Bow
    const char* faded;  // the set Bow fades from
    double faded_at;    // where that set is held
    float weight;       // of that set 0.09 s into the 0.18 s fade
  } rows[] = {
      {0.05, "Wave", 0.8, 0.5f},  // Nod ran < 0.1 s: back to Wave
      {0.2, "Nod", 0.2, 0.4f},    // long enough: from Nod, itself still 0.8 in
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.nod_time);
    model_t& m = figure();
    D3DObject* o = m.object();
    ASSERT_TRUE(m.play("Wave", false));
    run(m, 0.8);
    ASSERT_TRUE(m.play("Nod", false));
    m.advance(row.nod_time);
    ASSERT_TRUE(m.play("Bow", false));
    ASSERT_EQ(m.history.size(), 3u);
    EXPECT_NEAR(m.history[0].reached, 0.8, 1e-6);
    EXPECT_NEAR(m.history[1].reached, row.nod_time, 1e-6);

    const UINT old_track = o->current_track ^ 1u;
    ID3DXAnimationSet* set = nullptr;
    ASSERT_EQ(o->controller->GetTrackAnimationSet(old_track, &set), D3D_OK);
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->GetName(), row.faded);
    set->Release();
    D3DXTRACK_DESC desc{};
    ASSERT_EQ(o->controller->GetTrackDesc(old_track, &desc), D3D_OK);
    EXPECT_NEAR(desc.Position, row.faded_at, 1e-6);
    // Either way the fade is 0.9 x 0.2 s: halfway through after 0.09 s.
    m.advance(0.09);
    ASSERT_EQ(o->controller->GetTrackDesc(old_track, &desc), D3D_OK);
    EXPECT_NEAR(desc.Weight, row.weight, 0.01f);
  }
}

TEST_F(ModelFigureTest, TheHistoryKeepsTheTenLatestPlays) {
  model_t& m = figure();
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(m.play(i % 2 ? "Nod" : "Wave", false));
    m.advance(0.02);
  }
  ASSERT_EQ(m.history.size(), model_t::kHistory);
  // The last record is the latest play (Nod, the twelfth).
  EXPECT_EQ(m.history.back().animation, 1);
  EXPECT_DOUBLE_EQ(m.history.back().length, 0.5);
}

TEST_F(ModelFigureTest, CountedPassesStopAtTheEndOfTheLastOne) {
  struct row_t {
    double start;
    int32_t count;
    double first_track_time;
    double runs;  // until the end key of the last pass, 1/30 s before its end
  } rows[] = {
      {2.5, 3, 0.5, 0.5 - 1.0 / 30},  // two passes skipped: half of one left
      {0.0, 2, 0.0, 2.0 - 1.0 / 30},  // two whole passes
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.start);
    model_t& m = figure();
    ASSERT_TRUE(m.play_times("Wave", row.start, row.count));
    EXPECT_NEAR(m.object()->GetTrackTime(), row.first_track_time, 1e-9);
    run(m, row.runs - 0.04);
    EXPECT_TRUE(m.playing);
    run(m, 0.08);
    EXPECT_FALSE(m.playing);
    // Stopped, the figure holds still.
    const D3DXVECTOR3 held = place_of("Hand");
    run(m, 0.5);
    EXPECT_EQ(place_of("Hand"), held);
  }
}

TEST_F(ModelFigureTest, ASinglePassShowsTheLastFrameAndStops) {
  model_t& m = figure();
  ASSERT_TRUE(m.play_times("Nod", 0.0, 0));
  EXPECT_FALSE(m.playing);
  EXPECT_NE(m.object()->flags & kObjectPlayOnce, 0u);
  EXPECT_EQ(m.object()->flags & kObjectQuiet, 0u);
  // Near the end of Nod's lift (3 to 7, in 1/30 s steps), and it stays.
  const D3DXVECTOR3 held = place_of("Head_Top");
  EXPECT_GT(held.y - 1.0f, 6.4f);
  run(m, 1.0);
  EXPECT_EQ(place_of("Head_Top"), held);
}

TEST_F(ModelFigureTest, StopLetsTheTrackRunOutAndFreezesTheFigure) {
  model_t& m = figure();
  ASSERT_TRUE(m.play("Wave", false));
  run(m, 0.3);
  m.stop();
  EXPECT_FALSE(m.playing);
  EXPECT_NE(m.object()->flags & kObjectPlayOnce, 0u);
  const double at = m.object()->GetTrackTime();
  run(m, 0.3);
  EXPECT_DOUBLE_EQ(m.object()->GetTrackTime(), at);
}

TEST_F(ModelFigureTest, TheYawTurnsTheShortWayAndEndsOnTheFacing) {
  model_t& m = figure();
  m.facing = static_cast<float>(350 * kDegree);
  m.advance(0.0);
  EXPECT_FLOAT_EQ(m.shown_yaw, m.facing);
  m.facing = static_cast<float>(10 * kDegree);
  bool through_zero = false;
  for (int i = 0; i < 200 && m.shown_yaw != m.facing; ++i) {
    m.advance(0.02);
    const double shown = std::fmod(std::fmod(m.shown_yaw, 2 * kPi) + 2 * kPi, 2 * kPi) / kDegree;
    // Never anywhere near the far side of the circle.
    EXPECT_TRUE(shown >= 349.999 || shown <= 10.001) << shown;
    through_zero = through_zero || shown < 5;
  }
  EXPECT_TRUE(through_zero);
  EXPECT_EQ(m.shown_yaw, m.facing);
}

TEST_F(ModelFigureTest, QuickFiguresTurnTwiceAsFast) {
  for (const bool quick : {false, true}) {
    model_t& m = figure(quick);
    m.advance(0.0);  // takes facing 0
    m.facing = static_cast<float>(kPi / 2);
    m.advance(0.02);
    EXPECT_NEAR(m.shown_yaw, 0.02 * (kPi / 2) * (quick ? 10 : 5), 1e-6) << quick;
    m.snap();
    EXPECT_TRUE(std::isnan(m.shown_yaw));
    m.advance(0.02);
    EXPECT_EQ(m.shown_yaw, m.facing);
  }
}

TEST_F(ModelFigureTest, ThePosePlacesAndFadesTheModelOnlyOnChange) {
  model_t& m = figure();
  m.facing = static_cast<float>(kPi / 2);
  const float size[2] = {2.0f, 3.0f};
  m.pose(nullptr, D3DXVECTOR3(10, 0, 5), size, NAN, 0x80FFFFFF);
  EXPECT_EQ(m.shown_yaw, m.facing);
  D3DXMATRIX s, r, t, want;
  D3DXMatrixScaling(&s, 2, 3, 2);
  D3DXMatrixRotationYawPitchRoll(&r, static_cast<float>(kPi / 2 + kPi), 0, 0);
  D3DXMatrixTranslation(&t, 10, 0, 5);
  want = s * r * t;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.model->world.m[i / 4][i % 4], want.m[i / 4][i % 4], 1e-5f) << i;
  // The frames follow at once: Body is lifted 1 x 3 above the ground point.
  EXPECT_NEAR(place_of("Body").y, 3.0f, 1e-5f);
  D3DMesh* mesh = xobject_test::first_mesh(m.object());
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->alpha, 0x80);

  // The same pose again touches nothing: what was changed behind the
  // figure's back stays.
  D3DXMatrixIdentity(&m.model->world);
  mesh->alpha = 7;
  m.pose(nullptr, D3DXVECTOR3(10, 0, 5), size, NAN, 0x80FFFFFF);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(m.model->world, identity);
  EXPECT_EQ(mesh->alpha, 7);
  // A new alpha alone reaches the meshes but not the matrix; a move alone the
  // matrix but not the meshes.
  m.pose(nullptr, D3DXVECTOR3(10, 0, 5), size, NAN, 0xFFFFFFFF);
  EXPECT_EQ(mesh->alpha, 0xFF);
  EXPECT_EQ(m.model->world, identity);
  mesh->alpha = 7;
  m.pose(nullptr, D3DXVECTOR3(11, 0, 5), size, NAN, 0xFFFFFFFF);
  EXPECT_EQ(mesh->alpha, 7);
  EXPECT_NEAR(m.model->world._41, 11.0f, 1e-5f);
}

TEST_F(ModelFigureTest, RenderDrawsTheModelOnlyWhileItShows) {
  model_t& m = figure();
  m.render(plovik::render::pass_t{}, 200, nullptr);
  EXPECT_NE(m.model->flags & kModelDrawn, 0);
  m.render(plovik::render::pass_t{}, 0, nullptr);
  EXPECT_EQ(m.model->flags & kModelDrawn, 0);
  EXPECT_EQ(m.model->flags & kModelAdvanced, 0);
}

}  // namespace holder_test
}  // namespace puppet_model_test
