/*
 * Runs the save/load screen: page tabs, a 2 by 5 grid of slots for the chosen page, a
 * save/load/back bar, an operation bar and a panel behind them. build() loads images and fonts,
 * fixes the layout and wires up the parts, while a page's grid is made when select_page() first
 * shows it. Input passes through the filter_ methods, which swallow what they handle and change
 * pages through page_step(), go_to_page() and select_page(); decisions go to the on_ methods.
 * Drawing runs in callbacks hung on the parts. All of it shares current_page_, mode_, drag_, the
 * slot marks and the cells_ cache, which is keyed by slot number.
 */
#include "system/saveload/save_load_menu2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/app_globals.h"
#include "core/graphic/graphic_device.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/font/d3d_font.h"
#include "framework/input/di_application.h"
#include "menu2/font.h"
#include "menu2/main_frame.h"
#include "menu2/menu2_text.h"
#include "menu2/render_guards.h"
#include "menu2/widgets.h"
#include "platform/dinput/dinput_keys.h"
#include "system/save/save_slots.h"
#include "system/save/slot_menu.h"
#include "system/saveload/slot_edit.h"
#include "system/toplevel/system_voice.h"

namespace {

// Marks what is current: the bar item of this menu's own kind and the tab of the shown page. The
// page label uses it too.
constexpr D3DCOLOR kOwnKind = 0xFF7FF4FFu;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
constexpr D3DCOLOR kGrey = 0xFF808080u;
// Swallowed: an id the menus act on with nothing.
constexpr menu2::Input_ID kTaken = menu2::INPUT_MOUSE_MOVE;
constexpr int32_t kFacePreset = 2;
// Slots run down the columns, so slot = page * 10 + column * 5 + row. These three values must
// change together, with kSlotsPerPage equal to kColumns * kRows, or pages would overlap or leave
// gaps.
constexpr int32_t kColumns = 2, kRows = 5, kSlotsPerPage = 10;

constexpr const char* kPageLabel = "\x83\x79\x81\x5B\x83\x57";  // "ページ"
constexpr const char* kSaveItem = "\x83\x5A\x81\x5B\x83\x75";   // "セーブ"
constexpr const char* kLoadItem = "\x83\x8D\x81\x5B\x83\x68";   // "ロード"
constexpr const char* kBackItem = "\x96\xDF\x82\xE9";           // "戻る"
constexpr const char* kCopyItem = "\x83\x52\x83\x73\x81\x5B";   // "コピー"
constexpr const char* kMoveItem = "\x88\xDA\x93\xAE";           // "移動"
constexpr const char* kDeleteItem = "\x8D\xED\x8F\x9C";         // "削除"
constexpr const char* kInterruptTab = "\x92\x86\x92\x66";       // "中断"

// Line fonts: size in units, colour, outline colour (0 none).
struct line_look_t {
  double size;
  D3DCOLOR color;
  D3DCOLOR outline;
};
// Indexed by line number, in step with line_fonts_ and a cell's lines. The fourth look has outline
// 0, so draw_outlined() skips its outline passes.
constexpr line_look_t kLineLooks[kLineCount] = {
    {15, 0xFFFFFFFFu, 0xFF000000u}, {12, 0xFFC0FFC0u, 0xFF000000u}, {15, 0xFFFFFFFFu, 0xFF000000u},
    {12, 0xFFFFFF80u, 0},           {15, 0xFFFFFF80u, 0xFF000000u},
};

// Main-row keys 1 .. 9, 0 and - : pages 0 to 10.
constexpr uint8_t kPageKeys[11] = {DIK_1, DIK_2, DIK_3, DIK_4, DIK_5,    DIK_6,
                                   DIK_7, DIK_8, DIK_9, DIK_0, DIK_MINUS};

// The top bit of a DirectInput key byte means the key is down. Before the input object exists
// every key reads as up.
bool key_down(uint8_t code) { return g_DIApplication && (g_DIApplication->keys[code] & 0x80) != 0; }

// An untextured rectangle from (x + 1, y + 1) to (x + width, y + height).
void draw_mark(float x, float y, float width, float height, D3DCOLOR color, bool additive);

// A picture of the picture folder, like the frame pictures.
std::shared_ptr<D3DTexture> default_image(const char* name) { return menu2::LoadFrameImage(name); }

}  // namespace

// One shared instance, made on first use. The hooks are optional: where one is empty, the code
// here falls back to the real function or to a default.
save_load_services_t& save_load_services() {
  static save_load_services_t services;
  return services;
}

// Assigning a default-made value empties all hooks at once, which brings the fallbacks back.
void reset_save_load_services() { save_load_services() = {}; }

// The kind fixes the number of pages for the object's whole life. grids_ gets one null entry per
// page here, and select_page() fills them as pages are first shown.
save_load_menu2_t::save_load_menu2_t(bool system_menu, int32_t kind, bool switchable, int32_t initial_page)
    : save_load_menu_t(system_menu,
                       kind == kSaveMenuKind ? toplevel_kind_t::save_menu : toplevel_kind_t::load_menu),
      kind_(kind),
      switchable_(switchable),
      initial_page_(initial_page),
      page_count_(kind == kSaveMenuKind ? kSavePageCount : kLoadPageCount) {
  grids_.resize(static_cast<size_t>(page_count_));
}

save_load_menu2_t::~save_load_menu2_t() {
  // The widgets leave the root before the main grid does.
  grids_.clear();
  operations_.reset();
  bar_.reset();
  panel_.reset();
}

void save_load_menu2_t::play(const char* name) const {
  const auto& sound = save_load_services().play_sound;
  if (sound)
    sound(name);
  else
    PlaySystemSound(name);
}

// A null menu is ignored, so callers can pass a page_grid() result or an absent bar unchecked.
// place_pointer is false while the screen is being built and true when the user moves between
// parts.
void save_load_menu2_t::focus(menu2::CMenu2* menu, bool place_pointer) {
  if (!menu) return;
  // The parts share the tab bar's order group, so none clips another.
  menu2::GetRootWidgets().RaiseInOrder(menu);
  if (place_pointer) menu->RequestPointerPlacement();
}

