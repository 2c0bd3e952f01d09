/*
 * Builds and fills a list menu on top of a toolkit grid menu. The toolkit's hooks do not act on
 * input or choices at once: filter_input and the on_decide hook put them in queues, which input()
 * drains later. Row values live in records, and each cell carries a 1-based index through which
 * data_of finds its value, so rows are added by push_item and emptied by clear, which treat both
 * together. Sizing and placing wait for predraw, which rebuilds once geometry_revision has moved
 * on. Menus share a live count and a weak token for the shown group.
 */
#include "widget/menu/menu.h"

#include <algorithm>
#include <cstdio>

#include "framework/input/di_application.h"
#include "menu2/widgets.h"
#include "widget/draw_helpers.h"

namespace plovik::widget::menu {

namespace {

constexpr float kMiddleX = 640.0f;
constexpr float kMiddleY = 360.0f;

int32_t& live_menus() {
  static int32_t count = 0;
  return count;
}

bool pad_button(const DIApplication* devices, int index) {
  // DirectInput sets the high bit of a button's byte while it is held, hence the mask. Null
  // devices count as nothing pressed.
  return devices && (devices->pad_state.js.rgbButtons[index] & 0x80) != 0;
}

bool has_backquote(const std::string& text) { return text.find('`') != std::string::npos; }

}  // namespace

int32_t menu_t::live_count() { return live_menus(); }

std::weak_ptr<void>& menu_t::shown_group() {
  // Being weak, the token expires when the last group_token copy goes, and draw() then has menus
  // draw themselves again.
  static std::weak_ptr<void> token;
  return token;
}

menu_t::menu_t(draw::priority_id draw_priority, int32_t height, bool with_icons, D3DXVECTOR2 at, float w,
               int32_t rows, align_t alignment)
    : font_height(height), visible_rows(rows), width(w), prefix("  ") {
  priority = draw_priority;
  // Each axis is tested alone: (NaN, 100) becomes (640, 100).
  position = D3DXVECTOR2(std::isnan(at.x) ? kMiddleX : at.x, std::isnan(at.y) ? kMiddleY : at.y);
  align = alignment;
  // One behind the current revision, so the first predraw sees a difference and rebuilds. At
  // revision 0 the unsigned value wraps to 0xFFFFFFFF, which still differs.
  built_geometry_ = geometry_revision - 1;
  if (with_icons) icons = std::make_unique<icon_record_t>();

  const float a = menu2::CMenu2::kAuto;
  menu = std::make_shared<menu2::CMenu2>(D3DXVECTOR2(a, a), D3DXVECTOR2(a, a), nullptr);
  // Counted only once the toolkit menu exists: if make_shared threw, no destructor would run to
  // take the count back.
  ++live_menus();
  menu->visible = false;
  menu2::CMenu2::SOptions options = menu->options();
  options.snap_horizontal = false;
  options.snap_vertical = true;
  options.decide_without_cell = false;
  options.cancel_without_cell = true;
  if (icons) options.cursor_whole_row = true;
  menu->SetOptions(options);
  // No pointer placement for a menu that is not placed yet: the first refresh
  // asks for it once the menu has its size, position and cursor.
  menu->pointer_request = 0;
  if (frame_blur_switch())
    if (auto* look = dynamic_cast<menu2::CStandardFrameAppearance*>(menu->GetFrameAppearance().get()))
      look->blur_behind = true;
  // Comes last because it reads icons and may change the column count of the menu made above.
  bind_hooks();
}

menu_t::~menu_t() {
  --live_menus();
  user_filter = nullptr;
  on_layout = nullptr;
  cursor_setter = nullptr;
  on_decided = nullptr;
  on_cancelled = nullptr;
  // The toolkit menu's hooks point back here: they go first.
  if (menu) {
    // Resetting our pointer alone would not do: another holder of the shared_ptr could keep the
    // toolkit menu alive, with lambdas that captured this.
    menu->final_translator = nullptr;
    menu->input_translator = nullptr;
    menu->on_decide = nullptr;
    menu->on_cursor_moved = nullptr;
    menu->item_draw = nullptr;
    menu->before_draw = nullptr;
  }
  menu.reset();
}

void menu_t::bind_hooks() {
  menu->final_translator = [this](menu2::CMenu2&, menu2::Input_ID id, bool repeat, bool by_mouse,
                                  bool from_drag) { return filter_input(id, repeat, by_mouse, from_drag); };
  menu->on_decide = [this](menu2::CMenu2&, bool decided, const menu2::cell_t* cell, bool by_mouse) {
    // Only recorded here; run_choices calls the user's callbacks from input(), where an input
    // state is at hand. A choice without a cell is stored as column and row -1.
    choices.push_back({decided, cell ? cell->column : -1, cell ? cell->row : -1, by_mouse});
  };
  menu->before_draw = [](const menu2::CMenu2&, bool) { return true; };
  menu->item_draw = [this](const menu2::CMenu2& m, const menu2::CMenu2Item::SDrawParam& p) {
    draw_cell(m, p);
  };
  if (!icons) return;
  if (menu->GetColumnCount() != 2) menu->SetColumnCount(2);
  // The icon column never takes the cursor; moves run along the rows.
  menu->input_translator = [](menu2::CMenu2&, menu2::Input_ID id, bool, bool, bool from_drag) {
    if (from_drag) return menu2::INPUT_NONE;
    switch (id) {
      case menu2::INPUT_LEFT:
      case menu2::INPUT_PAGE_LEFT:
        return menu2::INPUT_PAGE_UP;
      case menu2::INPUT_RIGHT:
      case menu2::INPUT_PAGE_RIGHT:
        return menu2::INPUT_PAGE_DOWN;
      case menu2::INPUT_FIRST_COLUMN:
        return menu2::INPUT_HOME;
      case menu2::INPUT_LAST_COLUMN:
        return menu2::INPUT_END;
      default:
        return menu2::INPUT_NONE;
    }
  };
  menu->on_cursor_moved = [](menu2::CMenu2& m, const menu2::cell_t& cell) {
    const int32_t last = static_cast<int32_t>(m.GetColumnCount()) - 1;
    // Keeps the row and moves the cursor to the last column: with two columns {0, 3} becomes {1,
    // 3}. There the test fails, so a hook call raised by SetCursor itself does not repeat without
    // end.
    if (last > 0 && cell.column != last) m.SetCursor({last, cell.row}, true);
  };
}

// Queues the code for input() and answers -1 in its place; a drag is answered with INPUT_NONE and
// not queued. by_mouse travels along as the second flag, which DoAction receives.
menu2::Input_ID menu_t::filter_input(menu2::Input_ID id, bool repeat, bool by_mouse, bool from_drag) {
  const auto dropped = static_cast<menu2::Input_ID>(-1);
  const DIApplication* devices = g_DIApplication;
  // Tested before queueing, so a blocked button leaves nothing in inputs. The code alone does not
  // decide: the matching pad button must be down too, so the same code from another source can
  // still pass.
  if (!by_mouse && devices && devices->GetTriggerState() != 0) {
    // With a trigger held these pad buttons mean something else to the game.
    if ((id == menu2::INPUT_PAGE_UP && pad_button(devices, 12)) ||
        (id == menu2::INPUT_PAGE_DOWN && pad_button(devices, 13)) ||
        (id == menu2::INPUT_DECIDE && (pad_button(devices, 8) || pad_button(devices, 11))) ||
        (id == menu2::INPUT_CANCEL && (pad_button(devices, 9) || pad_button(devices, 10))))
      return dropped;
  }
  if (from_drag) return menu2::INPUT_NONE;
  inputs.push_back({id, repeat, by_mouse});
  return dropped;
}

// ---------------------------------------------------------------- columns

template <class F>
void menu_t::with_column(int32_t column, F&& f) {
  // The old selection is put back so that later AddItem calls still reach the caller's column.
  // SetListCursor's answer is ignored: for a column out of range, f runs on the old selection.
  const int32_t saved = menu->GetCurrentColumnIndex();
  SetListCursor(menu.get(), column);
  f();
  SetListCursor(menu.get(), saved);
}

bool SetListCursor(menu2::CMenu2* menu, int32_t index) {
  if (!menu || index < -1 || index >= static_cast<int32_t>(menu->GetColumnCount())) return false;
  return menu->SetCurrentColumn(index);
}

int32_t menu_t::column_rows(int32_t column) const {
  const menu2::item_list_t* items = menu->GetColumnItems(column);
  return items ? static_cast<int32_t>(items->size()) : 0;
}

bool menu_t::has_header() { return header_lines() > 0; }

int32_t menu_t::header_lines() {
  int32_t lines = 0;
  for (size_t i = 0; i < menu->GetColumnCount(); ++i) {
    const menu2::CMenu2Item* header = menu->GetColumnHeader(i);
    if (!header || header->text.empty()) continue;
    // One line break gives 1 + 1 = 2 lines. The tallest cell decides, and empty headers count for
    // nothing.
    const auto breaks = std::count(header->text.begin(), header->text.end(), '\n');
    lines = std::max(lines, static_cast<int32_t>(breaks) + 1);
  }
  return lines;
}

// ---------------------------------------------------------------- headers

void menu_t::set_icons(const plovik::basic_string_t<char>& name) {
  if (icon_cell_size == 20 && name == icon_sheet_name) return;
  icon_cell_size = 20;
  icon_sheet_name = name;
  ++geometry_revision;
  // rebuild() uses heights of at least 1, so 0 never matches and new fonts are made with the new
  // sheet. The revision bump above is what makes that rebuild happen.
  device_font_height = 0;
}

void menu_t::set_caption(const std::string& text, uint32_t color) {
  const std::string p(prefix.c_str());
  set_headers(menu2::CMenu2Item(0x1001A, p + text + p, color), menu2::CMenu2Item());
}

void menu_t::set_header(int32_t kind, const std::string& text) {
  // Kind 0 is padded at both ends like a caption; the other kinds get the prefix only in front.
  if (kind == 0) return set_caption(text, kHeaderColor);
  const std::string p(prefix.c_str());
  set_headers(menu2::CMenu2Item(kind == 1 ? 0x2001A : 0x1A, p + text, kHeaderColor), menu2::CMenu2Item());
}

void menu_t::set_header_pair(const std::string& text, const std::string& right) {
  const std::string p(prefix.c_str());
  // The right text goes into the icon cell, which set_headers uses only with icons and a second
  // column.
  set_headers(menu2::CMenu2Item(0x1A, p + text, kHeaderColor),
              menu2::CMenu2Item(0x2001A, right + p, kHeaderColor));
}

void menu_t::set_headers(menu2::CMenu2Item text, menu2::CMenu2Item icon) {
  const bool before = has_header();
  for (menu2::CMenu2Item* cell : {&text, &icon})
    if (cell->outline_color != edge_color) {
      cell->outline_color = edge_color;
      cell->Touch();
    }
  if (menu->GetColumnCount() > 0) menu->SetColumnHeader(0, std::move(text));
  if (icons && menu->GetColumnCount() > 1) menu->SetColumnHeader(1, std::move(icon));
  // A header row that comes or goes is laid out at the next rebuild.
  if (has_header() == before) ++geometry_revision;
}

// ---------------------------------------------------------------- rows

void menu_t::add_item(const std::string& text, any::CAny value, uint32_t color, uint32_t flags) {
  // With the default prefix of two spaces, a text of 3 characters becomes one of 7. The empty icon
  // cell keeps both columns equally long, so a row number means the same row in each.
  const std::string p(prefix.c_str());
  push_item(menu2::CMenu2Item(flags | 0x10000, p + text + p, color), menu2::CMenu2Item(flags, std::string()),
            std::move(value));
}

void menu_t::add_item_as(int32_t state, const std::string& text, any::CAny value, uint32_t color,
                         uint32_t flags) {
  if (state == 0) return add_item(text, std::move(value), color, flags);
  const std::string p(prefix.c_str());
  push_item(menu2::CMenu2Item(state == 1 ? flags | 0x20000 : flags, p + text, color),
            menu2::CMenu2Item(flags, std::string()), std::move(value));
}

void menu_t::add_item_pair(const std::string& text, const std::string& right, any::CAny value,
                           uint32_t color) {
  const std::string p(prefix.c_str());
  // Without icons push_item drops the second cell, and the right text with it.
  push_item(menu2::CMenu2Item(0, p + text, color), menu2::CMenu2Item(0x20000, right + p, color),
            std::move(value));
}

void menu_t::add_log_row(const std::string& text, any::CAny value) {
  const std::string p(prefix.c_str());
  char right[64];
  std::snprintf(right, sizeof right, "%d%s", -1, p.c_str());
  push_item(menu2::CMenu2Item(0, p + text, 0xFFFFFFFFu), menu2::CMenu2Item(0x20000, right, 0xFFFFFFFFu),
            std::move(value));
}

void menu_t::push_item(menu2::CMenu2Item text, menu2::CMenu2Item icon, any::CAny value) {
  // Stored before the index is taken, so the first row gets index 1 and data_of maps it back to
  // slot 0.
  records.push_back(std::move(value));
  const auto index = static_cast<int64_t>(records.size());
  text.value = any::CAny(index);
  text.outline_color = edge_color;
  // The flag follows the text, whatever the caller passed in. draw_cell relies on it to choose
  // piecewise drawing without searching the text again.
  const uint32_t flags =
      has_backquote(text.text) ? text.flags | kBackquoteFlag : text.flags & ~kBackquoteFlag;
  if (flags != text.flags) {
    text.flags = flags;
    text.Touch();
  }
  menu->AddItem(std::move(text));
  if (!icons) return;
  with_column(menu->GetColumnCount() > 1 ? 1 : menu->GetCurrentColumnIndex(), [&] {
    icon.outline_color = edge_color;
    icon.value = any::CAny(index);
    menu->AddItem(std::move(icon));
  });
}

void menu_t::clear() {
  // The icon column must be emptied too, or old icons would stand beside new rows. Pointers got
  // from item_data or data_of dangle after this call.
  if (icons && menu->GetColumnCount() > 1) with_column(1, [&] { menu->GetCurrentColumn().clear(); });
  if (menu->GetCurrentColumnIndex() >= -1) menu->GetCurrentColumn().clear();
  records.clear();
}

void menu_t::for_each_item(const std::function<bool(any::CAny&, menu2::CMenu2Item&, menu2::CMenu2Item*)>& f) {
  // The count is taken once; if f removes rows, text_cell answers null for the missing ones and
  // they are skipped. f must not add rows, since push_item can move records while f holds a
  // reference into it.
  const int32_t rows = column_rows(0);
  for (int32_t row = 0; row < rows; ++row) {
    menu2::CMenu2Item* cell = text_cell(row);
    any::CAny* record = data_of(cell);
    if (!record) continue;
    menu2::CMenu2Item* icon = menu->GetColumnCount() > 1 ? menu->GetItem({1, row}) : nullptr;
    if (!f(*record, *cell, icon)) break;
  }
}

menu2::CMenu2Item* menu_t::text_cell(int32_t n) {
  if (n < 0 || n >= column_rows(0)) return nullptr;
  return menu->GetItem({0, n});
}

any::CAny* menu_t::data_of(const menu2::CMenu2Item* cell) {
  // A cell without an integer value, or with an index outside 1 to records.size(), has no record.
  // The result points into a vector, so the next push_item may invalidate it.
  if (!cell || !cell->value.is_integer()) return nullptr;
  const int64_t index = cell->value.int64_value();
  if (index < 1 || index > static_cast<int64_t>(records.size())) return nullptr;
  return &records[static_cast<size_t>(index - 1)];
}

any::CAny* menu_t::item_data(int32_t n) { return data_of(text_cell(n)); }

// ---------------------------------------------------------------- toolkit

void menu_t::invoke_callback() {
  // bind_hooks sets this hook only with icons, and calling an empty std::function throws.
  if (menu->on_cursor_moved) menu->on_cursor_moved(*menu, menu->GetCursor());
}

int32_t menu_t::cursor_row_in_view() {
  int32_t row = menu->GetCursor().row;
  if (pending_row != INT_MIN)
    row = pending_row < 0 ? column_rows(menu->GetCurrentColumnIndex()) - pending_row : pending_row;
  const menu2::CMenu2::SGeometry& g = menu->GetGeometry();
  // A pitch of 1 avoids dividing by zero while cells have no height. With row 5, a scroll of 72
  // and a pitch of 36 the answer is 5 - 2 = 3.
  const float pitch = g.cell_height > 0 ? g.cell_height : 1.0f;
  return row - static_cast<int32_t>(std::nearbyint(g.shown_scroll.y / pitch));
}

void menu_t::show() {
  menu2::CWidgets& root = menu2::GetRootWidgets();
  // The first call joins the live group or, if none is left, starts one. While a menu holds the
  // token, draw() leaves the drawing to the root.
  if (!group_token) {
    group_token = shown_group().lock();
    if (!group_token) {
      group_token = std::make_shared<int>(0);
      shown_group() = group_token;
    }
    root.BringToFront(menu.get());
  }
  menu->BringOrderToFront();
}

// Every toolkit widget joins the root when it is made, so this re-adds only a
// menu that was taken out of the root; a menu already there answers false.
bool menu_t::attach() {
  menu2::CWidgets& root = menu2::GetRootWidgets();
  return root.Insert(menu.get()) && root.IsFront(menu.get());
}

void menu_t::hide_cursor() { menu->SetCursorAppearance(std::shared_ptr<menu2::CCursorAppearance>()); }

void menu_t::send_input_19(int32_t argument) {
  // The row travels in argument: input() hands it to pending_row first and queues the decide only
  // after predraw has placed the cursor.
  requests.push_back({menu2::INPUT_DECIDE, false, false, argument});
}

void menu_t::send_input_20() { requests.push_back({menu2::INPUT_CANCEL, false, false, INT_MIN}); }

}  // namespace plovik::widget::menu
