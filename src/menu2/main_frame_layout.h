// The record layout of the frame layout record "mainFrame.dat": sixteen
// little-endian int32 in pixels, read by the menu toolkits and written by the
// content compiler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plib/record_layout.h"

namespace menu2 {

struct main_frame_layout {
  static constexpr size_t size = 64;
  using field_t = plovik::layout::field_t<int32_t>;
  // In record order.
  static constexpr field_t fields[16] = {
      {"corner_width", 0},  {"corner_height", 4}, {"inset_left", 8},         {"inset_top", 12},
      {"inset_right", 16},  {"inset_bottom", 20}, {"scroll_bar_across", 24}, {"scroll_bar_along", 28},
      {"up_arrow_x", 32},   {"up_arrow_y", 36},   {"down_arrow_x", 40},      {"down_arrow_y", 44},
      {"left_arrow_x", 48}, {"left_arrow_y", 52}, {"right_arrow_x", 56},     {"right_arrow_y", 60},
  };
};
static_assert(plovik::layout::fits(main_frame_layout::size, main_frame_layout::fields[15]));

}  // namespace menu2
