// The framed tables beside the valet balloon: what each youkon level of a
// valet does and which skill each youriki rank brings, marking what a planned
// change adds or removes. A table is a CBalloon drawn in screen pixels; it
// stays while its handle lives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/win_rect.h"
#include "plib/basic_string.h"

class CBalloon;
class D3DFont;

namespace plovik::camp {

// One cell: its text (inline codes allowed), its measured width, where it
// sits in its column (-1 left, 0 centre, 1 right) and whether the cell gap
// follows it.
struct figure_cell_t {
  string_t text;
  int32_t width = 0;
  int32_t alignment = -1;
  int32_t gap_after = 0;
};

// A line: columnar lines share the table's column widths, others give each
// cell its own text's width.
struct figure_line_t {
  std::vector<figure_cell_t> cells;
  uint32_t colour = 0xFF000000u;
  int32_t height = 0;
  bool columnar = false;
};

class figure_panel_t {
 public:
  // The width of a text as the panel's font draws it.
  using measure_fn = std::function<int32_t(const string_t& text)>;
  // Draws one cell's text at (x, y) in `colour`.
  using draw_fn = std::function<void(int32_t x, int32_t y, const string_t& text, uint32_t colour)>;

  static constexpr uint32_t kTitleColour = 0xFF3F7F3Fu;
  static constexpr uint32_t kBlack = 0xFF000000u;
  static constexpr uint32_t kGrey = 0xFFA0A0A0u;
  static constexpr uint32_t kBlue = 0xFF3F7FFFu;
  static constexpr uint32_t kRed = 0xFFFF3F3Fu;

  // The sizes for a screen scale; no font.
  explicit figure_panel_t(double scale);
  ~figure_panel_t();
  figure_panel_t(const figure_panel_t&) = delete;
  figure_panel_t& operator=(const figure_panel_t&) = delete;

  // Makes the panel's font (false when it cannot be had).
  bool make_font();

  int32_t title_height() const { return line_height * 5 / 4; }
  void add_title(const string_t& text, int32_t height);
  void add_level(int32_t level, const string_t& effect, uint32_t colour);
  void add_rank(const figure_cell_t& rank, const string_t& skill, uint32_t colour);

  // Measures every cell once and sizes the columns and the height.
  void layout(const measure_fn& measure);
  // The font's measure.
  void layout();
  // Draws the lines from the balloon's content origin.
  void draw(POINT origin, const draw_fn& draw) const;

  // The balloon's callback: 1 dims the frame while a notice or question is
  // open, 2 draws (dimmed likewise), 3 frees the panel.
  static int callback(CBalloon* balloon, int code, POINT* point, void* user_data);

  double scale;
  int32_t font_size;
  int32_t line_height;
  int32_t content_width;
  int32_t total_height = 0;
  int32_t margin;
  std::shared_ptr<D3DFont> font;
  std::vector<figure_line_t> lines;
  std::vector<int32_t> column_widths;
  bool dimmed = false;  // drawn dimmed in the current frame
};

// Where a table stands for a screen scale and scene rectangle.
POINT figure_position(double scale, const RECT& scene);

// The lines of the youkon table (see show_youkon_figure).
void add_youkon_lines(figure_panel_t& panel, int32_t valet_id, int32_t kind, const int32_t* values,
                      int32_t change);
// The lines of the youriki table (see show_youriki_figure).
void add_youriki_lines(figure_panel_t& panel, int32_t valet_id, int32_t added_ranks);

// The youkon levels of kind 1 to 3, or of all three for another `kind`;
// `values` is null or indexed 1 to 3 with the planned change per kind,
// `change` the sign of the change of the one kind. Empty when no lines.
std::shared_ptr<void> show_youkon_figure(int32_t valet_id, int32_t kind, const int32_t* values,
                                         int32_t change);
// The youriki ranks with `added_ranks` planned; empty for id 0 or a valet not
// in the valet map.
std::shared_ptr<void> show_youriki_figure(int32_t valet_id, int32_t added_ranks);

}  // namespace plovik::camp
