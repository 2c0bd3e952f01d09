// Grid menu drawing: the before and after callbacks, frame, scroll bars and
// arrows, then (outside the stencil pass) the cursor, the visible cells, the
// fixed column and the header row, each clipped to its strip.
#include "framework/graphics/font/d3d_font.h"
#include "menu2/menu2.h"
#include "menu2/menu2_clip.h"
#include "menu2/render_guards.h"

namespace menu2 {

// Runs in both passes. The frame comes first, so bars and arrows lie over it. The alpha reference
// of 128 holds until the method returns.
void CMenu2::DrawChrome(bool stencil_pass) {
  render_state_guard_t alpha_ref(D3DRS_ALPHAREF, 128);
  if (options_.frame_shown && frame_look_) {
    // The stencil pass only shapes the stencil: no blur behind the frame.
    if (stencil_pass) ++frame_look_->blur_suppressed;
    DrawAppearance(*frame_look_, frame_context_);
    // blur_suppressed is a counter, so the increment above needs this decrement; without it the
    // blur would stay off in later passes.
    if (stencil_pass) --frame_look_->blur_suppressed;
  }
  if (!options_.scroll_bars_shown && !options_.arrows_shown) return;
  // At a scale of exactly 1, point sampling keeps the edges sharp; any other scale needs linear
  // filtering to look smooth.
  filter_guard_t filter(frame_scale_ == 1.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR);
  for (SChrome<CStandardScrollBarAppearance>& bar : bars_)
    if (bar.visible && bar.look) DrawAppearance(*bar.look, bar.context);
  for (int i : {1, 3, 0, 2}) {  // left, right, up, down
    SChrome<CButtonAppearance>& arrow = arrows_[i];
    if (arrow.visible && arrow.look) DrawAppearance(*arrow.look, arrow.context);
  }
}

// The cursor is drawn before the cells, so their content appears on top of it. UpdateGeometry must
// run before g is read, since the clips, first cell and last pixel come from it.
void CMenu2::DrawCells() {
  D3DFont* font = GetFont();
  if (!font) return;
  texture_guard_t texture;
  CClipScope clip;
  UpdateGeometry();
  const SGeometry& g = geometry_;
  clip.Set(g.clip_cells);

  if (cursor_look_ && cursor_visible_now_ && cursor_.column >= g.first_column && cursor_.row >= g.first_row &&
      cursor_position_.x < g.last_pixel.x && cursor_position_.y < g.last_pixel.y) {
    const bool whole_row = options_.cursor_whole_row;
    // The flag is cleared here only when the cursor is really drawn. A geometry change while it is
    // scrolled out of view stays pending and resizes the look on its return.
    if (dirty & kDirtyGeometryChanged) {
      dirty &= ~kDirtyGeometryChanged;
      cursor_look_->SetSize(whole_row ? g.last_pixel.x - g.first_cell.x : g.cell_width, g.cell_height);
    }
    DrawAppearance(*cursor_look_,
                   SDrawContext(whole_row ? g.first_cell.x : cursor_position_.x, cursor_position_.y));
  }

  const int32_t state = GetState();
  CMenu2Item::SDrawParam p;
  p.font = font;
  p.state = state;
  p.clip = &clip;
  if (item_draw) {
    render_state_guard_t z_write(D3DRS_ZWRITEENABLE, FALSE);
    render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, TRUE);
    render_state_guard_t alpha_func(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // Only pixels with zero alpha are dropped here, so soft edges survive, unlike with the
    // threshold of 128 in DrawChrome.
    render_state_guard_t alpha_ref(D3DRS_ALPHAREF, 0);
    // Index walks: a callback may change the columns.
    for (int32_t column = g.first_column; column < static_cast<int32_t>(columns_.size()); ++column) {
      // With first_column 2 and a cell width of 50, column 4 starts 100 pixels right of
      // first_cell.x.
      const float cx = g.first_cell.x + static_cast<float>(column - g.first_column) * g.cell_width;
      if (!(cx < g.last_pixel.x)) break;
      for (int32_t row = g.first_row;; ++row) {
        // Checked again for each row, and items fetched again, because item_draw for the row above
        // may have removed or moved columns.
        if (column >= static_cast<int32_t>(columns_.size())) break;
        const item_list_t& items = columns_[static_cast<size_t>(column)].items;
        if (row >= static_cast<int32_t>(items.size())) break;
        const float cy = g.first_cell.y + static_cast<float>(row - g.first_row) * g.cell_height;
        if (!(cy < g.last_pixel.y)) break;
        const CMenu2Item* item = items[static_cast<size_t>(row)].get();
        if (!item) continue;  // an empty slot
        p.item = item;
        p.column = column;
        p.row = row;
        p.x = cx;
        p.y = cy;
        p.width = g.cell_width;
        p.height = g.cell_height;
        item_draw(*this, p);
      }
    }

    // The sign test comes first because a negative row cast to size_t would become a huge index.
    const bool fixed_item = g.first_row >= 0 && static_cast<size_t>(g.first_row) < fixed_column_.size() &&
                            fixed_column_[static_cast<size_t>(g.first_row)];
    if (g.fixed_width != 0.0f && g.cell_width > 0.0f && fixed_item) {
      clip.Set(g.clip_fixed);
      for (int32_t row = g.first_row; row < static_cast<int32_t>(fixed_column_.size()); ++row) {
        const float cy = g.first_cell.y + static_cast<float>(row - g.first_row) * g.cell_height;
        if (!(cy < g.last_pixel.y)) break;
        const CMenu2Item* item = fixed_column_[static_cast<size_t>(row)].get();
        if (!item) continue;
        p.item = item;
        // A column of -1 tells item_draw that this is the fixed column; the header uses a row of
        // -1 in the same way. Its x is the menu's own, so it scrolls only vertically.
        p.column = -1;
        p.row = row;
        p.x = x;
        p.y = cy;
        p.width = g.fixed_width;
        p.height = g.cell_height;
        item_draw(*this, p);
      }
    }

    if (g.header_height != 0.0f && g.cell_height > 0.0f) {
      clip.Set(g.clip_header);
      for (int32_t column = g.first_column; column < static_cast<int32_t>(columns_.size()); ++column) {
        const float cx = g.first_cell.x + static_cast<float>(column - g.first_column) * g.cell_width;
        if (!(cx < g.last_pixel.x)) break;
        p.item = &columns_[static_cast<size_t>(column)].header;
        p.column = column;
        p.row = -1;
        p.x = cx;
        p.y = y;
        p.width = g.cell_width;
        p.height = g.header_height;
        item_draw(*this, p);
      }
    }
  }
}

void CMenu2::OnDraw(bool stencil_pass) {
  // Callbacks may drop the owner's last reference.
  const std::shared_ptr<CWidget> self = weak_from_this().lock();
  if (before_draw) {
    AutoSize();
    UpdateChrome();
    bool go_on = true;
    {
      texture_guard_t texture;
      go_on = before_draw(*this, stencil_pass);
    }
    // A refusal skips everything that follows, after_draw included.
    if (!go_on) return;
  }
  // Laid out a second time because before_draw may have changed the menu since the first layout.
  AutoSize();
  UpdateChrome();
  DrawChrome(stencil_pass);
  if (!stencil_pass) DrawCells();
  if (after_draw) {
    texture_guard_t texture;
    after_draw(*this, stencil_pass);
  }
}

}  // namespace menu2
