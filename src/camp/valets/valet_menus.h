// The valet lists of the camp: the row base of every valet and party row,
// the row and provider bases that list the valets (party members first when
// asked, then in unit-table order), the valet roster, and the opening of a
// submenu for a row's valet.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/menus/itemlike_menu.h"
#include "plib/pre_shared.h"

namespace plovik::camp {

class balloon_viewer_t;

// Text ids of the roster.
enum : int32_t { kRosterCommand = 95, kRosterTitle = 71, kRosterCaption = 189 };

class valetslike_menu_t {
 public:
  // A row that shows a valet (or a party place) on the camp's viewers.
  class data_t : public itemlike_data_t {
   public:
    data_t(system_t* system, std::weak_ptr<itemlike_menu_t> list, int32_t first_id)
        : system(system), list(std::move(list)), first_id(first_id) {}

    bool shortcut_allowed() const override { return false; }
    // Every mode shows what the cursor shows.
    void show_details(handles_t& handles, int32_t mode) const override;
    // Shows the row and keeps its own copy of the handles, so the displays
    // stay while the row lives.
    void on_cursor(handles_t& handles) const override;
    // Puts the row's displays on screen and appends their handles.
    virtual void show(handles_t& handles, balloon_viewer_t* viewer) const = 0;

    system_t* system;
    mutable handles_t shown;
    std::weak_ptr<itemlike_menu_t> list;
    int32_t first_id;
  };
};

class base_valets_menu_t {
 public:
  class data_t : public valetslike_menu_t::data_t {
   public:
    data_t(system_t* system, std::weak_ptr<itemlike_menu_t> list, int32_t valet_id)
        : valetslike_menu_t::data_t(system, std::move(list), valet_id), valet_id(valet_id) {}

    shortcut_key_t key() const override { return {valet_id, 0}; }
    // The valet's balloon page.
    void show(handles_t& handles, balloon_viewer_t* viewer) const override;

    int32_t valet_id;
  };

  class plugin_t : public itemlike_plugin_t {
   public:
    plugin_t(system_t* system, bool party_first) : itemlike_plugin_t(system), party_first(party_first) {}

    virtual std::unique_ptr<itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t valet_id) = 0;
    // Every valet, in `listing_order`.
    void list_rows(widget_t& widget, itemlike_menu_t& menu) override;

    bool party_first;
  };
};

// The valets of the valet map in listing order: unit-table order, with the
// party first in party order when `party_first`; valets without a unit
// record last, in ascending id.
std::vector<int32_t> listing_order(bool party_first);

// The roster: every valet with its party place and level.
class valet_menu_t {
 public:
  class data_t : public base_valets_menu_t::data_t {
   public:
    using base_valets_menu_t::data_t::data_t;

    string_t label() const override;
    string_t count_text() const override;
    bool enabled() const override { return true; }
    // Party members on the floor (or any, outside a battle) in white.
    uint32_t colour(bool enabled) const override;
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override;
  };

  class plugin_t : public base_valets_menu_t::plugin_t {
   public:
    using base_valets_menu_t::plugin_t::plugin_t;

    string_t title() override;
    string_t caption() override;
    int32_t visible_rows() override;
    int32_t width() override { return 250; }
    void widget_created(itemlike_menu_t& menu, std::shared_ptr<widget_t>& made) override;
    bool in_battle() override { return false; }
    std::unique_ptr<itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t valet_id) override;
  };
};

// Makes the roster as command 95 opens it.
menu_node_t::factory_fn valet_roster(system_t& system);

// The list a row lives in, as the row keeps it.
std::weak_ptr<itemlike_menu_t> row_list(itemlike_menu_t& menu);

// Opens the submenu `make` builds for a row's valet beside `list`; true when
// it has a list (the input is then taken). The row plays its own sound.
bool open_valet_submenu(itemlike_menu_t& list, const inputter::state_t& input,
                        const menu_node_t::factory_fn& make);

// The same for a submenu class constructed as (self, system, chain, valet id).
template <class Submenu>
bool open_valet_submenu(itemlike_menu_t& list, const inputter::state_t& input, int32_t valet_id) {
  system_t& owner = *list.system;
  return open_valet_submenu(list, input,
                            [&owner, valet_id](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
                              return pre_shared::make_pre_shared<Submenu>(owner, chain, valet_id);
                            });
}

}  // namespace plovik::camp
