// The toolkit's fonts by face preset: 0 Arial, 1 the Gothic face chosen at
// start-up, 2 Meiryo, 3 proportional Mincho.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "framework/graphics/font/d3d_font.h"

namespace menu2 {

// The description a preset gives (no font is made). An edge of NaN takes the
// preset's default. False for a preset outside 0..3.
bool DescribeFont(int32_t height, int32_t preset, bool bold, bool antialiased, float edge,
                  int32_t style_flags, D3DFontDesc* out);

// A new font every call; empty when it cannot be made.
std::shared_ptr<D3DFont> MakeFont(int32_t height, int32_t preset, bool bold, float edge = std::nanf(""));

}  // namespace menu2
