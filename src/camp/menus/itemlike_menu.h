// The camp's list framework: a menu whose rows come from a provider, each row
// an object that labels itself, shows its viewers and acts when decided; the
// menu adds the sort, empty-list and back rows, maps results to close
// actions and turns the shortcut keys into slot assignments or choices.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "camp/menus/item_sort.h"
#include "camp/menus/menu_node.h"
#include "core/nodes.h"
#include "data/camp_io.h"
#include "plib/basic_string.h"

namespace plovik::data {
class inventory_t;
class item_t;
}  // namespace plovik::data

namespace plovik::camp {

class itemlike_menu_t;

// Ids of the rows the menu adds itself (also the texts that label them).
enum : int32_t { kSortRowId = 65, kEmptyRowId = 174, kBackRowId = 57 };

// The decide-hold levels of a list.
enum : int32_t { kDecideHoldNormal = 18, kDecideHoldKept = 19 };

// Row colours.
constexpr uint32_t kRowColour = 0xFFFFFFFFu;
constexpr uint32_t kDisabledRowColour = 0xFF808080u;
constexpr uint32_t kEmptyRowColour = 0xFFA0A0A0u;
constexpr uint32_t kChosenRowColour = 0xFF40FF80u;

// What a shortcut slot stores for a row: {id, detail}.
using shortcut_key_t = std::array<int32_t, 2>;

class itemlike_data_t {
 public:
  virtual shortcut_key_t key() const = 0;
  // May hold icon codes ("{00}").
  virtual string_t label() const = 0;
  // The second column ("x%d"), empty for none.
  virtual string_t count_text() const = 0;
  virtual bool enabled() const = 0;
  virtual bool shortcut_allowed() const { return false; }
  virtual uint32_t colour(bool enabled) const { return enabled ? kRowColour : kDisabledRowColour; }
  // Shows the viewers describing the row in `mode` and keeps their handles.
  virtual void show_details(handles_t& handles, int32_t mode) const = 0;
  virtual void on_cursor(handles_t& handles) const = 0;
  virtual void adjust_mode(int32_t& /*mode*/) const {}
  // A close action (0 to 6), -1 refused, or another value that closes nothing.
  virtual int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                         bool flag) const = 0;
  virtual ~itemlike_data_t() = default;
  virtual std::unique_ptr<itemlike_data_t> clone() const = 0;
};

using row_ptr = std::shared_ptr<const itemlike_data_t>;
// A row's list value: the row and whether it was enabled when listed.
using row_value_t = std::pair<row_ptr, bool>;

// The provider of a list: how it looks and which rows it has.
class itemlike_plugin_t {
 public:
  explicit itemlike_plugin_t(system_t* system) : system(system) {}
  virtual ~itemlike_plugin_t() = default;
  virtual float place_x(float parent_x, float parent_width, float offset) {
    return parent_x + parent_width + offset;
  }
  virtual int32_t visible_rows() { return 15; }
  virtual int32_t width() { return 337; }
  virtual void position(point_t& /*where*/) {}
  virtual void widget_created(itemlike_menu_t& /*menu*/, std::shared_ptr<widget_t>& /*made*/) {}
  virtual string_t title() = 0;
  virtual string_t caption() { return {}; }
  virtual string_t row_prefix() { return {}; }
  virtual int32_t empty_text_id() { return kEmptyRowId; }
  virtual void list_rows(widget_t& widget, itemlike_menu_t& menu) = 0;
  virtual int32_t initial_row() { return -1; }
  virtual bool with_back_row() { return false; }
  virtual bool hold_decide() { return false; }
  virtual bool number_keys_decide() { return false; }
  // The node's yes/no query.
  virtual bool query() { return true; }
  virtual bool rebuild_on_switch() { return false; }
  virtual bool assign_shortcuts() { return false; }
  virtual bool show_balloons() { return true; }
  virtual bool in_battle();
  virtual int32_t auto_sort_policy() { return kAutoSortWhenKeyed; }
  // Replaces a result above 1 (and the result of back and cancel) unless -2.
  virtual int32_t after_action(inputter::state_t& /*input*/) { return -2; }

  system_t* system;
};

// The common placement of a list centred on the screen.
point_t centred_list_position(int32_t width);

// A list that can be sorted.
class organizable_t {
 public:
  virtual ~organizable_t() = default;
  virtual std::vector<item_sort_id> sort_keys() = 0;
  // The list opened for change, or null.
  virtual data::inventory_t* items() = 0;
  virtual void sort_by(item_sort_id key) = 0;
};

