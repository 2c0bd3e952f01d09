/*
 * Launches charms singly or in groups and plays the sounds once per launch, not once per charm.
 * RingPoint lays out the ends for the two ring groups, while the heart circle computes its own
 * points and adds a timed burst at each. No pointer to a charm is kept, and one that cannot be
 * allocated is simply missing from its group.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/paper_charms/paper_charms.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace charm_spawners_local {

namespace draw = efEffect::smoke_random;

// A sixth of a turn.
constexpr float kSixth = 1.0471976f;

// Point i of six on a ring of radius s about `centre`, raised to `height`
// (the rise is added to the centre's own height).
D3DXVECTOR3 RingPoint(const D3DXVECTOR3& centre, float s, int i, float height) {
  const float angle = static_cast<float>(i) * kSixth;
  // The centre's y cancels out: with centre.y = 5 and height = 12 the sum is 5 + 7 = 12, so height
  // is the final y and not a rise above the centre.
  return {centre.x + s * std::cos(angle), centre.y + (height - centre.y), centre.z + s * std::sin(angle)};
}

// Six pink hearts bursting out of q after `delay`, and a shine ball there.
void HeartBurst(const D3DXVECTOR3& q, double delay) {
  for (int n = 0; n < 6; ++n) {
    const float h = static_cast<float>(draw::T()) * 0.20000002f + 0.4f;
    BillboardParams params = ItemParams(q, h, h, 0xC8C86496u);
    params.rotation = static_cast<float>(draw::T()) * 0.4f - 0.2f;
    a_billboard(0.4, params, 5)
        .texture("heart_01")
        .move_to(EaseSqrt,
                 [&] {
                   const float theta1 = static_cast<float>(draw::T()) * draw::kTwoPi;
                   const float theta2 = static_cast<float>(draw::T()) * draw::kTwoPi;
                   return q + 6.0f * D3DXVECTOR3(std::cos(theta1) * std::cos(theta2), std::sin(theta1),
                                                 std::cos(theta1) * std::sin(theta2));
                 })
        .size_to(EaseLinear, 3.0f * h)
        .envelope(0.1f, 0.8f)
        .depth(false)
        .delay(delay);
  }
  SpawnShineBall(q, 0xC86496u, 3.5f, 0xC86496u, 0.5, delay);
}

}  // namespace charm_spawners_local

void SpawnCharmThunderRing(const D3DXVECTOR3& caster, const D3DXVECTOR3& target, float radius) {
  using charm_spawners_local::RingPoint;
  // One facing, taken towards the target itself, serves all seven charms, so they lie parallel
  // although their end points differ.
  const float facing = CharmFacing(caster, target);
  for (int i = 0; i < 6; ++i)
    new (std::nothrow)
        efEffect::CTorvekGourai(caster, RingPoint(target, radius, i, 12.0f), facing, 0.3, 1.7, 1.0f);
  // A radius of 0 reduces the ring point to the spot straight above or below the target at height
  // 12.
  new (std::nothrow)
      efEffect::CTorvekGourai(caster, RingPoint(target, 0.0f, 0, 12.0f), facing, 0.3, 1.7, 1.0f);
  PlaySoundEffect("ef933", 100, 0.0);
}

void SpawnCharmAttack(const D3DXVECTOR3& caster, const D3DXVECTOR3& target) {
  new (std::nothrow) efEffect::CTorvekAttack(caster, target, CharmFacing(caster, target), 0.3, 1.0f);
  PlaySoundEffect("ef037", 100, 0.0);
}

void SpawnCharmBindRing(const D3DXVECTOR3& caster, const D3DXVECTOR3& target, float radius) {
  for (int i = 0; i < 6; ++i)
    new (std::nothrow) efEffect::CTorvekHold(caster, charm_spawners_local::RingPoint(target, radius, i, 3.0f),
                                             0.0f, 0.3, 1.5, 1.0f);
  PlaySoundEffect("ef037", 100, 0.0);
  PlaySoundEffect("ef044", 100, 0.0);
}

void SpawnCharmHeartCircle(const D3DXVECTOR3& centre, float radius) {
  constexpr int kPoints = 80;
  D3DXVECTOR3 points[kPoints];
  for (int j = 0; j < kPoints; ++j) {
    // The step is 9 degrees, so 40 points make one turn and point j + 40 falls on point j again,
    // its burst 0.8 s later.
    const float angle = static_cast<float>(j) * 0.15707964f + 3.1415927f;
    points[j] = centre + D3DXVECTOR3(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
  }
  // Clocks starting at 0, −0.05 and −0.1 s make the three follow one another. The first arrives at
  // 0.3 s, just as the burst at points[0] is due; the last burst comes at 0.3 + 0.02 × 79 = 1.88
  // s.
  for (int k = 0; k < 3; ++k)
    if (auto* charm = new (std::nothrow) efEffect::CTorvekSexy(centre, points[0], 0.0f, 0.3, 1.0f))
      charm->elapsed = -0.05 * k;
  for (int j = 0; j < kPoints; ++j) charm_spawners_local::HeartBurst(points[j], 0.3 + 0.02 * j);
  PlaySoundEffect("ef037", 100, 0.0);
  PlaySoundEffect("ef044", 100, 0.0);
  for (const char* name : {"ef071", "ef075", "ef108", "ef112", "ef70z2"}) PlaySoundEffect(name, 100, 0.3);
}