// Null has two meanings here: the page number is out of range, or the page has not been shown yet.
// The range test comes before the cast, so -1 does not turn into a huge index.
menu2::CMenu2* save_load_menu2_t::page_grid(int32_t page) const {
  return page >= 0 && page < page_count_ ? grids_[static_cast<size_t>(page)].get() : nullptr;
}

// Bundles what BuildSaveLoadCell() needs to fill a cell. The callbacks hold this, so the source
// must not outlive the menu. The quick and new images are taken as they stand at the call, so
// build() loads them before any cell is made.
save_load_cell_source_t save_load_menu2_t::cell_source() {
  save_load_cell_source_t source;
  source.read_header = [this](int32_t slot, SaveSlotHeader& h) { return read_header(slot, h); };
  source.enabled = [this](int32_t slot, const SaveSlotHeader& h, bool valid) {
    return cell_enabled(slot, h, valid);
  };
  // A line without a font measures as zero size, so the line fonts have to exist before cells are
  // built.
  source.measure = [this](int32_t line, std::string_view text) {
    SIZE size{0, 0};
    if (D3DFont* font = line_fonts_[static_cast<size_t>(line)].get())
      size = menu2::TextEngine().extent(*font, text.data(), text.data() + text.size());
    return size;
  };
  source.quick_image = quick_image_;
  source.new_image = new_image_;
  source.empty_thumbnail = [this] {
    // The picture is loaded when first asked for. The flag is set before the load and remembers
    // the attempt, so a missing picture is not looked for again with each empty slot.
    if (!empty_thumbnail_tried_) {
      empty_thumbnail_tried_ = true;
      const auto& load = save_load_services().load_image;
      empty_thumbnail_ = load ? load("thumbnail_empty") : default_image("thumbnail_empty");
    }
    return empty_thumbnail_;
  };
  return source;
}

// Returns the cached cell, building it on first use. The style is fixed at that moment from
// newest_ and newest_auto_, so find_newest() must have run before. Slot 0 is tested first and gets
// the quick style whatever its age.
const save_load_cell_t& save_load_menu2_t::cell(int32_t slot) {
  auto found = cells_.find(slot);
  if (found == cells_.end()) {
    const int32_t style = slot == 0                                   ? kCellQuick
                          : (slot == newest_ || slot == newest_auto_) ? kCellNew
                                                                      : kCellPlain;
    found = cells_.emplace(slot, BuildSaveLoadCell(layout_, slot, style, cell_source())).first;
  }
  return found->second;
}

// Styles are baked into the cells, so dropping them goes together with finding the newest slots
// again. Grid items keep their slot numbers, but until a cell is rebuilt draw_cell() draws nothing
// for it and on_cell_decided() refuses it.
void save_load_menu2_t::clear_cells() {
  cells_.clear();
  find_newest();
}

// Finds two winners, one among the ordinary slots plus the interrupt slot and one among the
// automatic slots. Slot 0 is left out of both. Either result stays -1 when no header in its ranges
// can be read.
void save_load_menu2_t::find_newest() {
  newest_ = newest_auto_ = -1;
  const auto newest_of = [this](std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
    int32_t best = -1;
    uint64_t best_time = 0;
    for (const auto& [first, last] : ranges)
      for (int32_t slot = first; slot <= last; ++slot) {
        SaveSlotHeader h;
        if (!read_header(slot, h)) continue;
        const uint64_t t = platform::filetime_value(h.time);
        // The best < 0 test accepts the first readable slot even if its time is 0. The strict
        // comparison keeps the earlier slot when two times are equal.
        if (best < 0 || t > best_time) {
          best = slot;
          best_time = t;
        }
      }
    return best;
  };
  newest_ = newest_of({{1, kFirstAutoSlot - 1}, {kInterruptSlot, kInterruptSlot}});
  newest_auto_ = newest_of({{kFirstAutoSlot, kLastAutoSlot}});
}

