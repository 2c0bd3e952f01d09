// The device every render-state helper works on: the Direct3D application's.
#pragma once

#include "platform/d3d9/d3d9.h"

namespace plovik::graphic {

// Null while no application or no device exists.
IDirect3DDevice9* device();

}  // namespace plovik::graphic
