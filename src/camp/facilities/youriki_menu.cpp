/*
 * Lists valets with their youriki rank and, once a row is decided, opens a submenu that sells
 * ranks for money. The list's plugin makes one row per valet, and the row's decide builds the
 * submenu through a factory and hands over the shared purchase state. The submenu tries each rank
 * above the current one, keeps those the valet can afford as options, and shows their effect
 * through the row's preview. Ranks and money are read from the game data on each build, so a
 * rebuild reflects an earlier purchase.
 */
#include "camp/facilities/youriki_menu.h"

#include "camp/balloons/balloon_viewer.h"
#include "camp/valets/valet_figures.h"
#include "camp/viewers/money_viewer.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "plib/pre_shared.h"

namespace plovik::camp {
namespace {

// Drops null handles, so a viewer that has nothing to show adds no entry to the list.
void keep(handles_t& handles, std::shared_ptr<void> handle) {
  if (handle) handles.push_back(std::move(handle));
}

// Null when there is no system, no money viewer, or one of another type; callers test the result
// and then leave out the price preview.
dynamic_youkon_viewer_t* youkon_viewer(system_t* system) {
  return system ? dynamic_cast<dynamic_youkon_viewer_t*>(system->money_viewer.get()) : nullptr;
}

}  // namespace

// One object shared by all youriki submenus, created at the first call. The row's decide and the
// submenu's build must both use it.
purchase_state_t& youriki_state() {
  static purchase_state_t state;
  return state;
}

// ---------------------------------------------------------------- the list

string_t youriki_menu_t::data_t::count_text() const {
  return string_t::printf("%d%s", data::get_valet_youriki_rank(valet_id), "");
}

uint32_t youriki_menu_t::data_t::colour(bool enabled) const {
  const bool below_limit =
      data::get_valet_youriki_rank(valet_id) < data::get_valet_youriki_rank_limit(valet_id);
  return purchase_row_colour(valet_id, enabled && below_limit);
}

void youriki_menu_t::data_t::show(handles_t& handles, balloon_viewer_t* viewer) const {
  base_valets_menu_t::data_t::show(handles, viewer);
  if (!system) return;
  if (system->balloon_viewer)
    keep(handles, system->balloon_viewer->valet(static_cast<gameid::RACE_ID>(valet_id)));
  // The cost is negated because the viewer takes a change in money: a rank costing 300 is
  // previewed as -300.
  if (auto* money = youkon_viewer(system))
    keep(handles, money->preview(-data::try_add_youriki_rank(valet_id, 1).cost));
  keep(handles, show_youriki_figure(valet_id, 0));
}

void youriki_menu_t::data_t::preview(int32_t steps, handles_t& handles) const {
  base_valets_menu_t::data_t::show(handles, system ? system->balloon_viewer.get() : nullptr);
  if (!system) return;
  const data::youriki_trial_t trial = data::try_add_youriki_rank(valet_id, steps);
  if (system->balloon_viewer) {
    // The trial's target is an absolute rank while the balloon wants the gain: from rank 3 to
    // target 5 it gets 2.
    const int32_t added = trial.target - data::get_valet_youriki_rank(valet_id);
    keep(handles, system->balloon_viewer->valet(static_cast<gameid::RACE_ID>(valet_id),
                                                balloon_viewer_t::rank_increase_t{added}));
  }
  if (auto* money = youkon_viewer(system)) keep(handles, money->preview(-trial.cost));
  keep(handles, show_youriki_figure(valet_id, steps));
}

int32_t youriki_menu_t::data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item& item,
                                       const inputter::state_t& input, bool) const {
  system_t& owner = *menu.system;
  // The factory holds the system by reference and this row by pointer, so both must still exist
  // when it runs.
  return open_purchase_submenu(
      menu, item, input,
      [&owner, this](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
        return pre_shared::make_pre_shared<youriki_menu_t>(owner, chain, *this);
      },
      youriki_state(), *this);
}