// The order matters: slot data is refreshed first, then come images, layout, fonts, widgets, the
// newest slots and finally the first page, since each step uses the results of earlier ones. A
// non-null cursor gives the cell to start on in the first page's grid.
void save_load_menu2_t::build(const menu2::cell_t* cursor) {
  save_load_services_t& services = save_load_services();
  if (services.update_slot_menu)
    services.update_slot_menu();
  else
    UpdateSlotMenu(nullptr);

  const auto image = [&](const char* name) {
    return services.load_image ? services.load_image(name) : default_image(name);
  };
  new_image_ = image("new");
  quick_image_ = image("quick");
  title_image_ = image(is_save() ? "save" : "load");
  bin_image_ = image("bin");

  save_load_layout_input_t in;
  in.width = static_cast<float>(ScreenWidth);
  in.height = static_cast<float>(ScreenHeight);
  in.page_count = page_count_;
  // A missing picture leaves its sizes at the layout input's defaults, and draw_panel() skips it
  // later.
  if (title_image_) {
    in.title_width = static_cast<float>(title_image_->used_width);
    in.title_height = static_cast<float>(title_image_->used_height);
  }
  if (bin_image_) {
    in.bin_width = static_cast<float>(bin_image_->used_width);
    in.bin_height = static_cast<float>(bin_image_->used_height);
  }
  // Layout and frame depend on each other: the frame is made from a layout, and the layout wants
  // the frame's left inset. This first frame serves to read that inset; then the layout is worked
  // out again and the frame rebuilt from the final one.
  auto frame = std::make_shared<frame_appearance_t>(
      MakeSaveLoadLayout(in), page_count_,
      is_save() ? frame_appearance_t::kSaveLines : frame_appearance_t::kLoadLines);
  in.frame_left_inset = frame->Metrics().inset[0];
  layout_ = MakeSaveLoadLayout(in);
  frame = std::make_shared<frame_appearance_t>(
      layout_, page_count_, is_save() ? frame_appearance_t::kSaveLines : frame_appearance_t::kLoadLines);

  const double u = layout_.unit;
  // These fonts come before any grid, because cells measure their text with them while being
  // built.
  for (int32_t i = 0; i < kLineCount; ++i)
    line_fonts_[static_cast<size_t>(i)] = menu2::TextEngine().make_font(
        static_cast<int32_t>(SaveLoadUnits(kLineLooks[i].size, u)), kFacePreset);
  prompt_font_ = menu2::TextEngine().make_font(layout_.prompt_font, kFacePreset);
  tab_font_ = menu2::TextEngine().make_font(layout_.tab_font, kFacePreset);
  bar_font_ = menu2::TextEngine().make_font(layout_.bar_font, kFacePreset);

  // The panel: frame, grid lines, the label, title, prompt and bin.
  panel_ = std::make_shared<menu2::CMenu2>(D3DXVECTOR2(layout_.panel.left, layout_.panel.top),
                                           D3DXVECTOR2(layout_.panel.width, layout_.panel.height),
                                           [](menu2::CMenu2&, bool, const menu2::cell_t*, bool) {});
  panel_->JoinOrderOf(menu().get());
  panel_->SetFrameAppearance(frame);
  panel_->SetFont(tab_font_);
  // The label's cell ends where the grid's frame begins, so the line centred
  // in it stands whole above the frame.
  const float label_top = layout_.panel.top + frame->Metrics().inset[1];
  // The height is what remains between the frame's top inset and the grid. With the panel at 100,
  // an inset of 8 and the grid at 140 it is 140 - 108 = 32. The lower bound of 1 keeps the cell
  // height positive when the inset reaches the grid.
  panel_->SetCellSize(layout_.label_width, std::max(1.0f, layout_.grid.top - label_top));
  panel_->AddItem(menu2::CMenu2Item(menu2::kItemNotSelectable | menu2::kItemNoCursor, kPageLabel, kOwnKind));
  {
    menu2::CMenu2::SOptions o = panel_->options();
    o.cursor_shown = false;
    o.scroll_bars_shown = false;
    o.arrows_shown = false;
    panel_->SetOptions(o);
  }
  panel_->after_draw = [this](const menu2::CMenu2& m, bool stencil) {
    if (stencil) return;
    draw_panel();
    draw_drag_overlay(m);
  };
  // Focus changes which part stands in front, so the drag overlay is hooked to the panel, both
  // bars, the tabs and the grids alike. The stencil pass is skipped in each.
  const auto overlay = [this](const menu2::CMenu2& m, bool stencil) {
    if (!stencil) draw_drag_overlay(m);
  };

  // The save/load/back bar: "セーブ" 1, "ロード" 0, "戻る" 2.
  const float bar_width = static_cast<float>(layout_.bar_font * 6);
  bar_ = std::make_shared<menu2::CMenu2>(
      D3DXVECTOR2(layout_.bar_x, layout_.bar_top), D3DXVECTOR2(bar_width, layout_.operation_bar.height),
      [this](menu2::CMenu2&, bool decided, const menu2::cell_t* c, bool) { on_bar_decided(decided, c); });
  bar_->JoinOrderOf(menu().get());
  bar_->SetFont(bar_font_);
  const SaveSlotHeader unused{};
  // Switching between saving and loading is open if the caller asked for it, or in the system menu
  // if the flag allows it: flag 0 for the save screen, flag 1 for the load screen. Without the
  // hook the system menu allows it.
  switch_enabled_ = switchable_ || (system_menu() &&
                                    (services.system_flag ? services.system_flag(is_save() ? 0 : 1) : true));
  (void)unused;
  // The item values are the menu kinds themselves, so on_bar_decided() can compare them with
  // kind_. The value 2 is kept for the back item.
  for (const auto& [text, id] : {std::pair{kSaveItem, kSaveMenuKind}, std::pair{kLoadItem, kLoadMenuKind}}) {
    const bool own = id == kind_;
    const D3DCOLOR color = own ? kOwnKind : (switch_enabled_ ? kWhite : kGrey);
    const uint32_t flags = switch_enabled_ ? 0u : menu2::kItemDecideNoCell;
    bar_->AddItem(menu2::CMenu2Item(flags, text, color, id));
  }
  bar_->AddItem(menu2::CMenu2Item(0, kBackItem, kWhite, 2));
  // The rows are save 0, load 1, back 2. The cursor starts on the item that leads to the other
  // screen, so a save screen starts on row 1. If switching is closed it starts on back.
  bar_->SetCursorCell(0, switch_enabled_ ? (is_save() ? 1 : 0) : 2);
  bar_->input_translator = [this](menu2::CMenu2& m, menu2::Input_ID id, bool repeat, bool, bool) {
    return filter_bar(m, id, repeat);
  };
  bar_->after_draw = overlay;

  // The operation bar.
  operations_ =
      std::make_shared<menu2::CMenu2>(D3DXVECTOR2(layout_.operation_bar.left, layout_.operation_bar.top),
                                      D3DXVECTOR2(bar_width, layout_.operation_bar.height),
                                      [this](menu2::CMenu2&, bool decided, const menu2::cell_t* c, bool) {
                                        on_operation_decided(decided, c);
                                      });
  operations_->JoinOrderOf(menu().get());
  operations_->SetFont(bar_font_);
  for (const auto& [text, id] : {std::pair{kCopyItem, kCopyOperation}, std::pair{kMoveItem, kMoveOperation},
                                 std::pair{kDeleteItem, kDeleteOperation}})
    operations_->AddItem(menu2::CMenu2Item(0, text, kWhite, id));
  operations_->input_translator = [this](menu2::CMenu2& m, menu2::Input_ID id, bool repeat, bool, bool) {
    return filter_bar(m, id, repeat);
  };
  operations_->after_draw = overlay;
  // The current operation's item stands on a lit ground.
  operations_->item_draw = [this](const menu2::CMenu2& m, const menu2::CMenu2Item::SDrawParam& p) {
    // Mode 0 is tested first so that no item is lit in the normal mode. The ground is drawn before
    // the default drawing, which puts the text on top of it.
    if (p.item && mode_ != 0 && p.item->value.int64_value() == SlotEditOperation(mode_))
      draw_mark(p.x, p.y, p.width, p.height, 0x6400FFA0u, true);
    menu2::CMenu2Item::CDefaultDraw(m, p);
  };
  highlight_operation();

  // The page tabs: the main grid.
  menu2::CMenu2& tabs = *menu();
  tabs.SetPosition(layout_.tab_bar.left, layout_.tab_bar.top);
  tabs.SetSize(layout_.tab_bar.width, layout_.tab_bar.height);
  // Each tab gets a column of its own with a single row, so a tab's column number is its page
  // number. draw_tab() and on_decide() rely on that.
  tabs.SetColumnCount(static_cast<size_t>(page_count_));
  for (int32_t page = 0; page < page_count_; ++page) {
    tabs.SetCurrentColumn(page);
    // Twelve bytes hold any 32-bit int with its sign and the closing zero.
    char label[12];
    std::snprintf(label, sizeof label, "%d", page + 1);
    // Tabs count from 1, so page 0 shows "1" and page 9 shows "10". Pages 10 and 11 have names in
    // place of numbers.
    const char* text = page == 10 ? "Auto" : page == 11 ? kInterruptTab : label;
    tabs.AddItem(menu2::CMenu2Item(menu2::kItemAlignCenter, text, kWhite, page));
  }
  tabs.SetCurrentColumn(0);
  tabs.SetFont(tab_font_);
  tabs.SetCellSize(layout_.tab_width, static_cast<float>(24.0 * u));
  tabs.SetCursorAppearance(std::make_shared<cursor_appearance_t>());
  tabs.input_translator = [this](menu2::CMenu2&, menu2::Input_ID id, bool repeat, bool, bool) {
    return filter_tabs(id, repeat);
  };
  tabs.on_advance = [this](menu2::CMenu2&, double) { on_frame_keys(); };
  tabs.item_draw = [this](const menu2::CMenu2&, const menu2::CMenu2Item::SDrawParam& p) { draw_tab(p); };
  tabs.after_draw = overlay;

  focus(&tabs, false);
  // Must come before the first select_page(), which builds cells whose style depends on the
  // result, and before the start page is worked out from newest_.
  find_newest();
  // A valid requested page wins. Otherwise the page of the newest save is opened: slot 37 gives 37
  // / 10 = page 3, the interrupt slot gives page 11, and no save at all gives page 0.
  int32_t start = initial_page_ >= 0 && initial_page_ < kLoadPageCount
                      ? initial_page_
                      : (newest_ < 0                 ? 0
                         : newest_ == kInterruptSlot ? 11
                                                     : newest_ / kSlotsPerPage);
  // The range test above uses the load screen's page count, so the result is brought into this
  // screen's own range here.
  start = std::clamp(start, 0, page_count_ - 1);
  select_page(start);
  menu2::CMenu2* grid = page_grid(current_page_);
  // select_page() has left the tabs in front. Without a requested page the focus moves on to the
  // grid; with one, the last line of build() gives it to the bar.
  if (initial_page_ < 0 && grid) {
    focus(grid, false);
    tabs.SetCursorCell(current_page_, 0);
  }
  if (cursor && grid) grid->SetCursorCell(cursor->column, cursor->row);
  prompt_ = title_text();
  if (initial_page_ >= 0) focus(bar_.get(), false);
}

