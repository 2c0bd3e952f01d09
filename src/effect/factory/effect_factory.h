// Effects made by number: the factory runs the id table's row of the
// request's id with arguments computed from the (bounded) request.
#pragma once

#include <cstdint>

#include "effect/factory/effect_request.h"

class CEffect;

// Runs the builders of the request's id (the default row for ids outside
// 1..695, for 106, 108 and 109, and for ids whose builders are not all
// bound yet). Returns the builder's effect for the ids marked to hand it
// back and for the default, else null. A returned effect may be
// unregistered: the caller registers and keeps it, or gives it to
// DropEffectResult.
CEffect* CreateEffect(const EffectRequest& request);
// A request of that id and position, size 1 and every other field 0.
CEffect* CreateEffectAt(int32_t id, const float position[3]);
// For callers that keep nothing: deletes a returned effect that is not
// registered or never ends by itself; a registered one that ends by itself
// is left to the effect table.
void DropEffectResult(CEffect* effect);
