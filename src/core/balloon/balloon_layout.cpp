/*
 * Computes the rectangles and text measures a balloon is drawn with, from plain numbers and
 * without touching the device. The cell size, a quarter of the frame image, is the unit for
 * margins, corners, tail and icon. A box is first sized from its content, then put on the anchor,
 * then moved into the scene for drawing; frame parts, tail, text origin and icon are all derived
 * from that last box. The text functions step by whole characters of the code page.
 */
#include "core/balloon/balloon_layout.h"

#include <cmath>

#include "platform/base/mbcs.h"

namespace plovik::balloon {

namespace {

constexpr WORD kThreadCodePage = 3;  // CP_THREAD_ACP: code page 932 here

}  // namespace

// A 64 x 64 image gives cells of 16 x 16; a width of 66 gives 16 as well, and the last two pixel
// columns are never used.
cell_size_t CellSizeOf(int32_t texture_width, int32_t texture_height) {
  return {texture_width / 4, texture_height / 4};
}

SIZE FramedBoxSize(cell_size_t cell, int32_t content_width, int32_t content_height, uint32_t flags) {
  const int32_t rows = (flags & kBalloonCentred) ? 2 : 3;
  return {content_width + 2 * cell.width, content_height + rows * cell.height};
}

RECT PlaceBox(SIZE size, int32_t anchor_x, int32_t anchor_y, int32_t line_height, cell_size_t cell,
              bool no_tail, uint32_t flags) {
  int32_t top;
  if (flags & kBalloonCentred) {
    top = anchor_y - size.cy / 2;
  } else {
    // With a tail, one cell is left free between box and anchor: anchor 300, height 100 and cell
    // 16 give top 184 and bottom 284. When the anchor is nearer to the screen top than the box is
    // high, the cell heights cancel out and the box starts one line height below the anchor:
    // anchor 50 and line height 28 give 78.
    const int32_t tail = no_tail ? cell.height : -cell.height;
    const int32_t room = anchor_y < size.cy ? line_height + cell.height : -size.cy;
    top = anchor_y + tail + room;
  }
  const int32_t left = anchor_x - size.cx / 2;
  // Right and bottom are built from left and top, so an odd size keeps its last pixel after the
  // halving.
  return {left, top, left + size.cx, top + size.cy};
}

text_lines_t CountTextLines(const char* text) {
  text_lines_t lines;
  if (!text) return lines;
  int32_t length = 0;
  bool in_code = false;
  for (const char* p = text; *p;) {
    // Stepping by character matters for the brackets: in code page 932 the second byte of a
    // two-byte character can equal "[" or "]".
    const char* next = CharNextExA(kThreadCodePage, p, 0);
    const char c = *p;
    // Tested before the code state, so a separator inside an open "[" still ends a line.
    if (c == '\n' || c == '/') {
      if (length > lines.longest) lines.longest = length;
      length = 0;
      ++lines.count;
    } else if (c == '[') {
      in_code = true;
    } else if (c == ']') {
      in_code = false;
    } else if (!in_code) {
      length += static_cast<int32_t>(next - p);
    }
    p = next;
  }
  // The last line has no separator after it and is compared here.
  if (length > lines.longest) lines.longest = length;
  return lines;
}

void StripForMeasure(const char* text, std::string* out) {
  out->clear();
  if (!text) return;
  for (const char* p = text; *p;) {
    const char* next = CharNextExA(kThreadCodePage, p, 0);
    const char c = *p;
    if (c == '[') {
      const char* close = next;
      while (*close && *close != ']') close = CharNextExA(kThreadCodePage, close, 0);
      if (!*close) return;  // an unclosed code takes the rest of the text
      next = close + 1;
    } else if (c != '\n' && c != '/') {
      out->append(p, next);
    }
    p = next;
  }
}

SIZE TextBoxSize(cell_size_t cell, int32_t measured_width, int32_t line_height, int32_t line_count,
                 bool has_icon, bool has_title) {
  const int32_t columns = has_icon ? 6 : 2;
  const int32_t rows = line_count + (has_title ? 1 : 0);
  // For cell 16, measured width 100, line height 28 and two lines the box is 132 x 88; an icon
  // widens it to 196, a title line raises it to 116.
  return {columns * cell.width + measured_width, line_height * rows + 2 * cell.height};
}

RECT KeepInside(RECT box, const RECT& scene) {
  auto shift_x = [&box](int32_t dx) {
    box.left += dx;
    box.right += dx;
  };
  auto shift_y = [&box](int32_t dy) {
    box.top += dy;
    box.bottom += dy;
  };
  // Each later shift can undo the one before, so a box larger than the scene ends flush right and
  // bottom. In a scene from 0 to 1280, a box from -10 to 1300 moves to 0..1310 and then to
  // -30..1280.
  if (box.left < scene.left) shift_x(scene.left - box.left);
  if (box.right > scene.right) shift_x(scene.right - box.right);
  if (box.top < scene.top) shift_y(scene.top - box.top);
  if (box.bottom > scene.bottom) shift_y(scene.bottom - box.bottom);
  return box;
}

std::array<frame_quad_t, 9> FrameParts(const RECT& box, cell_size_t cell) {
  const int32_t cw = cell.width, ch = cell.height;
  const int32_t w = box.right - box.left, h = box.bottom - box.top;
  const int32_t x = box.left, y = box.top;
  auto quad = [&](std::array<int32_t, 4> source, int32_t l, int32_t t, int32_t r, int32_t b) {
    return frame_quad_t{source, {x + l, y + t, x + r, y + b}};
  };
  // The sources are the left three columns and top three rows of the grid. Corners keep their size
  // while edges and centre stretch: a box 132 wide with cell 16 has its top edge from 16 to 116.
  return {{
      quad({0, 0, cw, ch}, 0, 0, cw, ch),                            // top-left corner
      quad({2 * cw, 0, 3 * cw, ch}, w - cw, 0, w, ch),               // top-right corner
      quad({2 * cw, 2 * ch, 3 * cw, 3 * ch}, w - cw, h - ch, w, h),  // bottom-right corner
      quad({0, 2 * ch, cw, 3 * ch}, 0, h - ch, cw, h),               // bottom-left corner
      quad({cw, 0, 2 * cw, ch}, cw, 0, w - cw, ch),                  // top edge
      quad({cw, 2 * ch, 2 * cw, 3 * ch}, cw, h - ch, w - cw, h),     // bottom edge
      quad({0, ch, cw, 2 * ch}, 0, ch, cw, h - ch),                  // left edge
      quad({2 * cw, ch, 3 * cw, 2 * ch}, w - cw, ch, w, h - ch),     // right edge
      quad({cw, ch, 2 * cw, 2 * ch}, cw, ch, w - cw, h - ch),        // centre
  }};
}

frame_quad_t TailPart(const RECT& box, cell_size_t cell, int32_t anchor_x, int32_t anchor_y, uint32_t flags,
                      bool* up) {
  const int32_t cw = cell.width, ch = cell.height;
  // The up flag wins over the down flag; with neither, the tail turns up only when the anchor lies
  // above the box.
  const bool points_up =
      (flags & kBalloonTailUp) != 0 || ((flags & kBalloonTailDown) == 0 && anchor_y < box.top);
  if (up) *up = points_up;
  const int32_t left = anchor_x - cw / 2;
  // The tail is two cells high and overlaps the box by about one. Pointing down from a bottom of
  // 284 with cell 16 it covers 268 to 300, reaching the anchor PlaceBox left one cell away.
  const int32_t top = points_up ? box.top - ch - 1 : box.bottom - ch;
  frame_quad_t tail;
  // Swapped top and bottom in the source mirror the same tail image for the upward case.
  tail.source = points_up ? std::array<int32_t, 4>{3 * cw, 2 * ch, 4 * cw, 0}
                          : std::array<int32_t, 4>{3 * cw, 0, 4 * cw, 2 * ch};
  tail.destination = {left, top, left + cw, top + 2 * ch};
  return tail;
}

POINT TextOrigin(const RECT& box, cell_size_t cell, bool has_icon) {
  return {box.left + (has_icon ? 5 : 1) * cell.width, box.top + cell.height};
}

RECT IconRect(const RECT& box, cell_size_t cell) {
  // The icon ends 1.4 cells above the bottom edge: with cell 16 and bottom 300 it spans 214 to
  // 278. Its right side, five cells in, is where TextOrigin starts the text.
  const int32_t top = box.bottom - static_cast<int32_t>(std::trunc(cell.height * 1.4)) - 4 * cell.height;
  return {box.left + cell.width, top, box.left + 5 * cell.width, top + 4 * cell.height};
}

}  // namespace plovik::balloon
