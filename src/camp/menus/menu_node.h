// The base of every camp menu: one list widget whose callbacks it routes to
// its own operations, the handles of the viewers shown for the row under the
// cursor, the cursor kept across rebuilds, and the stack of active menus.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "camp/menus/node.h"
#include "camp/system.h"
#include "menu2/menu2.h"
#include "plib/any.h"

namespace plovik::widget::menu {
class menu_t;
}

namespace plovik::camp {

using widget_t = widget::menu::menu_t;
using handles_t = std::vector<std::shared_ptr<void>>;

// A coordinate not given: the widget centres on that axis.
constexpr int32_t kUnset = INT_MIN;

struct point_t {
  int32_t x = kUnset;
  int32_t y = kUnset;
};

// Where a list's cursor rests: its scroll and its row.
struct cursor_cell_t {
  float scroll = std::nanf("");
  int32_t row = INT_MIN;
};

// The requested row and scroll of the widget, else the list's own.
cursor_cell_t cursor_cell(widget_t& widget);

class menu_node_t : public node_t, public on_switch_player_t, public suicider::has_on_suicide {
 public:
  using customise_fn = std::function<void(widget_t&)>;
  using factory_fn = std::function<std::shared_ptr<menu_node_t>(const chain_t& chain)>;

  menu_node_t(const std::shared_ptr<menu_node_t>& self, system_t& system, const chain_t& parent_chain);
  ~menu_node_t() override;

  void attach(bool first) override;
  void rebuild() override;
  void refresh_cursor() override;
  virtual float place_x(float parent_x, float parent_width, float offset);
  // Makes or remakes the list with one of the make_menu forms.
  virtual void build() = 0;
  // A replacement for the list's input id; 0 keeps the default mapping.
  virtual menu2::Input_ID filter_input(menu2::Input_ID id, bool repeat, bool by_mouse);
  virtual void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input,
                      bool flag) = 0;
  virtual void cancel(inputter::state_t& input, bool flag);
  // Shows the viewers for the row carrying `value` (null: none) and keeps
  // their handles in `handles`.
  virtual void cursor_moved(const any::CAny* value, handles_t& handles);
  virtual void widget_created(menu_node_t& node, std::shared_ptr<widget_t>& made);

  void on_switch_player(int32_t player) override;
  void on_suicide(bool by_owner) override;

  // The full form; a coordinate of kUnset, negative rows or width mean
  // centred, every row, automatic.
  std::shared_ptr<widget_t> make_menu(int32_t text_size, point_t position, int32_t rows, int32_t width,
                                      bool two_columns, const customise_fn& customise = {});
  std::shared_ptr<widget_t> make_options_menu(point_t position, const customise_fn& customise = {});
  std::shared_ptr<widget_t> make_submenu(int32_t text_size, point_t position, int32_t rows,
                                         const customise_fn& customise = {});
  std::shared_ptr<widget_t> make_list(int32_t text_size, point_t position,
                                      const customise_fn& customise = {});
  std::shared_ptr<widget_t> make_centred(const customise_fn& customise = {});

  // Marks the input taken and performs close action `code`.
  bool close(inputter::state_t& input, int32_t code);
  // Opens a child menu made by `factory` with this node's chain; true when
  // it has a list (the input is then taken and this cursor kept).
  bool open_child(inputter::state_t& input, const factory_fn& factory);
  // The list of the nearest menu along the chain, or null.
  widget_t* nearest_widget();
  // Where a submenu opened at the cursor of the nearest list goes.
  point_t submenu_position(int32_t dx, int32_t drow);
  // Hands the row handles to the core, which drops them at its next advance.
  void release_cursor_handles();

  bool listen_switch = true;
  std::shared_ptr<widget_t> widget;
  float saved_scroll = std::nanf("");
  int32_t saved_row = INT_MIN;
  handles_t cursor_handles;
  bool attached = false;

 private:
  void install_callbacks(widget_t& made);
  void on_cursor_changed(menu2::CMenu2& list, const menu2::cell_t& cell);
};

// The camp menus, most recently activated last.
std::vector<std::weak_ptr<menu_node_t>>& camp_menu_stack();
// Makes `node` the most recent active menu.
void activate_menu(const std::shared_ptr<menu_node_t>& node);
// Shows the viewers of the most recent live menu again.
void refresh_top_menu();

}  // namespace plovik::camp
