// The frame layout record "mainFrame" of the data folder, read by both menu
// toolkits, and the shared standard frame pictures "frame0" to "frame5".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "menu2/appearance.h"
#include "menu2/main_frame_layout.h"

namespace menu2 {

struct SMainFrame {
  int32_t corner_width;
  int32_t corner_height;
  int32_t inset_left;
  int32_t inset_top;
  int32_t inset_right;
  int32_t inset_bottom;
  int32_t scroll_bar_across;
  int32_t scroll_bar_along;
  int32_t up_arrow_x, up_arrow_y;
  int32_t down_arrow_x, down_arrow_y;
  int32_t left_arrow_x, left_arrow_y;
  int32_t right_arrow_x, right_arrow_y;
};
static_assert(sizeof(SMainFrame) == main_frame_layout::size);

// The record from its file bytes: exactly 64 bytes, sixteen little-endian
// 32-bit integers; any other size logs an error and gives the zero record.
SMainFrame ParseMainFrame(const uint8_t* bytes, size_t size);
// Loaded on first use; every later call returns the same record.
const SMainFrame& LoadMainFrame();

// One picture for the toolkit at full resolution: a relative name from the
// picture folder, an absolute path as it is. Null without a device texture.
texture_ptr_t LoadFrameImage(const char* name);
// Standard picture 0..5 ("frame0" .. "frame5"), shared while anyone holds it.
texture_ptr_t LoadStandardFrames(int index);

}  // namespace menu2
