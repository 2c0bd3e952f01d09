// One slot cell of the save and load menus: what it shows (five text lines,
// the thumbnail, the style image), where each line sits in the cell, and how
// a cell is built from the slot table and the slot's thumbnail.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/win_rect.h"
#include "system/save/slot_file.h"
#include "system/saveload/save_load_layout.h"

class D3DTexture;

// Cell styles.
constexpr int32_t kCellPlain = 1;
constexpr int32_t kCellQuick = 4;
constexpr int32_t kCellNew = 5;

// Text lines of a cell.
enum save_load_line_t { kLineNumber = 0, kLineTitle, kLineCaption, kLineTime, kLineStyle, kLineCount };

struct save_load_cell_t {
  struct line_t {
    std::string text;
    float x = 0.0f, y = 0.0f;
  };
  bool valid = false;    // the slot holds a save
  bool enabled = false;  // acceptable in the current mode
  int32_t style = kCellPlain;
  int32_t slot = -1;
  std::array<line_t, kLineCount> lines;
  std::shared_ptr<D3DTexture> thumbnail;
  bool point_filter = false;
  std::shared_ptr<D3DTexture> style_image;
  // Where the cell was last drawn (back-buffer pixels).
  float drawn_left = 0.0f, drawn_top = 0.0f, drawn_width = 0.0f, drawn_height = 0.0f;
};

// What building a cell asks of its menu; tests put doubles in.
struct save_load_cell_source_t {
  // True when the slot holds a save; fills the header.
  std::function<bool(int32_t slot, SaveSlotHeader& header)> read_header;
  // Whether the cell may be decided in the current mode.
  std::function<bool(int32_t slot, const SaveSlotHeader& header, bool valid)> enabled;
  // LoadSlotThumbnail by default: 0 with a texture (one reference for the caller).
  std::function<int32_t(int32_t slot, D3DTexture** texture, bool* small, std::string* text)> load_thumbnail;
  // The measured size of a line's text in that line's font.
  std::function<SIZE(int32_t line, std::string_view text)> measure;
  // Shared images; null when missing.
  std::shared_ptr<D3DTexture> quick_image, new_image;
  // "thumbnail_empty": asked for on first need, then kept by the menu.
  std::function<std::shared_ptr<D3DTexture>()> empty_thumbnail;
};

// "%s %s" of the local date and time of a save time.
std::string FormatSaveTime(const FILETIME& time);

// The caption cut from its end, one character at a time (a double-byte
// character stays whole), until `measure` gives at most `max_width`.
std::string FitCaption(std::string_view caption, float max_width,
                       const std::function<float(std::string_view)>& measure);

// The position of a line in the cell, from the line's measured size.
void PlaceCellLine(const save_load_layout_t& layout, int32_t line, SIZE measured,
                   save_load_cell_t::line_t& out);

// The cell of a slot in the given style (kCellPlain, kCellQuick, kCellNew).
save_load_cell_t BuildSaveLoadCell(const save_load_layout_t& layout, int32_t slot, int32_t style,
                                   const save_load_cell_source_t& source);
