// The events that wait for the player's next chance to act: the youkon and
// kotodama gained on the floor (kept in the dungeon run record until shown,
// so that they survive a save) and the follow-up valet, which gathers the
// pooled progress points and joins the floor once its progress is complete.
#include "battle/scene/act_again.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/scenario_link.h"
#include "battle/scene/main.h"
#include "battle/scene/scene_hooks.h"
#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"
#include "core/driver/driver.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/growth.h"
#include "data/passive_set.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "data/valet.h"
#include "plib/string_cast.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/grid_size.h"

namespace plovik::battle {
namespace act_again_local {

using node_ptr = std::shared_ptr<driver::node_t>;

// Battle messages (group 2).
constexpr int32_t kValetJoinedMessage = 227;
constexpr int32_t kKotodamaMessage = 260;
constexpr int32_t kOneYoukonMessage = 261;
constexpr int32_t kYoukonMessage = 262;
// The pause between a sign's message and the sign.
constexpr double kSignPause = 0.25;
// The script integer holding the progress points waiting for the follow-up valet.
constexpr size_t kFollowPool = 35;
// The sound and volume of progress added to the follow-up valet.
constexpr char kProgressSound[] = "sc702";
constexpr float kProgressVolume = 0.85f;
// The visual effect on a valet that joined.
constexpr int32_t kJoinEffect = 31;
// The pause that ends a join's presentation.
constexpr double kJoinPause = 0.5;
// The party shows at most this many valet panels.
constexpr size_t kPartyPanels = 3;

// ---- The follow-up record's packed word: three signed 10-bit fields ----

constexpr uint32_t kTenBits = 0x3FF;
constexpr int kNeedShift = 0;
constexpr int kProgressShift = 10;
constexpr int kShownShift = 20;
constexpr uint32_t kTopBits = 0xC0000000u;
constexpr uint32_t kShownAll = kTenBits << kShownShift;

uint32_t bits_of(int32_t packed, int shift) { return static_cast<uint32_t>(packed) >> shift & kTenBits; }
int32_t field_of(int32_t packed, int shift) {
  const auto bits = static_cast<int32_t>(bits_of(packed, shift));
  return bits >= 512 ? bits - 1024 : bits;
}
int32_t need_of(const data::unit_ref_t& ref) { return field_of(ref.packed, kNeedShift); }
int32_t progress_of(const data::unit_ref_t& ref) { return field_of(ref.packed, kProgressShift); }

// Valets are not brought to this floor.
bool solo_floor() { return data::floor_context().floor_flag; }

std::string log_text(const message_t& message) { return to_string_t(message.str()).to_std_string(); }

// A gauge figure from a stored value (full HP is the largest double).
int32_t gauge_value(double value) {
  if (!(value > 0.0)) return 0;
  return value >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(value);
}

// The area of a linear cell number; unset for a number beyond the floor.
area_t cell_area(uint32_t cell) {
  if (cell >= stratum::grid_size().cells) return area_t{};
  const stratum::grid_point_t p = stratum::cell_point(static_cast<stratum::grid_no>(cell));
  if (p.x == INT32_MIN || p.y == INT32_MIN) return area_t{};
  return area_t{p.x, p.y, p.x + 1, p.y + 1};
}

// A valet off the floor: its base maximum HP adjusted by its passives.
int32_t stored_max_hp(int32_t valet) {
  return gauge_value(data::apply_unit_passives(data::valet_first_stat(valet), valet));
}

// The count a waiting valet's panel shows: the default level of its unit
// record when that is a unit's, at least 1.
int32_t waiting_need(int32_t valet) {
  const data::unit_record_t record = data::find_unit_record(valet);
  const int32_t level = record && record.type() == 1 ? record.default_level() : 0;
  return std::max(level, 1);
}

void set_script_var(const char* name, int32_t value) {
  call_if(scenario_table().set_script_var, name, value);
}

// One named event per entry, chained on the first queue after a wait of
// 0 s; the controller waits until the chain has run.
void chain_named_events(system_t::implement_t& battle, const char* name,
                        const std::vector<Interface::interface_t::completion_t>& events) {
  Interface::interface_t& screen = *battle.screen;
  auto hold = std::make_shared<int>(0);
  node_ptr node = driver::push(screen.driver_a(), screen.wait_time(0.0));
  for (const Interface::interface_t::completion_t& event : events)
    node = driver::push(node, screen.named_callback(name, event));
  driver::push(node, screen.callback(std::static_pointer_cast<void>(hold)));
  if (const std::shared_ptr<main_t> controller = battle.main_controller()) controller->modals.push_back(hold);
}

// A sign's message on the second queue, a pause, then the sign `make_sign` makes.
template <class Make>
void show_sign(Interface::interface_t& screen, const message_t& message, Make make_sign) {
  node_ptr node = driver::push(screen.driver_b(), screen.log(log_text(message)));
  node = driver::push(node, screen.wait_time(kSignPause));
  driver::push(node, make_sign());
}

// Until the rules enter the follow-up valet themselves, it enters beside the
// player as a party valet does.
std::shared_ptr<unit::unit_t> enter_beside_player(system_t& battle, int32_t valet) {
  auto& mode = static_cast<system_t::implement_t&>(battle);
  const entry_t entry = mode.place_valet(valet, false, {}, nullptr, {});
  return std::dynamic_pointer_cast<unit::unit_t>(entry.object);
}

}  // namespace act_again_local
using namespace act_again_local;

// ---- Youkon and kotodama ----

bool system_t::implement_t::youkon_event() {
  std::deque<uint32_t>& pending = data::dung2().queue;
  if (pending.empty() || !screen) return false;
  std::vector<Interface::interface_t::completion_t> events;
  while (!pending.empty()) {
    // Every youkon gained on one cell makes one event.
    const uint32_t cell = pending.front();
    const auto count = static_cast<int32_t>(std::erase(pending, cell));
    events.push_back([this, alive = weak_from_this(), cell, count] {
      if (alive.expired() || !screen) return;
      message_t message(count == 1 ? kOneYoukonMessage : kYoukonMessage, 0);
      if (count > 1) message.replace_num(count);
      show_sign(*screen, message, [&] { return screen->pop_youkon(count, cell_area(cell)); });
      set_script_var("BtlArg1", count);
    });
  }
  chain_named_events(*this, "youkon", events);
  return true;
}

bool system_t::implement_t::kotodama_event() {
  std::vector<data::weighted_id_t>& pending = data::dung2().weighted;
  if (pending.empty() || !screen) return false;
  std::vector<Interface::interface_t::completion_t> events;
  while (!pending.empty()) {
    // The pending list pairs a kotodama id with the cell it was gained on.
    const int32_t id = pending.front().id;
    const uint32_t cell = pending.front().weight;
    std::erase_if(pending, [&](const data::weighted_id_t& p) { return p.id == id && p.weight == cell; });
    events.push_back([this, alive = weak_from_this(), id, cell] {
      if (alive.expired() || !screen) return;
      message_t message(kKotodamaMessage, 0);
      message.replace_name(id);
      show_sign(*screen, message, [&] { return screen->pop_kotodama(id, cell_area(cell)); });
      const auto bits = static_cast<uint32_t>(id);
      set_script_var("BtlArg0", static_cast<int32_t>(bits & 0xFFFF));
      set_script_var("BtlArg1", static_cast<int32_t>(bits >> 20 & 0xF));
    });
  }
  chain_named_events(*this, "kotodama", events);
  return true;
}

// ---- The follow-up valet ----

bool main_t::follow_valet_event() {
  if (!system->player() || solo_floor()) return false;
  const int32_t recorded = data::dung2_unit_ref().id;

  {
    data::unit_ref_t& ref = data::dung2_unit_ref();
    const uint32_t progress_bits = bits_of(ref.packed, kProgressShift);
    if (bits_of(ref.packed, kShownShift) != progress_bits) {
      ref.packed = static_cast<int32_t>((static_cast<uint32_t>(ref.packed) & ~kShownAll) |
                                        progress_bits << kShownShift);
      system->choose_follow_valet();
      data::unit_ref_t& chosen = data::dung2_unit_ref();
      const int32_t need = need_of(chosen);
      const int32_t progress = progress_of(chosen);
      if (need <= progress && data::has_unit_ref(chosen)) {
        const int32_t valet = chosen.id;
        chosen.id = 0;
        chosen.packed = static_cast<int32_t>((static_cast<uint32_t>(chosen.packed) & kTopBits) | kShownAll);
        if (!follow_valet_joins(valet, progress - need)) {
          // It could not enter: it counts as fallen.
          data::set_valet_hp(valet, 0.0);
          if (screen)
            driver::push(screen->driver_b(), screen->change_valet_hp(static_cast<uint32_t>(valet), false, 0,
                                                                     stored_max_hp(valet)));
        }
        return true;
      }
    }
  }

  // The pool step.
  const int32_t pool = data::get_ivalue(kFollowPool);
  data::unit_ref_t& ref = data::dung2_unit_ref();
  if (pool > 0 && data::has_unit_ref(ref)) {
    const int32_t need = need_of(ref);
    const int32_t progress = progress_of(ref);
    if (need - progress > 0) {
      const int32_t added = std::min(pool, need - progress);
      const bool changed = data::set_packed_level(ref, progress + added);
      if (changed && data::has_unit_ref(ref) && screen) {
        auto hold = std::make_shared<int>(0);
        modals.push_back(hold);
        node_ptr node = driver::push(screen->driver_b(), screen->play_se(kProgressSound, kProgressVolume));
        node = driver::push(node,
                            screen->change_valet_turn(static_cast<uint32_t>(ref.id), progress_of(ref), need));
        node = driver::push(node, screen->wait_time(std::clamp(0.0025 * added, 0.25, 0.5)));
        driver::push(node, screen->callback(std::static_pointer_cast<void>(hold)));
      }
      data::set_ivalue(kFollowPool, pool - added);
      return true;
    }
  }

  // Nothing to add: the panels follow a changed choice, and points with no
  // valet to take them are dropped.
  if (ref.id != recorded && screen) {
    screen->update_valet();
    const std::vector<int32_t>& party = data::party();
    for (size_t i = 0; i < party.size() && i < kPartyPanels; ++i) {
      const int32_t valet = party[i];
      if (valet == ref.id || data::is_valet_active(valet)) continue;
      driver::push(screen->driver_b(),
                   screen->change_valet_turn(static_cast<uint32_t>(valet), 0, waiting_need(valet)));
    }
    if (data::has_unit_ref(ref))
      driver::push(screen->driver_b(),
                   screen->change_valet_turn(static_cast<uint32_t>(ref.id), progress_of(ref), need_of(ref)));
  }
  if (pool > 0) data::set_ivalue(kFollowPool, 0);
  return false;
}

main_t::unit_ptr main_t::follow_valet_joins(int32_t valet_id, int32_t carry) {
  if (!system->valet_to_enter(valet_id)) return nullptr;
  if (data::is_valet_alive(valet_id) < 1.0) return nullptr;
  if (system->player()) {
    // Without devil points to hold, the player's DP go.
    const std::shared_ptr<const info::devilinf_t> devils = unit::battle_devil_info(*system);
    if (!devils || devils->levels.empty() || devils->levels.back().first <= 0) unit::set_player_dp(0);
  }
  const unit_ptr joined =
      call_or(rules_table().enter_follow_valet, unit_ptr{}, static_cast<system_t&>(*system), valet_id);
  if (!joined) return nullptr;

  if (screen) {
    // The message waits until the first queue has shown what was queued on
    // it so far, the valet's figure included.
    node_ptr node = driver::push(screen->driver_b(), screen->wait_watch(screen->tail_a()));
    message_t message(kValetJoinedMessage, 0);
    unit::coloured_name(message, *joined);
    node = driver::push(node, screen->log(log_text(message)));
    node = driver::push(node, screen->change_valet_hp(joined->id(), false, gauge_value(joined->shown_hp()),
                                                      gauge_value(joined->max_hp())));
    node = driver::push(node, screen->set_valet_panel(joined->id(), valet_id, 0));
    driver::push(node, screen->effect(kJoinEffect, joined->area(), joined->id(), joined->area()));
  }

  if (carry > 0) {
    system->choose_follow_valet();
    data::unit_ref_t& next = data::dung2_unit_ref();
    if (data::has_unit_ref(next)) {
      data::set_packed_level(next, progress_of(next) + carry);
      if (screen)
        driver::push(screen->driver_b(), screen->change_valet_turn(static_cast<uint32_t>(next.id),
                                                                   progress_of(next), need_of(next)));
    }
  }

  if (screen) {
    // The controller waits until the join has been shown, and a moment more.
    auto hold = std::make_shared<int>(0);
    modals.push_back(hold);
    Interface::interface_t* shown = screen;
    node_ptr node = driver::push(screen->tail_b(), screen->callback([shown] { shown->update_valet(); }));
    node = driver::push(node, screen->wait_time(kJoinPause));
    driver::push(node, screen->callback(std::static_pointer_cast<void>(hold)));
  }
  return joined;
}

// ---- Registration ----

void register_act_again_events() {
  scene_hooks_t& hooks = scene_hooks();
  hooks.youkon_event = [](main_t& main) { return main.system->youkon_event(); };
  hooks.kotodama_event = [](main_t& main) { return main.system->kotodama_event(); };
  hooks.follow_valet_event = [](main_t& main) { return main.follow_valet_event(); };
  rules_table_t& rules = rules_table();
  if (!rules.enter_follow_valet) rules.enter_follow_valet = &enter_beside_player;
}

}  // namespace plovik::battle
