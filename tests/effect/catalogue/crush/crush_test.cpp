// The crush: its bursts in the first drawn frame past their moments, the
// model's fade, its end with and without pass 0 drawn; and the critical
// flash.
#include "effect/catalogue/crush/crush.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../status/status_fixture.h"
#include "effect/tween/easing.h"
#include "framework/graphics/xobject/d3d_object.h"

namespace crush_test {

using efEffect::CCrush;

// One triangle under a frame that the only animation set moves.
constexpr char kTinyModel[] = R"(xof 0303txt 0032
AnimTicksPerSecond { 4800; }
Frame Piece {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
 Mesh PieceMesh {
  3;
  0;0;0;, 1;0;0;, 0;1;0;;
  1;
  3;0,1,2;;
 }
}
AnimationSet break {
 Animation {
  { Piece }
  AnimationKey { 2; 2; 0;3;0,0,0;;, 4800;3;2,0,0;;; }
 }
}
)";

// Fixture that mounts an archive of its own, so the crush finds its pictures and a one-triangle
// model without the game's data.
class Crush : public status_test::catalogue_fixture_t {
 protected:
  void SetUp() override {
    catalogue_fixture_t::SetUp();
    const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(pixels.data(), 4, 4, &png));
    std::vector<std::pair<std::string, std::string>> files;
    // Both names get the same white 4 × 4 picture, because the tests compare picture names and not
    // pixels.
    for (const char* name : {"ball_02", "recite_0"})
      files.emplace_back(std::string("bmp\\effect\\") + name + ".png", std::string(png.begin(), png.end()));
    files.emplace_back("mesh\\obj\\crush_break.x", kTinyModel);
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "crush.pak", files));
  }

  // Hands back a raw pointer that the test does not own. Once the effect may have ended, pass it
  // to live() before reading its fields. A failed bind is an EXPECT, since ASSERT cannot be used
  // in a function that returns a value.
  CCrush* bound_crush() {
    auto* crush = new CCrush(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1), 0);
    EXPECT_TRUE(crush->BindModel("crush_break"));
    return crush;
  }

  // The vertex alpha the model's containers were last given.
  static int32_t model_alpha(D3DObject* model) {
    // Stays -1 when the walk meets no mesh container, which no expected alpha comes near. With
    // several containers the last one visited would win; the tiny model has a single mesh.
    int32_t alpha = -1;
    model->EnumFrames(
        model->frame_root,
        [](D3DObject*, D3DXFRAME*, D3DXMESHCONTAINER* c, void* out) {
          *static_cast<int32_t*>(out) = static_cast<D3DMesh*>(c)->alpha;
          return true;
        },
        &alpha);
    return alpha;
  }
};

// The step lists bracket both moments: no embers at 0.1 but some at 0.15, and no break after nine
// steps of 0.1 but one after ten.
TEST_F(Crush, EachBurstComesInTheFirstDrawnFrameAtOrAfterItsMomentAndOnlyOnce) {
  struct case_t {
    std::vector<double> steps;
    size_t embers;  // "ball_02" after the steps
  };
  const case_t cases[] = {
      {{0.1}, 0},
      {{0.1, 0.1}, CCrush::kFirstEmbers},
      {{0.15}, CCrush::kFirstEmbers},
      {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, CCrush::kFirstEmbers},
      {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, CCrush::kFirstEmbers + CCrush::kBreakEmbers},
      // A late frame makes both bursts at once.
      {{1.2}, CCrush::kFirstEmbers + CCrush::kBreakEmbers},
      {{1.2, 0.1, 0.1, 0.1}, CCrush::kFirstEmbers + CCrush::kBreakEmbers},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.steps));
    // Both the live effects and the recorded items must go, or the counts would include the embers
    // of the case before.
    ClearEffects();
    trace.clear();
    CCrush* crush = bound_crush();
    frames.step(0.0);
    for (double s : c.steps) frames.step(s);
    ASSERT_TRUE(live(crush));
    EXPECT_EQ(traced("ball_02"), c.embers);
    // More embers than the first burst makes means that the break is due, so the same comparison
    // also decides the single "circle_11" and the broken flag.
    EXPECT_EQ(traced("circle_11"), c.embers > CCrush::kFirstEmbers ? 1u : 0u);
    EXPECT_EQ(crush->broken, c.embers > CCrush::kFirstEmbers);
  }
}