// Makes the grid for one page and stores it in grids_, which keeps it alive; the pointer returned
// is a plain view of it. select_page() calls this when the page has no grid yet.
menu2::CMenu2* save_load_menu2_t::make_grid(int32_t page) {
  auto grid = std::make_shared<menu2::CMenu2>(
      D3DXVECTOR2(layout_.grid.left, layout_.grid.top), D3DXVECTOR2(layout_.grid.width, layout_.grid.height),
      [this](menu2::CMenu2&, bool decided, const menu2::cell_t* c, bool) { on_cell_decided(decided, c); });
  grid->JoinOrderOf(menu().get());
  grid->SetColumnCount(kColumns);
  grid->SetCellSize(layout_.cell_width, layout_.cell_height);
  grid->SetFont(line_fonts_[kLineNumber]);
  grid->SetCursorAppearance(std::make_shared<cursor_appearance_t>());
  for (int32_t column = 0; column < kColumns; ++column) {
    grid->SetCurrentColumn(column);
    for (int32_t row = 0; row < kRows; ++row) {
      // Page 3, column 1, row 2 gives 30 + 5 + 2 = slot 37. on_cell_decided() repeats this sum to
      // get back from a cell to its slot.
      const int32_t slot = page * kSlotsPerPage + column * kRows + row;
      // Called for its effect: it builds and caches the cell. Without it, the indexing below would
      // insert an empty cell with none of the slot's text or pictures.
      cell(slot);
      save_load_cell_t& c = cells_[slot];
      // The operation mode decides which kept cells are offered now.
      if (slot <= kInterruptSlot) {
        // A cached cell may have been built under another operation mode, so its enabled state is
        // worked out again from a fresh header. Slots past the interrupt slot keep the state they
        // were built with.
        SaveSlotHeader header;
        read_header(slot, header);
        c.enabled = cell_enabled(slot, header, c.valid);
      }
      // The slot number is the item's value, by which draw_cell() finds the cell again. Disabled
      // slots are grey and carry the flag that draw_cell() reads as disabled.
      grid->AddItem(menu2::CMenu2Item(c.enabled ? 0u : menu2::kItemDecideNoCell, c.lines[kLineTitle].text,
                                      c.enabled ? kWhite : kGrey, slot));
    }
  }
  grid->SetCurrentColumn(0);
  grid->item_draw = [this](const menu2::CMenu2& m, const menu2::CMenu2Item::SDrawParam& p) {
    draw_cell(m, p);
  };
  grid->input_translator = [this](menu2::CMenu2& m, menu2::Input_ID id, bool repeat, bool, bool) {
    return filter_grid(m, id, repeat);
  };
  // A dragged cell is no click: the grid's press ends.
  grid->mouse_filter = [this](menu2::CMenu2&, const POINT&, const menu2::cell_t&, int) {
    // The flag works once: it is cleared as it is read, so one press is refused after a drag and
    // the next goes through.
    const bool keep = !drag_.drop_press;
    drag_.drop_press = false;
    return keep;
  };
  grid->after_draw = [this](const menu2::CMenu2& m, bool stencil) {
    if (!stencil) draw_drag_overlay(m);
  };
  grids_[static_cast<size_t>(page)] = grid;
  return grid.get();
}

