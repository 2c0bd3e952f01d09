// Grid menu cursor navigation (the scan over non-selectable items, moves by n
// cells with and without wrap-around, page sizes, keeping a margin around the
// cursor) and hit testing of cells, arrows and scroll bars.
#include <algorithm>
#include <cmath>

#include "app/app_globals.h"
#include "menu2/menu2.h"
#include "menu2/menu2_pointer.h"
#include "menu2/widgets.h"

namespace menu2 {

const cell_t& CMenu2::GetCursor() {
  UpdateGeometry();
  return cursor_;
}

// Clamps the cell into the grid, then looks for a selectable one if needed. Returns true only when
// the cursor really changed; on false no callback runs and the previous cursor stays as it was.
bool CMenu2::SetCursor(cell_t cell, bool keep_visible) {
  const int32_t rows = static_cast<int32_t>(GetRowCount());
  const int32_t columns = static_cast<int32_t>(columns_.size());
  cell.row = std::clamp(cell.row, 0, std::max(rows, 1) - 1);
  cell.column = std::clamp(cell.column, 0, std::max(columns, 1) - 1);

  if (!IsSelectable(cell)) {
    // Scan along rows unless only the column changed.
    const bool along_rows = cell.row != cursor_.row || cell.column == cursor_.column;
    // The reference lets one loop walk either coordinate. With the cursor on row 3 and row 5 not
    // selectable in a 7-row grid, it tries 6, turns at the edge and walks down towards 0; meeting
    // the other edge ends the search.
    int& pos = along_rows ? cell.row : cell.column;
    const int32_t limit = along_rows ? rows : columns;
    int step = along_rows ? (cell.row > cursor_.row ? 1 : -1) : (cell.column > cursor_.column ? 1 : -1);
    bool turned = false;
    for (;;) {
      pos += step;
      if (pos < 0 || pos >= limit) {
        if (turned) return false;
        turned = true;
        step = -step;
        continue;
      }
      if (IsSelectable(cell)) break;  // also a cell without an item
    }
  }

  if (cell == cursor_) return false;
  previous_cursor_ = cursor_;
  cursor_ = cell;
  dirty |= kDirtyCursor;
  TellCursorLook();
  if (on_cursor_moved) {
    // The callback gets a copy, because it may move the cursor again and a reference to cursor_
    // would change under it.
    const cell_t moved = cursor_;
    Hold([&] { on_cursor_moved(*this, moved); });
  }
  if (keep_visible) EnsureCursorVisible(cursor_);
  return true;
}

// Unlike SetCursor this never searches for a substitute: a cell outside the grid or not selectable
// is refused before anything changes. A move onto the cursor's own cell is accepted but not moved,
// which lets the sweeps below tell a valid target from a real change.
CMenu2::SMoveResult CMenu2::MoveCursorTo(cell_t cell, bool place_pointer, bool keep_screen_position,
                                         int end_scroll) {
  SMoveResult result;
  const int32_t rows = static_cast<int32_t>(GetRowCount());
  if (cell.column < 0 || cell.column >= static_cast<int32_t>(columns_.size())) return result;
  if (cell.row < 0 || (rows == 0 ? cell.row != 0 : cell.row >= rows)) return result;
  if (!IsSelectable(cell)) return result;
  result.accepted = true;

  if (keep_screen_position) {
    UpdateGeometry();
    const cell_t old = cursor_;
    result.moved = SetCursor(cell, false);
    const SGeometry& g = geometry_;
    // Scrolls by as many cells as the cursor moved, so it keeps its place on screen: from row 3 to
    // row 13 with cells 20 high, a requested offset of 40 becomes 240.
    SetScroll({g.requested_scroll.x + static_cast<float>(cell.column - old.column) * g.cell_width,
               g.requested_scroll.y + static_cast<float>(cell.row - old.row) * g.cell_height});
  } else {
    result.moved = SetCursor(cell, false);
  }

  if (end_scroll == kEndBottom || end_scroll == kEndTop) {
    UpdateGeometry();
    const SGeometry& g = geometry_;
    float target = 0.0f;
    if (end_scroll == kEndBottom) {
      const item_list_t* list = ListOf(current_column_);
      const float count = list ? static_cast<float>(list->size()) : 0.0f;
      target = (count - 1.0f) * g.cell_height;
    }
    SetScroll({g.requested_scroll.x, target});
  }
  EnsureCursorVisible(cursor_);
  // A placed pointer jumps onto the cursor whatever "CursorAutoMove" says: the
  // setting only decides whether the pointer follows on its own.
  if (place_pointer) MovePointerToCursor(true, true);
  return result;
}

namespace {

// Visits the coordinates a move tries, in order: `first` to `stop_a` by
// `step_a`, then `second` to `stop_b` by `step_b` (both inclusive, empty when
// the start lies beyond the stop); stops when `try_one` answers true. True
// when one did.
template <class F>
bool Sweep(int first, int stop_a, int step_a, int second, int stop_b, int step_b, F&& try_one) {
  for (int i = first; step_a > 0 ? i <= stop_a : i >= stop_a; i += step_a)
    if (try_one(i)) return true;
  for (int i = second; step_b > 0 ? i <= stop_b : i >= stop_b; i += step_b)
    if (try_one(i)) return true;
  return false;
}

}  // namespace

// Tries the cell n to the left, then those beyond it up to the edge, and last the nearer ones it
// jumped over: from column 5 with n = 2 the order is 3, 2, 1, 0, 4. to_end has no effect on
// horizontal moves.
bool CMenu2::MoveCursorLeft(int n, bool place_pointer, bool keep, bool to_end) {
  if (n < 0) return MoveCursorRight(-n, place_pointer, keep, to_end);
  if (n == 0) return false;
  const int c = cursor_.column;
  const int t = std::max(c - n, 0);
  bool moved = false;
  Sweep(t, 0, -1, t + 1, c - 1, 1, [&](int col) {
    // At column 0 the clamped target is the cursor's own cell; without this test it would be taken
    // as a valid target.
    if (col < 0 || col >= c) return false;
    const SMoveResult r = MoveCursorTo({col, cursor_.row}, place_pointer, keep, kEndNone);
    moved = r.moved;
    return r.accepted;
  });
  return moved;
}

bool CMenu2::MoveCursorRight(int n, bool place_pointer, bool keep, bool to_end) {
  if (n < 0) return MoveCursorLeft(-n, place_pointer, keep, to_end);
  if (n == 0) return false;
  const int c = cursor_.column;
  const int last = static_cast<int>(columns_.size()) - 1;
  const int t = std::min(c + n, last);
  bool moved = false;
  Sweep(t, last, 1, t - 1, c + 1, -1, [&](int col) {
    if (col <= c || col > last) return false;
    const SMoveResult r = MoveCursorTo({col, cursor_.row}, place_pointer, keep, kEndNone);
    moved = r.moved;
    return r.accepted;
  });
  return moved;
}

// Also true when no row lies that way, as with from = -1 above row 0. An empty slot counts as
// selectable and so gives false.
bool CMenu2::EveryRowNotSelectable(int column, int from, int step) const {
  const int rows = static_cast<int>(GetRowCount());
  for (int r = from; r >= 0 && r < rows; r += step) {
    const CMenu2Item* item = GetItem({column, r});
    if (!item || (item->flags & kItemNotSelectable) == 0) return false;
  }
  return true;
}

void CMenu2::ScrollToEnd(bool bottom, bool place_pointer) {
  UpdateGeometry();
  const SGeometry& g = geometry_;
  SetScroll({g.requested_scroll.x, bottom ? g.content.y - g.view.y : 0.0f});
  EnsureCursorVisible(cursor_);
  if (place_pointer) MovePointerToCursor(true, true);
}

// Rows are tried in the manner of MoveCursorLeft: from row 5 with n = 3 the order is 2, 1, 0, 3,
// 4. When none takes the cursor, to_end may still scroll the view, but the result stays false.
bool CMenu2::MoveCursorUp(int n, bool place_pointer, bool keep, bool to_end) {
  if (n < 0) return MoveCursorDown(-n, place_pointer, keep, to_end);
  if (n == 0) return false;
  const int r = cursor_.row;
  const int t = std::max(r - n, 0);
  bool moved = false;
  const bool accepted = Sweep(t, 0, -1, t + 1, r - 1, 1, [&](int row) {
    if (row < 0 || row >= r) return false;
    const SMoveResult m = MoveCursorTo({cursor_.column, row}, place_pointer, keep, kEndNone);
    moved = m.moved;
    return m.accepted;
  });
  if (accepted) return moved;
  UpdateGeometry();
  // Brings rows into view that the cursor cannot enter: with rows 0 and 1 not selectable and the
  // cursor on row 2, a further move up scrolls to the top.
  if (to_end && geometry_.requested_scroll.y > 0.0f && EveryRowNotSelectable(cursor_.column, r - 1, -1))
    ScrollToEnd(false, place_pointer);
  return false;
}

bool CMenu2::MoveCursorDown(int n, bool place_pointer, bool keep, bool to_end) {
  if (n < 0) return MoveCursorUp(-n, place_pointer, keep, to_end);
  if (n == 0) return false;
  const int r = cursor_.row;
  const int last = static_cast<int>(GetRowCount()) - 1;
  const int t = std::min(r + n, last);
  bool moved = false;
  const bool accepted = Sweep(t, last, 1, t - 1, r + 1, -1, [&](int row) {
    if (row <= r || row > last) return false;
    const SMoveResult m = MoveCursorTo({cursor_.column, row}, place_pointer, keep, kEndNone);
    moved = m.moved;
    return m.accepted;
  });
  if (accepted) return moved;
  UpdateGeometry();
  const SGeometry& g = geometry_;
  if (to_end && g.requested_scroll.y < g.content.y - g.view.y && g.can_scroll_y &&
      EveryRowNotSelectable(cursor_.column, r + 1, 1))
    ScrollToEnd(true, place_pointer);
  return false;
}

// With wrapping on, the target is not clamped: a step past column 0 starts again at the last
// column and drops the remainder, so from column 1 of 6 with n = 3 the order is 5, 4, 3, 2.
bool CMenu2::MoveCursorLeftWrap(int n, bool place_pointer, bool keep, bool to_end) {
  if (!options_.wrap_horizontal) return MoveCursorLeft(n, place_pointer, keep, to_end);
  if (n < 0) return MoveCursorRightWrap(-n, place_pointer, keep, to_end);
  if (n == 0) return false;
  const int c = cursor_.column;
  const int last = static_cast<int>(columns_.size()) - 1;
  bool moved = false;
  // Columns between target and cursor are not tried, unlike in MoveCursorLeft: from column 3 of 6
  // with n = 2 the order is 1, 0, 5, 4.
  Sweep(c - n, 0, -1, last, c + 1, -1, [&](int col) {
    if (col < 0 || col > last || col == c) return false;
    const SMoveResult m = MoveCursorTo({col, cursor_.row}, place_pointer, keep, kEndNone);
    moved = m.moved;
    return m.accepted;
  });
  return moved;
}

bool CMenu2::MoveCursorRightWrap(int n, bool place_pointer, bool keep, bool to_end) {
  if (!options_.wrap_horizontal) return MoveCursorRight(n, place_pointer, keep, to_end);
  if (n < 0) return MoveCursorLeftWrap(-n, place_pointer, keep, to_end);
  if (n == 0) return false;
  const int c = cursor_.column;
  const int last = static_cast<int>(columns_.size()) - 1;
  bool moved = false;
  Sweep(c + n, last, 1, 0, c - 1, 1, [&](int col) {
    if (col < 0 || col > last || col == c) return false;
    const SMoveResult m = MoveCursorTo({col, cursor_.row}, place_pointer, keep, kEndNone);
    moved = m.moved;
    return m.accepted;
  });
  return moved;
}

bool CMenu2::MoveCursorUpWrap(int n, bool place_pointer, bool keep, bool to_end) {
  if (!options_.wrap_vertical) return MoveCursorUp(n, place_pointer, keep, to_end);
  if (n < 0) return MoveCursorDownWrap(-n, place_pointer, keep, to_end);
  if (n == 0) return false;
  const int r = cursor_.row;
  const int last = static_cast<int>(GetRowCount()) - 1;
  bool moved = false;
  // Rows above first; the wrapped ones scroll the view to the bottom.
  Sweep(r - n, 0, -1, last, r + 1, -1, [&](int row) {
    if (row < 0 || row > last || row == r) return false;
    // A row below the old one can only come from the wrapped range. The bottom scroll helps to
    // show rows after the landing row that cannot take the cursor.
    const SMoveResult m =
        MoveCursorTo({cursor_.column, row}, place_pointer, keep, row > r ? kEndBottom : kEndNone);
    moved = m.moved;
    return m.accepted;
  });
  return moved;
}

bool CMenu2::MoveCursorDownWrap(int n, bool place_pointer, bool keep, bool to_end) {
  if (!options_.wrap_vertical) return MoveCursorDown(n, place_pointer, keep, to_end);
  if (n < 0) return MoveCursorUpWrap(-n, place_pointer, keep, to_end);
  if (n == 0) return false;
  const int r = cursor_.row;
  const int last = static_cast<int>(GetRowCount()) - 1;
  bool moved = false;
  Sweep(r + n, last, 1, 0, r - 1, 1, [&](int row) {
    if (row < 0 || row > last || row == r) return false;
    // From row 8 of 10 with n = 5 the target 13 is past the end, so the order is 0, 1 and on up to
    // 7, with the view sent to offset 0.
    const SMoveResult m =
        MoveCursorTo({cursor_.column, row}, place_pointer, keep, row < r ? kEndTop : kEndNone);
    moved = m.moved;
    return m.accepted;
  });
  return moved;
}

// The sign of n picks the side: -2 goes left by 2. Wrapping needs both the caller's consent and
// the menu's option. Here keep comes before place_pointer, the reverse of the moves it calls, and
// the compiler accepts swapped bools.
bool CMenu2::MoveCursorHorizontally(int n, bool keep, bool wrap_allowed, bool place_pointer, bool to_end) {
  const bool wrap = wrap_allowed && options_.wrap_horizontal;
  if (n < 0)
    return wrap ? MoveCursorLeftWrap(-n, place_pointer, keep, to_end)
                : MoveCursorLeft(-n, place_pointer, keep, to_end);
  return wrap ? MoveCursorRightWrap(n, place_pointer, keep, to_end)
              : MoveCursorRight(n, place_pointer, keep, to_end);
}

bool CMenu2::MoveCursorVertically(int n, bool keep, bool wrap_allowed, bool place_pointer, bool to_end) {
  const bool wrap = wrap_allowed && options_.wrap_vertical;
  if (n < 0)
    return wrap ? MoveCursorUpWrap(-n, place_pointer, keep, to_end)
                : MoveCursorUp(-n, place_pointer, keep, to_end);
  return wrap ? MoveCursorDownWrap(n, place_pointer, keep, to_end)
              : MoveCursorDown(n, place_pointer, keep, to_end);
}

// Scrolls the view along to hold the cursor's place on screen, and never wraps, even with the
// option on.
bool CMenu2::MoveCursorByColumns(int n, bool place_pointer) {
  return n < 0 ? MoveCursorLeft(-n, place_pointer, true, false)
               : MoveCursorRight(n, place_pointer, true, false);
}

bool CMenu2::MoveCursorByRows(int n, bool place_pointer) {
  return n < 0 ? MoveCursorUp(-n, place_pointer, true, false) : MoveCursorDown(n, place_pointer, true, false);
}

GridT<int, int> CMenu2::GetPageSize() {
  const SGeometry& g = GetGeometry();
  // Cells without size (a font without height) page by one.
  const auto fit = [](int setting, float view, float cell) {
    if (setting > 0) return setting;
    // Counts whole cells only: a view of 205 with cells of 20 gives 10, and a view of 15 gives 0,
    // raised to 1.
    return cell > 0.0f ? std::max(1, static_cast<int>(std::trunc(view / cell))) : 1;
  };
  return {fit(page_columns_, g.view.x, g.cell_width), fit(page_rows_, g.view.y, g.cell_height)};
}

// margin is a share of the view's size. The cell is first brought into view; if its left or top
// edge then lies in the border strip, the view jumps by half its size. The result compares the
// requested scroll at the end with that at the start, whichever step changed it.
bool CMenu2::EnsureCellMargin(const cell_t& cell, float margin) {
  UpdateGeometry();
  const D3DXVECTOR2 before = geometry_.requested_scroll;
  EnsureCursorVisible(cell);
  UpdateGeometry();
  const SGeometry& g = geometry_;
  const float mx = g.view.x * margin;
  const float my = g.view.y * margin;
  const D3DXVECTOR2 s = g.shown_scroll;
  const auto direction = [](float edge, float m, float view) {
    return edge < m ? -0.5f : edge > view - m ? 0.5f : 0.0f;
  };
  const float dx = direction(static_cast<float>(cell.column) * g.cell_width - s.x, mx, g.view.x);
  const float dy = direction(static_cast<float>(cell.row) * g.cell_height - s.y, my, g.view.y);
  if (dx != 0.0f || dy != 0.0f) {
    const auto moved = [](float offset, float d, float view, float size) {
      if (d == 0.0f || size <= 0.0f) return offset;
      // Works in units of cells, then cuts to whole pixels: offset 180 plus half a view of 200 is
      // 280, or 14 cells of 20.
      return std::trunc(static_cast<float>(RoundAway((offset + d * view) / size)) * size);
    };
    SetScroll({moved(s.x, dx, g.view.x, g.cell_width), moved(s.y, dy, g.view.y, g.cell_height)});
    EnsureCursorVisible(cell);
  }
  const D3DXVECTOR2& after = geometry_.requested_scroll;
  return after.x != before.x || after.y != before.y;
}

cell_t CMenu2::HitTest(POINT point, bool report_outside) {
  // While the pointer glides to a target nothing is hit, so the cells it crosses on its way are
  // not picked up.
  if (AppSettings.CursorAutoMove && PointerGlideTarget.set()) {
    GetRootWidgets().force_mouse_event = true;
    return {kHitNothing, 0};
  }
  UpdateGeometry();
  const SGeometry& g = geometry_;
  const auto px = static_cast<float>(point.x);
  const auto py = static_cast<float>(point.y);
  const SRectF& v = g.view_rect;
  if (v.left <= px && px < v.right && v.top <= py && py < v.bottom && g.cell_width > 0.0f &&
      g.cell_height > 0.0f) {
    // Counts from first_cell, the screen position of the first visible cell: with first_column 2
    // at x = 90 and cells 50 wide, px = 145 gives floor(1.1) = 1 and so column 3.
    cell_t cell{g.first_column + static_cast<int>(std::floor((px - g.first_cell.x) / g.cell_width)),
                g.first_row + static_cast<int>(std::floor((py - g.first_cell.y) / g.cell_height))};
    if (cell.column >= 0 && cell.row >= 0 && cell.column < g.columns && cell.row < g.rows) {
      if (!hit_filter) return cell;
      const SRectF rect = GetCellRect(cell);
      bool accepted = false;
      // The filter gets the cell by reference and may swap it for another, which is returned as it
      // stands. A refusal does not end the test: the arrows and bars are still tried.
      Hold([&] { accepted = hit_filter(*this, cell, rect, point); });
      if (accepted) return cell;
    }
  }
  UpdateChrome();
  for (int i = 0; i < 4; ++i) {
    const SChrome<CButtonAppearance>& arrow = arrows_[i];
    // The negative column tells callers that this is no cell. Arrows are tested before bars, so
    // they win where both would answer.
    if (arrow.visible && arrow.look && arrow.look->HitTest(px, py, arrow.context)) return {kHitArrow, i};
  }
  for (int i = 0; i < 2; ++i) {
    const SChrome<CStandardScrollBarAppearance>& bar = bars_[i];
    if (!bar.visible || !bar.look) continue;
    if (bar.look->HitThumb(px, py, bar.context)) return {kHitThumb, i};
    if (bar.look->HitAfterThumb(px, py, bar.context)) return {kHitAfterThumb, i};
    if (bar.look->HitBeforeThumb(px, py, bar.context)) return {kHitBeforeThumb, i};
  }
  return {report_outside ? kHitOutside : kHitNothing, 0};
}

}  // namespace menu2
