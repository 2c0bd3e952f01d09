/*
 * Computes the menu's geometry from the back-buffer size and the image sizes in one pass. Later
 * values build on earlier ones: scale and unit first, then fonts and cells, the panel, and the
 * widgets placed around the panel, so the order of the steps matters.
 */
#include "system/saveload/save_load_layout.h"

#include <algorithm>

namespace {

// Cuts toward zero, so adding 0.5 rounds to nearest only for values that are not negative: -2.2 +
// 0.5 gives -1.
float truncated(double value) { return static_cast<float>(static_cast<int32_t>(value)); }

}  // namespace

double SaveLoadSceneScale(float width, float height) {
  return std::min(static_cast<double>(width) / 1280.0, static_cast<double>(height) / 720.0);
}

float SaveLoadUnits(double value, double unit) { return truncated(value * unit + 0.5); }

save_load_layout_t MakeSaveLoadLayout(const save_load_layout_input_t& in) {
  save_load_layout_t l;
  // The smaller ratio wins and the spare space is split evenly: 1280 x 1024 gives scale 1, unit
  // 1.25 and a scene top of 152.
  const double s = SaveLoadSceneScale(in.width, in.height);
  const double u = 1.25 * s;
  l.scale = s;
  l.unit = u;
  const double left = (in.width - 1280.0 * s) * 0.5;
  const double top = (in.height - 720.0 * s) * 0.5;
  l.scene_left = static_cast<float>(left);
  l.scene_top = static_cast<float>(top);

  l.font15 = static_cast<int32_t>(SaveLoadUnits(15, u));
  l.font12 = static_cast<int32_t>(SaveLoadUnits(12, u));
  l.prompt_font = static_cast<int32_t>(SaveLoadUnits(22, u));
  l.tab_font = static_cast<int32_t>(SaveLoadUnits(16, u));
  l.bar_font = static_cast<int32_t>(SaveLoadUnits(18, u));

  l.cell_width = SaveLoadUnits(360, u);
  l.cell_height = SaveLoadUnits(88, u);
  // Rounded as a whole, not summed from cells: at 800 x 600 a cell is 69 high, but the grid is
  // 344, not 345.
  l.grid_width = SaveLoadUnits(2 * 360, u);
  l.grid_height = SaveLoadUnits(5 * 88, u);
  l.tab_height = SaveLoadUnits(24, u);
  l.label_width = SaveLoadUnits(60, u);
  // At least one page, so the division below cannot be by zero.
  const int32_t pages = std::max(1, in.page_count);
  l.tab_width = truncated((l.grid_width - 60.0 * u) / pages);

  l.panel.width = l.grid_width;
  l.panel.height = l.grid_height + l.tab_height;
  // About two thirds of the spare width goes to the left: at unit 1.25, 1.25 * (1024 - 720) * 0.67
  // + 0.5 cuts to 255.
  l.panel.left = truncated(u * (1024.0 - l.panel.width / u) * 0.67 + left + 0.5);
  l.panel.top = truncated(0.5 * u * (576.0 - l.panel.height / u) + top + 12.0 * u + 0.5);

  l.tab_bar = {static_cast<float>(l.panel.left + 60.0 * u), static_cast<float>(l.panel.top - 4.0 * u),
               static_cast<float>(l.grid_width - 60.0 * u), static_cast<float>(24.0 * u)};
  l.grid = {l.panel.left, truncated(l.panel.top + 24.0 * u + 0.5), l.grid_width, l.grid_height};

  const double title_top = top + 16.0 * u;
  if (in.title_width > 0.0f && in.title_height > 0.0f) {
    l.title.width = static_cast<float>(in.title_width * s);
    l.title.height = static_cast<float>(in.title_height * s);
    const double centre = left + (l.panel.left - left) / 2.0;
    l.title.left = truncated(centre - l.title.width / 2.0 - in.frame_left_inset / 2.0 + 0.5);
    l.title.top = truncated(title_top + 0.5);
  }

  const double bar_glyphs = l.bar_font * 6.0;
  l.bar_x = truncated(l.panel.left - bar_glyphs / 2.0 - 67.2 - (u - 1.0) * 48.0 + 0.5);
  // Without a title image its height is still 0, and the bar starts level with the panel.
  l.bar_top = l.title.height > 0.0f
                  ? static_cast<float>(l.title.height + title_top + ((u - 1.0) * 2.5 + 1.0) * 32.0)
                  : l.panel.top;
  l.operation_bar.left = l.bar_x;
  l.operation_bar.height = truncated(3.0 * l.bar_font * 1.2 + 0.5);
  l.operation_bar.top = l.panel.bottom() - l.operation_bar.height;

  if (in.bin_width > 0.0f && in.bin_height > 0.0f) {
    l.bin.width = static_cast<float>(in.bin_width * s);
    l.bin.height = static_cast<float>(in.bin_height * s);
    l.bin.left = truncated(l.panel.right() + 16.0 + l.bin.width / 2.0);
    l.bin.top = truncated(truncated(l.panel.bottom() - (u - 1.0) * 32.0) - l.bin.height / 2.0);
  }

  l.prompt_center_x = static_cast<float>(in.width * 0.55);
  l.prompt_top = static_cast<float>(l.panel.top - l.prompt_font - (1.0 + (u - 1.0) * 0.5) * 36.0);

  const double h = l.cell_height;
  l.thumbnail_height = truncated(h * 0.85 + 0.5);
  l.thumbnail_width = truncated(h * 16.0 / 9.0 * 0.85 + 0.5);
  // Taken from the rounded height so the space above and below is equal: a cell of 110 gives a
  // thumbnail of 94 and a margin of 8.
  l.thumbnail_margin = static_cast<float>((h - l.thumbnail_height) / 2.0);
  return l;
}
