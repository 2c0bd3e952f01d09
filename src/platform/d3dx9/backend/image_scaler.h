// Resizing of 32-bit ARGB pictures with the D3DX filters.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"

namespace platform::d3dx9 {

// Scales `src` (sw × sh) into `dst` (dw × dh). The low byte of `filter` is a
// D3DX_FILTER_* value: NONE copies the overlapping top-left part and leaves
// the rest transparent black; POINT takes the nearest pixel; LINEAR blends
// the four nearest; TRIANGLE and BOX average the covered area when shrinking
// and blend like LINEAR when enlarging. Off the edges the picture repeats, or
// mirrors along the axes of D3DX_FILTER_MIRROR_U and _V.
void ScaleArgb(const uint32_t* src, uint32_t sw, uint32_t sh, uint32_t* dst, uint32_t dw, uint32_t dh,
               DWORD filter);

}  // namespace platform::d3dx9