// A provider over an item list: one row per item, sortable.
class packed_itemlike_plugin_t : public organizable_t, public virtual itemlike_plugin_t {
 public:
  packed_itemlike_plugin_t(system_t* system, list_t* list) : itemlike_plugin_t(system), list(list) {}
  virtual std::unique_ptr<itemlike_data_t> make_row(const data::item_t& item, size_t index) = 0;

  string_t row_prefix() override;
  void list_rows(widget_t& widget, itemlike_menu_t& menu) override;
  std::vector<item_sort_id> sort_keys() override { return default_sort_keys(); }
  data::inventory_t* items() override;
  void sort_by(item_sort_id key) override;

  list_t* list;
};

// A packed provider over the bag whose rows go on shortcut slots.
class belongings_plugin_t : public packed_itemlike_plugin_t {
 public:
  using packed_itemlike_plugin_t::packed_itemlike_plugin_t;
  bool assign_shortcuts() override { return true; }
};

// Adds one row: label and right-aligned count text in the row's colour, the
// value (row, enabled).
void add_row(widget_t& widget, std::unique_ptr<itemlike_data_t> row);
// The row under the cursor, or null.
const itemlike_data_t* row_of_cursor(widget_t& widget);

// The keyboard's shortcut bindings pushed this frame, first one wins: the key
// configuration fills this; it answers 0 to 9, or -1 for none.
std::function<int32_t()>& pushed_shortcut_binding();

// The shortcut index of this frame from the pads: with only the left trigger
// held, buttons 0 to 3 give 0 to 3 and 4 or 5 gives 4; with only the right
// one, 5 to 8 and 9. -1 for none. `pushed(n)` tells a newly pressed button.
int32_t pad_shortcut_index(uint32_t triggers, const std::function<bool(uint32_t)>& pushed);

class itemlike_menu_t : public menu_node_t, public inputter::node_t, public organizable_t {
 public:
  using decide_fn = std::function<int32_t(itemlike_menu_t&, menu2::CMenu2Item&, const itemlike_data_t&,
                                          const inputter::state_t&, bool)>;
  static constexpr int32_t kInputOrder = static_cast<int32_t>(0x80000007u);
  static constexpr int32_t kTextSize = 20;
  static constexpr int32_t kRowY = 133;

  itemlike_menu_t(const std::shared_ptr<itemlike_menu_t>& self, system_t& system, const chain_t& chain,
                  std::unique_ptr<itemlike_plugin_t> plugin, decide_fn decide);
  ~itemlike_menu_t() override;

  // The usual decision: the row's own; the one-shot one closes everything
  // unless the row refused.
  static decide_fn row_decides();
  static decide_fn one_shot();
  // Makes a list (null when it has no widget).
  static std::shared_ptr<itemlike_menu_t> make(system_t& system, const chain_t& chain,
                                               std::unique_ptr<itemlike_plugin_t> plugin, decide_fn decide);

  void attach(bool first) override;
  bool query() override { return plugin->query(); }
  float place_x(float parent_x, float parent_width, float offset) override {
    return plugin->place_x(parent_x, parent_width, offset);
  }
  void build() override;
  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;
  void cancel(inputter::state_t& input, bool flag) override;
  void cursor_moved(const any::CAny* value, handles_t& handles) override;
  void widget_created(menu_node_t& node, std::shared_ptr<widget_t>& made) override;
  void on_switch_player(int32_t player) override;

  // The shortcut keys, every frame.
  void input(inputter::state_t& state) override;
  // Index 0 to 9 pressed on this list: assigns the row under the cursor or
  // decides the row at that position.
  void use_shortcut(int32_t index, inputter::state_t& state);

  std::vector<item_sort_id> sort_keys() override { return sort_keys_; }
  data::inventory_t* items() override;
  void sort_by(item_sort_id key) override;

  std::unique_ptr<itemlike_plugin_t> plugin;
  std::shared_ptr<void> balloon_handle;
  decide_fn decide_row;
  point_t position;

 private:
  void customise(widget_t& made, bool sort_row);
  void set_hold(bool kept);
  // `after_action` over r, -2 becoming `fallback`.
  int32_t after(inputter::state_t& input, int32_t fallback);

  organizable_t* organizable_ = nullptr;
  std::vector<item_sort_id> sort_keys_;
};

// A menu opened for one row (trade, refine and the like): it keeps its own
// copy of the row, so the list behind may be rebuilt meanwhile.
class itemlike_submenu_t : public menu_node_t {
 public:
  itemlike_submenu_t(const std::shared_ptr<menu_node_t>& self, system_t& system, const chain_t& chain,
                     const itemlike_data_t& row)
      : menu_node_t(self, system, chain), row(row.clone()) {}

  std::unique_ptr<itemlike_data_t> row;
};

}  // namespace plovik::camp
