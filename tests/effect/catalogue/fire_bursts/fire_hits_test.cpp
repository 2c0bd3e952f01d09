// The fire and bubble hits: the ember spray's sizes and reach, and each hit's
// parts and sounds through the factory.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../explosion/explosion_fixture.h"
#include "effect/catalogue/fire_bursts/fire_bursts.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/smoke/explode.h"
#include "effect/tween/easing.h"

namespace fire_hits_test {

// Checks the hits on two levels. The ember spray is called directly from a fresh seed, and its
// items are compared one by one with values drawn from a replay. The complete hits are made
// through the factory by id; there the parts are counted by picture in the trace, the explosions
// come back from the factory call, and the random flight distances are held only to their bounds.
class FireHits : public explosion_test::explosion_fixture_t {};

constexpr float kTwoPi = 6.2831855f;

TEST_F(FireHits, EmbersKeepTheirSizeWhateverTheSizeOnlyTheirReachFollowsIt) {
  const D3DXVECTOR3 q(1.0f, 2.0f, 3.0f);
  for (float s : {0.5f, 3.0f}) {
    SCOPED_TRACE(s);
    trace.clear();
    // Seeding inside the loop gives both sizes the same draws, so a difference between them comes
    // from the size alone.
    effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]);
    auto replay = this->replay();
    SpawnEmberSpray(q, s);
    const auto embers = items("ball_02");
    ASSERT_EQ(embers.size(), 20u);
    for (size_t i = 0; i < embers.size(); ++i) {
      SCOPED_TRACE(i);
      const auto& ember = embers[i];
      // The first ten embers are 0.28 to 0.42 in size and the last ten half that; s has no part in
      // it. The draws must stay in this order: size, distance, two angles, delay.
      const float h = (1.4f + 0.7f * replay.r()) * 0.2f * (i < 10 ? 1.0f : 0.5f);
      // The minus sign only flips the direction. For s = 3 the distance lies between 5.04 and
      // 7.56.
      const float d = -(1.2f + 0.6f * replay.r()) * 1.4f * s;
      const float a = kTwoPi * replay.r();
      const float b = kTwoPi * replay.r();
      const double delay = 0.07 * replay.r();
      EXPECT_EQ(ember.params.size[0], h);
      EXPECT_EQ(ember.params.colour, 0xA0C85032u);
      EXPECT_EQ(ember.lifetime, 0.49);
      EXPECT_EQ(ember.position.ease, EaseSqrt);
      // The target is a world point, so q is added on each axis. The angle a tilts the flight and
      // b turns it around the vertical, which keeps the length at the size of d.
      EXPECT_FLOAT_EQ(ember.position.a[0], q.x + d * std::cos(a) * std::cos(b));
      EXPECT_FLOAT_EQ(ember.position.a[1], q.y + d * std::sin(a));
      EXPECT_FLOAT_EQ(ember.position.a[2], q.z + d * std::cos(a) * std::sin(b));
      EXPECT_DOUBLE_EQ(ember.start_delay, delay);
      EXPECT_EQ(ember.opacity.b[0], 0.9f);
    }
  }
}

TEST_F(FireHits, EachHitMakesItsFlashSmokeEmbersOrExplodeAndSounds) {
  const std::vector<std::string> fire{"sb002", "sb005", "ef064"};
  const std::vector<std::string> burst{"sb002", "sb005", "ef061"};
  // Id 286 is 285 with twelve streaks and one more sound, and 289 is 288 with the same additions.
  // Id 287 has bubbles in place of embers.
  const struct {
    int32_t id;
    uint32_t flash;
    size_t embers, bubbles, smoke, streaks, explodes;
    float reach;  // of the embers, times the size
    std::vector<std::string> sounds;
  } cases[] = {
      {285, 0xDCC83232u, 20, 0, 20, 0, 0, 0.6f, fire},
      {286, 0xDCC83232u, 20, 0, 20, 12, 0, 0.6f, {"sb002", "sb005", "ef064", "ef060"}},
      {287, 0xDC3232C8u, 0, 20, 0, 0, 0, 1.0f, {"sb002", "sb005"}},
      {288, 0xDCC83232u, 20, 0, 0, 0, 1, 0.6f, burst},
      {289, 0xDCC83232u, 20, 0, 0, 12, 1, 0.6f, {"sb002", "sb005", "ef061", "ef060"}},
  };
  const float s = 2.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ClearEffects();
    trace.clear();
    // Made anew for each id, so the names start empty, and before the factory call, which plays
    // the sounds.
    effect_test::sound_recorder_t sounds;
    EffectRequest request;
    request.size = s;
    // Only the height is set, which is why the distance check below takes 1 off y and leaves x and
    // z as they are.
    request.position[1] = 1.0f;
    const auto explodes = create<efEffect::CExplode>(request, c.id);
    EXPECT_EQ(sounds.names(), c.sounds);
    // The hit ball: two "ball_02" glows and a "hit1" in the flash colour.
    const auto star = items("hit1");
    ASSERT_EQ(star.size(), 1u);
    EXPECT_EQ(star[0].params.colour, c.flash);
    // The two glows share their picture with the embers: 285 must show 22 items and 287 just 2.
    EXPECT_EQ(traced("ball_02"), 2 + c.embers);
    EXPECT_EQ(traced("Bubble_add"), c.bubbles);
    EXPECT_EQ(traced("ball_03"), 8u);
    EXPECT_EQ(traced("circle_11"), 2u);
    EXPECT_EQ(traced("hit2"), c.streaks);
    ASSERT_EQ(explodes.size(), c.explodes);
    const auto smoke = items("smoke_00");
    ASSERT_EQ(smoke.size(), c.smoke);
    for (const auto& puff : smoke) {
      EXPECT_EQ(puff.lifetime, 0.5);
      EXPECT_DOUBLE_EQ(puff.start_delay, 0.1);
      // For s = 2 the smoke starts at 1 − 0.3 = 0.7.
      EXPECT_FLOAT_EQ(puff.params.position[1], 1.0f - 0.15f * s);
    }
    // Embers or bubbles fly (1.68 … 2.52) × reach × s far.
    for (const char* name : {"ball_02", "Bubble_add"})
      for (const auto& ember : items(name)) {
        // The exact lifetime picks out what flies and passes over the glows with the same picture.
        if (ember.lifetime != 0.49) continue;
        const float far = std::hypot(ember.position.a[0], ember.position.a[1] - 1.0f, ember.position.a[2]);
        // The factors are 1.4 × 1.2 and 1.4 × 1.8 from the spray's distance. At s = 2 the embers
        // fly 2.016 to 3.024 units and the bubbles 3.36 to 5.04.
        EXPECT_GE(far, 1.68f * c.reach * s - 1e-4f);
        EXPECT_LE(far, 2.52f * c.reach * s + 1e-4f);
      }
    for (const efEffect::CExplode* e : explodes) {
      EXPECT_EQ(e->end_radius, 0.8f * s);
      EXPECT_EQ(e->start_radius, 0.3f * s);
      EXPECT_EQ(e->piece_size, 0.3f * s);
      EXPECT_EQ(e->solid, 1u);
      EXPECT_EQ(e->colour, 0x00C85032u);
      EXPECT_EQ(e->mask, 0xFFFFFFFFu);
      EXPECT_EQ(e->depth, 1u);
      EXPECT_EQ(e->duration, 0.4);
    }
  }
}

}  // namespace fire_hits_test
