/*
 * Gives camp menus their common life: making the list widget, routing its events and keeping track
 * of which menu is active. The make_ helpers all end in make_menu, which replaces the widget,
 * wires its callbacks to the virtual hooks, lets the caller fill it and attaches it. Toolkit
 * events then reach decide, cancel and cursor_moved. saved_row and saved_scroll carry the cursor
 * across a rebuild or a child menu and are used up by the next make_menu. A shared stack of weak
 * pointers orders the menus by their latest activation.
 */
#include "camp/menus/menu_node.h"

#include <algorithm>

#include "core/core.h"
#include "framework/sound/play_sound_effect.h"
#include "widget/menu/menu.h"

namespace plovik::camp {

namespace {

constexpr draw::priority_id kMenuDrawKey = 0x7FFFFF81;
constexpr int32_t kOptionsTextSize = 20;
constexpr int32_t kOptionsRows = 8;
constexpr int32_t kOptionsWidth = 350;
constexpr int32_t kCentredTextSize = 25;
constexpr float kSubmenuInset = 7.0f;

// An unset coordinate reaches the widget as NaN together with alignment 0 from edge; a set one
// keeps its value with alignment -1. Each axis is treated on its own.
float coordinate(int32_t value) { return value == kUnset ? std::nanf("") : static_cast<float>(value); }
int32_t edge(int32_t value) { return value == kUnset ? 0 : -1; }

int32_t item_count(menu2::CMenu2& list) {
  const menu2::item_list_t* items = list.GetColumnItems(list.GetCurrentColumnIndex());
  return items ? static_cast<int32_t>(items->size()) : 0;
}

// The toolkit's ids the camp's lists fold together: the page moves act as
// the plain moves, the column jumps as the list's ends.
menu2::Input_ID default_mapping(menu2::Input_ID id) {
  // Answering 0 means the id is left as it is. For example 3 and 11 both become 9, while 9 itself
  // yields 0 and passes unchanged.
  switch (static_cast<int32_t>(id)) {
    case 3:
    case 11:
      return static_cast<menu2::Input_ID>(9);
    case 4:
    case 12:
      return static_cast<menu2::Input_ID>(10);
    case 15:
      return static_cast<menu2::Input_ID>(13);
    case 16:
      return static_cast<menu2::Input_ID>(14);
    default:
      return static_cast<menu2::Input_ID>(0);
  }
}

}  // namespace

cursor_cell_t cursor_cell(widget_t& widget) {
  menu2::CMenu2& list = widget.toolkit();
  cursor_cell_t cell;
  // A pending row or scroll takes precedence over what the toolkit reports; INT_MIN and NaN mark
  // that none is pending.
  cell.row = widget.pending_row;
  if (cell.row == INT_MIN)
    cell.row = list.GetCursor().row;
  else if (cell.row < 0)
    cell.row = item_count(list) - cell.row;
  cell.scroll = widget.pending_scroll;
  if (std::isnan(cell.scroll)) cell.scroll = list.GetGeometry().shown_scroll.y;
  return cell;
}

menu_node_t::menu_node_t(const std::shared_ptr<menu_node_t>& self, system_t& owner,
                         const chain_t& parent_chain)
    : node_t(self, owner, parent_chain) {}

menu_node_t::~menu_node_t() {
  release_cursor_handles();
  widget.reset();
}

// Runs on every build, not just the first, because each build makes a new widget that must be
// added to the draw and input lists.
void menu_node_t::attach(bool first) {
  if (widget) {
    system->draws->add(widget);
    system->inputters->add(widget);
  }
  node_t::attach(first);
}

void menu_node_t::rebuild() {
  if (widget) {
    const cursor_cell_t cell = cursor_cell(*widget);
    saved_scroll = cell.scroll;
    saved_row = cell.row;
    // No cursor row at all: the rebuild starts from a fresh widget.
    if (saved_row == INT_MIN) widget.reset();
  }
  build();
}

// Replays the cursor callback for the current cell, which releases the old viewers and shows them
// afresh without touching the rows.
void menu_node_t::refresh_cursor() {
  if (!widget) return;
  menu2::CMenu2& list = widget->toolkit();
  if (list.on_cursor_moved) list.on_cursor_moved(list, list.GetCursor());
}

float menu_node_t::place_x(float parent_x, float parent_width, float offset) {
  return parent_x + parent_width + offset;
}

// Answering 0 leaves the choice to default_mapping; an override that returns another id replaces
// the input.
menu2::Input_ID menu_node_t::filter_input(menu2::Input_ID, bool, bool) {
  return static_cast<menu2::Input_ID>(0);
}

void menu_node_t::cancel(inputter::state_t& input, bool) {
  PlaySoundEffect("se002", 100, 0.0);
  input.accept_input = false;
  suicide();
}

void menu_node_t::cursor_moved(const any::CAny*, handles_t&) {}

void menu_node_t::widget_created(menu_node_t&, std::shared_ptr<widget_t>&) {}

void menu_node_t::on_switch_player(int32_t) { refresh_cursor(); }

// Drops the viewers and the widget without waiting for the node's last owner to let go; the
// destructor repeats this and then finds nothing left.
void menu_node_t::on_suicide(bool) {
  release_cursor_handles();
  widget.reset();
}

// While the system lives, the handles are moved to its graveyard instead of being destroyed here.
// Once it is gone, clear destroys them.
void menu_node_t::release_cursor_handles() {
  if (cursor_handles.empty()) return;
  if (system_alive()) {
    for (auto& handle : cursor_handles) system->graveyard.push_back(std::move(handle));
  }
  cursor_handles.clear();
}

std::shared_ptr<widget_t> menu_node_t::make_menu(int32_t text_size, point_t position, int32_t rows,
                                                 int32_t width, bool two_columns,
                                                 const customise_fn& customise) {
  const auto self = std::static_pointer_cast<menu_node_t>(lock_self());
  // Registers for player switches once per node: the flag is cleared so that rebuilds do not add a
  // second listener. Without a self pointer it stays set for a later build.
  if (listen_switch && self) {
    listen_switch = false;
    system->switch_listeners.push_back(std::weak_ptr<on_switch_player_t>(self));
  }
  // The saved cursor is taken and cleared before anything else. If it were still set, a callback
  // reporting this menu active during the build would start another build.
  const float scroll = saved_scroll;
  const int32_t row = saved_row;
  saved_scroll = std::nanf("");
  saved_row = INT_MIN;

  widget.reset();
  // A widget that cannot be constructed leaves the member null and returns null, which open_child
  // reads as a failed child.
  try {
    widget = std::make_shared<widget_t>(0, text_size, two_columns,
                                        D3DXVECTOR2(coordinate(position.x), coordinate(position.y)),
                                        width < 0 ? std::nanf("") : static_cast<float>(width), rows,
                                        widget::align_t{edge(position.x), edge(position.y)});
  } catch (const std::exception&) {
    widget.reset();
  }
  if (!widget) return nullptr;
  // This second owner keeps the widget alive to the end of the function, even if a hook called
  // below resets the member.
  std::shared_ptr<widget_t> made = widget;

  made->priority = kMenuDrawKey;
  made->depth = 1.0f;
  draw::touch_order();
  made->edge_color = system->list_colour;
  made->show();
  made->set_icons("battle\\bt_icons16");

  // A menu that is built while another one is on top of the stack becomes the active one.
  if (self && (camp_menu_stack().empty() || camp_menu_stack().back().lock() != self)) activate_menu(self);
  // Installed before customise runs, so a caller can replace or wrap these callbacks.
  install_callbacks(*made);
  if (customise) customise(*made);
  // Waits until customise has added the rows. A NaN scroll means no position was saved, so a first
  // build keeps the widget's own cursor.
  if (!std::isnan(scroll) && scroll >= 0) {
    made->set_cursor_row(row);
    made->set_scroll(scroll);
  }
  // attach receives true on the node's first successful build and false on every rebuild.
  attach(!attached);
  attached = true;
  widget_created(*this, made);
  menu2::CMenu2& list = made->toolkit();
  // Called by hand so that the row under the cursor shows its viewers at once, before the player
  // moves.
  if (list.on_cursor_moved) list.on_cursor_moved(list, list.GetCursor());
  return made;
}

std::shared_ptr<widget_t> menu_node_t::make_options_menu(point_t position, const customise_fn& customise) {
  return make_menu(kOptionsTextSize, position, kOptionsRows, kOptionsWidth, false, customise);
}

std::shared_ptr<widget_t> menu_node_t::make_submenu(int32_t text_size, point_t position, int32_t rows,
                                                    const customise_fn& customise) {
  return make_menu(text_size, position, rows, -1, false, customise);
}

// A negative width becomes NaN in make_menu, while the row count of -1 is handed to the widget
// unchanged.
std::shared_ptr<widget_t> menu_node_t::make_list(int32_t text_size, point_t position,
                                                 const customise_fn& customise) {
  return make_menu(text_size, position, -1, -1, false, customise);
}

std::shared_ptr<widget_t> menu_node_t::make_centred(const customise_fn& customise) {
  return make_menu(kCentredTextSize, point_t{}, -1, -1, false, customise);
}

void menu_node_t::install_callbacks(widget_t& made) {
  // The widget lives inside this node: the callbacks never outlive it.
  menu2::CMenu2& list = made.toolkit();
  // Becoming active moves the menu to the top of the stack; losing that place releases its
  // viewers. The rebuild happens only if a saved row is waiting, and make_menu clears that, so a
  // later activation with no child in between does not build again.
  list.on_top_changed = [this](menu2::CMenu2&, bool active) {
    if (active) {
      if (auto self = std::static_pointer_cast<menu_node_t>(lock_self())) activate_menu(self);
      // A parent whose child was opened by open_child refreshes its list,
      // cursor restored, when it becomes active again.
      if (system_alive() && saved_row != INT_MIN) build();
    } else {
      release_cursor_handles();
    }
  };
  // The node's own filter is asked first and the default mapping only when it answers 0. With no
  // override, code 15 becomes 13. The code is changed in place, and when `last` is set it is left
  // alone.
  made.user_filter = [this](inputter::state_t&, menu2::CMenu2&, int32_t& code, bool& repeat, bool last) {
    if (last) return false;
    const auto id = static_cast<menu2::Input_ID>(code);
    menu2::Input_ID replaced = filter_input(id, repeat, last);
    if (static_cast<int32_t>(replaced) == 0) replaced = default_mapping(id);
    if (static_cast<int32_t>(replaced) != 0) code = static_cast<int32_t>(replaced);
    return false;
  };
  // Deciding without a row acts as cancel on a list marked empty and is ignored on others.
  made.on_decided = [this](inputter::state_t& input, menu2::CMenu2Item* item, any::CAny* value, bool flag) {
    if (value && item) {
      decide(*item, *value, input, flag);
    } else if (widget && widget->toolkit().empty_list_mark) {
      cancel(input, flag);
    }
  };
  made.on_cancelled = [this](inputter::state_t& input, menu2::CMenu2Item*, any::CAny*, bool flag) {
    cancel(input, flag);
  };
  list.on_cursor_moved = [this](menu2::CMenu2& grid, const menu2::cell_t& cell) {
    on_cursor_changed(grid, cell);
  };
}

// The old row's handles are released before cursor_moved collects new ones, so the two sets never
// mix. With two columns, a cell at column 0, row 5 is first sent to column 1, row 5, and the old
// handles stay until that move is reported. cursor_moved must accept null, which it gets when
// there is no widget.
void menu_node_t::on_cursor_changed(menu2::CMenu2& list, const menu2::cell_t& cell) {
  const int32_t columns = static_cast<int32_t>(list.GetColumnCount());
  if (columns < 2 || cell.column == columns - 1) {
    release_cursor_handles();
    const any::CAny* value = widget ? widget->item_data(cell.row) : nullptr;
    cursor_moved(value, cursor_handles);
  } else {
    // Only the last column takes the cursor; the toolkit calls back again.
    list.SetCursor({columns - 1, cell.row}, true);
  }
}

bool menu_node_t::close(inputter::state_t& input, int32_t code) {
  input.accept_input = false;
  close_action(code);
  return true;
}

// The cursor is read before the factory runs, since opening the child may disturb this menu, but
// it is stored only once the child has a widget. On failure nothing is saved and input is
// untouched, so this menu will not rebuild on its next activation because of the attempt.
bool menu_node_t::open_child(inputter::state_t& input, const factory_fn& factory) {
  cursor_cell_t cell;
  if (widget) cell = cursor_cell(*widget);
  std::shared_ptr<menu_node_t> child = factory ? factory(chain) : nullptr;
  if (!child || !child->widget) return false;
  saved_scroll = cell.scroll;
  saved_row = cell.row;
  input.accept_input = false;
  return true;
}

// Walks the chain from its last entry to its first, passing over expired nodes, nodes that are not
// menus and menus without a widget. The result is a bare pointer that lasts only as long as that
// menu keeps its widget.
widget_t* menu_node_t::nearest_widget() {
  for (size_t i = chain.size(); i-- > 0;) {
    auto node = chain[i].lock();
    if (!node) continue;
    if (auto* menu = dynamic_cast<menu_node_t*>(node.get()); menu && menu->widget) return menu->widget.get();
  }
  return nullptr;
}

// Places a submenu beside the cursor row of the nearest menu, overlapping its right edge by the
// inset. With x 100, width 337 and dx 0, the result is 430. With y 133, rows 20 high, the cursor
// in view row 3 and drow 1, y becomes 213. Without a menu the default point is returned.
point_t menu_node_t::submenu_position(int32_t dx, int32_t drow) {
  widget_t* nearest = nearest_widget();
  if (!nearest) return {};
  const float x = nearest->position.x + nearest->logical_width - kSubmenuInset + static_cast<float>(dx);
  const float y = nearest->position.y + static_cast<float>(nearest->row_height()) *
                                            static_cast<float>(nearest->cursor_row_in_view() + drow);
  return {static_cast<int32_t>(std::nearbyint(x)), static_cast<int32_t>(std::nearbyint(y))};
}

// Weak entries keep no menu alive, so readers must expect expired ones.
std::vector<std::weak_ptr<menu_node_t>>& camp_menu_stack() {
  static std::vector<std::weak_ptr<menu_node_t>> stack;
  return stack;
}

// Needs a non-null node. Does nothing when the last living entry is already that node; otherwise
// the node moves to the end, so activating A in A, B, C gives B, C, A.
void activate_menu(const std::shared_ptr<menu_node_t>& node) {
  auto& stack = camp_menu_stack();
  std::shared_ptr<menu_node_t> last;
  for (auto it = stack.rbegin(); it != stack.rend() && !last; ++it) last = it->lock();
  if (last == node) return;
  // Compares owners instead of locking each entry, and removes the node's earlier place so that it
  // is listed only once.
  std::erase_if(stack, [&](const std::weak_ptr<menu_node_t>& entry) {
    return !entry.owner_before(node) && !node.owner_before(entry);
  });
  stack.push_back(node);
}

// Pops expired entries off the end until a living menu is found and refreshes that one alone; an
// emptied stack means nothing to do.
void refresh_top_menu() {
  auto& stack = camp_menu_stack();
  while (!stack.empty()) {
    if (auto node = stack.back().lock()) {
      node->refresh_cursor();
      return;
    }
    stack.pop_back();
  }
}

}  // namespace plovik::camp