// Shows one page and hides the one before it, building the grid if needed. Asking for the current
// page or one out of range does nothing. It ends with the tabs in front, so a caller that wants
// the grid focused must do so afterwards.
void save_load_menu2_t::select_page(int32_t page) {
  if (page == current_page_ || page < 0 || page >= page_count_) return;
  menu2::CMenu2& tabs = *menu();
  if (menu2::CMenu2* old = page_grid(current_page_)) {
    // Out of input and out of the picture: a page left behind would show
    // through the next page's empty cells.
    old->SetShown(false);
    old->visible = false;
    if (menu2::CMenu2Item* tab = tabs.GetItem({current_page_, 0})) tab->SetColor(kWhite);
  }
  current_page_ = page;
  menu2::CMenu2* grid = page_grid(page);
  if (!grid) grid = make_grid(page);
  grid->visible = true;
  grid->SetShown(true);
  if (menu2::CMenu2Item* tab = tabs.GetItem({page, 0})) tab->SetColor(kOwnKind);
  // The tabs stay in front of a newly shown grid unless a caller focuses it.
  focus(&tabs, false);
}

// Gives the target page, or -1 for no move, which go_to_page() ignores. Stepping past an end wraps
// only if allowed and if the key is not being held, so a held key stops at the last page.
int32_t save_load_menu2_t::page_step(int32_t step, bool repeat, bool wrap) const {
  const int32_t next = current_page_ + step;
  if (next >= 0 && next < page_count_) return next;
  if (repeat || !wrap) return -1;
  // Adding the count first keeps the remainder from going negative. With 12 pages, -1 becomes 11 %
  // 12 = 11 and 12 becomes 24 % 12 = 0.
  return (next + page_count_) % page_count_;
}

// Changes page while keeping the cursor on the same column and row, and moves the tab cursor
// along. A negative page means no move, so callers can hand over a page_step() result directly.
void save_load_menu2_t::go_to_page(int32_t page, bool keep_tabs) {
  if (page < 0) return;
  const menu2::CMenu2* old = page_grid(current_page_);
  // Read before select_page(), because afterwards current_page_ names the new grid.
  const menu2::cell_t kept = old ? const_cast<menu2::CMenu2*>(old)->GetCursor() : menu2::cell_t{0, 0};
  select_page(page);
  menu2::CMenu2* grid = page_grid(current_page_);
  if (!grid) return;
  grid->SetCursorCell(kept.column, kept.row);
  menu()->SetCursorCell(current_page_, 0);
  focus(keep_tabs ? menu().get() : grid, true);
}

// Returns kTaken for input dealt with here, and INPUT_NONE to leave it to the grid, such as a move
// between two of its cells.
menu2::Input_ID save_load_menu2_t::filter_grid(menu2::CMenu2& grid, menu2::Input_ID id, bool repeat) {
  const menu2::cell_t at = grid.GetCursor();
  switch (id) {
    case menu2::INPUT_UP:
    case menu2::INPUT_DOWN:
      if ((id == menu2::INPUT_UP && at.row == 0) || (id == menu2::INPUT_DOWN && at.row == kRows - 1)) {
        // Leaving the grid for the tabs takes a fresh press. A held key is swallowed at the edge,
        // so scrolling through the rows does not run on into the tabs.
        if (!repeat) {
          menu()->SetCursorCell(current_page_, 0);
          focus(menu().get(), true);
        }
        return kTaken;
      }
      return menu2::INPUT_NONE;
    case menu2::INPUT_LEFT:
    case menu2::INPUT_RIGHT: {
      const bool left = id == menu2::INPUT_LEFT;
      // Moves inside the grid are left to it. Left from column 0 goes to the previous page and
      // enters at column 1, right from column 1 enters the next page at column 0, and the row is
      // kept both times.
      if (left ? at.column != 0 : at.column != kColumns - 1) return menu2::INPUT_NONE;
      const int32_t page = page_step(left ? -1 : 1, repeat, true);
      if (page >= 0) {
        select_page(page);
        menu2::CMenu2* g = page_grid(current_page_);
        g->SetCursorCell(left ? kColumns - 1 : 0, at.row);
        menu()->SetCursorCell(current_page_, 0);
        focus(g, true);
      }
      return kTaken;
    }
    case menu2::INPUT_WHEEL_UP:
      // The wheel turns the page only from the edge row and does not wrap. At the first or last
      // page the step is -1, yet the input is still swallowed.
      if (at.row != 0) return menu2::INPUT_NONE;
      go_to_page(page_step(-1, repeat, false), false);
      return kTaken;
    case menu2::INPUT_WHEEL_DOWN:
      if (at.row != kRows - 1) return menu2::INPUT_NONE;
      go_to_page(page_step(1, repeat, false), false);
      return kTaken;
    default:
      return filter_bar(grid, id, repeat);
  }
}

menu2::Input_ID save_load_menu2_t::filter_tabs(menu2::Input_ID id, bool repeat) {
  menu2::CMenu2* grid = page_grid(current_page_);
  switch (id) {
    case menu2::INPUT_LEFT:
    case menu2::INPUT_RIGHT:
      go_to_page(page_step(id == menu2::INPUT_LEFT ? -1 : 1, repeat, true), true);
      return kTaken;
    case menu2::INPUT_UP:
    case menu2::INPUT_DOWN:
      if (!repeat && grid) {
        // Up enters the grid at its bottom row and Down at its top row. With filter_grid() sending
        // both edges back to the tabs, grid and tabs form a vertical ring.
        grid->SetCursorCell(grid->GetCursor().column, id == menu2::INPUT_UP ? kRows - 1 : 0);
        focus(grid, true);
      }
      return kTaken;
    case menu2::INPUT_WHEEL_UP:
    case menu2::INPUT_WHEEL_DOWN:
      // Unlike Left and Right, which stay on the tabs, the wheel moves the focus into the new
      // page's grid.
      go_to_page(page_step(id == menu2::INPUT_WHEEL_UP ? -1 : 1, repeat, false), false);
      return kTaken;
    default:
      return filter_bar(*menu(), id, repeat);
  }
}

