// Dialog 258: where the message font's glyphs sit vertically in the text
// line, per face, with a live preview of the chosen and the default font.
#pragma once

#include <string>

#include "framework/graphics/font/d3d_font.h"
#include "platform/dialog/dialog.h"

// The sample text of the preview.
extern const char kFontSampleText[];

INT_PTR PositionDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The preview's guide lines for a client rectangle and text height H:
// yb = top + h / 2 + t / 2, yt = yb - t, with t = trunc(1.1 H).
struct preview_lines_t {
  int lower;
  int upper;
};
preview_lines_t PreviewGuideLines(const RECT& client, int text_height);

// The offset box read as the preview takes it: clamped to -999..999 and
// divided by 100; 0 when the box holds no number.
float EditedOffset(HWND dialog);

// The preview of control 1171 drawn into ARGB pixels (width x height).
std::vector<uint32_t> DrawPositionPreview(int width, int height, float edited_offset);
