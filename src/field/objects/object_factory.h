// Making a character object of the older scene layer by kind and name.
#pragma once

#include "field/objects/scene_object.h"

namespace dravel {

// Kind 2 a sprite character, kind 3 a model character (running on its own
// clock), loaded from `name` and appended to the object list; empty for any
// other kind or when the load fails.
ObjectRef CreateObject(int32_t kind, const char* name);

}  // namespace dravel
