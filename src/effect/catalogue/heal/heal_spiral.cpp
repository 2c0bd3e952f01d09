/*
 * Runs a two-stage sparkle emitter and builds its twelve preset looks. The spawn functions look up
 * a row by variant, turn a request or a plain size into two scales, s1 for the spiral and s2 for
 * the particles, and construct the emitter, which registers itself. Its updates emit along the
 * spiral until 0.7 s have passed; then the ball form ends, while the cross form bursts and, given
 * glints, resets its clock and moves to phase 1. The sparkles are separate billboards with
 * lifetimes of their own, so they can outlast the emitter.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/glaciation/glaciation.h"
#include "effect/catalogue/heal/heal.h"
#include "effect/factory/effect_request.h"
#include "effect/recipes/item_builder.h"
#include "effect/recipes/variant_table.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

CHeal::CHeal(const D3DXVECTOR3& at, uint32_t argb, float size, float particle_size, int32_t n, uint8_t m)
    : CResidentEffect(16),
      s1(size),
      s2(particle_size),
      heal_colour(argb),
      // A negative count would leave the glint phase waiting for ever.
      glints(std::clamp(n, 0, kMaxGlints)),
      cross(m) {
  position = at;
  // Registering here is what lets the heal_spiral binding drop the pointer it gets from new.
  Register(kRegisterFreeSlot);
  for (const char* name : {"cross_00", "cross_01", "circle_01"}) assets.AddTexture(name);
  PlaySoundEffect("ef071", 100, 0.0);
}

// Two sparkles on opposite sides of the spiral at time τ.
void CHeal::SpiralPair(double tau) {
  // The cap matters in the last update, whose ticks can lie past 0.7 s: they land at f = 1, on the
  // axis at the top, where the burst starts. At τ = 0.35, f is 0.5: one of the two turns is done,
  // the height is 2.5 s1 and the radius 3 s1 · 0.5^0.25, about 2.52 s1.
  const float f = static_cast<float>(std::min(tau, kSpiralTime) / kSpiralTime);
  const float theta = 2.0f * draw::kTwoPi * f;
  const float rho = 3.0f * s1 * std::pow(std::max(1.0f - f, 0.0f), 0.25f);
  const D3DXVECTOR3 centre(position.x, position.y + 5.0f * s1 * f, position.z);
  const D3DXVECTOR3 offset(rho * std::cos(theta), 0.0f, rho * std::sin(theta));
  const uint32_t alpha = heal_colour >> 24;
  for (const D3DXVECTOR3& at : {centre - offset, centre + offset}) {
    const double life = 0.5 + 0.3 * draw::R();
    const float size = s2 * (0.4f + 0.6f * draw::R());
    // A cross starts at alpha 0 because twinkle() is handed the alpha byte instead; a ball keeps
    // the alpha in its colour and fades by its envelope.
    BillboardParams params = ItemParams(at, size, size, cross ? WithAlpha(heal_colour, 0) : heal_colour);
    params.rotation = draw::kTwoPi * draw::R();
    auto item = a_billboard(cross ? 2.2 * life : life, params, 5);
    item.texture(cross ? "cross_00" : "ball_05")
        .drift(EaseSquare, [] { return D3DXVECTOR3(0.0f, -(0.5f + 0.5f * draw::R()), 0.0f); });
    if (cross) {
      item.rotate_to(EaseLinear,
                     [&] {
                       // The sign picks the direction; the turn is between half and one full
                       // revolution from the random start angle.
                       const float sigma = (draw::W() & 1u) ? -1.0f : 1.0f;
                       return params.rotation + sigma * (draw::kTwoPi - 0.5f * draw::kTwoPi * draw::R());
                     })
          .twinkle(alpha);
    } else {
      item.envelope(0.1f, 0.7f);
    }
  }
}

// 32 crosses thrown up and out from the top of the spiral.
void CHeal::Burst() {
  const D3DXVECTOR3 top(position.x, position.y + 5.0f * s1, position.z);
  for (int i = 0; i < kBurstCount; ++i) {
    const double life = 2.2 * (0.5 + 0.3 * draw::R());
    const float size = s2 * (0.4f + 0.6f * draw::R());
    BillboardParams params = ItemParams(top, size, size, WithAlpha(heal_colour, 0));
    params.rotation = draw::kTwoPi * draw::R();
    a_billboard(life, params, 5)
        .texture("cross_00")
        .fly(EaseLinear,
             [] {
               // Separate statements fix the order of the draws, which constructor arguments would
               // leave unspecified. Neither speed is scaled by s1, so a larger heal does not throw
               // its crosses faster.
               const float up = 5.0f + 3.0f * draw::R();
               const float rho = 3.0f * draw::R();
               const float phi = draw::kTwoPi * draw::R();
               return D3DXVECTOR3(rho * std::cos(phi), up, rho * std::sin(phi));
             },
             D3DXVECTOR3(0.0f, -10.0f, 0.0f))
        .twinkle(heal_colour >> 24);
  }
}

bool CHeal::Update(double step) {
  if (hidden()) return false;
  if (phase == 0) {
    ForEachTick(kSpiralInterval, elapsed, step, [&](unsigned i) {
      // elapsed already includes this step, so elapsed - step is the age at its start: with
      // elapsed 0.35 and step 0.05, tick 1 sits at 0.32.
      SpiralPair(elapsed - step + kSpiralInterval * i);
      return true;
    });
    if (elapsed < kSpiralTime) return true;
    if (!cross) return false;
    Burst();
    // A count of 0 must leave here, since the glint loop counts a tick before it compares and
    // would emit one first.
    if (glints == 0) return false;
    // The glints count their ticks from here, beginning with the next step.
    phase = 1;
    elapsed = 0.0;
    PlaySoundEffect("ef108", 100, 0.0);
    return true;
  }
  // The glints are opaque whatever alpha the heal was given.
  const uint32_t glint_colour = WithAlpha(heal_colour, 0xFF);
  ForEachTick(kGlintInterval, elapsed, step, [&](unsigned) {
    for (const float scale : {2.0f, 4.0f}) {
      const float reach = 3.0f * s1 * (0.7f + 0.8f * draw::R());
      const D3DXVECTOR3 at = position + D3DXVECTOR3(0.0f, 2.5f * s1, 0.0f) + reach * RandomDirection();
      const double life = 1.0 + 0.5 * draw::R();
      const float size = s2 * (0.8f + 0.4f * draw::R()) * scale;
      SpawnIceCross(at, glint_colour, size, draw::kQuarterPi, life, 0.0);
    }
    // With glints = 2 the first tick returns true and the second false, which stops the loop; the
    // effect then ends after four ice crosses.
    return ++glints_done < glints;
  });
  return glints_done < glints;
}

}  // namespace efEffect

namespace heal_spiral_local {

// One heal row: colour C, cross flag and, for the sized rows, the glint count
// and s2 as a factor of s1 (0: the row reads the request).
struct heal_row_t {
  uint32_t colour;
  uint8_t cross;
  // Used by the sized rows only; the request overload takes its count from parameter 2.
  int32_t glints;
  float particle_factor;
};

// The rows must stay in the order of heal_variant_t, whose value is the lookup key.
constexpr variant_table_t<heal_row_t, 12> kHealRows{{{
    {0xC85050F0u, 1, 0, 0.0f},
    {0xC89664F0u, 1, 0, 0.0f},
    {0xC828C828u, 0, 0, 0.0f},
    {0xC85014F0u, 0, 0, 0.0f},
    {0xC8969632u, 1, 0, 0.8f},
    {0xC8969632u, 1, 2, 0.9f},
    {0xC86464C8u, 1, 0, 0.8f},
    {0xC86464C8u, 1, 2, 0.9f},
    {0xC8643296u, 1, 0, 0.8f},
    {0xC8643296u, 1, 2, 0.9f},
    {0xC8C83296u, 1, 0, 0.8f},
    {0xC8C83296u, 1, 2, 0.9f},
}}};

efEffect::CHeal* Make(const heal_row_t& row, const D3DXVECTOR3& at, float s1, float s2, int32_t n) {
  return new (std::nothrow) efEffect::CHeal(at, row.colour, s1, s2, n, row.cross);
}

}  // namespace heal_spiral_local

efEffect::CHeal* SpawnHealOf(heal_variant_t variant, const EffectRequest& request) {
  using namespace heal_spiral_local;
  const heal_row_t* row = kHealRows.find(static_cast<int>(variant));
  // A non-zero factor marks a sized row, which this overload refuses; the other overload makes the
  // opposite test.
  if (!row || row->particle_factor != 0.0f) return nullptr;
  const float p3 = request.parameter3.real();
  const int32_t n = row->cross ? request.parameter2.truncated() : 0;
  const D3DXVECTOR3 at(request.position[0], request.position[1], request.position[2]);
  return Make(*row, at, p3 == 0.0f ? 1.0f : p3, request.size, n);
}

efEffect::CHeal* SpawnHealOf(heal_variant_t variant, const D3DXVECTOR3& position, float size) {
  using namespace heal_spiral_local;
  const heal_row_t* row = kHealRows.find(static_cast<int>(variant));
  if (!row || row->particle_factor == 0.0f) return nullptr;
  // The spiral starts at radius 3 s1, so size is that radius: size 6 gives s1 = 2, a height of 10
  // and s2 = 1.6 or 1.8.
  const float s1 = size / 3.0f;
  return Make(*row, position, s1, row->particle_factor * s1, row->glints);
}
