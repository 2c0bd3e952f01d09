// The toolkit's grid menu: items in columns, an optional fixed column on the
// left (row labels) and header row on top (column titles), a scrollable view
// with a cursor cell, a frame, two scroll bars and four scroll arrows. Owners
// fill the columns, set options and install callbacks; geometry is worked out
// lazily through dirty bits at the next query or draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu2/advancable.h"
#include "menu2/appearance.h"
#include "menu2/control_appearances.h"
#include "menu2/frame_appearance.h"
#include "menu2/input_event.h"
#include "menu2/widget.h"
#include "platform/base/win_rect.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/any.h"

class D3DFont;

namespace menu2 {

// A cell of a grid: column and row (column -1 is the fixed column, row -1 the
// header row). Also the shape of hit-test results.
template <class C, class R>
struct GridT {
  C column;
  R row;
  friend bool operator==(const GridT& a, const GridT& b) { return a.column == b.column && a.row == b.row; }
  friend bool operator!=(const GridT& a, const GridT& b) { return !(a == b); }
};
using cell_t = GridT<int, int>;

// A rectangle in back-buffer pixels.
struct SRectF {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  float width() const { return right - left; }
  float height() const { return bottom - top; }
};

class CMenu2;
class CClipScope;

// Item flags.
constexpr uint32_t kItemNoCursor = 0x2;              // the cursor is hidden while on the item
constexpr uint32_t kItemNotSelectable = 0x8;         // moves skip it; clicks and hover ignore it
constexpr uint32_t kItemDecideNoCell = 0x10;         // a decide on it reports no cell
constexpr uint32_t kItemCancelNoCell = 0x20;         // a cancel on it reports no cell
constexpr uint32_t kItemNoHover = 0x100;             // no pointing mouse cursor over it
constexpr uint32_t kItemNoDecideRepeat = 0x200;      // a held decide key does not repeat on it
constexpr uint32_t kItemHalfWidthFinalMark = 0x400;  // a final "、" or "。" is measured half-width
constexpr uint32_t kItemAlignCenter = 0x10000;
constexpr uint32_t kItemAlignRight = 0x20000;
constexpr uint32_t kItemAlignTop = 0x100000;
constexpr uint32_t kItemAlignBottom = 0x200000;
constexpr uint32_t kItemAlignMask = 0x330000;

class CMenu2Item {
 public:
  // What the item-draw callback receives for each drawn cell.
  struct SDrawParam {
    D3DFont* font = nullptr;
    const CMenu2Item* item = nullptr;
    int32_t state = 0;   // 0 top of the front group, 1 in it but not top, 2 behind it
    int32_t column = 0;  // -1 the fixed column
    int32_t row = 0;     // -1 the header row
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    CClipScope* clip = nullptr;  // the menu's clip; callbacks may narrow it
  };

  // What the balloon callback receives when the pointer enters a cell.
  struct SBalloonParam {
    const CMenu2Item* item = nullptr;
    int32_t state = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
  };

  // The aligned text's placement, kept until the item, the font or the cell
  // size changes.
  struct SLayoutCache {
    int32_t change_count = 0;
    const D3DFont* font = nullptr;
    float cell_width = 0.0f;
    float cell_height = 0.0f;
    float x_offset = 0.0f;
    float y_offset = 0.0f;
  };

  static constexpr D3DCOLOR kDefaultColor = 0xFFFFFFFFu;

  CMenu2Item() : CMenu2Item(0, std::string(), kDefaultColor) {}
  // Front-not-top colour = colour; behind colour = RGB halved, alpha kept.
  CMenu2Item(uint32_t flags, std::string text, D3DCOLOR color = kDefaultColor, any::CAny value = any::CAny());
  CMenu2Item(const CMenu2Item& other);
  CMenu2Item(CMenu2Item&& other) noexcept;
  // Every assignment counts as a change (the layout cache compares it).
  CMenu2Item& operator=(const CMenu2Item& other);
  CMenu2Item& operator=(CMenu2Item&& other) noexcept;
  ~CMenu2Item();

  // Owners that change fields in place call this, so cached layouts go stale.
  void Touch();
  // The colour for menu state 0, 1 or 2.
  D3DCOLOR ColorFor(int32_t state) const;
  void SetColor(D3DCOLOR color);

