/*
 * Plays one small star burst in two stages driven by the tick emitter. Prepare lays the opening
 * glows once and decides whether sparks are due, and Emit reads that decision for the ticks of the
 * same update. With a length of 0.4 s the ticks are 0.06 s apart, sparks begin at 0.24 s and the
 * end is at 0.36 s.
 */
#include <cmath>

#include "effect/catalogue/upper_hits/upper_hits.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"

namespace efEffect {

namespace draw = smoke_random;

// The tick interval and the end are 0.15 and 0.9 as floats times T.
CTwinkleBom::CTwinkleBom(const D3DXVECTOR3& at, uint32_t argb, float reach, double length, float z)
    : CTickEmitter(16, static_cast<double>(0.15f) * length, static_cast<double>(0.9f) * length),
      duration(length),
      position(at),
      size(z),
      colour(argb),
      radius(reach) {
  Register(kRegisterFreeSlot);
}

bool CTwinkleBom::Prepare(double) {
  if (!started) {
    started = 1;
    for (int i = 0; i < 2; ++i) {
      BillboardParams params = ItemParams(position, size / 2, size / 2, colour);
      params.rotation = draw::kTwoPi * draw::R();
      a_billboard(duration, params, kUpperHitItemPass)
          .texture("explo_00")
          .size_to(EaseSqrt, size)
          .envelope(0.2f, 0.7f)
          .depth(false);
    }
  }
  // Decided once per update from the elapsed time, so ticks that share an update all throw sparks
  // or all stay quiet.
  sparking_ = elapsed >= 0.6 * duration;
  return true;
}

void CTwinkleBom::Emit(unsigned, double) {
  if (!sparking_) return;
  for (int i = 0; i < kSparksPerTick; ++i) {
    const float b = draw::kTwoPi * draw::R();
    const float a = draw::kTwoPi * draw::R();
    // This has length 1 for any a and b, so rho alone sets how far a spark travels: from 0.5 rho
    // to 0.9 rho.
    const D3DXVECTOR3 u(std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b));
    const float rho = std::sqrt(draw::R()) * radius;
    const float z = size * (0.05f + 0.35f * draw::R());
    a_billboard(0.6 * duration, ItemParams(position + 0.5f * rho * u, z / 2, z / 2, colour),
                kUpperHitItemPass)
        .texture("ball_02")
        .size_to(EaseSqrt, z)
        .move_to(EaseLinear, position + 0.9f * rho * u)
        .envelope(0.1f, 0.7f)
        .depth(false);
  }
}

}  // namespace efEffect
