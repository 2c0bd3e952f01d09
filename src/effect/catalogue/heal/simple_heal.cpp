/*
 * Emits a brief shower of falling sparkles and, beside it, a few larger ice crosses, all from one
 * update driven by the emitter's age. The two streams tick at their own intervals, and the second
 * also keeps a count so that it stops early. Size scales the particles but not the distances they
 * cover.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/glaciation/glaciation.h"
#include "effect/catalogue/heal/heal.h"
#include "effect/factory/effect_request.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/random_points.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

CSimpleHeal::CSimpleHeal(float s, const D3DXVECTOR3& at) : CResidentEffect(16), size(s) {
  position = at;
  Register(kRegisterFreeSlot);
}

bool CSimpleHeal::Update(double step) {
  if (hidden()) return false;
  ForEachTick(0.01, elapsed, step, [&](unsigned) {
    // Sparkles start 1.5 to 3.6 from a point 4.5 above the position and fall 3 to 5.
    const float reach = 3.0f * (0.5f + 0.7f * draw::R());
    const D3DXVECTOR3 at = position + D3DXVECTOR3(0.0f, 4.5f, 0.0f) + reach * RandomDirection();
    const double life = 2.2 * (0.5 + 0.3 * draw::R());
    const float z = size * (0.4f + 0.6f * draw::R());
    // kColour has alpha 0; the visible alpha comes from twinkle().
    BillboardParams params = ItemParams(at, z, z, kColour);
    params.rotation = draw::kTwoPi * draw::R();
    a_billboard(life, params, 5)
        .texture("cross_00")
        .move_to(EaseSquare, [&] { return at - D3DXVECTOR3(0.0f, 3.0f + 2.0f * draw::R(), 0.0f); })
        .twinkle(kTwinkleAlpha);
    return true;
  });
  // The count must be tested out here too: the loop below adds a tick before comparing, so later
  // updates would otherwise emit more glints.
  if (glint_ticks_done < kGlintTicks) {
    ForEachTick(0.1, elapsed, step, [&](unsigned) {
      for (const float scale : {2.0f, 4.0f}) {
        const float reach = 3.0f * (0.7f + 0.8f * draw::R());
        const D3DXVECTOR3 at = position + D3DXVECTOR3(0.0f, 2.5f, 0.0f) + reach * RandomDirection();
        const double life = 1.0 + 0.5 * draw::R();
        SpawnIceCross(at, 0xFF000000u | kColour, size * (0.8f + 0.4f * draw::R()) * scale, draw::kQuarterPi, life,
                      0.0);
      }
      return ++glint_ticks_done < kGlintTicks;
    });
  }
  // Only emission stops at 0.4 s; each sparkle has a lifetime of at least 1.1 s.
  return elapsed < kLifetime;
}

}  // namespace efEffect

efEffect::CSimpleHeal* SpawnSimpleHeal(const EffectRequest& request) {
  const D3DXVECTOR3 at(request.position[0], request.position[1], request.position[2]);
  return new (std::nothrow) efEffect::CSimpleHeal(request.size, at);
}
