/*
 * Prepares and draws the panel's grid lines, and shapes the cell cursor's outline. Rebuild turns
 * the layout into a vertex list that Draw submits on top of the standard frame, so a changed list
 * needs a new Rebuild before it shows.
 */
#include "core/graphic/graphic_device.h"
#include "menu2/render_guards.h"
#include "system/saveload/save_load_menu.h"

using menu2::colored_vertex_t;

save_load_menu_t::frame_appearance_t::frame_appearance_t(const save_load_layout_t& layout, int32_t page_count,
                                                         D3DCOLOR color)
    : CStandardFrameAppearance(layout.panel.width, layout.panel.height),
      layout_(layout),
      page_count_(page_count),
      color_(color) {}

void save_load_menu_t::frame_appearance_t::Rebuild() {
  CStandardFrameAppearance::Rebuild();
  // Cleared so that repeated rebuilds do not pile up lines.
  lines_.clear();
  const auto add = [this](double x0, double y0, double x1, double y1) {
    lines_.push_back({static_cast<float>(x0), static_cast<float>(y0), 0.0f, 1.0f, color_});
    lines_.push_back({static_cast<float>(x1), static_cast<float>(y1), 0.0f, 1.0f, color_});
  };
  const auto whole = [](double v) { return static_cast<double>(static_cast<int32_t>(v)); };
  const save_load_rect_t& g = layout_.grid;
  const double middle = whole(g.left + g.width / 2.0 + 0.5);
  add(middle, whole(g.top + 0.5), middle, whole(g.top + g.height + 0.5));
  // Only the top edge of each row is added; the grid's bottom edge gets no line here.
  for (int32_t row = 0; row < 5; ++row) {
    const double y = whole(g.top + row * layout_.cell_height + 0.5);
    add(whole(g.left) + 1.0, y, whole(g.left + g.width), y);
  }
  const save_load_rect_t& t = layout_.tab_bar;
  for (int32_t tab = 0; tab < page_count_; ++tab) {
    const double x = whole(t.left + tab * layout_.tab_width + 0.5);
    add(x, whole(t.top) + 1.0, x, whole(t.top + 24.0 * layout_.unit));
  }
}

void save_load_menu_t::frame_appearance_t::Draw(const menu2::SDrawContext& context) {
  CStandardFrameAppearance::Draw(context);
  IDirect3DDevice9* device = plovik::graphic::device();
  // Before the first Rebuild the list is empty, and just the standard frame is drawn.
  if (!device || lines_.empty()) return;
  menu2::fvf_guard_t fvf(menu2::kColoredFvf);
  menu2::texture_guard_t no_texture(static_cast<IDirect3DBaseTexture9*>(nullptr));
  // Two vertices make one line: ten pages give 1 + 5 + 10 = 16 lines from 32 vertices.
  device->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<UINT>(lines_.size() / 2), lines_.data(),
                          sizeof(colored_vertex_t));
}

void save_load_menu_t::cursor_appearance_t::Rebuild() {
  // The size is rounded, then pulled in by half a pixel: a width of 450 gives an outline from 0.5
  // to 449.5.
  const float r = static_cast<int32_t>(width + 0.5f) - 0.5f;
  const float b = static_cast<int32_t>(height + 0.5f) - 0.5f;
  const float corners[4][2] = {{0.5f, 0.5f}, {r, 0.5f}, {r, b}, {0.5f, b}};
  for (int i = 0; i < 4; ++i) {
    positions[i][0] = corners[i][0];
    positions[i][1] = corners[i][1];
  }
}
