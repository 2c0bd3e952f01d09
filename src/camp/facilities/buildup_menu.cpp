/*
 * Lists the valets with their levels and sells further levels of one valet for money. Deciding a
 * row opens the submenu through open_purchase_submenu, with buildup_state() as the one purchase
 * state shared by all of them. The submenu's build() works out the costs and makes one step for
 * each affordable level. The show methods preview a step on the money viewer and balloon, and
 * buy() raises the valet and then brings the money display up to date.
 */
#include "camp/facilities/buildup_menu.h"

#include "camp/balloons/balloon_viewer.h"
#include "camp/viewers/money_viewer.h"
#include "data/game_state.h"
#include "data/growth.h"
#include "data/level.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "data/valet.h"
#include "plib/pre_shared.h"

namespace plovik::camp {
namespace {

void keep(handles_t& handles, std::shared_ptr<void> handle) {
  if (handle) handles.push_back(std::move(handle));
}

money_viewer_t* money_viewer(system_t* system) {
  return system ? dynamic_cast<money_viewer_t*>(system->money_viewer.get()) : nullptr;
}

}  // namespace

purchase_state_t& buildup_state() {
  static purchase_state_t state;
  return state;
}

// ---------------------------------------------------------------- the list

uint32_t buildup_menu_t::data_t::colour(bool enabled) const {
  const data::valet_t* valet = data::find_valet(valet_id);
  const int32_t level = valet ? valet->level : 0;
  // A valet that isn't found counts as level 0. The row is bright only if the caller's `enabled`
  // holds as well.
  const bool below_cap = level < data::get_valet_max_level(data::find_unit_record(valet_id));
  return purchase_row_colour(valet_id, enabled && below_cap);
}

void buildup_menu_t::data_t::show(handles_t& handles, balloon_viewer_t* viewer) const {
  base_valets_menu_t::data_t::show(handles, viewer);
  if (!data::find_valet(valet_id)) return;
  // Element 0 stands for no added level, so a price for the next level exists only from two
  // elements on.
  const std::vector<int32_t> next = data::buildup_costs(valet_id, false);
  if (next.size() >= 2)
    if (auto* money = money_viewer(system)) keep(handles, money->preview(-next[1]));
}

void buildup_menu_t::data_t::preview(int32_t levels, handles_t& handles) const {
  if (system && system->balloon_viewer)
    keep(handles, system->balloon_viewer->valet(static_cast<gameid::RACE_ID>(valet_id), levels));
}

int32_t buildup_menu_t::data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item& item,
                                       const inputter::state_t& input, bool) const {
  system_t& owner = *menu.system;
  // The factory holds this row by pointer and the system by reference, so both must be alive when
  // it runs.
  return open_purchase_submenu(
      menu, item, input,
      [&owner, this](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
        return pre_shared::make_pre_shared<buildup_menu_t>(owner, chain, *this);
      },
      buildup_state(), *this);
}

std::unique_ptr<itemlike_data_t> buildup_menu_t::data_t::clone() const {
  return std::make_unique<data_t>(system, list, valet_id);
}

std::unique_ptr<itemlike_data_t> buildup_menu_t::plugin_t::make_row(itemlike_menu_t& menu, int32_t valet_id) {
  return std::make_unique<data_t>(system, row_list(menu), valet_id);
}

menu_node_t::factory_fn buildup_list(system_t& system) {
  return [&system](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
    return itemlike_menu_t::make(system, chain, std::make_unique<buildup_menu_t::plugin_t>(&system),
                                 itemlike_menu_t::row_decides());
  };
}

// ---------------------------------------------------------------- the submenu

buildup_menu_t::buildup_menu_t(const std::shared_ptr<buildup_menu_t>& self, system_t& owner,
                               const chain_t& chain, const data_t& opened_for)
    : purchase_menu_t(self, owner, chain, opened_for) {
  build();
}

void buildup_menu_t::build() {
  purchase_state_t& state = buildup_state();
  begin_build(state);
  // Must come before make_steps(), because step_count() is the size of `costs` less one.
  costs = data::buildup_costs(valet_id, true);
  // Without the money limit, a lone element means that no level is left to buy. Costs of {0, 500}
  // with 200 money leave no step either, but then the message is the one about money.
  const int32_t message = data::buildup_costs(valet_id, false).size() < 2 ? kAtLevelCapText : kMoneyShortText;
  make_steps(state, kLevelStepText, step_count(), message);
}

void buildup_menu_t::show_back(bool help, handles_t& handles) {
  if (auto* money = money_viewer(system)) keep(handles, money->preview(0));
  if (help && system->balloon_viewer) keep(handles, system->balloon_viewer->help(kBackRowId));
}

void buildup_menu_t::show_step(int32_t steps, handles_t& handles) {
  // `steps` indexes `costs` directly and must not exceed step_count(). With costs {0, 300, 700},
  // two steps preview -700.
  if (auto* money = money_viewer(system)) keep(handles, money->preview(-costs[static_cast<size_t>(steps)]));
  static_cast<const data_t&>(*row).preview(steps, handles);
}

bool buildup_menu_t::buy(int32_t steps) {
  if (!data::build_up_valet(valet_id, steps).done) return false;
  if (auto* money = money_viewer(system)) {
    // The viewer holds its own number, so it is set again from the variable after the purchase.
    money->set_value(data::get_ivalue(data::kMoney));
    money->rebuild();
  }
  return true;
}

}  // namespace plovik::camp
