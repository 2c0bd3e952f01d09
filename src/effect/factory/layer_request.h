// The 3-D layer's effect request in the factory's form.
#pragma once

#include "core/layer3d/scene_services.h"
#include "effect/factory/effect_request.h"

// The layer's delay is the start time; its rotation and the two floats
// after the size are the facing's three floats; its two integers are
// parameters 1 and 2 and its real parameter is parameter 3.
EffectRequest EffectRequestOf(const plovik::core::layer3d::effect_request_t& request);