  // The default item-draw callback: the item's text in its state colour.
  static void CDefaultDraw(const CMenu2& menu, const SDrawParam& p);
  // With a text: draws it aligned in p's cell (plus `offset` when given) and
  // returns null. Without one: returns the item's layout cache (made when the
  // item is not top-left aligned; null for a top-left item).
  static const SLayoutCache* DrawText(const SDrawParam& p, const CMenu2Item& item, D3DCOLOR color,
                                      D3DCOLOR outline_color, const D3DXVECTOR2* offset, const char* text,
                                      size_t length);
  // The default balloon callback: a text tooltip under the item; 0 for none.
  static unsigned CDefaultBalloon(const CMenu2& menu, const SBalloonParam& p);

  std::string text;          // Shift-JIS
  std::string balloon_text;  // empty: no tooltip
  D3DCOLOR colors[3];        // normal, front but not top, behind the front group
  D3DCOLOR outline_color = 0;
  uint32_t flags;
  any::CAny value;
  int32_t change_count = 1;
  mutable std::unique_ptr<SLayoutCache> layout;
};

using item_ptr_t = std::unique_ptr<CMenu2Item>;
// A column's items; a null entry is an empty slot.
using item_list_t = std::vector<item_ptr_t>;

// Dirty bits of a grid menu (its widget flags word).
constexpr uint32_t kDirtyFrame = 0x1;
constexpr uint32_t kDirtyVerticalBar = 0x10;
constexpr uint32_t kDirtyHorizontalBar = 0x20;
constexpr uint32_t kDirtyUpArrow = 0x100;
constexpr uint32_t kDirtyLeftArrow = 0x200;
constexpr uint32_t kDirtyDownArrow = 0x400;
constexpr uint32_t kDirtyRightArrow = 0x800;
constexpr uint32_t kDirtyChrome = 0xF30;
constexpr uint32_t kDirtyPosition = 0x10000;
constexpr uint32_t kDirtyLayout = 0x1000000;
constexpr uint32_t kDirtyScroll = 0x2000000;
constexpr uint32_t kDirtyCursor = 0x4000000;
constexpr uint32_t kDirtyGeometryChanged = 0x8000000;

// Hit-test codes (the column of a hit result; the row carries the detail).
constexpr int kHitNothing = -1;
constexpr int kHitThumb = -2;        // row: bar 0 vertical, 1 horizontal
constexpr int kHitBeforeThumb = -3;  // row: bar
constexpr int kHitAfterThumb = -4;   // row: bar
constexpr int kHitArrow = -5;        // row: 0 up, 1 left, 2 down, 3 right
constexpr int kHitOutside = -6;

class CMenu2 : public CWidget, public CAdvancable, public CHasChangeMouseCursor {
 public:
  // The smallest normal float: a size or position worked out automatically.
  static constexpr float kAuto = 1.17549435e-38f;
  static bool IsAuto(float value) { return value == kAuto; }

  struct SOptions {
    bool wrap_horizontal = false;
    bool wrap_vertical = false;
    bool decide_without_cell = false;
    bool cancel_without_cell = true;
    bool decide_only_by_enter = false;   // Enter, numeric-pad Enter or pad button 0
    bool cancel_only_by_escape = false;  // Escape, Backspace, Space or pad button 1
    int32_t highest_repeatable = INPUT_NEXT_MENU;
    bool cursor_shown = true;
    bool frame_shown = true;
    bool scroll_bars_shown = true;
    bool vertical_bar_opposite = false;
    bool horizontal_bar_opposite = false;
    bool arrows_shown = true;
    bool snap_horizontal = false;
    bool snap_vertical = true;
    // The cursor look highlights the whole row rather than one cell.
    bool cursor_whole_row = false;
  };

  // Everything Layout and UpdateScroll work out.
  struct SGeometry {
    int32_t columns = 0;
    int32_t rows = 0;
    float cell_width = 0.0f;
    float cell_height = 0.0f;
    float fixed_width = 0.0f;
    float header_height = 0.0f;
    D3DXVECTOR2 header_cell{0.0f, 0.0f};  // cell width x header height
    D3DXVECTOR2 fixed_cell{0.0f, 0.0f};   // fixed width x cell height
    D3DXVECTOR2 content{0.0f, 0.0f};
    D3DXVECTOR2 view{0.0f, 0.0f};
    SRectF view_rect;
    bool can_scroll_x = false;
    bool can_scroll_y = false;
    D3DXVECTOR2 requested_scroll{0.0f, 0.0f};
    D3DXVECTOR2 shown_scroll{0.0f, 0.0f};
    int32_t first_column = 0;
    int32_t first_row = 0;
    D3DXVECTOR2 first_cell{0.0f, 0.0f};  // screen position of the first visible cell
    D3DXVECTOR2 last_pixel{0.0f, 0.0f};  // last visible pixel column and row
    SRectF clip_cells;
    SRectF clip_fixed;
    SRectF clip_header;
  };

