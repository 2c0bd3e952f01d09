// The refinery: a list of the bag whose rows open a small submenu offering
// one or more levels for a weapon with their cumulative price; choosing one
// raises the level, takes the money and flashes the screen.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "camp/menus/item_rows.h"

namespace plovik::camp {

// Levels gained (1, 2, ...) -> {the level reached, the cumulative price as a
// negative amount}.
using refine_costs_t = std::map<int32_t, std::pair<int32_t, int32_t>>;

// Lists what raising `item` costs from the price table `prices` (entry 0 the
// price of each step up from a negative level). Without `all_levels` the
// listing stops before the first level whose cumulative price exceeds
// `money`. False when the item's next level lies past the table.
bool list_refine_costs(const std::vector<int32_t>& prices, const data::item_t& item, int32_t money,
                       bool all_levels, refine_costs_t& costs);

class refine_menu_t : public itemlike_submenu_t {
 public:
  // Messages of the submenu (battle texts, group 0).
  enum : int32_t {
    kNoRecordText = 157,
    kNotWeaponText = 226,
    kAtLastLevelText = 158,
    kShortOfMoneyText = 154,
    kLevelsText = 162,
    kRefineCommand = 58,
  };

  // A bag row: every row can be decided; only a refinable weapon is white.
  class data_t : public packed_items_item_data_t {
   public:
    data_t(system_t* system, list_t* list, const data::item_t& item, int32_t index)
        : packed_items_item_data_t(system, list, item, index) {}

    bool enabled() const override { return true; }
    uint32_t colour(bool enabled) const override;
    void show_details(handles_t& handles, int32_t mode) const override;
    void on_cursor(handles_t& handles) const override { show_details(handles, 3); }
    // Opens the submenu beside the cursor.
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    // A weapon that can gain a level.
    bool refinable() const;
  };

  // The provider over the bag.
  class plugin_t : public belongings_plugin_t {
   public:
    explicit plugin_t(system_t* system);

    string_t title() override;
    void position(point_t& where) override { where = centred_list_position(width()); }
    bool with_back_row() override { return true; }
    std::unique_ptr<itemlike_data_t> make_row(const data::item_t& item, size_t index) override;
  };

  refine_menu_t(const std::shared_ptr<refine_menu_t>& self, system_t& system, const chain_t& chain,
                const data_t& row);

  void build() override;
  // Up and down swap places with the list's default pairing.
  menu2::Input_ID filter_input(menu2::Input_ID id, bool repeat, bool by_mouse) override;
  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;
  void cursor_moved(const any::CAny* value, handles_t& handles) override;

  const data_t& refined_row() const { return static_cast<const data_t&>(*row); }

  refine_costs_t costs;
  point_t base;
  std::shared_ptr<void> balloon_handle;
};

// The submenu built last.
std::weak_ptr<refine_menu_t>& current_refine_menu();
// Whether the last build listed levels (else it shows a message).
bool& refine_levels_listed();

}  // namespace plovik::camp
