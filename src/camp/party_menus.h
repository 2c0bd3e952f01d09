// The party menu: the three party places (and, in its roster form, the
// valets outside the party) with an OK row. A place opens the list of valets
// that can fill it; every choice is written to the party at once but stays
// provisional until the party check confirms it when the menu is left.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camp/valets/valet_menus.h"

namespace plovik::camp {

// Commands (and titles) of the two forms of the party menu.
enum : int32_t { kPartyCommand = 68, kPartyRosterCommand = 71 };

class base_party_menu_t {
 public:
  // A party place (position 0 to 2, valet id 0 when empty) or a valet
  // outside the party (position -1).
  class data_t : public valetslike_menu_t::data_t {
   public:
    data_t(system_t* system, std::weak_ptr<itemlike_menu_t> list, int32_t valet_id, int32_t position)
        : valetslike_menu_t::data_t(system, std::move(list), valet_id),
          valet_id(valet_id),
          position(position) {}

    shortcut_key_t key() const override { return {valet_id, 0}; }
    string_t label() const override;
    string_t count_text() const override;
    // An empty place explains itself; a valet shows its balloon.
    void show(handles_t& handles, balloon_viewer_t* viewer) const override;

    int32_t valet_id;
    int32_t position;
  };

  class plugin_t : public itemlike_plugin_t {
   public:
    using itemlike_plugin_t::itemlike_plugin_t;
    virtual std::unique_ptr<itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t valet_id,
                                                      int32_t position) = 0;
  };
};

class party_menu_t {
 public:
  // The shared state of one party menu.
  using STATE = int32_t;
  enum : STATE { kLeft = -1, kEditing = 0, kConfirmed = 1 };

  class data_t : public base_party_menu_t::data_t {
   public:
    using base_party_menu_t::data_t::data_t;

    // A filled place, the first empty one, or a valet outside the party.
    bool enabled() const override;
    // Opens the list of valets for this place.
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override;
  };

  class ok_t : public itemlike_data_t {
   public:
    static constexpr int32_t kText = 91;

    ok_t(system_t* system, std::shared_ptr<STATE> state, std::weak_ptr<itemlike_menu_t> list, bool changed)
        : system(system), state(std::move(state)), list(std::move(list)), changed(changed) {}

    shortcut_key_t key() const override { return {0, 0}; }
    string_t label() const override;
    string_t count_text() const override { return {}; }
    bool enabled() const override { return true; }
    uint32_t colour(bool enabled) const override;
    void show_details(handles_t& handles, int32_t mode) const override;
    void on_cursor(handles_t& handles) const override;
    // A change: the menu is left through the check. None: explains why not.
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override;

    system_t* system;
    std::shared_ptr<STATE> state;
    std::weak_ptr<itemlike_menu_t> list;
    int32_t text_id = kText;
    bool changed;
  };

  class plugin_t : public base_party_menu_t::plugin_t {
   public:
    // `mode` 0: the places only; 1: the valets outside the party as well.
    plugin_t(system_t* system, int32_t mode);

    float place_x(float parent_x, float parent_width, float offset) override;
    int32_t visible_rows() override;
    int32_t width() override { return 250; }
    string_t title() override;
    string_t caption() override;
    void list_rows(widget_t& widget, itemlike_menu_t& menu) override;
    bool with_back_row() override { return true; }
    bool in_battle() override { return false; }
    // The leave hook: a changed party goes to the check.
    int32_t after_action(inputter::state_t& input) override;
    std::unique_ptr<itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t valet_id,
                                              int32_t position) override;

    int32_t mode;
    std::vector<int32_t> snapshot;
    std::weak_ptr<itemlike_menu_t> list;
    std::shared_ptr<STATE> state;
  };
};

// The list of valets that can fill one party place.
class party_in_menu_t {
 public:
  // The row that takes the place's member out.
  static constexpr int32_t kTakeOut = 0x2BFFFFFF;

  class data_t : public base_valets_menu_t::data_t {
   public:
    data_t(system_t* system, std::weak_ptr<itemlike_menu_t> list, int32_t valet_id, int32_t position)
        : base_valets_menu_t::data_t(system, std::move(list), valet_id), position(position) {}

    string_t label() const override;
    string_t count_text() const override;
    bool enabled() const override { return true; }
    uint32_t colour(bool enabled) const override;
    void show(handles_t& handles, balloon_viewer_t* viewer) const override;
    // Puts the valet at the place (or takes the member out); the list closes.
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override;

    int32_t position;
  };

  class plugin_t : public base_valets_menu_t::plugin_t {
   public:
    plugin_t(system_t* system, int32_t position)
        : base_valets_menu_t::plugin_t(system, false), position(position) {}

    float place_x(float parent_x, float parent_width, float offset) override;
    string_t title() override;
    string_t caption() override;
    void list_rows(widget_t& widget, itemlike_menu_t& menu) override;
    int32_t initial_row() override { return member_row; }
    int32_t empty_text_id() override { return 175; }
    bool with_back_row() override { return true; }
    bool in_battle() override { return false; }
    std::unique_ptr<itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t valet_id) override;

    int32_t position;
    // The row of the place's current member, -1 for none.
    int32_t member_row = -1;
  };
};

// Makes the party menu as commands 68 (mode 0) and 71 (mode 1) open it.
menu_node_t::factory_fn party_menu(system_t& system, int32_t mode);

}  // namespace plovik::camp
