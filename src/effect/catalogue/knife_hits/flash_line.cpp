#include <new>

#include "effect/catalogue/knife_hits/knife_hits.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"

namespace efEffect {

CKnifeSkill::CKnifeSkill(const D3DXVECTOR3& at, float length, uint32_t argb, float turn, float thickness)
    : CEffect(16), position(at), size(length), colour(argb), rotation(turn), stretch(thickness) {
  Register(kRegisterFreeSlot);
}

bool CKnifeSkill::Update(double step) {
  for (unsigned k = BoundedTicks(kInterval, elapsed, step); k > 0; --k) {
    const float half = size / 20.0f * stretch;
    BillboardParams params = ItemParams(position, half, half, colour);
    params.rotation = rotation;
    // The spot stretches into a line along its rotated x axis as it flattens.
    a_billboard(0.2, params, 5)
        .texture("ball_03")
        .size_to(EaseLinear, size, 0.0f)
        .envelope(0.1f, 0.7f)
        .depth(false);
    if (++flash_count >= kLines) return false;
  }
  return true;
}

}  // namespace efEffect
