#include <new>

#include "effect/catalogue/knife_hits/knife_hits.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/shapes/tick_emitter.h"

namespace efEffect {

CKnifeSkill::CKnifeSkill(const D3DXVECTOR3& at, float length, uint32_t argb, float turn, float thickness)
    : CEffect(16), position(at), size(length), colour(argb), rotation(turn), stretch(thickness) {
  Register(kRegisterFreeSlot);
}

bool CKnifeSkill::Update(double step) {
  for (unsigned k = BoundedTicks(kInterval, elapsed, step); k > 0; --k) {
    const float half = size / 20.0f * stretch;
    // The spot stretches into a line along its rotated x axis as it flattens.
    rotate_hits::SpawnStrikeLine(position, half, half, colour, rotation, size);
    if (++flash_count >= kLines) return false;
  }
  return true;
}

}  // namespace efEffect
