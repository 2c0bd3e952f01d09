// The record layout of the cursor table "mainCursor.dat": 360 little-endian
// bytes a record, read by the shell and written by the content compiler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plib/record_layout.h"

struct cursor_layout {
  static constexpr size_t size = 360;
  static constexpr size_t kKinds = 16;
  static constexpr plovik::layout::text_field_t display_name{"name", 0, 64};  // CP932
  static constexpr plovik::layout::text_field_t image_name{"image", 64, 32};  // "*" first: system cursor
  static constexpr plovik::layout::field_t<int32_t> cell_width{"cell_width", 96};
  static constexpr plovik::layout::field_t<int32_t> cell_height{"cell_height", 100};
  // Per cursor kind.
  static constexpr plovik::layout::field_t<int32_t> hot_spot_x{"hot_spot_x", 104, kKinds, 8};
  static constexpr plovik::layout::field_t<int32_t> hot_spot_y{"hot_spot_y", 108, kKinds, 8};
  static constexpr plovik::layout::field_t<uint32_t> frame_count{"frame_count", 232, kKinds, 8};
  static constexpr plovik::layout::field_t<uint32_t> frame_milliseconds{"frame_milliseconds", 236, kKinds, 8};
};
static_assert(plovik::layout::fits(cursor_layout::size, cursor_layout::image_name,
                                   cursor_layout::frame_milliseconds));