  // A scroll bar or arrow: its look, where it is drawn, and an extra offset
  // owners may set.
  template <class Look>
  struct SChrome {
    std::shared_ptr<Look> look;
    SDrawContext context;
    D3DXVECTOR2 extra{0.0f, 0.0f};
    bool visible = false;
  };

  // The mouse button press being held.
  struct SPressRecord {
    bool on_cell = false;
    cell_t cell{-1, -1};
    int32_t x = 0;
    int32_t y = 0;
    CMenu2* menu = nullptr;
    cell_t hit{-1, 0};
    Input_ID button = INPUT_CLICK;
    cell_t cursor{0, 0};
    D3DXVECTOR2 scroll{0.0f, 0.0f};
    double next_repeat = 0.0;
    bool dragged = false;
  };

  struct SMoveResult {
    bool accepted = false;
    bool moved = false;
  };

  // End scrolls of MoveCursorTo.
  static constexpr int kEndNone = -1;
  static constexpr int kEndBottom = 1;
  static constexpr int kEndTop = 2;

  using decide_callback_t = std::function<void(CMenu2&, bool decided, const cell_t* cell, bool by_mouse)>;
  using destroyed_callback_t = std::function<void(CMenu2&)>;
  // kind: 0 on nothing, 1 on a cell, 2 on a scroll-bar part or arrow.
  using mouse_filter_t = std::function<bool(CMenu2&, const POINT& point, const cell_t& hit, int kind)>;
  using translator_t =
      std::function<Input_ID(CMenu2&, Input_ID id, bool repeat, bool by_mouse, bool from_drag)>;
  using hit_filter_t = std::function<bool(CMenu2&, cell_t& cell, const SRectF& rect, const POINT& point)>;
  using cursor_moved_t = std::function<void(CMenu2&, const cell_t& cell)>;
  using scrolled_t = std::function<void(CMenu2&, const D3DXVECTOR2& requested, const D3DXVECTOR2& shown)>;
  using flag_changed_t = std::function<void(CMenu2&, bool)>;
  using advance_callback_t = std::function<void(CMenu2&, double seconds)>;
  using item_draw_t = std::function<void(const CMenu2&, const CMenu2Item::SDrawParam&)>;
  using balloon_callback_t = std::function<unsigned(const CMenu2&, const CMenu2Item::SBalloonParam&)>;
  using before_draw_t = std::function<bool(const CMenu2&, bool stencil_pass)>;
  using after_draw_t = std::function<void(const CMenu2&, bool stencil_pass)>;

  // kAuto for all four numbers centres an automatically sized menu.
  CMenu2(D3DXVECTOR2 position, D3DXVECTOR2 size, decide_callback_t on_decide);
  ~CMenu2() override;

  // --- widget and advancable ---
  bool OnPlacePointer(bool now, bool force) override;
  void OnDraw(bool stencil_pass) override;
  uint32_t OnInput(const SInputEvent& event, uint32_t flags) override;
  void OnFrontOrderChanged(bool in_front) override;
  void OnTopChanged(bool top) override;
  void advance(double seconds) override;

  // --- model ---
  // n = 0 counts as 1; false when the current column would fall outside.
  bool SetColumnCount(size_t n);
  size_t GetColumnCount() const { return columns_.size(); }
  // False when i is not a column.
  bool SetColumnHeader(size_t i, const CMenu2Item& item);
  bool SetColumnHeader(size_t i, CMenu2Item&& item);
  // Null when i is not a column. Marks the layout (the caller may change it).
  CMenu2Item* GetColumnHeader(size_t i);
  // -1 selects the fixed column; false outside [-1, columns).
  bool SetCurrentColumn(int32_t column);
  int32_t GetCurrentColumnIndex() const { return current_column_; }
  // The current column's items for the owner to fill; marks the layout, the
  // cursor position and the geometry-changed bit.
  item_list_t& GetCurrentColumn();
  item_list_t::iterator ColumnBegin() { return GetCurrentColumn().begin(); }
  item_list_t::iterator ColumnEnd() { return GetCurrentColumn().end(); }
  // Appends to the current column; the new item.
  CMenu2Item* AddItem(CMenu2Item item);
  // Read-only views (no marking).
  const item_list_t* GetColumnItems(int32_t column) const;
  // Null outside the lists (column -1 = fixed column). The non-const form
  // marks the cursor position and the geometry-changed bit.
  CMenu2Item* GetItem(const cell_t& cell);
  const CMenu2Item* GetItem(const cell_t& cell) const;
  CMenu2Item* GetCursorItem();
  // The largest item count over the fixed column and all columns.
  uint32_t GetRowCount() const;

