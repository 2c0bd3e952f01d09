// The storage and delivery lists: entrusting moves an item of the bag to the
// storage, withdrawing one of the storage to the bag, and the delivery list
// hands waiting items to the bag. Either Ctrl key held moves a whole stack.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/menus/item_rows.h"

namespace plovik::camp {

// Whether the keyboard holds either Ctrl key down.
bool ctrl_held();

// A row of a list the camp moves items out of: deciding it moves the item to
// the destination list.
class moving_row_t : public packed_items_item_data_t {
 public:
  moving_row_t(system_t* system, list_t* from, list_t* to, const data::item_t& item, int32_t index,
               int32_t detail_mode)
      : packed_items_item_data_t(system, from, item, index), to(to), detail_mode(detail_mode) {}

  bool enabled() const override { return true; }
  void on_cursor(handles_t& handles) const override { show_details(handles, detail_mode); }
  // One of the item, or the whole stack while Ctrl is held: "se001" and the
  // interface's answer (1 rebuilds the list), or "se003" and -1 when the
  // destination refuses it.
  int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                 bool flag) const override;
  std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<moving_row_t>(*this); }

  list_t* to;
  int32_t detail_mode;
};

// What the three providers share: a centred list with a back row that keeps
// the decide key held, titled by `title_text` with the command's label and
// the destination's item count and limit; rows move from `list` to `to`.
template <class Base>
class moving_plugin_t : public Base {
 public:
  moving_plugin_t(system_t* system, list_t* from, list_t* to, int32_t command, int32_t title_text,
                  int32_t detail_mode)
      : itemlike_plugin_t(system),
        Base(system, from),
        to(to),
        command(command),
        title_text(title_text),
        detail_mode(detail_mode) {}

  string_t title() override;
  void position(point_t& where) override { where = centred_list_position(this->width()); }
  bool with_back_row() override { return true; }
  bool hold_decide() override { return true; }
  std::unique_ptr<itemlike_data_t> make_row(const data::item_t& item, size_t index) override {
    return std::make_unique<moving_row_t>(this->system, this->list, to, item, static_cast<int32_t>(index),
                                          detail_mode);
  }

  list_t* to;
  int32_t command;
  int32_t title_text;
  int32_t detail_mode;
};

// Bag to storage (command 61).
struct entrust_menu_t {
  using data_t = moving_row_t;
  class plugin_t : public moving_plugin_t<belongings_plugin_t> {
   public:
    explicit plugin_t(system_t* system);
  };
};

// Storage to bag (command 62).
struct withdraw_menu_t {
  using data_t = moving_row_t;
  class plugin_t : public moving_plugin_t<packed_itemlike_plugin_t> {
   public:
    explicit plugin_t(system_t* system);
  };
};

// Delivery list to bag (command 63).
struct delivery_menu_t {
  using data_t = moving_row_t;
  class plugin_t : public moving_plugin_t<packed_itemlike_plugin_t> {
   public:
    explicit plugin_t(system_t* system);
    // The items waiting when the list was opened.
    size_t waiting;
  };
};

}  // namespace plovik::camp
