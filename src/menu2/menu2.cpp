// Grid menu: construction, the model, settings, automatic sizing, layout,
// scrolling, the cursor's screen position, chrome placement and moving the
// mouse pointer onto the cursor.
#include "menu2/menu2.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/app_globals.h"
#include "framework/graphics/font/d3d_font.h"
#include "menu2/main_frame.h"
#include "menu2/menu2_pointer.h"
#include "menu2/menu2_text.h"
#include "menu2/widgets.h"

namespace menu2 {

namespace {

// Sizes that are worked out rather than given.
bool Derived(float v) { return v <= 0.0f || CMenu2::IsAuto(v); }
// An automatic setting counts as nothing in sums.
float Given(float v) { return CMenu2::IsAuto(v) ? 0.0f : v; }
float Trunc(float v) { return std::trunc(v); }

// Exact comparison: even a tiny change counts as a change and marks the dependent parts dirty.
bool SameVector(const D3DXVECTOR2& a, const D3DXVECTOR2& b) { return a.x == b.x && a.y == b.y; }

// Clamps each edge on its own, so a rectangle wholly off the screen collapses to an empty one at
// the border: left -50 and right -10 both become 0.
SRectF ClampToScreen(SRectF r) {
  const auto w = static_cast<float>(ScreenWidth);
  const auto h = static_cast<float>(ScreenHeight);
  r.left = std::clamp(r.left, 0.0f, w);
  r.right = std::clamp(r.right, 0.0f, w);
  r.top = std::clamp(r.top, 0.0f, h);
  r.bottom = std::clamp(r.bottom, 0.0f, h);
  return r;
}

// Fills out with left, top, right and bottom as drawn at the origin, so differences between them
// give the scaled size.
void Bounds(const CButtonAppearance& look, float scale, float out[4]) {
  look.Bounds(out, SDrawContext(0.0f, 0.0f, scale));
}

}  // namespace

// Sets up one scrolling column and the standard looks, then marks everything dirty so that the
// first update computes the whole geometry and chrome.
CMenu2::CMenu2(D3DXVECTOR2 position, D3DXVECTOR2 size, decide_callback_t decide)
    : CWidget(position.x, position.y),
      on_decide(std::move(decide)),
      item_draw(&CMenu2Item::CDefaultDraw),
      balloon(&CMenu2Item::CDefaultBalloon),
      width_(size.x),
      height_(size.y) {
  takes_menu_focus_ = true;
  columns_.resize(1);
  frame_look_ = std::make_shared<CStandardFrameAppearance>(0.0f, 0.0f);
  cursor_look_ = std::make_shared<CStandardCursorAppearance>();
  const float margins[4] = {0.25f, 0.25f, 0.25f, 0.25f};
  for (int i = 0; i < 2; ++i) {
    // Bar 0 is the vertical one and bar 1 the horizontal one, as UpdateChrome places them.
    bars_[i].look = std::make_shared<CStandardScrollBarAppearance>(i, -2.0f, 0.0f, margins);
    // UpdateChrome gives the thumb position in thousandths of the travel, so the range must stay 0
    // to 1000.
    bars_[i].look->SetRange(0, 1000);
  }
  // The index is the direction: 0 up, 1 left, 2 down, 3 right, the same order as in UpdateChrome.
  for (int i = 0; i < 4; ++i) arrows_[i].look = std::make_shared<CStandardButtonAppearance>(i);
  dirty = 0xFFFFFFFFu;
}

// The callback runs first, while the items and headers still exist. The press is dropped before
// the items are destroyed.
CMenu2::~CMenu2() {
  if (on_destroyed) on_destroyed(*this);
  press_.reset();
  fixed_column_.clear();
  for (SColumn& column : columns_) {
    column.items.clear();
    column.header = CMenu2Item();
  }
  if (tooltip_id_ != 0) GetRootWidgets().HideBalloon(tooltip_id_);
}

// --- widget and advancable ---

bool CMenu2::OnPlacePointer(bool now, bool force) {
  MovePointerToCursor(now, force);
  return true;
}

// Leaving the front order drops a press in progress. The chrome is marked too, because arrows show
// only while the menu is in that order.
void CMenu2::OnFrontOrderChanged(bool in_front) {
  if (!in_front) press_.reset();
  dirty |= kDirtyCursor | kDirtyChrome;
  if (on_front_order_changed) Hold([&] { on_front_order_changed(*this, in_front); });
}

// The cursor is marked only on a real change, but the callback runs on every call.
void CMenu2::OnTopChanged(bool top) {
  if (top_ != top) dirty |= kDirtyCursor;
  top_ = top;
  if (on_top_changed) Hold([&] { on_top_changed(*this, top); });
}

void CMenu2::advance(double seconds) {
  if (on_advance) Hold([&] { on_advance(*this, seconds); });
}

// Gives 0 for the top menu, 1 for one in the front order below the top, and 2 for one outside that
// order.
int32_t CMenu2::GetState() const {
  if (!in_front_order) return 2;
  return top_ ? 0 : 1;
}

// --- model ---

bool CMenu2::SetColumnCount(size_t n) {
  if (n == 0) n = 1;
  // Refuses a count that would remove the current column: with column 2 current, at least three
  // columns must remain. The fixed column, -1, never blocks the change. Shrinking destroys the
  // items of the removed columns.
  if (current_column_ >= 0 && static_cast<size_t>(current_column_) >= n) return false;
  if (n == columns_.size()) return true;
  columns_.resize(n);
  dirty |= kDirtyLayout;
  return true;
}

bool CMenu2::SetColumnHeader(size_t i, const CMenu2Item& item) {
  return SetColumnHeader(i, CMenu2Item(item));
}

bool CMenu2::SetColumnHeader(size_t i, CMenu2Item&& item) {
  if (i >= columns_.size()) return false;
  CMenu2Item& header = columns_[i].header;
  // Compared before the move, which may empty the source. Only text and flags call for a new
  // layout; other differences are stored without one.
  const bool changed = header.text != item.text || header.flags != item.flags;
  header = std::move(item);
  if (changed) dirty |= kDirtyLayout;
  return true;
}

// Marks the layout up front because the caller may edit the header through the pointer. Edits
// belong before the next Layout, which clears that mark.
CMenu2Item* CMenu2::GetColumnHeader(size_t i) {
  if (i >= columns_.size()) return nullptr;
  dirty |= kDirtyLayout;
  return &columns_[i].header;
}

// -1 selects the fixed column, so it is a valid choice here and not an error.
bool CMenu2::SetCurrentColumn(int32_t column) {
  if (column < -1 || column >= static_cast<int32_t>(columns_.size())) return false;
  current_column_ = column;
  return true;
}

// Hands out a list the caller can change, so everything that depends on the items is marked
// beforehand, even if the caller only reads.
item_list_t& CMenu2::GetCurrentColumn() {
  dirty |= kDirtyLayout | kDirtyCursor | kDirtyGeometryChanged;
  return current_column_ < 0 ? fixed_column_ : columns_[static_cast<size_t>(current_column_)].items;
}

// Each item has its own allocation, so the returned pointer stays good while the list grows, until
// that item is removed.
CMenu2Item* CMenu2::AddItem(CMenu2Item item) {
  item_list_t& list = GetCurrentColumn();
  list.push_back(std::make_unique<CMenu2Item>(std::move(item)));
  return list.back().get();
}

const item_list_t* CMenu2::ListOf(int32_t column) const {
  if (column == -1) return &fixed_column_;
  if (column < 0 || column >= static_cast<int32_t>(columns_.size())) return nullptr;
  return &columns_[static_cast<size_t>(column)].items;
}

const item_list_t* CMenu2::GetColumnItems(int32_t column) const { return ListOf(column); }

// Null for a column or row out of range, and also for an empty slot inside a list.
const CMenu2Item* CMenu2::GetItem(const cell_t& cell) const {
  const item_list_t* list = ListOf(cell.column);
  if (!list || cell.row < 0 || static_cast<size_t>(cell.row) >= list->size()) return nullptr;
  return (*list)[static_cast<size_t>(cell.row)].get();
}

// The non-const form marks the cursor dirty even when it finds nothing. Code that only looks
// should use the const overload.
CMenu2Item* CMenu2::GetItem(const cell_t& cell) {
  dirty |= kDirtyCursor | kDirtyGeometryChanged;
  return const_cast<CMenu2Item*>(static_cast<const CMenu2&>(*this).GetItem(cell));
}

CMenu2Item* CMenu2::GetCursorItem() { return GetItem(cursor_); }

// The longest list decides, the fixed column included, so shorter columns simply have no items in
// the lower rows.
uint32_t CMenu2::GetRowCount() const {
  size_t rows = fixed_column_.size();
  for (const SColumn& column : columns_) rows = std::max(rows, column.items.size());
  return static_cast<uint32_t>(rows);
}

bool CMenu2::HasItem(const cell_t& cell) const { return GetItem(cell) != nullptr; }

// A cell without an item counts as selectable; only an item carrying the flag is refused.
bool CMenu2::IsSelectable(const cell_t& cell) const {
  const CMenu2Item* item = GetItem(cell);
  return !item || (item->flags & kItemNotSelectable) == 0;
}

bool CMenu2::HasFixedText() const {
  return std::any_of(fixed_column_.begin(), fixed_column_.end(),
                     [](const item_ptr_t& item) { return item && !item->text.empty(); });
}

bool CMenu2::HasHeaderText() const {
  return std::any_of(columns_.begin(), columns_.end(),
                     [](const SColumn& column) { return !column.header.text.empty(); });
}

// --- settings ---

void CMenu2::SetOptions(const SOptions& options) {
  // Worked out before the old options are overwritten. A snap change alters the shown scroll even
  // though the request stays the same, so it also needs kDirtyScroll.
  const bool snap_changed =
      options.snap_horizontal != options_.snap_horizontal || options.snap_vertical != options_.snap_vertical;
  options_ = options;
  dirty |= kDirtyFrame | kDirtyChrome | kDirtyCursor | kDirtyGeometryChanged;
  if (snap_changed) dirty |= kDirtyScroll;
}

// An automatic coordinate stays unresolved until AutoSize centres the menu on that axis.
void CMenu2::SetPosition(float px, float py) {
  if (px == x && py == y) return;
  x = px;
  y = py;
  dirty |= kDirtyPosition | kDirtyFrame;
}

void CMenu2::SetSize(float width, float height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  dirty |= kDirtyFrame | kDirtyLayout;
}

void CMenu2::SetCellSize(float width, float height) {
  if (width == cell_width_setting_ && height == cell_height_setting_) return;
  cell_width_setting_ = width;
  cell_height_setting_ = height;
  dirty |= kDirtyLayout;
}

void CMenu2::SetFixedColumnWidth(float width) {
  if (width == fixed_width_setting_) return;
  fixed_width_setting_ = width;
  dirty |= kDirtyFrame | kDirtyLayout;
}

void CMenu2::SetHeaderHeight(float height) {
  if (height == header_height_setting_) return;
  header_height_setting_ = height;
  dirty |= kDirtyFrame | kDirtyLayout;
}

// Sets no dirty bit, since neither Layout nor the chrome placement reads the page size.
void CMenu2::SetPageSize(int32_t columns, int32_t rows) {
  page_columns_ = columns;
  page_rows_ = rows;
}

// --- looks and font ---

void CMenu2::EnsureFont() const {
  if (font_ || font_failed_) return;
  text_engine_t& engine = TextEngine();
  // With no make_font installed the attempt counts as failed too. Text then measures zero wide and
  // LineHeight uses its fallback.
  if (engine.make_font) font_ = engine.make_font(20, 1);
  // One attempt per installed font; SetFont starts over.
  font_failed_ = !font_;
}

D3DFont* CMenu2::GetFont() const {
  EnsureFont();
  return font_.get();
}

void CMenu2::SetFont(std::shared_ptr<D3DFont> font) {
  if (font == font_) return;
  font_ = std::move(font);
  font_failed_ = false;
  dirty |= kDirtyLayout | kDirtyGeometryChanged;
}

void CMenu2::SetFrameAppearance(std::shared_ptr<CFrameAppearance> look) {
  if (look == frame_look_) return;
  frame_look_ = std::move(look);
  dirty |= kDirtyFrame | kDirtyChrome;
}

void CMenu2::SetCursorAppearance(std::shared_ptr<CCursorAppearance> look) {
  if (look == cursor_look_) return;
  cursor_look_ = std::move(look);
  // Marked before GetGeometry below, so the new look is sized from geometry that is up to date.
  dirty |= kDirtyCursor | kDirtyScroll | kDirtyGeometryChanged;
  if (!cursor_look_) return;
  const SGeometry& g = GetGeometry();
  // A whole-row cursor runs from the first visible cell to the last pixel of the view; otherwise
  // it is one cell wide.
  const float w = options_.cursor_whole_row ? g.last_pixel.x - g.first_cell.x : g.cell_width;
  cursor_look_->SetSize(w, g.cell_height);
  TellCursorLook();
}

// Takes the font height without its sign, adds a fifth for spacing and rounds to the nearest
// pixel: 18 gives 21.6, then 22. Without a font the height is 20, which gives 24.
float CMenu2::LineHeight() const {
  D3DFont* font = GetFont();
  const int32_t h = font ? std::abs(TextEngine().height(*font)) : 20;
  return Trunc(static_cast<float>(h) * 1.2f + 0.5f);
}

float CMenu2::MeasureWidth(const std::string& text) const {
  D3DFont* font = GetFont();
  if (!font || text.empty()) return 0.0f;
  return static_cast<float>(TextEngine().extent(*font, text.data(), text.data() + text.size()).cx);
}

// --- layout and scrolling ---

void CMenu2::AutoSize() {
  // Each automatic setting is resolved on its own; a given one stays.
  if (IsAuto(fixed_width_setting_)) {
    // The result replaces the automatic setting, so this runs once; items added later don't widen
    // the column unless the setting is made automatic again. Empty slots are skipped.
    float widest = 0.0f;
    for (const item_ptr_t& item : fixed_column_)
      if (item) widest = std::max(widest, MeasureWidth(item->text));
    if (widest != fixed_width_setting_) {
      fixed_width_setting_ = widest;
      dirty |= kDirtyFrame | kDirtyLayout;
    }
  }
  if (IsAuto(header_height_setting_)) {
    // Without any header text the height becomes 0, which Layout again treats as a size to derive.
    const float height = HasHeaderText() ? LineHeight() : 0.0f;
    if (height != header_height_setting_) {
      header_height_setting_ = height;
      dirty |= kDirtyFrame | kDirtyLayout;
    }
  }
  if (IsAuto(width_) || IsAuto(height_)) {
    const float line = LineHeight();
    if (IsAuto(width_)) {
      float widest = 0.0f;
      for (const SColumn& column : columns_) {
        widest = std::max(widest, MeasureWidth(column.header.text));
        for (const item_ptr_t& item : column.items)
          if (item) widest = std::max(widest, MeasureWidth(item->text));
      }
      // Adding 0.9 before truncating rounds up nearly every fraction: 150.2 becomes 151, so the
      // last glyph isn't cut off.
      width_ = Trunc(widest + Given(fixed_width_setting_) + 0.9f);
      dirty |= kDirtyFrame | kDirtyLayout;
    }
    if (IsAuto(height_)) {
      size_t longest = 0;
      for (const SColumn& column : columns_) longest = std::max(longest, column.items.size());
      // The fixed column counts as well, since it can be longer than each of the scrolling
      // columns.
      const float items =
          std::max(static_cast<float>(longest) * line, static_cast<float>(fixed_column_.size()) * line);
      height_ = Trunc(Given(header_height_setting_) + items + 0.9f);
      dirty |= kDirtyFrame | kDirtyLayout;
    }
  }
  if (IsAuto(x)) {
    // Must come after the width is resolved, because centring uses it: a width of 300 on a 1280
    // pixel screen gives 490.
    x = Trunc((static_cast<float>(ScreenWidth) - width_) * 0.5f + 0.5f);
    dirty |= kDirtyPosition | kDirtyFrame;
  }
  if (IsAuto(y)) {
    y = Trunc((static_cast<float>(ScreenHeight) - height_) * 0.5f + 0.5f);
    dirty |= kDirtyPosition | kDirtyFrame;
  }
}

void CMenu2::Layout() {
  // Cleared first; the comparison at the end sets the follow-up bits for whatever really changed.
  dirty &= ~kDirtyLayout;
  SGeometry& g = geometry_;
  const SGeometry old = g;
  g.rows = static_cast<int32_t>(GetRowCount());
  g.columns = static_cast<int32_t>(columns_.size());
  const float columns = static_cast<float>(g.columns);
  const float width = Given(width_);
  const float height = Given(height_);

  // Text in the fixed column makes it count as one more column when its width has to be derived.
  const float fixed_f = HasFixedText() ? 1.0f : 0.0f;
  if (Derived(fixed_width_setting_)) {
    // The fixed column shares the width equally with the others. A width of 400 with three columns
    // and fixed text gives cells of 100 and a fixed column of 100; without fixed text the cells
    // get 133.3 and the fixed column 0.
    g.cell_width = !Derived(cell_width_setting_) ? cell_width_setting_
                                                 : std::max(1.0f, width / std::max(columns + fixed_f, 1.0f));
    g.fixed_width = fixed_f * g.cell_width;
  } else {
    g.fixed_width = fixed_width_setting_;
    // A given fixed width is taken off first and the rest is divided: 400 less 40 leaves 360, or
    // 120 for each of three columns. The lower limit of 1 keeps the cell width positive.
    g.cell_width = !Derived(cell_width_setting_)
                       ? cell_width_setting_
                       : std::max(1.0f, std::max(width - g.fixed_width, 0.0f) / std::max(columns, 1.0f));
  }
  // The view is what remains beside the fixed column, never negative even if that column is wider
  // than the menu.
  g.view.x = std::max(width - g.fixed_width, 0.0f);

  g.cell_height = !Derived(cell_height_setting_) ? cell_height_setting_ : LineHeight();
  const float header_t = HasHeaderText() ? 1.0f : 0.0f;
  // A derived header is one cell high when some header has text, and takes no room otherwise.
  g.header_height = !Derived(header_height_setting_) ? header_height_setting_ : header_t * g.cell_height;
  g.view.y = std::max(height - g.header_height, 0.0f);

  g.header_cell = {g.cell_width, g.header_height};
  g.fixed_cell = {g.fixed_width, g.cell_height};
  // The content is never smaller than the view, so the scroll range, content less view, can't go
  // negative.
  g.content = {std::max(std::max(columns, 1.0f) * g.cell_width, g.view.x),
               std::max(std::max(static_cast<float>(g.rows), 1.0f) * g.cell_height, g.view.y)};
  // Truncated, so an overflow of less than one pixel from rounding doesn't turn scrolling on.
  g.can_scroll_x = Trunc(g.content.x - g.view.x) > 0.0f;
  g.can_scroll_y = Trunc(g.content.y - g.view.y) > 0.0f;

  dirty |= kDirtyGeometryChanged;
  const bool changed = old.rows != g.rows || old.columns != g.columns || old.cell_width != g.cell_width ||
                       old.cell_height != g.cell_height || old.fixed_width != g.fixed_width ||
                       old.header_height != g.header_height || !SameVector(old.content, g.content) ||
                       !SameVector(old.view, g.view);
  // UpdateGeometry tests these bits after Layout, so a change here is carried on to the scroll and
  // the cursor within the same call.
  if (changed) dirty |= kDirtyScroll | kDirtyCursor | kDirtyChrome;
}

void CMenu2::UpdateScroll() {
  if (dirty & kDirtyLayout) Layout();
  // The chrome stands at absolute screen positions, so a moved menu must place it again; noted
  // before the position bit is cleared below.
  if (dirty & kDirtyPosition) dirty |= kDirtyChrome;
  SGeometry& g = geometry_;
  // Re-apply the request: the content or the cell size may have changed.
  ApplyScroll(g.requested_scroll, true);
  // Cleared only after ApplyScroll, which sets kDirtyScroll itself when the shown scroll moves.
  dirty &= ~(kDirtyScroll | kDirtyPosition);

  // A font without height gives cells without height: nothing scrolls past
  // them, so the first cell stays the first visible one.
  const auto first = [](float shown, float cell, int32_t count) {
    // Rounds to the nearest cell, so a cell mostly scrolled out is not the first: with cells of
    // 20, a scroll of 45 gives index 2 and one of 50 gives 3.
    return cell > 0.0f ? std::min(count, static_cast<int32_t>(Trunc(shown / cell + 0.5f))) : 0;
  };
  g.first_column = first(g.shown_scroll.x, g.cell_width, g.columns);
  g.first_row = first(g.shown_scroll.y, g.cell_height, g.rows);
  const float width = Given(width_);
  const float height = Given(height_);
  g.view_rect = {x + g.fixed_width, y + g.header_height, x + width, y + height};
  g.last_pixel = {g.view_rect.left + g.view.x - 1.0f, g.view_rect.top + g.view.y - 1.0f};
  // Screen position of the cell at first_column and first_row. With cells of 20 and a scroll of
  // 45, row 2 starts 5 pixels above the view, as -45 + 40.
  const D3DXVECTOR2 first_cell{
      x + width - g.view.x - g.shown_scroll.x + static_cast<float>(g.first_column) * g.cell_width,
      y + height - g.view.y - g.shown_scroll.y + static_cast<float>(g.first_row) * g.cell_height};
  // Three separate strips for the cells, the fixed column and the headers, so that scrolled cells
  // don't draw over the other two.
  g.clip_cells = ClampToScreen(g.view_rect);
  g.clip_fixed = ClampToScreen({x, g.view_rect.top, g.view_rect.left, g.view_rect.bottom});
  g.clip_header = ClampToScreen({g.view_rect.left, y, g.view_rect.right, g.view_rect.top});
  // The cursor position is reckoned from first_cell, so it must be worked out again when that
  // moves.
  if (!SameVector(first_cell, g.first_cell)) dirty |= kDirtyCursor;
  g.first_cell = first_cell;
}

bool CMenu2::SetScroll(D3DXVECTOR2 requested) {
  // The limits come from the layout, so a stale one must be renewed before the request is clamped.
  if (dirty & kDirtyLayout) Layout();
  return ApplyScroll(requested, false);
}

// Clamps the request to the scroll range and derives the shown scroll from it. With recompute the
// second step runs even for an unchanged request, which UpdateScroll needs after a change of cell
// size. Returns whether the clamped request changed, not whether the picture moved.
bool CMenu2::ApplyScroll(D3DXVECTOR2 requested, bool recompute) {
  SGeometry& g = geometry_;
  const float rx = g.can_scroll_x ? std::clamp(requested.x, 0.0f, g.content.x - g.view.x) : 0.0f;
  const float ry = g.can_scroll_y ? std::clamp(requested.y, 0.0f, g.content.y - g.view.y) : 0.0f;
  const bool changed = rx != g.requested_scroll.x || ry != g.requested_scroll.y;
  if (!changed && !recompute) return false;
  // The request is kept unsnapped beside the shown value, so several small moves add up until they
  // reach the next cell.
  g.requested_scroll = {rx, ry};
  const auto snap = [](float value, bool whole_cells, float cell) {
    // The test on the cell size avoids a division by zero when the font has no height.
    if (whole_cells && cell > 0.0f) return static_cast<float>(RoundAway(value / cell)) * cell;
    return static_cast<float>(RoundAway(value));
  };
  const D3DXVECTOR2 shown{snap(rx, options_.snap_horizontal, g.cell_width),
                          snap(ry, options_.snap_vertical, g.cell_height)};
  if (!SameVector(shown, g.shown_scroll)) {
    g.shown_scroll = shown;
    dirty |= kDirtyScroll | kDirtyCursor | kDirtyChrome;
    // The cells have moved under a mouse that may be at rest, so the cell below it has to be found
    // again.
    GetRootWidgets().force_mouse_event = true;
  }
  if (changed && on_scrolled) {
    // Copies, because the callback may scroll the menu again and change the geometry while it
    // runs.
    const D3DXVECTOR2 req = g.requested_scroll;
    const D3DXVECTOR2 sh = g.shown_scroll;
    Hold([&] { on_scrolled(*this, req, sh); });
  }
  return changed;
}

// The order matters: the scroll depends on the layout and the cursor on both. Each step can set
// the bits the next one tests.
void CMenu2::UpdateGeometry() {
  if (dirty & kDirtyLayout) Layout();
  if (dirty & (kDirtyScroll | kDirtyPosition)) UpdateScroll();
  if (dirty & kDirtyCursor) UpdateCursorPosition();
}

// Returns the live geometry, not a copy, so later updates show through the reference.
const CMenu2::SGeometry& CMenu2::GetGeometry() {
  UpdateGeometry();
  return geometry_;
}

void CMenu2::EnsureCursorVisible(const cell_t& cell) {
  if (dirty & kDirtyLayout) Layout();
  if (dirty & (kDirtyScroll | kDirtyPosition)) UpdateScroll();
  const SGeometry& g = geometry_;
  D3DXVECTOR2 requested = g.requested_scroll;
  // Where the cell would stand now, reckoned from the shown scroll. Column -1 falls left of the
  // view and asks for a negative scroll, which SetScroll clamps to 0.
  const float cx = g.view_rect.left - g.shown_scroll.x + static_cast<float>(cell.column) * g.cell_width;
  const float cr = cx + g.cell_width;
  // One pixel of slack on either side keeps rounding from causing a scroll. If the cell is wider
  // than the view, the left edge wins.
  if (g.view_rect.left > cx + 1.0f)
    requested.x -= g.view_rect.left - cx;
  else if (cr - 1.0f > g.view_rect.right)
    requested.x += cr - g.view_rect.right;
  const float cy = g.view_rect.top - g.shown_scroll.y + static_cast<float>(cell.row) * g.cell_height;
  const float cb = cy + g.cell_height;
  // With a view from 100 to 200, cells of 20 and no scroll, row 7 spans 240 to 260; the request
  // grows by 60 and the row ends at the lower edge.
  if (g.view_rect.top > cy + 1.0f)
    requested.y -= g.view_rect.top - cy;
  else if (cb - 1.0f > g.view_rect.bottom)
    requested.y += cb - g.view_rect.bottom;
  SetScroll(requested);
}

void CMenu2::UpdateCursorPosition() {
  if (dirty & kDirtyLayout) Layout();
  if (dirty & (kDirtyScroll | kDirtyPosition)) UpdateScroll();
  // Cleared after the layout and the scroll, as both may set it.
  dirty &= ~kDirtyCursor;
  const SGeometry& g = geometry_;
  cursor_position_ = {static_cast<float>(cursor_.column - g.first_column) * g.cell_width + g.first_cell.x,
                      static_cast<float>(cursor_.row - g.first_row) * g.cell_height + g.first_cell.y};
  // The cast picks the const GetItem; the other one would set the cursor bit just cleared.
  const CMenu2Item* item = static_cast<const CMenu2&>(*this).GetItem(cursor_);
  // A cell without an item still shows the cursor; only an item's own flag hides it.
  cursor_visible_now_ = options_.cursor_shown && !(item && (item->flags & kItemNoCursor));
  TellCursorLook();
}

// Passes state and cell to the standard cursor look; other looks are left alone. Restart runs only
// if something differs, so repeated updates don't keep starting the look over.
void CMenu2::TellCursorLook() {
  auto* look = dynamic_cast<CStandardCursorAppearance*>(cursor_look_.get());
  if (!look) return;
  const bool inactive = !(in_front_order && top_);
  const int32_t state = GetState();
  if (look->steady == inactive && look->state == state && look->cell[0] == cursor_.column &&
      look->cell[1] == cursor_.row)
    return;
  look->steady = inactive;
  look->state = state;
  look->cell[0] = cursor_.column;
  look->cell[1] = cursor_.row;
  look->Restart();
}

D3DXVECTOR2 CMenu2::GetCursorPosition() {
  UpdateGeometry();
  return cursor_position_;
}

bool CMenu2::IsCursorVisibleNow() {
  UpdateGeometry();
  return cursor_visible_now_;
}

// Unclipped rectangle of a cell. A negative column means the fixed column and a negative row the
// header, each judged by itself, so fixed cells still follow vertical scrolling and headers
// horizontal scrolling.
SRectF CMenu2::GetCellRect(const cell_t& cell) {
  const SGeometry& g = GetGeometry();
  SRectF r;
  if (cell.column < 0) {
    r.left = x;
    r.right = x + g.fixed_width;
  } else {
    r.left = g.first_cell.x + static_cast<float>(cell.column - g.first_column) * g.cell_width;
    r.right = r.left + g.cell_width;
  }
  if (cell.row < 0) {
    r.top = y;
    r.bottom = y + g.header_height;
  } else {
    r.top = g.first_cell.y + static_cast<float>(cell.row - g.first_row) * g.cell_height;
    r.bottom = r.top + g.cell_height;
  }
  return r;
}

SRectF CMenu2::GetClippedCellRect(const cell_t& cell, SRectF* clipped, bool* visible) {
  const SRectF r = GetCellRect(cell);
  const SGeometry& g = geometry_;
  // The column is tested first. The corner cell, with both negative, gets the fixed strip, which
  // starts below the header, and so counts as not visible.
  const SRectF& strip = cell.column < 0 ? g.clip_fixed : cell.row < 0 ? g.clip_header : g.clip_cells;
  const SRectF c{std::max(r.left, strip.left), std::max(r.top, strip.top), std::min(r.right, strip.right),
                 std::min(r.bottom, strip.bottom)};
  const bool shows = c.left < c.right && c.top < c.bottom;
  // A hidden cell gives an empty clipped rectangle, while the return value is still the full one.
  if (clipped) *clipped = shows ? c : SRectF{};
  if (visible) *visible = shows;
  return r;
}

SRectF CMenu2::GetCursorRect(SRectF* clipped, bool* visible) {
  UpdateGeometry();
  return GetClippedCellRect(cursor_, clipped, visible);
}

bool CMenu2::MovePointerToCursor(bool now, bool force) {
  if (!force && !AppSettings.CursorAutoMove) return false;
  // Automatic sizes and positions must be resolved first, or the pointer would be aimed at a menu
  // without a place.
  AutoSize();
  SRectF clipped;
  bool visible = false;
  SRectF r = GetClippedCellRect(cursor_, &clipped, &visible);
  if (visible) r = clipped;
  const SGeometry& g = GetGeometry();
  const SRectF& v = g.view_rect;
  // A cursor outside the view collapses to zero size on that axis, which the two tests below pick
  // up.
  r.left = std::clamp(r.left, v.left, v.right);
  r.right = std::clamp(r.right, v.left, v.right);
  r.top = std::clamp(r.top, v.top, v.bottom);
  r.bottom = std::clamp(r.bottom, v.top, v.bottom);
  // Falls back to the first cell's place in the view on this axis, so the pointer still lands
  // inside the menu.
  if (r.right - r.left <= 0.0f) {
    r.left = v.left;
    r.right = std::min(v.left + g.cell_width, v.right);
  }
  if (r.bottom - r.top <= 0.0f) {
    r.top = v.top;
    r.bottom = std::min(v.top + g.cell_height, v.bottom);
  }
  // Aims 6 pixels left of the right edge, or at the centre if the cell is narrower than 12: a cell
  // from 100 to 200 gives 194.
  const auto px = static_cast<int32_t>(std::max(r.left + (r.right - r.left) * 0.5f, r.right - 6.0f));
  // Aims 3 pixels above the bottom but not above the centre, and at most at the last pixel row: a
  // cell from 100 to 120 gives 117.
  const auto py = std::min(static_cast<int32_t>(r.bottom - 1.0f),
                           std::max(static_cast<int32_t>(r.top + (r.bottom - r.top) * 0.5f),
                                    static_cast<int32_t>(r.bottom - 3.0f)));
  // Jumps at once when told to, or when forced while automatic movement is off; otherwise only the
  // glide target is set.
  if (now || (force && !AppSettings.CursorAutoMove)) {
    if (auto& mover = PointerMover()) mover(px, py);
  } else {
    PointerGlideTarget.x = px;
    PointerGlideTarget.y = py;
  }
  pointer_request = 0;
  return true;
}

// Places frame, scroll bars and arrows from current geometry, doing only the parts whose dirty
// bits are set. Visibility is settled before placement, because the arrows make room for visible
// bars.
void CMenu2::UpdateChrome() {
  UpdateGeometry();
  const SGeometry& g = geometry_;
  const float width = Given(width_);
  const float height = Given(height_);
  if (dirty & kDirtyFrame) {
    dirty &= ~kDirtyFrame;
    if (options_.frame_shown && frame_look_) {
      frame_look_->SetSize(width, height);
      const auto fx = static_cast<float>(RoundAway(x));
      const auto fy = static_cast<float>(RoundAway(y));
      if (fx != frame_context_.x || fy != frame_context_.y) frame_context_ = SDrawContext(fx, fy);
    }
  }
  // Read on every call, since the look's scale can change without a dirty bit; all chrome depends
  // on it.
  const float scale = frame_look_ ? frame_look_->frame_scale : 1.0f;
  if (scale != frame_scale_) {
    frame_scale_ = scale;
    dirty |= kDirtyChrome;
  }
  if (!(dirty & kDirtyChrome)) return;
  const float s = frame_scale_;

  // Whether the scrolling columns hold a real item; the fixed column and empty slots don't count.
  bool column_item = false;
  for (const SColumn& column : columns_) {
    column_item =
        std::any_of(column.items.begin(), column.items.end(), [](const item_ptr_t& i) { return !!i; });
    if (column_item) break;
  }
  const bool v_eligible = g.view.y > 0.0f && column_item;
  // Two or more columns are enough sideways, even without items, whereas vertical scrolling needs
  // an item.
  const bool h_eligible = g.view.x > 0.0f && (column_item || g.columns >= 2);
  bars_[0].visible = options_.scroll_bars_shown && v_eligible && g.can_scroll_y && bars_[0].look;
  bars_[1].visible = options_.scroll_bars_shown && h_eligible && g.can_scroll_x && bars_[1].look;

  bool show[4] = {false, false, false, false};  // up, left, down, right
  if (in_front_order && options_.arrows_shown) {
    // An arrow shows only if at least one whole pixel is hidden on its side.
    show[0] = v_eligible && g.can_scroll_y && g.shown_scroll.y >= 1.0f;
    show[2] = v_eligible && g.can_scroll_y && g.content.y - g.view.y - g.shown_scroll.y >= 1.0f;
    show[1] = h_eligible && g.can_scroll_x && g.shown_scroll.x >= 1.0f;
    show[3] = h_eligible && g.can_scroll_x && g.content.x - g.view.x - g.shown_scroll.x >= 1.0f;
    // With wrapping, moving on from either end leads somewhere, so both arrows show as soon as one
    // does.
    if (options_.wrap_horizontal && (show[1] || show[3])) show[1] = show[3] = true;
    if (options_.wrap_vertical && (show[0] || show[2])) show[0] = show[2] = true;
  }
  for (int i = 0; i < 4; ++i) arrows_[i].visible = show[i] && arrows_[i].look;

  const SMainFrame& f = LoadMainFrame();
  // A hidden bar keeps thickness 0, so the arrow offsets below need no special case for it.
  float thickness[2] = {0.0f, 0.0f};
  for (int i = 0; i < 2; ++i) {
    if (!bars_[i].visible) continue;
    float b[4];
    bars_[i].look->BarBounds(b, SDrawContext(0.0f, 0.0f, s));
    thickness[i] = i == 0 ? b[2] - b[0] : b[3] - b[1];
  }
  if ((dirty & kDirtyVerticalBar) && bars_[0].visible) {
    SChrome<CStandardScrollBarAppearance>& bar = bars_[0];
    const float t = thickness[0];
    // Divided by the scale because the look is drawn at that scale, which brings the length back
    // to screen pixels.
    bar.look->SetLength(Trunc((g.view.y - t) / s));
    bar.look->SetThumbRatio(g.view.y / g.content.y);
    const float travel = g.content.y - g.view.y;
    // Thousandths of the travel: a scroll of 150 out of 300 gives 500.
    bar.look->SetPosition(travel > 0.0f ? static_cast<int32_t>(g.shown_scroll.y * 1000.0f / travel) : 0);
    float bx = width + static_cast<float>(f.scroll_bar_across) * s + t;
    // Mirrors the bar about the menu's middle: with a width of 400, an offset of 420 becomes -20.
    if (options_.vertical_bar_opposite) bx = width - bx;
    const float by = g.header_height + static_cast<float>(f.scroll_bar_along) * s + Trunc(t * 0.5f);
    bar.context = SDrawContext(Trunc(x + bx + bar.extra.x + 0.5f), Trunc(y + by + bar.extra.y), s);
  }
  // The same as the vertical bar with the axes exchanged; its length and start leave out the fixed
  // column.
  if ((dirty & kDirtyHorizontalBar) && bars_[1].visible) {
    SChrome<CStandardScrollBarAppearance>& bar = bars_[1];
    const float t = thickness[1];
    bar.look->SetLength(Trunc((g.view.x - t) / s));
    bar.look->SetThumbRatio(g.view.x / g.content.x);
    const float travel = g.content.x - g.view.x;
    bar.look->SetPosition(travel > 0.0f ? static_cast<int32_t>(g.shown_scroll.x * 1000.0f / travel) : 0);
    const float bx = g.fixed_width + static_cast<float>(f.scroll_bar_along) * s + Trunc(t * 0.5f);
    float by = height + static_cast<float>(f.scroll_bar_across) * s + t;
    if (options_.horizontal_bar_opposite) by = height - by;
    bar.context = SDrawContext(Trunc(x + bx + bar.extra.x), Trunc(y + by + bar.extra.y + 0.5f), s);
  }

  // Half a bar's thickness, used to shift the side arrows and the down arrow when that bar shows.
  const float hv = thickness[0] * 0.5f;
  const float hh = thickness[1] * 0.5f;
  const uint32_t arrow_bits[4] = {kDirtyUpArrow, kDirtyLeftArrow, kDirtyDownArrow, kDirtyRightArrow};
  for (int i = 0; i < 4; ++i) {
    SChrome<CButtonAppearance>& arrow = arrows_[i];
    if (!arrow.visible || !(dirty & arrow_bits[i])) continue;
    float b[4];
    Bounds(*arrow.look, s, b);
    // Side arrows stand half their width outside the menu's edges, up and down arrows half their
    // height.
    const float w = b[2] - b[0];
    const float h = b[3] - b[1];
    float ax = 0.0f, ay = 0.0f;
    switch (i) {
      case 0:
        ax = x + arrow.extra.x + static_cast<float>(f.up_arrow_x) * s + Trunc(width / 2.0f);
        ay = y + arrow.extra.y + static_cast<float>(f.up_arrow_y) * s - h / 2.0f;
        break;
      case 1:
        ax = x + arrow.extra.x + static_cast<float>(f.left_arrow_x) * s - w / 2.0f + hv;
        ay = y + arrow.extra.y + static_cast<float>(f.left_arrow_y) * s + Trunc(height / 2.0f);
        break;
      case 2:
        ax = x + arrow.extra.x + static_cast<float>(f.down_arrow_x) * s + Trunc(width / 2.0f);
        ay = y + height + arrow.extra.y + static_cast<float>(f.down_arrow_y) * s + h / 2.0f + hh;
        break;
      default:
        ax = x + width + arrow.extra.x + static_cast<float>(f.right_arrow_x) * s + w / 2.0f + hv;
        ay = y + arrow.extra.y + static_cast<float>(f.right_arrow_y) * s + Trunc(height / 2.0f);
        break;
    }
    arrow.context = SDrawContext(static_cast<float>(RoundAway(ax)), static_cast<float>(RoundAway(ay)), s);
  }
  // Cleared last, because the bars and arrows above still test the dirty bits.
  dirty &= ~kDirtyChrome;
}

}  // namespace menu2