  // --- settings ---
  const SOptions& options() const { return options_; }
  // Marks what the change affects.
  void SetOptions(const SOptions& options);
  void SetPosition(float x, float y);
  void SetSize(float width, float height);
  D3DXVECTOR2 GetSize() const { return {width_, height_}; }
  // <= 0 or kAuto: derived.
  void SetCellSize(float width, float height);
  D3DXVECTOR2 GetCellSizeSetting() const { return {cell_width_setting_, cell_height_setting_}; }
  void SetFixedColumnWidth(float width);
  void SetHeaderHeight(float height);
  float GetFixedColumnWidthSetting() const { return fixed_width_setting_; }
  float GetHeaderHeightSetting() const { return header_height_setting_; }
  // 0: derived from the view.
  void SetPageSize(int32_t columns, int32_t rows);

  // --- looks and font ---
  // The menu's font, made (height 20, face preset 1) when there is none.
  D3DFont* GetFont() const;
  const std::shared_ptr<D3DFont>& GetFontHolder() const { return font_; }
  void SetFont(std::shared_ptr<D3DFont> font);
  void SetFrameAppearance(std::shared_ptr<CFrameAppearance> look);
  const std::shared_ptr<CFrameAppearance>& GetFrameAppearance() const { return frame_look_; }
  void SetCursorAppearance(std::shared_ptr<CCursorAppearance> look);
  const std::shared_ptr<CCursorAppearance>& GetCursorAppearance() const { return cursor_look_; }
  float GetFrameScale() const { return frame_scale_; }
  // 0 vertical, 1 horizontal.
  SChrome<CStandardScrollBarAppearance>& ScrollBar(int bar) { return bars_[bar & 1]; }
  // 0 up, 1 left, 2 down, 3 right.
  SChrome<CButtonAppearance>& Arrow(int arrow) { return arrows_[arrow & 3]; }
  // Marks the whole chrome after an owner changed a bar or arrow.
  void MarkChrome() { dirty |= kDirtyChrome; }

  // --- layout and scrolling ---
  void AutoSize();
  void Layout();
  void UpdateScroll();
  void UpdateCursorPosition();
  void UpdateChrome();
  // Layout, scroll and cursor position brought up to date.
  const SGeometry& GetGeometry();
  // Runs whichever of Layout, UpdateScroll and UpdateCursorPosition is due.
  void UpdateGeometry();
  bool SetScroll(D3DXVECTOR2 requested);
  void EnsureCursorVisible(const cell_t& cell);
  SRectF GetCellRect(const cell_t& cell);
  SRectF GetClippedCellRect(const cell_t& cell, SRectF* clipped, bool* visible);
  SRectF GetCursorRect(SRectF* clipped, bool* visible);
  // Screen position of the cursor cell and whether the cursor shows.
  D3DXVECTOR2 GetCursorPosition();
  bool IsCursorVisibleNow();
  bool MovePointerToCursor(bool now, bool force);
  // 0 top of the front group, 1 in it but not top, 2 behind.
  int32_t GetState() const;

  // --- cursor ---
  const cell_t& GetCursor();
  const cell_t& GetPreviousCursor() const { return previous_cursor_; }
  bool SetCursor(cell_t cell, bool keep_visible);
  bool SetCursorCell(int column, int row) { return SetCursor({column, row}, false); }
  SMoveResult MoveCursorTo(cell_t cell, bool place_pointer, bool keep_screen_position, int end_scroll);
  bool MoveCursorLeft(int n, bool place_pointer, bool keep_screen_position, bool to_end);
  bool MoveCursorRight(int n, bool place_pointer, bool keep_screen_position, bool to_end);
  bool MoveCursorUp(int n, bool place_pointer, bool keep_screen_position, bool to_end);
  bool MoveCursorDown(int n, bool place_pointer, bool keep_screen_position, bool to_end);
  bool MoveCursorLeftWrap(int n, bool place_pointer, bool keep_screen_position, bool to_end);
  bool MoveCursorRightWrap(int n, bool place_pointer, bool keep_screen_position, bool to_end);
  bool MoveCursorUpWrap(int n, bool place_pointer, bool keep_screen_position, bool to_end);
  bool MoveCursorDownWrap(int n, bool place_pointer, bool keep_screen_position, bool to_end);
  bool MoveCursorHorizontally(int n, bool keep_screen_position, bool wrap_allowed, bool place_pointer,
                              bool to_end);
  bool MoveCursorVertically(int n, bool keep_screen_position, bool wrap_allowed, bool place_pointer,
                            bool to_end);
  bool MoveCursorByColumns(int n, bool place_pointer);
  bool MoveCursorByRows(int n, bool place_pointer);
  GridT<int, int> GetPageSize();
  bool EnsureCellMargin(const cell_t& cell, float margin);
  cell_t HitTest(POINT point, bool report_outside);

