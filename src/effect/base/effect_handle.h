// The checked handle holders outside the effect layer keep of an effect
// (layer3d::effect_t in the 3-D layer's services): it goes empty when the
// effect is deleted by anyone (its own end, ClearEffects), so a holder never
// reaches a deleted effect. The handle of a kept effect (keep flag, or taken
// with EffectHoldHandle) outlives the effect until its holder gives it back
// with EffectDeleteHandle, which also deletes the effect if it still lives;
// any other handle goes with its effect.
#pragma once

#include "effect/base/effect.h"

namespace plovik::core::layer3d {

class effect_t {
 public:
  // The effect, or null once it was deleted.
  CEffect* target = nullptr;
  // A holder keeps this handle: it outlives the effect until given back.
  bool held = false;
};

}  // namespace plovik::core::layer3d

// The effect's handle, made on first request; null for null.
plovik::core::layer3d::effect_t* EffectHandle(CEffect* effect);
// The live effect behind a handle, or null.
inline CEffect* EffectOf(const plovik::core::layer3d::effect_t* handle) {
  return handle ? handle->target : nullptr;
}
// A holder keeps the handle from now on.
void EffectHoldHandle(plovik::core::layer3d::effect_t* handle);
// Deletes the effect if it still lives and gives the handle back.
void EffectDeleteHandle(plovik::core::layer3d::effect_t* handle);
