// The trail owner: its trails are kept out of the table and advanced, drawn
// and deleted by it; it ends when all have finished or one is missing; the
// glows ride on a trail; the head is drawn where the owner says.
#include "effect/shapes/trail_owner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect/base/effect_table.h"
#include "effect/camera/effect_camera.h"
#include "effect/lightning/effect_beam.h"
#include "effect/render/billboard.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "support/effect_harness.h"

namespace trail_owner_test {

const TrailRecipe kTrail{0x96FFFFFF, 0, 0.2, 0.5f, -20.0f, "beam_02", 0.75f, 1.0f, 0};

// Two trails drawn outward along ±x for 0.3 s.
class comet_t : public CTrailOwner {
 public:
  explicit comet_t(int* deleted = nullptr) : CTrailOwner(5), deleted_(deleted) {
    Register(kRegisterFreeSlot);
    for (int i = 0; i < 2; ++i) AddTrail(kTrail);
  }
  ~comet_t() override {
    if (deleted_) ++*deleted_;
  }
  bool Update(double step) override {
    if (!AdvanceTrails(step)) return false;
    if (elapsed < 0.3) {
      const auto x = static_cast<float>(elapsed * 10);
      if (trails[0]) trails[0]->AddPoint(D3DXVECTOR3(x, 0, 0));
      if (trails[1]) trails[1]->AddPoint(D3DXVECTOR3(-x, 0, 0));
    }
    return true;
  }
  bool Draw() override { return DrawTrails(); }
  using CTrailOwner::ReleaseTrails;

 private:
  int* deleted_;
};

class TrailOwnerTest : public effect_test::effect_fixture_t {};

TEST_F(TrailOwnerTest, TheTrailsLiveOutsideTheTableUntilAllHaveFinished) {
  int deleted = 0;
  auto* comet = new comet_t(&deleted);
  ASSERT_NE(comet->trails[0], nullptr);
  for (CEffectBeam* trail : {comet->trails[0], comet->trails[1]}) {
    EXPECT_TRUE(trail->kept());
    EXPECT_FALSE(trail->registered());
    EXPECT_EQ(trail->ua, 0.75f);
    EXPECT_EQ(trail->depth_test, 0);
  }
  EXPECT_EQ(effect_table.live_count(5), 1) << "only the owner is counted";
  frames.run(5, 0.05);
  EXPECT_GT(comet->trails[0]->point_count(), 2);
  EXPECT_GT(comet->trails[0]->elapsed, 0.15);
  // Points stop at 0.3 s and live 0.2 s.
  frames.run(3, 0.05);
  EXPECT_EQ(deleted, 0);
  frames.run(10, 0.05);
  EXPECT_EQ(deleted, 1);
}

TEST_F(TrailOwnerTest, AMissingTrailEndsTheOwnerAndItsDraw) {
  comet_t comet;
  delete comet.trails[1];
  comet.trails[1] = nullptr;
  EXPECT_FALSE(comet.Draw());
  EXPECT_FALSE(comet.Update(0.05));
}

TEST_F(TrailOwnerTest, GlowsKeepTheTrailGoingUntilTheyEnd) {
  comet_t comet;
  AttachTrailGlows(*comet.trails[0], D3DXVECTOR3(1, 2, 3), 4.0f, 0xFF969632, 0.6);
  ASSERT_EQ(comet.trails[0]->items.size(), 2u);
  for (CBillboard* glow : comet.trails[0]->items) {
    EXPECT_EQ(glow->lifetime, 0.6);
    EXPECT_EQ(glow->pass, 5);
    EXPECT_EQ(glow->depth_test, 0);
    EXPECT_EQ(glow->base.size[0], 4.0f);
    EXPECT_EQ(glow->base.colour, 0xFF969632u);
    EXPECT_EQ(glow->opacity_channel.func, TweenEnvelope);
    EXPECT_EQ(glow->opacity_channel.a[0], 0.1f);
    EXPECT_EQ(glow->opacity_channel.b[0], 0.8f);
  }
  // Trail 1 has no glows and finishes with its points; trail 0 waits for them.
  for (double t = 0.05; t < 0.55; t += 0.05) {
    comet.elapsed = t;
    ASSERT_TRUE(comet.Update(0.05)) << t;
  }
  EXPECT_TRUE(comet.trails[1]->finished());
  EXPECT_FALSE(comet.trails[0]->finished());
  comet.elapsed = 0.65;
  EXPECT_FALSE(comet.Update(0.1));
}

TEST_F(TrailOwnerTest, ReleasedTrailsOutliveTheOwnerInTheTableAndEndByThemselves) {
  auto* comet = new comet_t;
  frames.run(3, 0.05);
  CEffectBeam* going = comet->trails[0];
  // Trail 1 has run out of points: it is deleted, not handed over.
  for (int32_t i = 0; i <= comet->trails[1]->newest; ++i) comet->trails[1]->ages[i] = 1.0;
  comet->trails[1]->Update(0.0);
  ASSERT_TRUE(comet->trails[1]->finished());
  const double age = going->ages[going->newest];
  comet->ReleaseTrails();
  EXPECT_EQ(comet->trail_count, 0);
  EXPECT_EQ(comet->trails[0], nullptr);
  delete comet;
  ASSERT_EQ(effect_test::effects_in_table<CEffectBeam>(), std::vector<CEffectBeam*>{going});
  EXPECT_FALSE(going->kept());
  EXPECT_EQ(effect_table.live_count(5), 1);
  // Its first frame in the table is a full step, not a start.
  frames.step(0.05);
  EXPECT_NEAR(going->ages[going->newest], age + 0.05, 1e-12);
  frames.run(5, 0.05);
  EXPECT_TRUE(effect_test::effects_in_table<CEffectBeam>().empty());
}

class head_owner_t : public CTrailOwner {
 public:
  head_owner_t() : CTrailOwner(5) {}
  bool Update(double) override { return true; }
  using CTrailOwner::DrawHead;
};

TEST_F(TrailOwnerTest, TheHeadIsDrawnWhereTheOwnerSaysWithoutDepthTest) {
  effect_camera.Setup();
  head_owner_t owner;
  owner.DrawHead(D3DXVECTOR3(0, 0, 0));  // no head: nothing
  BillboardParams params;
  const float at[3] = {0, 0, 0}, size[2] = {1, 1};
  InitBillboardParams(params, at, size, 0xFFFFFFFF, 0);
  owner.head = new CBillboard(1.0, params, 5);
  platform::d3d9::clear_recorded_calls(device_);
  owner.DrawHead(D3DXVECTOR3(1, 2, 0));
  EXPECT_EQ(owner.head->current.position[0], 1.0f);
  EXPECT_EQ(owner.head->current.position[1], 2.0f);
  std::vector<std::string> calls;
  for (const auto& c : platform::d3d9::recorded_calls(device_)) {
    if (c.call == platform::d3d9::call_t::draw_primitive_up) calls.push_back("draw");
    if (c.call == platform::d3d9::call_t::set_render_state && c.a == D3DRS_ZENABLE)
      calls.push_back("z" + std::to_string(c.b));
  }
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "z0");
  EXPECT_EQ(calls[1], "draw");
}

}  // namespace trail_owner_test
