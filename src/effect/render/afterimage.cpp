/*
 * Lends the item the afterimage lifetime while a plain CBillboard is sliced from it, then hands
 * that copy to the manager and stops its motion.
 */
#include "effect/render/afterimage.h"

#include <cstring>
#include <new>

#include "effect/render/vertex_mgr.h"
#include "effect/tween/emit_rate.h"
#include "framework/graphics/d3d_texture.h"

bool CBBAfter::Update(double step) {
  if (!CBillboard::Update(step)) return false;
  if (CountTicks(interval, elapsed, step) > 0) return EmitAfterimage();
  return true;
}

bool CBBAfter::EmitAfterimage() {
  const double own_lifetime = lifetime;
  lifetime = afterimage_lifetime;
  auto* copy = new (std::nothrow) CBillboard(static_cast<const CBillboard&>(*this));
  lifetime = own_lifetime;
  if (!copy) return true;
  // A copied held bit would make the copy's destructor release a manager slot, and a copied keep
  // bit would leave its deletion to an owner.
  copy->flags &= ~(kBillboardHeld | kBillboardKeep);
  if (copy->texture) ++copy->texture->ref_count;
  copy->elapsed = 0;
  copy->overtime = 0;
  if (AddBillboardToManager(copy)) {
    std::memcpy(copy->current.position, current.position, sizeof copy->current.position);
    copy->position_channel = TweenChannel<3>{};
  }
  return true;
}
