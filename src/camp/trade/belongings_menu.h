// The belongings list (the bag in a camp list) and the item command submenu
// a decided row opens beside it: use, equip, unequip and, inside a battle,
// the aimed commands and drop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "camp/menus/item_rows.h"
#include "camp/menus/itemlike_submenu.h"

namespace plovik::camp {

class command_menu_t;

// A row for an item of the bag.
class belongings_item_data_t : public packed_items_item_data_t {
 public:
  using packed_items_item_data_t::packed_items_item_data_t;
};

class belongings_menu_t : public itemlike_submenu_ex {
 public:
  // Ids of the submenu's commands (also the texts that label them).
  enum command_t : int32_t {
    kUse = 96,
    kEquip = 97,
    kUnequip = 98,
    kAim0 = 99,
    kAim1 = 100,
    kAim2 = 101,
    kDrop = 102,
  };
  // The kind of an enabled leading row.
  enum leading_t : int32_t { kLeadingNone = 0, kLeadingEquip = 1, kLeadingUnequip = 2, kLeadingUse = 3 };
  static constexpr int32_t kTextSize = 20;
  static constexpr int32_t kRowHeight = 24;
  // The last row of the parent list's visible window.
  static constexpr int32_t kLastViewRow = 14;

  // A belongings row: deciding it opens the submenu.
  class data_t : public belongings_item_data_t {
   public:
    using belongings_item_data_t::belongings_item_data_t;
    bool enabled() const override { return true; }
    void on_cursor(handles_t& handles) const override;
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
  };

  // The provider of the belongings list opened by command 47 or 48.
  class plugin_t : public belongings_plugin_t {
   public:
    plugin_t(system_t* system, int32_t command);
    string_t title() override;
    bool with_back_row() override { return command != kBelongingsNoBack; }
    std::unique_ptr<itemlike_data_t> make_row(const data::item_t& item, size_t index) override;

    static constexpr int32_t kBelongingsNoBack = 47;
    int32_t command;
  };

  belongings_menu_t(const std::shared_ptr<belongings_menu_t>& self, system_t& system, const chain_t& chain,
                    const data_t& row, float parent_scroll, int32_t parent_row);
  ~belongings_menu_t() override;

  void build() override;
  int32_t act(int32_t id, inputter::state_t& input, bool flag) override;
  void cursor_text(int32_t id, handles_t& handles) override;
  void on_switch_player(int32_t player) override;

  // The row the submenu was opened for.
  const data_t& item_row() const { return static_cast<const data_t&>(*row); }
  // How far the list moves up so that its rows stay beside the parent's
  // cursor near the bottom of the parent's window (0 or negative).
  static int32_t lift(int32_t parent_row, int32_t rows);

  int32_t leading = kLeadingNone;
  point_t base;
  float parent_scroll;
  int32_t parent_row;
  std::shared_ptr<void> balloon;
  bool no_equipment_row = true;
};

// Opens the belongings list for command 47 or 48 from the command menu.
void open_belongings(command_menu_t& menu, inputter::state_t& input, int32_t command);

}  // namespace plovik::camp
