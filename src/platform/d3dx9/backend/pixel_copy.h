// Copying a rectangle of pixels from one memory layout into another: format
// conversion through 32-bit ARGB, scaling with a D3DX filter and the colour
// key. Both sides are plain memory; the surface functions lock or stage the
// device's surfaces around it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3dx9/backend/image_codec.h"

namespace platform::d3dx9 {

struct mutable_box_t {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  uint32_t width = 0;
  uint32_t height = 0;
  size_t pitch = 0;
  uint8_t* bits = nullptr;
};

// Whether `rect` lies within a width × height surface and is not empty.
bool RectInside(const RECT& rect, uint32_t width, uint32_t height);

// `rect` of `box` as rows of ARGB pixels; false when the format cannot be read.
bool ReadArgb(const pixel_box_t& box, const RECT& rect, std::vector<uint32_t>* out);
// ARGB rows into `rect` of `box` (blocks of compressed formats are decoded,
// changed and encoded again); false when the format cannot be written.
bool WriteArgb(const mutable_box_t& box, const RECT& rect, const uint32_t* argb);

// The D3DX surface load: `src_rect` of `src` into `dst_rect` of `dst`. The
// filter (D3DX_DEFAULT: triangle) scales when the rectangles differ in size;
// a colour key other than 0 turns source pixels of that ARGB value into
// transparent black. Same format, same size and no key copy bytes unchanged.
// D3DERR_INVALIDCALL for rectangles outside their surfaces or an unknown
// filter, E_NOTIMPL for a conversion the formats do not allow.
HRESULT CopyPixels(const pixel_box_t& src, const RECT& src_rect, const mutable_box_t& dst,
                   const RECT& dst_rect, DWORD filter, D3DCOLOR color_key);

}  // namespace platform::d3dx9
