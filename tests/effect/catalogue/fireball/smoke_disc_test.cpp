// The smoke disc and the fire column: the disc's 600 puffs facing the camera
// ring by ring with their staggered starts and the draws of one puff; the
// fire column's sounds and fire; the ids that build them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/catalogue/fireball/fireball.h"
#include "effect/smoke/smoke.h"
#include "effect/tween/tweens.h"
#include "framework/graphics/d3d_application.h"

namespace smoke_disc_test {

// Spawns the smoke disc and the fire column at one fixed point and reads back what they left:
// puffs in the trace, effects in the table, names in the sound list. The first test holds all 600
// puffs to ranges that depend on their ring, and the second replays the random stream for exact
// values of one puff. The others check the column's single fire and reach fire and disc through
// effect ids. The camera has to be placed before the disc is spawned, because the disc is laid out
// from the view direction.
class SmokeDisc : public fire_test::fire_fixture_t {
 protected:
  inline static const D3DXVECTOR3 kAt{2.0f, 1.0f, -3.0f};
};

TEST_F(SmokeDisc, SixHundredPuffsFaceTheCameraRingByRingFromTheCentreOut) {
  look(D3DXVECTOR3(20, 15, -30), D3DXVECTOR3(0, 0, 0));
  D3DXVECTOR3 toward = -g_D3DApp->view_direction;
  D3DXVec3Normalize(&toward, &toward);
  fire_test::hand_over_recorder_t handed;
  SpawnSmokeDisc(kAt);
  EXPECT_EQ(in_table<efEffect::CSmokeBall>().size(), 1u);
  const auto& puffs = trace.items();
  ASSERT_EQ(puffs.size(), 600u);
  ASSERT_EQ(handed.items().size(), 600u);
  for (size_t i = 0; i < puffs.size(); ++i) {
    const auto& puff = puffs[i];
    // Puffs come three to a ring: indices 0 to 2 give c = 0, 3 to 5 give c = 1, and 597 to 599
    // give c = 199.
    const int c = static_cast<int>(i / 3);
    SCOPED_TRACE(i);
    EXPECT_EQ(picture(puff), "smoke_00");
    EXPECT_EQ(puff.class_name, "CBillboard");
    EXPECT_EQ(puff.pass, 2);
    // Outer rings start later, from 0.5 s at c = 0 to 1.495 s at c = 199.
    EXPECT_NEAR(puff.start_delay, 0.5 + 0.005 * c, 1e-12);
    const D3DXVECTOR3 offset(puff.params.position[0] - kAt.x, puff.params.position[1] - kAt.y,
                             puff.params.position[2] - kAt.z);
    // On a plane 10 units before p toward the camera, within the ring's reach.
    const float ahead = D3DXVec3Dot(&offset, &toward);
    EXPECT_NEAR(ahead, 10.0f, 1e-3f);
    // Removing the part along the view leaves the distance from the disc's centre. Its bound is 0
    // at c = 0 and 15 at c = 50; the square root makes the area within reach grow evenly with c.
    const D3DXVECTOR3 across = offset - ahead * toward;
    EXPECT_LE(D3DXVec3Length(&across), 30.0f * std::sqrt(c / 200.0f) + 1e-3f);
    EXPECT_EQ(puff.params.colour & 0xFFFFFFu, c % 2 ? 0xF0F0F0u : 0xB4B4B4u);
    EXPECT_GE(puff.params.colour >> 24, 140u);
    EXPECT_LT(puff.params.colour >> 24, 200u);
    const float t = 1.0f + c / 200.0f;
    EXPECT_GE(puff.params.size[0], 2.0f * t - 1e-4f);
    EXPECT_LT(puff.params.size[0], 3.0f * t + 1e-4f);
    EXPECT_FLOAT_EQ(puff.size.a[0], 2.4f * puff.params.size[0]);
    EXPECT_GE(puff.lifetime, 0.8 / 0.7 - 1e-9);
    EXPECT_LT(puff.lifetime, 1.2 / 0.7);
    EXPECT_FLOAT_EQ(puff.opacity.a[0], 0.2f);
    EXPECT_FLOAT_EQ(puff.opacity.b[0], 0.7f);
    EXPECT_EQ(handed.items()[i]->depth_test, 0);
    EXPECT_EQ(handed.items()[i]->current.colour >> 24, 0u);
  }
}

TEST_F(SmokeDisc, APuffDrawsItsPlaceColourSizeTurnAndLifeThenItsDrift) {
  look(D3DXVECTOR3(0, 30, 0.001f), D3DXVECTOR3(0, 0, 0));  // from above: the disc lies flat
  // Taken before the spawn, so that the replay starts at the same place in the random stream as
  // the first puff.
  auto replay = this->replay();
  effect_test::draw_counter_t draws;
  SpawnSmokeDisc(kAt);
  EXPECT_EQ(draws.draws(), 600 * 10);
  // The second ring's first puff (c = 1): the first ring's three come first.
  for (int i = 0; i < 3 * 10; ++i) replay.w();
  const float reach = 30.0f * std::sqrt(1.0f / 200.0f);
  // The declarations from here to turn follow the order of the draws, one draw each and ten in
  // all. Reordering them would pair values with the wrong draws.
  const float rho = reach * replay.r(), theta = 6.2831855f * replay.r();
  const uint32_t alpha = 140u + replay.w() % 60u;
  const float s = (0.4f + 0.2f * replay.r()) * 5.0f * 1.005f;
  const float phi = 6.2831855f * replay.r();
  const double lifetime = (0.8 + 0.4 * replay.t()) / 0.7;
  const float k = 0.75f + 0.5f * replay.r(), psi = 6.2831855f * replay.r();
  const float rise = 15.0f * replay.r();
  // The turn ends within a quarter of pi either side of the starting angle phi: a draw of 0 gives
  // phi - pi/4, a draw near 1 gives almost phi + pi/4.
  const float turn = phi + 3.1415927f * replay.r() / 2.0f - 3.1415927f / 4.0f;
  const auto& puff = trace.items()[3];
  EXPECT_NEAR(puff.params.position[0], kAt.x + rho * std::cos(theta), 1e-3f);
  EXPECT_NEAR(puff.params.position[2], kAt.z + rho * std::sin(theta), 1e-3f);
  EXPECT_NEAR(puff.params.position[1], kAt.y + 10.0f, 1e-3f);
  EXPECT_EQ(puff.params.colour, alpha << 24 | 0xF0F0F0u);
  EXPECT_FLOAT_EQ(puff.params.size[0], s);
  EXPECT_FLOAT_EQ(puff.params.rotation, phi);
  EXPECT_DOUBLE_EQ(puff.lifetime, lifetime);
  EXPECT_EQ(puff.position.func, TweenBallistic);
  EXPECT_FLOAT_EQ(puff.position.a[0], 5.0f * k * std::cos(psi));
  EXPECT_FLOAT_EQ(puff.position.a[1], 0.0f);
  EXPECT_FLOAT_EQ(puff.position.a[2], 5.0f * k * std::sin(psi));
  EXPECT_FLOAT_EQ(puff.position.b[1], rise);
  EXPECT_FLOAT_EQ(puff.rotation.a[0], turn);
}

TEST_F(SmokeDisc, TheFireColumnPlaysItsSoundsAndLightsOneFire) {
  SpawnBigFire(kAt);
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef063", "ef064", "ef704"}));
  const auto fires = in_table<efEffect::CFire>();
  ASSERT_EQ(fires.size(), 1u);
  const efEffect::CFire& f = *fires[0];
  EXPECT_EQ(f.position, kAt);
  EXPECT_EQ(f.flame_size, 0.5f);
  EXPECT_EQ(f.flame_spread, 10.0f);
  EXPECT_EQ(f.flame_limit, 15);
  EXPECT_EQ(f.smoke_colour, 0xA0C85032u);
  EXPECT_EQ(f.flame_colour, 0xC8F0321Fu);
  EXPECT_EQ(f.pass_flag, 0);
  EXPECT_EQ(f.flame_interval, 0.03);
  EXPECT_EQ(f.flame_lifetime, 1.5);
  EXPECT_EQ(f.smoke_size, 3.5f);
  EXPECT_EQ(f.ring_size, 3.5f);
}

TEST_F(SmokeDisc, TheColumnAndDiscIdsAreLive) {
  const float at[3] = {kAt.x, kAt.y, kAt.z};
  for (int32_t id : {46, 47}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(EffectIdLive(id));
    EXPECT_EQ(CreateEffectAt(id, at), nullptr);
    const auto fires = in_table<efEffect::CFire>();
    ASSERT_EQ(fires.size(), 1u);
    EXPECT_EQ(fires[0]->position, kAt);
    EXPECT_EQ(fires[0]->flame_limit, 15);
    // Empties the table so that the next id again finds exactly one fire.
    ClearEffects();
  }
  ASSERT_TRUE(EffectIdLive(4));
  // Drops what was traced for the two fires, so that the 600 counted below belong to the disc
  // alone.
  trace.clear();
  EXPECT_EQ(CreateEffectAt(4, at), nullptr);
  EXPECT_EQ(in_table<efEffect::CSmokeBall>().size(), 1u);
  EXPECT_EQ(traced("smoke_00"), 600u);
}

}  // namespace smoke_disc_test
