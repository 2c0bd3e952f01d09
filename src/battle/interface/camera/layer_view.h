// The view of the screen's 3-D layer, where the camera targets, defaults,
// shakes and scene lights live.
#pragma once

#include "core/core.h"
#include "core/view/view.h"

namespace plovik::Interface {

// Null when the layer is not the engine's own or has no view.
core::has_3d_t::view_t* view_of(core::has_3d_t* layer);

}  // namespace plovik::Interface
