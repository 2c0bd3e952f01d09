// Names and bit depths of Direct3D formats, for the log and the settings pages.
#pragma once

#include "platform/d3d9/d3d9types.h"

// The format constant's name without its "D3DFMT_" prefix, or "Unknown";
// `bits` (when not null) receives the bits per pixel, 0 for block-compressed,
// packed video, vertex-data and unknown formats.
const char* D3DFormatName(D3DFORMAT format, int* bits = nullptr);