TEST_F(Crush, TheEmbersRiseAndFallUnderGravityAndTheAnimationRunsFromTheBreak) {
  CCrush* crush = bound_crush();
  frames.step(0.0);
  frames.step(1.0);
  ASSERT_TRUE(live(crush));
  // The step that reaches the break adds nothing to the animation's clock; the next step of 0.25
  // is the first to count.
  EXPECT_DOUBLE_EQ(crush->animation_time, 0.0);
  frames.step(0.25);
  EXPECT_DOUBLE_EQ(crush->animation_time, 0.25);
  // By now both bursts are in the trace, so these bounds have to hold for the embers of either
  // one.
  for (const auto& item : trace.items()) {
    if (picture(item) != "ball_02") continue;
    EXPECT_EQ(item.position.func, AccelerateVec3);
    EXPECT_FLOAT_EQ(item.position.b[1], -30.0f);
    EXPECT_GT(item.position.a[1], 0.0f);  // thrown upwards
    EXPECT_GE(item.lifetime, 0.8);
    EXPECT_LT(item.lifetime, 1.2);
    // Alpha is checked as a lower bound and the other three bytes exactly, so the embers may
    // differ in opacity but not in tint.
    EXPECT_GE(item.params.colour >> 24, 140u);
    EXPECT_EQ(item.params.colour & 0xFFFFFFu, 0xC86432u);
  }
}

// The expected alphas follow 255 * (2.45 - t) / 0.5. At 2.2 that is 255 * 0.5 = 127.5, listed as
// 127, and the tolerance of 1 absorbs the rounding.
TEST_F(Crush, TheModelFadesFrom255To0Between1Point95And2Point45ThenTheEffectEnds) {
  CCrush* crush = bound_crush();
  frames.step(0.0);
  const std::pair<double, int32_t> expected[] = {{1.9, 255}, {2.0, 229}, {2.2, 127}, {2.4, 25}};
  double t = 0.0;
  for (const auto& [at, alpha] : expected) {
    // The table holds absolute times while step() takes a length, so the difference is passed: 2.0
    // after 1.9 is a step of 0.1.
    frames.step(at - t);
    t = at;
    ASSERT_TRUE(live(crush));
    ASSERT_NE(crush->model, nullptr);
    EXPECT_NEAR(model_alpha(crush->model), alpha, 1) << at;
  }
  // Takes the clock from 2.4 to 2.5, past the end at 2.45.
  frames.step(0.1);
  EXPECT_FALSE(live(crush));
}

// UpdateEffects is called directly instead of frames.step, so time passes with nothing drawn and
// the end cannot depend on the drawing.
TEST_F(Crush, WithoutPassZeroDrawnItStillEndsAt2Point45AndDropsItsModel) {
  CCrush* crush = bound_crush();
  D3DObject* model = crush->model;
  ASSERT_NE(model, nullptr);
  // The extra reference keeps the model alive after the crush has gone, so its count can still be
  // read: 2 while both hold it, 1 once the crush lets go.
  model->AddRef();  // to watch it
  UpdateEffects(0.0);
  for (int i = 0; i < 24; ++i) UpdateEffects(0.1);
  ASSERT_TRUE(live(crush));
  EXPECT_EQ(model->ref_count.load(), 2);
  // The 24 steps reached 2.4, just short of the end; 0.06 more makes 2.46.
  UpdateEffects(0.06);
  EXPECT_FALSE(live(crush));
  EXPECT_EQ(model->ref_count.load(), 1);
  // Gives back the reference taken above, the last one left.
  model->DropReference();
}

// A failed bind leaves the crush in place until it is updated, and even an update of length 0 then
// ends it, before any embers are made.
TEST_F(Crush, WithoutAModelItEndsAtItsFirstUpdate) {
  auto* crush = new CCrush(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1), 0);
  EXPECT_FALSE(crush->BindModel("no_such_model"));
  frames.step(0.0);
  EXPECT_FALSE(live(crush));
  EXPECT_EQ(traced("ball_02"), 0u);
}

TEST_F(Crush, TheCriticalFlashIsThreeStarPiecesAndHandsBackTheLast) {
  CBillboard* last = SpawnCriticalFlash(D3DXVECTOR3(1, 2, 3), 2.0f, 0x80FF0000u);
  ASSERT_NE(last, nullptr);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 3u);
  // Rows stand in the order in which the pieces are made. The first two keep the caller's colour,
  // while the third is white with its own alpha whatever colour is passed.
  const struct {
    uint32_t colour;
    int32_t pass;
    double lifetime;
    float end;
    float u0;
  } want[] = {{0x80FF0000u, 5, 0.4, 15.0f, 0.5f}, {0x80FF0000u, 5, 0.28, 24.0f, 0.0f},
              {0x3CFFFFFFu, 6, 0.4, 24.0f, 0.5f}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(picture(items[i]), "recite_0");
    EXPECT_EQ(items[i].params.colour, want[i].colour);
    EXPECT_EQ(items[i].pass, want[i].pass);
    EXPECT_DOUBLE_EQ(items[i].lifetime, want[i].lifetime);
    // Each piece starts at size 0 and grows to the row's end size; the square root easing makes it
    // grow fastest at the start.
    EXPECT_FLOAT_EQ(items[i].params.size[0], 0.0f);
    EXPECT_FLOAT_EQ(items[i].size.a[0], want[i].end);
    EXPECT_EQ(items[i].size.ease, EaseSqrt);
    EXPECT_FLOAT_EQ(items[i].params.uv[0], want[i].u0);
  }
  // Pass 6 belongs to the third piece alone, so it tells which of the three was returned.
  EXPECT_EQ(last->pass, 6);
}

}  // namespace crush_test