std::unique_ptr<itemlike_data_t> youriki_menu_t::data_t::clone() const {
  // The rank is not stored in the row, so a clone reads the current one whenever it is shown.
  return std::make_unique<data_t>(system, list, valet_id);
}

std::unique_ptr<itemlike_data_t> youriki_menu_t::plugin_t::make_row(itemlike_menu_t& menu, int32_t valet_id) {
  return std::make_unique<data_t>(system, row_list(menu), valet_id);
}

menu_node_t::factory_fn youriki_list(system_t& system) {
  return [&system](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
    return itemlike_menu_t::make(system, chain, std::make_unique<youriki_menu_t::plugin_t>(&system),
                                 itemlike_menu_t::row_decides());
  };
}

// ---------------------------------------------------------------- the submenu

youriki_menu_t::youriki_menu_t(const std::shared_ptr<youriki_menu_t>& self, system_t& owner,
                               const chain_t& chain, const data_t& opened_for)
    : purchase_menu_t(self, owner, chain, opened_for) {
  // Called here because options does not exist yet while the base constructor runs, and a virtual
  // build call from there would not reach this class.
  build();
}

void youriki_menu_t::build() {
  purchase_state_t& state = youriki_state();
  begin_build(state);
  // A rebuild must start empty, or the steps of the previous build would be offered again.
  options.clear();
  const int32_t value = data::get_valet_youriki(valet_id);
  const int32_t current = data::get_valet_youriki_rank(valet_id);
  const int32_t limit = data::get_valet_youriki_rank_limit(valet_id);
  const int32_t money = data::get_ivalue(data::kMoney);
  bool money_short = false;
  bool value_short = false;
  // Each trial's cost is compared with the whole purse, with nothing carried over from the trial
  // before. With rank 2, limit 5, money 1000, requirements met and costs of 300, 700 and 1200,
  // ranks 3 and 4 become options and rank 5 stops the loop with money_short set.
  for (int32_t target = current + 1; target <= limit; ++target) {
    const data::youriki_trial_t trial = data::try_set_youriki_rank(valet_id, target);
    if (trial.target <= current) continue;
    // A rank whose price or requirement is not configured is never sold.
    if (trial.required < 1 || trial.cost < 1) break;
    if (money < trial.cost) {
      money_short = true;
      // Checked here too because the break skips the test below, and a lacking value takes
      // precedence over lacking money in the message.
      value_short = value < trial.required;
      break;
    }
    if (value < trial.required) {
      value_short = true;
      break;
    }
    // Valet 0 gets no options, but the shortage checks above have already run, so their messages
    // still come first.
    if (valet_id == 0) break;
    options.push_back(trial);
  }
  const int32_t message = value_short     ? kValueShortText
                          : money_short   ? kMoneyShortText
                          : valet_id != 0 ? kAtRankLimitText
                                          : kNoRankValetText;
  make_steps(state, kRankStepText, step_count(), message);
}

void youriki_menu_t::show_back(bool help, handles_t& handles) {
  if (auto* money = youkon_viewer(system)) keep(handles, money->preview(0));
  if (help && system->balloon_viewer) keep(handles, system->balloon_viewer->help(kBackRowId));
  keep(handles, show_youriki_figure(valet_id, 0));
}

void youriki_menu_t::show_step(int32_t steps, handles_t& handles) {
  // The cast is unchecked: the row must be a data_t of this class, which is the type the
  // constructor demands.
  static_cast<const data_t&>(*row).preview(steps, handles);
}

bool youriki_menu_t::buy(int32_t steps) {
  if (!data::buy_youriki_rank(valet_id, steps).done) return false;
  // Cast to the general money viewer, so any kind of it is refreshed after the money has changed,
  // not just the one that can preview prices.
  if (auto* money = dynamic_cast<money_viewer_t*>(system->money_viewer.get())) money->rebuild();
  return true;
}

std::shared_ptr<void> youriki_menu_t::bought_figure() { return show_youriki_figure(valet_id, 0); }

}  // namespace plovik::camp
