// The palette entry of palettised images and surfaces (8-bit indices). In
// Direct3D palettes the flags byte carries the entry's alpha.
#pragma once

#include "platform/base/win_types.h"

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);
