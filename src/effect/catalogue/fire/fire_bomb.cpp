/*
 * Turns the time a fire has lived into separate child effects. The constructor stores the sizes,
 * colours and limits and registers the fire; Update then runs up to three tick emitters over the
 * same elapsed time and step, each at its own interval. The counters for flames and rings carry
 * over between updates and end two of those emitters early. Children get lifetimes of their own,
 * so a flame can outlast the fire that made it. The two derived classes differ only in what they
 * hand to the shared constructor.
 */
#include <cmath>

#include "effect/catalogue/fire/burn_smoke.h"
#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/catalogue/status/skill_circle.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/tweens.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

namespace fire_bomb_local {

constexpr double kFireSmokeInterval = 0.01;
constexpr double kFireRingInterval = 0.1;
constexpr double kFireRingLifetime = 0.7;

// The colour with its alpha scaled by 5/8, rounded.
uint32_t CrownColour(uint32_t argb) {
  // Adding 0.5 before truncating rounds to the nearest value: alpha 0xA0 is 160, giving 100.5 and
  // so 100. Even 255 gives just 159, so the result fits in the alpha byte.
  const auto alpha = static_cast<uint32_t>(std::trunc(0.625 * static_cast<double>(argb >> 24) + 0.5));
  return WithAlpha(argb, alpha);
}

}  // namespace fire_bomb_local

// Several neighbouring parameters share a type, so swapped arguments still compile: f is the flame
// size, z the smoke size and c the ring size.
CFireBomb::CFireBomb(const D3DXVECTOR3& p, float f, float spread, int32_t limit, uint32_t smoke,
                     uint32_t flame, uint8_t pass3, double interval, double lifetime, float z, float c,
                     uint8_t depth)
    : CEffect(16),
      position(p),
      smoke_size(z),
      ring_size(c),
      flame_interval(interval),
      flame_lifetime(lifetime),
      flame_size(f),
      flame_spread(spread),
      flame_limit(limit),
      smoke_colour(smoke),
      flame_colour(flame),
      pass_flag(pass3),
      depth_test(depth) {
  assets.AddTexture("smoke_00");
  Register(kRegisterFreeSlot);
}

bool CFireBomb::Update(double step) {
  const int32_t pass = pass_flag ? 3 : 5;
  // There is no count limit on smoke, so the lambda always asks for the next tick; only the fire's
  // life ends it.
  ForEachTick(fire_bomb_local::kFireSmokeInterval, elapsed, step, [&](unsigned) {
    const float size = (0.8f + 0.4f * draw::R()) * smoke_size;
    SpawnBurnSmoke(nullptr, depth_test != 0, 5.0f, pass, 0.6, 0.0, position, smoke_colour, size);
    return true;
  });
  // The lambda tests the limit after spawning, so this outer test is what keeps each later update
  // from adding one more flame. The small grade, 8 flames at 0.04 s, is done after about 0.3 s.
  if (flames < flame_limit)
    ForEachTick(flame_interval, elapsed, step, [&](unsigned) {
      SpawnFlame();
      return ++flames < flame_limit;
    });
  // A ring size of zero, as in the small grade, leaves out the circle and the crown together.
  if (ring_size > 0 && rings < kRingLimit)
    ForEachTick(fire_bomb_local::kFireRingInterval, elapsed, step, [&](unsigned) {
      SpawnRing(pass);
      return ++rings < kRingLimit;
    });
  // Tested after the emitters, so the update that crosses the end of the life still makes its
  // children.
  return elapsed < kLife;
}

void CFireBomb::SpawnFlame() {
  const double lifetime = RandomRange({0.9, 1.1}) * flame_lifetime;
  const float size = (0.75f + 0.5f * draw::R()) * flame_size;
  a_billboard(lifetime, ItemParams(position, size, size, flame_colour), 5)
      .texture("ball_03")
      .then([&](CBillboard& item) {
        // No spread: the flame stays on the spot and draws neither reach nor height.
        const bool spread = flame_spread != 0;
        // With a spread of 9 the flame lands 9 to 18 away and its height is 9 to 13.5. The angle
        // is drawn even without a spread, which matters to whatever draws next from the shared
        // engine.
        const float reach = spread ? flame_spread * (1.0f + draw::R()) : 0.0f;
        const float phi = draw::kTwoPi * draw::R();
        const float height = spread ? flame_spread * (1.0f + 0.5f * draw::R()) : 0.0f;
        item.position_channel.set(TweenBounce, EaseLinear);
        item.position_channel.a[0] = reach * std::cos(phi);
        item.position_channel.a[1] = height;
        item.position_channel.a[2] = reach * std::sin(phi);
      })
      .envelope(0.1f, 0.9f);
}

void CFireBomb::SpawnRing(int32_t pass) {
  // The small lift keeps the flat circle out of the plane of ground lying at the fire's own
  // height.
  const D3DXVECTOR3 at(position.x, position.y + 0.1f, position.z);
  const float c = ring_size;
  // 1.248 and 4.16 are 1.6 times the crown's 0.78 and 2.6 below; change them together to keep
  // circle and crown in proportion.
  SpawnCircle18Ground(at, 1.248f * c, 4.16f * c, smoke_colour, pass, depth_test,
                      fire_bomb_local::kFireRingLifetime);

  const float phi = draw::kTwoPi * draw::R();
  const MeshRecipe crown{MeshKind::ring, 24, 1,          1.3f, 1.0f,    "effect09", pass,
                         nullptr,        0,  depth_test, 0,    nullptr, 0};
  const uint32_t colour = fire_bomb_local::CrownColour(smoke_colour);
  const EffectModelParams params{{at.x, at.y, at.z},
                                 {0.78f * c, 2.0f * c, 0.78f * c},
                                 phi,
                                 WithAlpha(colour, 0),  // the top edge starts transparent
                                 colour,
                                 {0.0f, 0.0f, 4.0f, 1.0f}};
  MeshChannels channels;
  // The crown spreads and sinks at once: for a ring size of 3 its width scale goes from 2.34 to
  // 7.8 while its height scale drops from 6 to 1.5.
  channels.scale.set(TweenVec3, EaseLinear);
  channels.scale.a[0] = 2.6f * c;
  channels.scale.a[1] = 0.5f * c;
  channels.scale.a[2] = 2.6f * c;
  channels.rotation.set(TweenFloat, EaseLinear);
  // The target is an absolute angle, so the random start is added again; the turn itself is 9
  // degrees.
  channels.rotation.a[0] = phi + draw::kTwoPi / 40.0f;
  channels.opacity.set(TweenEnvelope, EaseSquare);
  channels.opacity.a[0] = 0.2f;
  channels.opacity.b[0] = 0.6f;
  SpawnMeshEffect(crown, params, fire_bomb_local::kFireRingLifetime, channels);
}

CFire::CFire(const D3DXVECTOR3& p, float f, float spread, int32_t limit, uint32_t smoke, uint32_t flame,
             uint8_t pass3, double interval, double lifetime, float z, float c)
    : CFireBomb(p, f, spread, limit, smoke, flame, pass3, interval, lifetime, z, c, 1) {}

CMolotov::CMolotov(const D3DXVECTOR3& p, float f, float spread, int32_t limit, double interval,
                   double lifetime, float z, float c)
    : CFireBomb(p, f, spread, limit, kSmokeColour, kFlameColour, 0, interval, lifetime, z, c, 0) {}

}  // namespace efEffect
