// The arithmetic of speech balloons, kept apart from the device so it can be
// checked as numbers: frame cells, the box around content or text lines, its
// placement on the anchor, the nine frame parts and the tail, and how a text
// is cut into lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/base/win_rect.h"

namespace plovik::balloon {

// Balloon flag bits.
constexpr uint32_t kBalloonDrawn = 0x1;
constexpr uint32_t kBalloonHidden = 0x4;
constexpr uint32_t kBalloonNoFrame = 0x100;
constexpr uint32_t kBalloonUnclamped = 0x10000;
constexpr uint32_t kBalloonTailUp = 0x1000000;
constexpr uint32_t kBalloonTailDown = 0x2000000;
constexpr uint32_t kBalloonCentred = 0x4000000;

// One cell of the 4 x 4 frame image grid.
struct cell_size_t {
  int32_t width = 0;
  int32_t height = 0;
};
// A quarter of the texture in each axis (integer division); 0 x 0 without one.
cell_size_t CellSizeOf(int32_t texture_width, int32_t texture_height);

// Box size around content of a framed balloon: two cells wider, three cells
// taller (two when centred on the anchor).
SIZE FramedBoxSize(cell_size_t cell, int32_t content_width, int32_t content_height, uint32_t flags);

// Moves a box of the given size onto the anchor: centred horizontally, and
// above the anchor (below it when there is no room above), or centred
// vertically with kBalloonCentred.
RECT PlaceBox(SIZE size, int32_t anchor_x, int32_t anchor_y, int32_t line_height, cell_size_t cell,
              bool no_tail, uint32_t flags);

// Line structure of a balloon text: lines end at a line feed or a "/", and
// bytes inside "[" ... "]" (colour codes) are not counted.
struct text_lines_t {
  int32_t longest = 0;  // bytes of the longest line
  int32_t count = 1;    // every separator adds a line, even a trailing one
};
text_lines_t CountTextLines(const char* text);

// The text that is measured for the box width: without "[" ... "]" parts (an
// unclosed "[" takes the rest), line feeds and "/".
void StripForMeasure(const char* text, std::string* out);

// Box size of a text balloon from the measured width of its lines.
SIZE TextBoxSize(cell_size_t cell, int32_t measured_width, int32_t line_height, int32_t line_count,
                 bool has_icon, bool has_title);

// The box moved (for one draw) to lie inside the scene rectangle: left edge
// first, then right, then top, then bottom.
RECT KeepInside(RECT box, const RECT& scene);

// One quad of the frame: where it is taken from in the frame image and where
// it goes on the screen, both {left, top, right, bottom}.
struct frame_quad_t {
  std::array<int32_t, 4> source;
  std::array<int32_t, 4> destination;
};
// The nine parts in drawing order: four corners, four edges, the centre.
std::array<frame_quad_t, 9> FrameParts(const RECT& box, cell_size_t cell);
// The tail under or over the box; `up` tells which way it was turned.
frame_quad_t TailPart(const RECT& box, cell_size_t cell, int32_t anchor_x, int32_t anchor_y, uint32_t flags,
                      bool* up);

// Where the title, text and icon start: one cell in (five with an icon).
POINT TextOrigin(const RECT& box, cell_size_t cell, bool has_icon);
// The icon's four-by-four-cell rectangle over the bottom-left of the box.
RECT IconRect(const RECT& box, cell_size_t cell);

// The colour of the faint second pass of a shadowed text: a quarter of the
// alpha.
constexpr uint32_t QuarterAlpha(uint32_t color) { return (color & 0xFFFFFFu) | ((color >> 26) << 24); }

}  // namespace plovik::balloon
