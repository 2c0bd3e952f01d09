// The effect frame: every effect of the table advanced once per frame,
// the effects of one pass drawn with that pass's states, and the clear that
// deletes them all.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"

// Advances the camera animation, every slot in slot order, then the sound
// claims. Always true.
bool UpdateEffects(double step);
// One effect's step: true while it goes on or waits for its start.
bool UpdateEffect(CEffect* effect);
// Draws a pass with its states and sweeps (mask: the current draw mask).
bool DrawEffects(int32_t pass, uint32_t mask);
// Draws slots 0 .. count − 1 of the current pass.
void DrawEffectSlots(int32_t count);
void DrawEffect(CEffect* effect);
// Deletes every effect, kept or not, and resets what effects share.
void ClearEffects();
