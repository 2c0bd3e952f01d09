// The energy ball and magma: their colour schemes, sparks and disc sets,
// the lava blobs' draws and throw, SetPosition for what comes next only, and
// the caller that keeps nothing of these endless effects.
#include "effect/catalogue/energy_ball/energy_ball.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "../galaxy_ball/galaxy_fixture.h"
#include "effect/base/effect_handle.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/tween/easing.h"
#include "effect/tween/random_points.h"
#include "effect/tween/tweens.h"

namespace energy_ball_test {

using efEffect::CEnergyBall;
using efEffect::CMagma;
using galaxy_test::expect_disc_set;

class EnergyBall : public galaxy_test::galaxy_fixture_t {
 protected:
  // What the factory hands back for `id` (the caller owns it).
  static CEffect* create(int32_t id, const D3DXVECTOR3& at, float size, int32_t parameter1 = 0) {
    EXPECT_TRUE(EffectIdLive(id)) << id;
    EffectRequest r = request_of(id, at, size);
    r.parameter1 = parameter1;
    return CreateEffect(r);
  }
  // What both spots are: handed back unregistered, endless, in pass 5; a
  // step of 0 emits nothing.
  void expect_held_spot(CEffect& spot) {
    EXPECT_FALSE(spot.registered());
    EXPECT_TRUE(spot.endless);
    EXPECT_EQ(spot.pass_id, 5);
    trace.clear();
    EXPECT_TRUE(step(spot, 0.0));
    EXPECT_TRUE(trace.items().empty());
  }
  // Steps an effect its owner holds, as the table steps its own.
  static bool step(CEffect& effect, double dt) {
    effect.elapsed += dt;
    return effect.Update(dt);
  }
};

TEST_F(EnergyBall, EachColourTypeHasItsSchemeAndEveryOtherTypeIsGreen) {
  const std::vector<uint32_t> green{0xB432C832u, 0xC8000000u, 0xB464FA14u, 0xA0145014u, 0x8C32C832u};
  const struct {
    int32_t type;
    std::vector<uint32_t> colours;  // spark, then discs 0 to 3
  } cases[] = {
      {1, {0xC6C85032u, 0xC8000000u, 0xB4C85032u, 0xA0C83232u, 0x8CC86432u}},
      {4, {0xB4C86432u, 0xC8000000u, 0xB4FFD700u, 0xA03C3C14u, 0x8CC86432u}},
      {5, {0xC6C86496u, 0xC8000000u, 0xB4C86496u, 0xA028143Cu, 0x8C643296u}},
      {7, {0xB46464C8u, 0xC8000000u, 0xB487CDEBu, 0xA03232C8u, 0x8C6464C8u}},
      {0, green},
      {2, green},
      {3, green},
      {6, green},
      {8, green},
      {-1, green},
      {INT32_MIN, green},
  };
  const D3DXVECTOR3 at(1.0f, 2.0f, 3.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    trace.clear();
    std::unique_ptr<CEffect> made(create(665, at, 2.0f, c.type));
    auto* ball = dynamic_cast<CEnergyBall*>(made.get());
    ASSERT_NE(ball, nullptr);
    expect_held_spot(*ball);
    // 0.25 s: twelve sparks (one per 0.02 s) and one disc set.
    EXPECT_TRUE(step(*ball, 0.25));
    const auto sparks = items_of("ball_05");
    ASSERT_EQ(sparks.size(), 12u);
    for (const auto& k : sparks) {
      EXPECT_EQ(k.params.colour, c.colours[0]);
      EXPECT_EQ(k.pass, 5);
      EXPECT_DOUBLE_EQ(k.lifetime, 0.4);
      const float d = distance(k.params.position, at);
      EXPECT_GE(d, 4.0f * 0.6f * 0.9999f);
      EXPECT_LT(d, 6.0f * 0.6f * 1.0001f);
      EXPECT_GE(k.params.size[0], 0.3f * 0.6f);
      EXPECT_LT(k.params.size[0], 0.6f * 0.6f);
      EXPECT_EQ(k.position.ease, EaseSquare);
      EXPECT_FLOAT_EQ(k.opacity.a[0], 0.2f);
    }
    expect_disc_set(discs(), {{c.colours.begin() + 1, c.colours.end()}, 0.5, 2.0f, 0.45f, 0.55f, 0.0});
  }
}

TEST_F(EnergyBall, SetPositionSendsNewSparksToTheNewPlaceAndLeavesFlyingOnesOnTheOld) {
  const D3DXVECTOR3 a(1.0f, 2.0f, 3.0f), b(-5.0f, 4.0f, 10.0f);
  std::unique_ptr<CEffect> ball(create(665, a, 1.0f, 7));
  ASSERT_NE(ball, nullptr);
  EXPECT_TRUE(step(*ball, 0.05));  // two sparks
  ball->SetPosition(&b.x);
  EXPECT_TRUE(step(*ball, 0.04));  // two more
  const auto sparks = items_of("ball_05");
  ASSERT_EQ(sparks.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const D3DXVECTOR3& to = i < 2 ? a : b;
    EXPECT_EQ(distance(target(sparks[i]), to), 0.0f);
    EXPECT_LT(distance(sparks[i].params.position, to), 6.0f * 0.3f);
  }
  EXPECT_TRUE(step(*ball, 0.2));  // crosses 0.25 s: the discs at the new place
  ASSERT_EQ(discs().size(), 4u);
  for (const auto& d : discs()) EXPECT_EQ(distance(d.params.position, b), 0.0f);
}

TEST_F(EnergyBall, MagmaFlashesAndThrowsEightBlobsEveryTenthOfASecond) {
  const D3DXVECTOR3 at(1.0f, 0.5f, -2.0f);
  const float size = 3.0f;
  std::unique_ptr<CEffect> made(create(667, at, size));
  auto* magma = dynamic_cast<CMagma*>(made.get());
  ASSERT_NE(magma, nullptr);
  expect_held_spot(*magma);

  auto r = replay();
  EXPECT_TRUE(step(*magma, 0.15));
  const auto flashes = showing("circle_02");
  ASSERT_EQ(flashes.size(), 2u);
  const uint32_t flash_colours[] = {0xFFC89664u, 0xC8000000u};
  const int32_t flash_passes[] = {5, 2};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(flashes[i].class_name, "CPrimitive");
    EXPECT_EQ(flashes[i].params.colour, flash_colours[i]);
    EXPECT_EQ(flashes[i].pass, flash_passes[i]);
    EXPECT_DOUBLE_EQ(flashes[i].lifetime, 0.5);
    EXPECT_FLOAT_EQ(flashes[i].size.a[0], size * 0.7f * 1.7f);
  }
  const auto blobs = showing("ball_02");
  ASSERT_EQ(blobs.size(), 8u);
  for (const auto& blob : blobs) {
    // Drawn as h, x, ℓ, k, θ1, θ2, then the spread's and the rise's r.
    const float h = (r.r() * 0.4f + 0.1f) * size * 0.7f;
    const uint32_t alpha = r.w() % 115u + 140u;
    const double lifetime = r.t() * 0.3999999999999999 + 0.8;
    const float k = r.r() * -4.0f + 5.0f;
    const float theta1 = r.r() * 6.2831855f;
    const D3DXVECTOR3 v = UnitDirection(theta1, r.r() * 6.2831855f);
    const float m = (r.r() + 2.0f) * size * 2.0f / 18.0f;
    const float rise = (r.r() * 20.0f + 20.0f) * size * 2.0f / 18.0f;
    EXPECT_FLOAT_EQ(blob.params.size[0], h);
    EXPECT_EQ(blob.params.colour, alpha << 24 | 0xC86432u);
    EXPECT_DOUBLE_EQ(blob.lifetime, lifetime);
    EXPECT_EQ(blob.pass, 5);
    EXPECT_EQ(distance(blob.params.position, at), 0.0f);
    EXPECT_EQ(blob.position.func, TweenBallistic);
    EXPECT_EQ(blob.position.ease, EaseLinear);
    EXPECT_FLOAT_EQ(blob.position.a[0], k * v.x * m);
    EXPECT_FLOAT_EQ(blob.position.a[1], rise + k * v.y);
    EXPECT_FLOAT_EQ(blob.position.a[2], k * v.z * m);
    EXPECT_EQ(blob.position.b[1], -30.0f);
    EXPECT_EQ(blob.opacity.a[0], 0.0f);
    EXPECT_FLOAT_EQ(blob.opacity.b[0], 0.7f);
  }
  // Two tenths passed (0.2 and 0.3): sixteen more.
  EXPECT_TRUE(step(*magma, 0.2));
  EXPECT_EQ(showing("ball_02").size(), 24u);
}

TEST_F(EnergyBall, ACallerThatKeepsNothingDropsThemEvenOnceRegistered) {
  for (int32_t id : {665, 667}) {
    SCOPED_TRACE(id);
    // Handed back and dropped at once.
    CEffect* made = create(id, D3DXVECTOR3(0, 0, 0), 1.0f);
    ASSERT_NE(made, nullptr);
    plovik::core::layer3d::effect_t* handle = EffectHandle(made);
    EffectHoldHandle(handle);
    DropEffectResult(made);
    EXPECT_EQ(EffectOf(handle), nullptr);
    EffectDeleteHandle(handle);
    // Registered by its caller, it runs in the table without end until dropped.
    made = create(id, D3DXVECTOR3(0, 0, 0), 1.0f);
    ASSERT_NE(made, nullptr);
    made->Register(kRegisterFreeSlot);
    frames.run(30, 0.1);
    ASSERT_TRUE(live(made));
    DropEffectResult(made);
    EXPECT_FALSE(live(made));
  }
}

}  // namespace energy_ball_test
