/*
 * Looks the device up afresh on each call, caching nothing here.
 */
#include "core/graphic/graphic_device.h"

#include "framework/graphics/d3d_application.h"

namespace plovik::graphic {

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

}  // namespace plovik::graphic
