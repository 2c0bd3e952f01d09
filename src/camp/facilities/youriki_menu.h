// The youriki list (every valet with its youriki rank) and the submenu that
// buys ranks for one valet with money, as far as its youriki value, its
// rank limit and the money allow.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camp/facilities/purchase_menu.h"
#include "data/youriki.h"

namespace plovik::camp {

// Text ids of the youriki menus.
constexpr int32_t kYourikiCommand = 79;
constexpr int32_t kYourikiCaption = 220;
constexpr int32_t kRankStepText = 164;  // one integer: the ranks to add
constexpr int32_t kAtRankLimitText = 222;
constexpr int32_t kValueShortText = 223;
constexpr int32_t kNoRankValetText = 224;

class youriki_menu_t : public purchase_menu_t {
 public:
  class data_t : public valet_menu_t::data_t {
   public:
    using valet_menu_t::data_t::data_t;

    // The youriki rank.
    string_t count_text() const override;
    // Bright below the rank limit.
    uint32_t colour(bool enabled) const override;
    // The balloon, the price of one rank and the youriki table.
    void show(handles_t& handles, balloon_viewer_t* viewer) const override;
    // The same with `steps` ranks added.
    void preview(int32_t steps, handles_t& handles) const;
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override;
  };

  class plugin_t : public purchase_plugin_t {
   public:
    explicit plugin_t(system_t* system) : purchase_plugin_t(system, kYourikiCommand, kYourikiCaption) {}
    std::unique_ptr<itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t valet_id) override;
  };

  youriki_menu_t(const std::shared_ptr<youriki_menu_t>& self, system_t& system, const chain_t& chain,
                 const data_t& row);

  void build() override;

  // The purchasable steps in ascending target.
  std::vector<data::youriki_trial_t> options;

 protected:
  int32_t step_count() const override { return static_cast<int32_t>(options.size()); }
  void show_back(bool help, handles_t& handles) override;
  void show_step(int32_t steps, handles_t& handles) override;
  bool buy(int32_t steps) override;
  std::shared_ptr<void> bought_figure() override;
};

// The youriki submenu built last.
purchase_state_t& youriki_state();

// Makes the youriki list as command 79 opens it.
menu_node_t::factory_fn youriki_list(system_t& system);

}  // namespace plovik::camp
