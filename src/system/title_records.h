// The record layouts of the title's item files (252 bytes a record) and
// animation files (48 bytes a record), read by the title and written by the
// content compiler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plib/record_layout.h"

struct title_item_layout {
  static constexpr size_t size = 252;
  using i32 = plovik::layout::field_t<int32_t>;
  using text = plovik::layout::text_field_t;
  static constexpr i32 id{"id", 0};
  // Normal, hovered and pressed picture names, 32 bytes apart.
  static constexpr text picture[3] = {{"normal", 4, 32}, {"hovered", 36, 32}, {"pressed", 68, 32}};
  static constexpr i32 layer{"layer", 100};
  static constexpr i32 flags{"flags", 104};
  static constexpr i32 columns{"columns", 108};
  static constexpr i32 rows{"rows", 112};
  static constexpr i32 max_cells{"max_cells", 116};
  static constexpr i32 layout{"layout", 120};
  static constexpr i32 cell_width{"cell_width", 124};
  static constexpr i32 cell_height{"cell_height", 128};
  static constexpr i32 step_x{"step_x", 132};
  static constexpr i32 step_y{"step_y", 136};
  static constexpr i32 x{"x", 140};
  static constexpr i32 y{"y", 144};
  // Source origin x and y of each look: element 2k is x, 2k + 1 is y.
  static constexpr i32 source{"source", 148, 6};
  static constexpr text script{"script", 172, 32};
  static constexpr text label{"label", 204, 32};
  static constexpr i32 result{"result", 236};
  static constexpr i32 right_value{"right_value", 240};
  static constexpr i32 name_tie{"name_tie", 244};
  static constexpr i32 page{"page", 248};
};
static_assert(plovik::layout::fits(title_item_layout::size, title_item_layout::picture[2],
                                   title_item_layout::source, title_item_layout::label,
                                   title_item_layout::page));

struct title_animation_layout {
  static constexpr size_t size = 48;
  using i32 = plovik::layout::field_t<int32_t>;
  using f32 = plovik::layout::field_t<float>;
  static constexpr i32 item_id{"item_id", 0};
  static constexpr i32 flags{"flags", 4};
  static constexpr f32 start{"start", 8};
  static constexpr f32 duration{"duration", 12};
  static constexpr f32 elapsed{"elapsed", 16};
  static constexpr i32 kind{"kind", 20};
  static constexpr i32 easing{"easing", 24};
  static constexpr i32 reverse{"reverse", 28};
  static constexpr f32 value{"value", 32, 4};
};
static_assert(plovik::layout::fits(title_animation_layout::size, title_animation_layout::value));