// The page moves and menu focus shared by every part; `from` is the part
// the input reached.
menu2::Input_ID save_load_menu2_t::filter_bar(menu2::CMenu2& from, menu2::Input_ID id, bool repeat) {
  // The part is told by its address. Anything that is neither of the two bars is treated as the
  // grid or the tabs.
  const bool in_bar = &from == bar_.get();
  const bool in_operations = &from == operations_.get();
  menu2::CMenu2* grid = page_grid(current_page_);
  switch (id) {
    case menu2::INPUT_PAGE_UP:
    case menu2::INPUT_PAGE_LEFT:
      go_to_page(page_step(-1, repeat, true), false);
      return kTaken;
    case menu2::INPUT_PAGE_DOWN:
    case menu2::INPUT_PAGE_RIGHT:
      go_to_page(page_step(1, repeat, true), false);
      return kTaken;
    case menu2::INPUT_WHEEL_UP:
    case menu2::INPUT_WHEEL_DOWN:
      // The grid and the tabs handle the wheel in their own filters, so paging here is for the two
      // bars.
      if (!in_bar && !in_operations) return menu2::INPUT_NONE;
      go_to_page(page_step(id == menu2::INPUT_WHEEL_UP ? -1 : 1, repeat, false), false);
      return kTaken;
    case menu2::INPUT_HOME:
    case menu2::INPUT_FIRST_COLUMN:
      // When the first page is already shown, -1 is passed, so neither cursor nor focus changes.
      // The End case below does the same for the last page.
      go_to_page(current_page_ == 0 ? -1 : 0, false);
      return kTaken;
    case menu2::INPUT_END:
    case menu2::INPUT_LAST_COLUMN:
      go_to_page(current_page_ == page_count_ - 1 ? -1 : page_count_ - 1, false);
      return kTaken;
    // Goes round the parts: bar to operations to grid and back to bar, with the tabs counting as
    // the grid. INPUT_NEXT_MENU runs the same ring the other way. If one of the bars does not
    // exist, the next part is used.
    case menu2::INPUT_PREV_MENU:  // 17
      if (in_bar)
        focus(operations_ ? operations_.get() : grid, true);
      else if (in_operations)
        focus(grid, true);
      else
        focus(bar_ ? bar_.get() : operations_.get(), true);
      return kTaken;
    case menu2::INPUT_NEXT_MENU:  // 18
      if (in_bar)
        focus(grid, true);
      else if (in_operations)
        focus(bar_ ? bar_.get() : grid, true);
      else
        focus(operations_ ? operations_.get() : bar_.get(), true);
      return kTaken;
    default:
      return menu2::INPUT_NONE;
  }
}

// Reads the page keys and Delete directly from the keyboard state and acts on the moment of
// pressing. The keys count only while the tabs or the current grid are in front; drag_frame() runs
// regardless.
void save_load_menu2_t::on_frame_keys() {
  const bool takes_input = menu2::GetRootWidgets().IsFront(menu().get()) ||
                           menu2::GetRootWidgets().IsFront(page_grid(current_page_));
  for (size_t i = 0; i < std::size(kPageKeys); ++i) {
    const bool down = key_down(kPageKeys[i]);
    const bool pressed = down && !keys_held_[i];
    // Updated before the other tests, so a key pressed while another part is in front counts as
    // held and does not fire late when the focus returns.
    keys_held_[i] = down;
    if (!pressed || !takes_input || static_cast<int32_t>(i) >= page_count_) continue;
    go_to_page(static_cast<int32_t>(i) == current_page_ ? -1 : static_cast<int32_t>(i), false);
    // After a page change current_page_ equals i too, so this holds in both cases. It matters when
    // the key names the page already shown: go_to_page() got -1 and did nothing, and this brings
    // the grid to the front.
    if (static_cast<int32_t>(i) == current_page_) {
      if (menu2::CMenu2* g = page_grid(current_page_)) focus(g, true);
    }
    play("se001");
  }
  const bool del = key_down(DIK_DELETE);
  // Entries 0 to 10 of keys_held_ belong to the page keys, and entry 11 is for Delete.
  const bool pressed = del && !keys_held_[11];
  keys_held_[11] = del;
  if (pressed && takes_input) on_delete_key();
  drag_frame();
}

void save_load_menu2_t::on_decide(menu2::CMenu2&, bool decided, const menu2::cell_t* c) {
  if (!decided) return cancel();
  if (!c || c->column < 0 || c->column >= page_count_) return play("se003");
  play("se001");
  // Choosing the tab already shown moves nothing, though the sound has played. The focus stays on
  // the tabs.
  go_to_page(c->column == current_page_ ? -1 : c->column, true);
}

void save_load_menu2_t::on_cell_decided(bool decided, const menu2::cell_t* c) {
  if (!decided) return cancel();
  if (!c) return play("se003");
  // The cell gives column and row within the page, and current_page_ supplies the rest, as in
  // make_grid().
  const int32_t slot = current_page_ * kSlotsPerPage + c->column * kRows + c->row;
  const auto found = cells_.find(slot);
  // The cell's own enabled state is checked here, apart from the item flag, so a slot without a
  // cached cell or with a disabled one is refused with a sound.
  if (found == cells_.end() || !found->second.enabled) return play("se003");
  if (mode_ == kEditNone) return act(slot);
  act_on_slot(slot, -1);
}

void save_load_menu2_t::on_bar_decided(bool decided, const menu2::cell_t* c) {
  if (drag_.slot >= 0) return;  // the bar is inactive while a cell is dragged
  if (!decided) return cancel();
  if (!c) return play("se003");
  const menu2::CMenu2Item* item = bar_->GetItem(*c);
  const int64_t id = item ? item->value.int64_value() : -1;
  if (id == 2) return cancel();
  // The item of the menu's own kind serves as the way out of copy, move or delete. In the normal
  // mode it is refused.
  if (id == kind_) {
    if (mode_ == kEditNone) return play("se003");  // the normal mode has nothing to leave
    set_mode(kEditNone, false, -1);
    return play("se001");
  }
  switch_to_other();
}