  // --- input ---
  bool DoAction(Input_ID id, bool repeat, bool by_mouse);
  void Decide(bool decided, const cell_t* cell, bool by_mouse);
  void UpdateTooltip(const cell_t& cell);
  // Null when there is none or the menu is not the front-most widget.
  const SPressRecord* GetPressRecord();
  // Direction and time of the last wheel step (negative up).
  double last_wheel_step() const { return last_wheel_; }

  // Marks set by the lists built on this menu: how repeated decides are held
  // back (the camp sets 18 or 19), and that the only row stands for an empty
  // list (deciding it cancels).
  int32_t decide_hold_level = 0;
  bool empty_list_mark = false;

  // --- callbacks (called with the menu held by a shared pointer) ---
  decide_callback_t on_decide;
  destroyed_callback_t on_destroyed;
  mouse_filter_t mouse_filter;
  translator_t input_translator;
  translator_t final_translator;
  hit_filter_t hit_filter;
  cursor_moved_t on_cursor_moved;
  scrolled_t on_scrolled;
  flag_changed_t on_top_changed;
  flag_changed_t on_front_order_changed;
  advance_callback_t on_advance;
  item_draw_t item_draw;
  balloon_callback_t balloon;
  before_draw_t before_draw;
  after_draw_t after_draw;

 private:
  struct SColumn {
    CMenu2Item header;
    item_list_t items;
  };

  // Runs `call` with a shared pointer to the menu held (when it has one).
  template <class F>
  void Hold(F&& call) {
    const std::shared_ptr<CWidget> self = weak_from_this().lock();
    call();
  }
  // SetScroll's work; `recompute` refreshes the shown offset of an unchanged
  // request (after a layout change).
  bool ApplyScroll(D3DXVECTOR2 requested, bool recompute);
  const item_list_t* ListOf(int32_t column) const;
  bool HasItem(const cell_t& cell) const;
  bool IsSelectable(const cell_t& cell) const;
  bool HasFixedText() const;
  bool HasHeaderText() const;
  float LineHeight() const;
  void EnsureFont() const;
  float MeasureWidth(const std::string& text) const;
  void TellCursorLook();
  void DropPress(bool scroll_cursor_into_view);
  uint32_t ThumbDrag(const SInputEvent& event, uint32_t flags);
  void PerformPressAction(const cell_t& hit);
  void ScrollToEnd(bool bottom, bool place_pointer);
  bool EveryRowNotSelectable(int column, int from, int step) const;
  void DrawChrome(bool stencil_pass);
  void DrawCells();

  SOptions options_;
  std::vector<SColumn> columns_;
  item_list_t fixed_column_;
  int32_t current_column_ = 0;
  cell_t cursor_{0, 0};
  cell_t previous_cursor_{-1, 0};

  float width_;
  float height_;
  float fixed_width_setting_ = kAuto;
  float header_height_setting_ = kAuto;
  float cell_width_setting_ = 0.0f;
  float cell_height_setting_ = 0.0f;
  int32_t page_columns_ = 0;
  int32_t page_rows_ = 0;

  SGeometry geometry_;
  D3DXVECTOR2 cursor_position_{0.0f, 0.0f};
  bool cursor_visible_now_ = false;
  bool top_ = false;

  mutable std::shared_ptr<D3DFont> font_;
  mutable bool font_failed_ = false;
  std::shared_ptr<CFrameAppearance> frame_look_;
  SDrawContext frame_context_;
  std::shared_ptr<CCursorAppearance> cursor_look_;
  SDrawContext cursor_context_;
  float frame_scale_ = 1.0f;
  SChrome<CStandardScrollBarAppearance> bars_[2];
  SChrome<CButtonAppearance> arrows_[4];

  std::unique_ptr<SPressRecord> press_;
  cell_t tooltip_cell_{-1, 0};
  int32_t tooltip_id_ = 0;
  double last_wheel_ = 0.0;
};

}  // namespace menu2
