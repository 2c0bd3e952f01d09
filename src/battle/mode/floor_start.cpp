// The floor's run: its first view, the caption, the scene controller made
// once the queue reaches it; the system menu's save with the floor caption,
// the skip input of the camera calls and the small player queries.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "app/frame/process.h"
#include "battle/battle_screen.h"
#include "battle/floor/floor_table.h"
#include "battle/io/io_link.h"
#include "battle/link_call.h"
#include "battle/mode/battle_lifetime.h"
#include "battle/mode/battle_mode.h"
#include "battle/scenario_link.h"
#include "battle/scene/main.h"
#include "battle/scene/scene_hooks.h"
#include "battle/unit/figures.h"
#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"
#include "core/driver/driver.h"
#include "core/input/input.h"
#include "data/battle/btText.h"
#include "data/script_variables.h"
#include "plib/log.h"

namespace plovik::battle {

namespace floor_start_local {

// How long the floor caption stays.
constexpr double kCaptionSeconds = 3.0;
// Battle texts of group 0: the floor-named save caption and the plain one.
constexpr int32_t kNamedSaveCaption = 142;
constexpr int32_t kPlainSaveCaption = 33;

// The first unit whose type word has the player bit, without caching it.
system_t::implement_t::unit_ptr first_player(const system_t::implement_t& battle) {
  for (const auto& [id, unit] : battle.units)
    if (unit && (unit->type & unit::type_word::kPlayer)) return unit;
  return {};
}

bool script_on_top() {
  const CProcess* top = CProcess::Top();
  if (!top) return false;
  const auto& name = top->GetName();
  return name.size() == 6 && std::memcmp(name.c_str(), "Script", 6) == 0;
}

}  // namespace floor_start_local
using namespace floor_start_local;

bool skip_held() {
  if (input::skip_pressed()) return true;
  return call_or(scenario_table().skip_mode, false) && script_on_top();
}

void system_t::implement_t::start() {
  // The process's first resume activated the core; the floor starts with
  // the run that follows.
}

void system_t::implement_t::run() {
  start_view();
  run_hold.reset();
  // The core has no wait-until-released input state: its timed guard alone
  // would drop the first keys of a player who acts at once, so none is set.

  const unit_ptr hero = first_player(*this);
  if (!hero) {
    // The script's answer stays true; the floor waits for a run with a player.
    LogPrintf("_BTL_Run: no player unit on the floor; no scene controller is made");
    if (screen) screen->wait_drive({});
    return;
  }
  if (!screen) return;

  const auto queue = screen->driver_b();
  const char* name = floor::get_floor_name(data::get_ivalue(data::kFloorSerial));
  std::shared_ptr<void> token = std::make_shared<int>(0);
  auto node = driver::push(queue, screen->floor_caption(name ? name : "", token, 0));
  node = driver::push(node, screen->wait_time(kCaptionSeconds));
  driver::push(node, screen->callback(std::move(token)));
  if (general && general->alert) {
    Interface::interface_t* shown = screen.get();
    driver::push(queue, shown->callback([shown] { shown->show_alert(true); }));
  }

  const std::weak_ptr<unit::unit_t> bound = hero;
  screen->wait_drive([this, bound] { make_main_for(bound); });
  command_ran() = true;
}

void system_t::implement_t::make_main_for(const std::weak_ptr<unit::unit_t>& bound_player) {
  if (!main.expired() || bound_player.expired()) return;
  make_main();
}

std::shared_ptr<const info::devilinf_t> system_t::implement_t::devil_info() {
  return unit::battle_devil_info(*this);
}

std::string system_t::implement_t::save_caption() {
  const std::string name = floor::get_floor_name_ex(data::get_ivalue(data::kFloorSerial));
  const string_t& named = text(0, kNamedSaveCaption);
  if (!name.empty() && named.size() != 0) return format_text(named, "s", name.c_str()).to_std_string();
  return text(0, kPlainSaveCaption).to_std_string();
}

void system_t::implement_t::save_with_caption() {
  const std::string caption = save_caption();
  // The interrupt record: saved now, without asking, forced.
  call_or(scenario_table().save_script_data, -1, caption.c_str(), start_label.c_str(), true, false, true, 1);
  command_ran() = false;
}

int32_t system_t::implement_t::player_race() {
  const unit_ptr hero = player();
  return hero ? hero->race_id() : 0;
}

std::shared_ptr<driver::node_t> system_t::implement_t::queue_unit_figure(
    Interface::interface_t& screen, const std::shared_ptr<driver::node_t>& node, unit::unit_t& unit) {
  if (dynamic_cast<system_t::implement_t*>(unit.owner) && unit.owner->screen.get() == &screen)
    driver::push(node, make_figure_of_unit(unit, figure_mode::kInPlay));
  return node;
}

void register_floor_start() {
  // The camp's link to the running floor and the quick keys' skill use.
  register_battle_io();
  scene_hooks().refresh_valet_panels = [](main_t& main) {
    if (main.system && main.system->screen)
      main.system->refresh_valet_panels(main.system->screen->driver_a(), false);
  };
}

}  // namespace plovik::battle