namespace {

using menu2::colored_vertex_t;
using menu2::textured_vertex_t;

// Halves red, green and blue and keeps alpha. The mask removes the bit that the shift carries over
// from the neighbouring channel: 0xFFFFFF80 becomes 0xFF7F7F40.
D3DCOLOR halved(D3DCOLOR c) { return (c & 0xFF000000u) | ((c >> 1) & 0x007F7F7Fu); }

void draw_mark(float x, float y, float width, float height, D3DCOLOR color, bool additive) {
  IDirect3DDevice9* device = plovik::graphic::device();
  if (!device) return;
  // The edges snap to whole pixels and leave the first row and column free. For x = 10.4 and width
  // 50, the left edge is 11 and the right edge floor(60.4) = 60.
  const float l = std::floor(x) + 1.0f, t = std::floor(y) + 1.0f;
  const float r = std::floor(x + width), b = std::floor(y + height);
  const colored_vertex_t v[4] = {
      {l, t, 0, 1, color}, {r, t, 0, 1, color}, {r, b, 0, 1, color}, {l, b, 0, 1, color}};
  menu2::render_state_guard_t blend(D3DRS_ALPHABLENDENABLE, TRUE);
  menu2::render_state_guard_t source(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  // Additive marks brighten what lies beneath; the others cover it according to their alpha.
  menu2::render_state_guard_t dest(D3DRS_DESTBLEND, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
  menu2::fvf_guard_t fvf(menu2::kColoredFvf);
  menu2::texture_guard_t no_texture(static_cast<IDirect3DBaseTexture9*>(nullptr));
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(colored_vertex_t));
}

// An image's used part as a quad with alpha blending and clamped addressing.
// Stage 0's alpha taken as the texture's times the vertex colour's while it
// lives (the dragged copy's half alpha), then put back.
class alpha_modulate_t {
 public:
  explicit alpha_modulate_t(IDirect3DDevice9* device) : device_(device) {
    // Both states must be read before either is changed. If one read fails, nothing is set and the
    // destructor restores nothing.
    kept_ = SUCCEEDED(device_->GetTextureStageState(0, D3DTSS_ALPHAOP, &op_)) &&
            SUCCEEDED(device_->GetTextureStageState(0, D3DTSS_ALPHAARG2, &arg_));
    if (!kept_) return;
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  }
  ~alpha_modulate_t() {
    if (!kept_) return;
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, op_);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, arg_);
  }
  // A copy would put the states back a second time, perhaps in the middle of another drawing.
  alpha_modulate_t(const alpha_modulate_t&) = delete;
  alpha_modulate_t& operator=(const alpha_modulate_t&) = delete;

 private:
  IDirect3DDevice9* device_;
  DWORD op_ = 0, arg_ = 0;
  bool kept_ = false;
};

