// The build-up list (every valet with its level) and the submenu that buys
// levels for one valet with money, as far as its level cap and the money
// allow.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camp/facilities/purchase_menu.h"

namespace plovik::camp {

// Text ids of the build-up menus.
constexpr int32_t kBuildupCommand = 67;
constexpr int32_t kBuildupCaption = 189;
constexpr int32_t kLevelStepText = 162;  // one integer: the levels to add
constexpr int32_t kAtLevelCapText = 225;

class buildup_menu_t : public purchase_menu_t {
 public:
  class data_t : public valet_menu_t::data_t {
   public:
    using valet_menu_t::data_t::data_t;

    // Bright below the level cap.
    uint32_t colour(bool enabled) const override;
    // The balloon and the price of one level.
    void show(handles_t& handles, balloon_viewer_t* viewer) const override;
    // The balloon with `levels` added.
    void preview(int32_t levels, handles_t& handles) const;
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override;
  };

  class plugin_t : public purchase_plugin_t {
   public:
    explicit plugin_t(system_t* system) : purchase_plugin_t(system, kBuildupCommand, kBuildupCaption) {}
    std::unique_ptr<itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t valet_id) override;
  };

  buildup_menu_t(const std::shared_ptr<buildup_menu_t>& self, system_t& system, const chain_t& chain,
                 const data_t& row);

  void build() override;

  // Element n: the money n more levels cost, as far as the money reaches.
  std::vector<int32_t> costs;

 protected:
  int32_t step_count() const override { return costs.empty() ? 0 : static_cast<int32_t>(costs.size()) - 1; }
  void show_back(bool help, handles_t& handles) override;
  void show_step(int32_t steps, handles_t& handles) override;
  bool buy(int32_t steps) override;
};

// The build-up submenu built last.
purchase_state_t& buildup_state();

// Makes the build-up list as command 67 opens it.
menu_node_t::factory_fn buildup_list(system_t& system);

}  // namespace plovik::camp
