// What the Direct3D object reports of the adapter: display modes from SDL,
// the capabilities of a Direct3D 9 class device, the format checks.
#pragma once

#include <vector>

#include "platform/d3d9/d3d9caps.h"
#include "platform/d3d9/d3d9types.h"

namespace platform::d3d9 {

// Whether SDL's video is up (the Direct3D object starts it). Without it the
// adapter reports a desktop of 1280x720 and a list of common modes.
bool adapter_video_ready();
void adapter_acquire_video();
void adapter_release_video();

bool desktop_mode(D3DDISPLAYMODE* mode);
// Full-screen modes in a display format (X8R8G8B8 or R5G6B5), sorted by
// size, then refresh rate.
std::vector<D3DDISPLAYMODE> display_modes(D3DFORMAT format);
void fill_caps(D3DCAPS9* caps, D3DDEVTYPE type, UINT adapter);
// D3D_OK or D3DERR_NOTAVAILABLE, as IDirect3D9::CheckDeviceFormat.
HRESULT check_format(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format);
// Device types this layer creates (HAL, REF, and the recording type).
bool device_type_supported(D3DDEVTYPE type);

}  // namespace platform::d3d9