void draw_image(D3DTexture* image, float x, float y, float width, float height, D3DCOLOR color, bool point) {
  IDirect3DDevice9* device = plovik::graphic::device();
  if (!device || !image || !image->texture) return;
  // A texture can be larger than the picture in it, so the quad stops at the used part. With 100
  // of 128 pixels used, u1 is 0.78125. An unknown texture size falls back to the whole texture.
  const float u1 = image->texture_width > 0 ? float(image->used_width) / float(image->texture_width) : 1.0f;
  const float v1 =
      image->texture_height > 0 ? float(image->used_height) / float(image->texture_height) : 1.0f;
  // Direct3D 9 puts pixel centres on whole coordinates and texel centres on halves. Shifting by
  // half a pixel lines them up, without which the picture would blur.
  const float l = x - 0.5f, t = y - 0.5f, r = x + width - 0.5f, b = y + height - 0.5f;
  const textured_vertex_t v[4] = {{l, t, 0, 1, color, 0, 0},
                                  {r, t, 0, 1, color, u1, 0},
                                  {r, b, 0, 1, color, u1, v1},
                                  {l, b, 0, 1, color, 0, v1}};
  menu2::render_state_guard_t blend(D3DRS_ALPHABLENDENABLE, TRUE);
  menu2::render_state_guard_t source(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  menu2::render_state_guard_t dest(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  menu2::sampler_state_guard_t address_u(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  menu2::sampler_state_guard_t address_v(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  menu2::filter_guard_t filter(point ? D3DTEXF_POINT : D3DTEXF_LINEAR);
  menu2::sampler_state_guard_t mip(D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  menu2::fvf_guard_t fvf(menu2::kTexturedFvf);
  menu2::texture_guard_t texture(image);
  std::optional<alpha_modulate_t> faded;
  // Opaque colours need no change of the alpha stage. For a fading one the optional keeps the
  // changed states until after the draw call and restores them on leaving.
  if ((color >> 24) != 0xFF) faded.emplace(device);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(textured_vertex_t));
}

// The text with its outline: four two-pixel offsets at a third of the
// outline's alpha, the eight one-pixel offsets, then the text.
void draw_outlined(D3DFont& font, float x, float y, const std::string& text, D3DCOLOR color,
                   D3DCOLOR outline) {
  // Offsets are x, y pairs, so 8 floats make 4 positions here and 16 make 8 below.
  static constexpr float kWide[8] = {-2, 0, 2, 0, 0, -2, 0, 2};
  static constexpr float kNear[16] = {-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1};
  const auto& draw = menu2::TextEngine().draw;
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  if (outline >> 24) {
    // Replaces only the alpha: 0xFF / 3 = 0x55, so 0xFF000000 becomes 0x55000000.
    const D3DCOLOR faint = (outline & 0x00FFFFFFu) | (((outline >> 24) / 3) << 24);
    draw(font, x, y, kWide, 4, begin, end, 0, faint);
    draw(font, x, y, kNear, 8, begin, end, 0, outline);
  }
  draw(font, x, y, nullptr, 0, begin, end, 0, color);
}

}  // namespace

void save_load_menu2_t::draw_panel() {
  if (title_image_)
    draw_image(title_image_.get(), layout_.title.left, layout_.title.top, layout_.title.width,
               layout_.title.height, kWhite, false);
  if (!prompt_.empty() && prompt_font_) {
    SIZE size = menu2::TextEngine().extent(*prompt_font_, prompt_.c_str(), prompt_.c_str() + prompt_.size());
    // Centres the prompt on its given middle and rounds down to a whole pixel. A text 101 wide
    // around 400 starts at floor(349.5) = 349.
    const float x = std::floor(layout_.prompt_center_x - size.cx / 2.0f);
    static constexpr float kNear[16] = {-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1};
    const char* begin = prompt_.c_str();
    menu2::TextEngine().draw(*prompt_font_, x, layout_.prompt_top, kNear, 8, begin, begin + prompt_.size(), 0,
                             0xFF000000u);
    menu2::TextEngine().draw(*prompt_font_, x, layout_.prompt_top, nullptr, 0, begin, begin + prompt_.size(),
                             0, 0xFFC8FFFFu);
  }
  if (bin_image_)
    draw_image(bin_image_.get(), layout_.bin.left, layout_.bin.top, layout_.bin.width, layout_.bin.height,
               kWhite, false);
}

void save_load_menu2_t::draw_tab(const menu2::CMenu2Item::SDrawParam& p) {
  if (!p.item || !p.font) return;
  // Finds the tab holding the marked source slot, so it can be seen from other pages: slot 37
  // lights tab 3 and the interrupt slot tab 11. A negative mark lights none. This colour wins over
  // that of the current page.
  const bool source_here =
      source_mark >= 0 && p.column == (source_mark == kInterruptSlot ? 11 : source_mark / 10);
  if (source_here)
    draw_mark(p.x, p.y, p.width, p.height, 0x64C0FF00u, true);
  else if (p.column == current_page_)
    draw_mark(p.x, p.y, p.width, p.height, 0x6400FFA0u, true);
  const SIZE size =
      menu2::TextEngine().extent(*p.font, p.item->text.data(), p.item->text.data() + p.item->text.size());
  const float x = std::floor(p.x + (p.width - static_cast<float>(size.cx)) / 2.0f);
  // Centres the line box the font really draws: its face preset moves it down.
  const menu2::text_engine_t& engine = menu2::TextEngine();
  // The engine's drop hook may be empty, in which case the text is centred without a correction.
  const float drop = engine.drop ? engine.drop(*p.font) : 0.0f;
  const float y = std::floor(p.y + (p.height - static_cast<float>(size.cy)) / 2.0f - drop);
  static constexpr float kNear[16] = {-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1};
  const char* begin = p.item->text.c_str();
  const char* end = begin + p.item->text.size();
  if (p.column == current_page_)
    menu2::TextEngine().draw(*p.font, x, y, kNear, 8, begin, end, 0, 0xFF000000u);
  menu2::TextEngine().draw(*p.font, x, y, nullptr, 0, begin, end, 0, p.item->ColorFor(p.state));
}

// Draws one slot back to front: mark, thumbnail, text lines, style picture. It serves both the
// normal cell and the copy being dragged, told apart by drag_.drawing. An item whose slot has no
// cached cell draws nothing.
void save_load_menu2_t::draw_cell(const menu2::CMenu2&, const menu2::CMenu2Item::SDrawParam& p) {
  if (!p.item) return;
  const auto found = cells_.find(static_cast<int32_t>(p.item->value.int64_value()));
  if (found == cells_.end()) return;
  save_load_cell_t& c = found->second;
  // Records where the cell was last drawn, so the values are meaningful only once it has been
  // drawn.
  c.drawn_left = p.x;
  c.drawn_top = p.y;
  c.drawn_width = p.width;
  c.drawn_height = p.height;
  const bool disabled = (p.item->flags & menu2::kItemDecideNoCell) != 0;
  const bool behind = p.state == 2;
  const bool dragged = drag_.drawing;

  D3DCOLOR mark = 0;
  if (dragged)
    draw_mark(p.x, p.y, p.width, p.height, 0xA0000000u, false);
  else if (c.slot == red_mark)
    mark = 0xA0FF0000u;
  else if (c.slot == source_mark || c.slot == load_mark)
    mark = 0x64C0FF00u;
  if (mark) draw_mark(p.x, p.y, p.width, p.height, behind ? halved(mark) : mark, true);

  const float m = layout_.thumbnail_margin;
  if (c.thumbnail) {
    // Enabled slots are bright. An empty slot also stays bright while nothing is dragged, even if
    // it cannot be chosen; other disabled ones drop to 0.4, or 102 of 255. Standing behind halves
    // that again, to 51.
    double grey = (c.enabled || (!c.valid && !dragged && drag_.slot < 0)) ? 1.0 : 0.4;
    if (behind) grey *= 0.5;
    const auto g = static_cast<D3DCOLOR>(255.0 * grey);
    // An alpha other than 0xFF makes draw_image() bring in alpha_modulate_t, which is how the
    // dragged picture becomes half transparent.
    const D3DCOLOR alpha = dragged ? 0x7F000000u : 0xFF000000u;
    draw_image(c.thumbnail.get(), p.x + p.width - m - layout_.thumbnail_width, p.y + m,
               layout_.thumbnail_width, layout_.thumbnail_height, alpha | (g << 16) | (g << 8) | g,
               c.point_filter);
  }

  const D3DCOLOR item_color = p.item->ColorFor(p.state);
  for (int32_t i = 0; i < kLineCount; ++i) {
    const auto& line = c.lines[static_cast<size_t>(i)];
    D3DFont* font = line_fonts_[static_cast<size_t>(i)].get();
    if (line.text.empty() || !font) continue;
    // Lines use their own colours only while the item is enabled and its first colour is still
    // white. Otherwise the item's colour for its state replaces them on all lines.
    const bool own = !disabled && (p.item->colors[0] == kWhite);
    const D3DCOLOR color = own ? (behind ? halved(kLineLooks[i].color) : kLineLooks[i].color) : item_color;
    // Disabled cells get a dark grey outline on every line, including the one that normally has
    // none.
    const D3DCOLOR outline = disabled ? 0xFF303030u : kLineLooks[i].outline;
    draw_outlined(*font, p.x + line.x, p.y + line.y, line.text, color, outline);
  }

  if (c.style_image) {
    const float w = static_cast<float>(c.style_image->used_width * layout_.scale);
    // The style picture sits at the left margin with its bottom level with the thumbnail's. With
    // margin 4, thumbnail height 90 and picture height 20, its top is 90 + 4 - 20 = 74 below the
    // cell's top. It is drawn last and is not dimmed.
    const float h = static_cast<float>(c.style_image->used_height * layout_.scale);
    draw_image(c.style_image.get(), p.x + m, p.y + layout_.thumbnail_height + m - h, w, h, kWhite, false);
  }
}
