// The shortcut list: one row per slot of the number keys 1 to 9 and 0, each
// a skill, devil skill, repositioning skill or item bound to it, deciding as
// the skill and item lists would.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/facilities/skill_menus.h"
#include "camp/menus/item_rows.h"

namespace plovik::camp {

// The command that opens the list, also its title.
constexpr int32_t kShortcutCommand = 64;

// What deciding an item slot does; 0 until worked out.
enum shortcut_action_t : int32_t {
  kActionUnknown = 0,
  kActionNone = 1,
  kActionAppraise = 2,
  kActionRefine = 4,
  kActionUse = 5,
  kActionEquip = 6,
  kActionUnequip = 7,
  kActionAim0 = 8,
  kActionAim1 = 9,
  kActionAim2 = 10,
  kActionTransfer = 11,
};

class shortcuts_menu_t {
 public:
  // The number a slot row shows: (index + 1) mod 10.
  class common_data_t {
   public:
    explicit common_data_t(int32_t slot) : slot(slot) {}
    virtual ~common_data_t() = default;
    int32_t slot;
  };

  template <class Menu>
  class skill_data_t : public Menu::data_t, public common_data_t {
   public:
    skill_data_t(const typename Menu::data_t& row, int32_t slot, bool available)
        : Menu::data_t(row), common_data_t(slot), available(available) {}

    string_t label() const override;
    string_t count_text() const override { return {}; }
    bool enabled() const override { return available && Menu::data_t::enabled(); }
    void on_cursor(handles_t& handles) const override {
      if (available) Menu::data_t::on_cursor(handles);
    }
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<skill_data_t>(*this); }

    bool available;
  };

  class have_data_t : public item_data_t, public item_data_t::holding_t, public common_data_t {
   public:
    have_data_t(system_t* system, const data::item_t& item, int32_t index, int32_t slot)
        : item_data_t(system, item), common_data_t(slot), index(index) {}

    list_t* held_list() const override;
    int32_t held_index() const override { return index; }
    string_t label() const override;
    string_t count_text() const override { return {}; }
    bool enabled() const override { return action() != kActionNone; }
    void on_cursor(handles_t& handles) const override;
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<have_data_t>(*this); }

    // Worked out on first need and kept.
    int32_t action() const;

    int32_t index;
    mutable int32_t kind = kActionUnknown;
  };

  class devoid_data_t : public item_data_t, public common_data_t {
   public:
    devoid_data_t(system_t* system, const data::item_t& item, int32_t slot)
        : item_data_t(system, item), common_data_t(slot) {}

    string_t label() const override;
    string_t count_text() const override { return {}; }
    bool enabled() const override { return false; }
    void on_cursor(handles_t& handles) const override;
    int32_t decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t&, bool) const override {
      return kRefused;
    }
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<devoid_data_t>(*this); }
  };

  class empty_data_t : public itemlike_data_t, public common_data_t {
   public:
    empty_data_t(system_t* system, int32_t slot) : common_data_t(slot), system(system) {}

    shortcut_key_t key() const override { return {0, 0}; }
    string_t label() const override;
    string_t count_text() const override { return {}; }
    bool enabled() const override { return false; }
    void show_details(handles_t&, int32_t) const override {}
    void on_cursor(handles_t&) const override {}
    int32_t decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t&, bool) const override {
      return kRefused;
    }
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<empty_data_t>(*this); }

    system_t* system;
  };

  class plugin_t : public itemlike_plugin_t {
   public:
    plugin_t(system_t* system, int32_t initial) : itemlike_plugin_t(system), initial(initial) {}

    string_t title() override;
    void position(point_t& where) override { where = {160, 140}; }
    void list_rows(widget_t& widget, itemlike_menu_t& menu) override;
    int32_t initial_row() override;
    bool number_keys_decide() override { return true; }
    bool rebuild_on_switch() override { return true; }
    bool show_balloons() override { return false; }

    // The row of each slot, in slot order.
    std::vector<std::unique_ptr<itemlike_data_t>> slot_rows();

    int32_t initial;
  };
};

// An item's long name with its icon codes taken out.
string_t without_icon_codes(const string_t& text);

// Opens the shortcut list as the camp's first menu, on `row`; true when it
// opened.
bool open_shortcut_list(system_t& system, int32_t row);

}  // namespace plovik::camp
