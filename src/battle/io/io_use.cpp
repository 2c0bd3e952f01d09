// Using skills through the battle's game-state interface: the availability
// tests, the use handed to the rules at once or to the turn, the devil-skill
// line, and the orders waiting after an action outside the turn.
#include <cstdint>
#include <memory>
#include <utility>

#include "battle/battle_screen.h"
#include "battle/io/battle_io.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/presentation_link.h"
#include "battle/rules/use.h"
#include "battle/rules/walk.h"
#include "battle/rules_link.h"
#include "battle/scene/device_frame.h"
#include "battle/scene/main.h"
#include "battle/scene/scene_hooks.h"
#include "battle/unit/player_points.h"
#include "battle/unit/player_unit.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/records.h"
#include "data/tables.h"
#include "plib/log.h"

namespace plovik::battle {

namespace io_use_local {

// Byte +83 of a skill record: resolved at once, outside the turn.
constexpr int kAtOnceByte = 7;
constexpr uint8_t kAtOnceBit = 0x02;
// The close action of a use handed on: the menu closes.
constexpr int32_t kHandedOn = 6;
// The controller's last command after a use resolved at once.
constexpr int32_t kUseCommand = 4;
// Without this passive the player's pending extra action is dropped.
constexpr int32_t kExtraActionPassive = 27;
// A repositioning skill whose reach is every valet.
constexpr int32_t kRepositionType = 55;
constexpr int32_t kEveryValetReach = 0x220000FB;
// Battle text of group 0: the devil-skill level line.
constexpr int32_t kDevilLevelText = 180;

// The controller's input record for the menu's keys (none without a menu).
control_t menu_control(inputter::state_t* input) {
  static const device_frame_t no_devices{};
  if (input) return control_t::from(*input, no_devices);
  control_t control;
  control.devices = &no_devices;
  return control;
}

}  // namespace io_use_local
using namespace io_use_local;

// ---- Availability ----

bool io_t::skill_available(int32_t skill) { return can_use_skill(data::find_skill_record(skill)); }

bool io_t::can_use_skill(int32_t skill) { return skill_available(skill); }

bool io_t::can_use_skill(data::skill_record_t skill) {
  const auto player = system->player();
  if (!skill || !player) return false;
  if (!call_or(rules_table().can_use_skill, true, *player, skill)) return false;
  // Repositioning every valet waits until the rules have checked each active one.
  if (skill.type() == kRepositionType && skill.int_param(0) == kEveryValetReach)
    return data::dungeon().get().valet_check_set.size() == data::active_valets().get().size();
  return true;
}

bool io_t::can_use_devil_skill(data::skill_record_t skill) {
  const auto player = system->player();
  if (!skill || !player) return false;
  if (!call_or(rules_table().skill_not_sealed, true, *player, skill)) return false;
  const int32_t cost = skill.level_value();
  if (cost != 0 && cost > unit::player_dp_raw()) return false;
  const std::shared_ptr<const info::devilinf_t> info = system->devil_info();
  if (!info) return false;
  for (const data::master_grant_t& grant : info->grants)
    if (grant.entry.skill() == skill.id()) return grant.flag != 0;
  return false;
}

// ---- Using ----

int32_t io_t::use_skill(data::skill_record_t skill, inputter::state_t& input) {
  const auto player = system->player_unit();
  if (!skill || !player) return camp::kRefused;
  logic::use_t use(skill, {}, 0);
  return run_player_use(*player, &input, use);
}

int32_t io_t::use_devil_skill(data::skill_record_t skill, inputter::state_t& input) {
  return use_skill(skill, input);
}

int32_t io_t::use_skill(int32_t skill, camp::cell_t) { return use_skill2(skill, {}); }

int32_t io_t::use_skill2(int32_t skill, camp::cell_t) {
  const data::skill_record_t record = data::find_skill_record(skill);
  const auto player = system->player_unit();
  if (!record || !player) return camp::kRefused;
  logic::use_t use(record, {}, 0);
  return run_player_use(*player, nullptr, use);
}

int32_t io_t::run_player_use(unit::player_unit_t& player, inputter::state_t* input, logic::use_t& use) {
  const rules_table_t& rules = rules_table();
  const bool at_once = use.record && (use.record.flags(kAtOnceByte) & kAtOnceBit) && !use.skill;
  if (at_once) {
    call_if(rules.begin_command, player);
    act::order_list_t orders;
    std::shared_ptr<logic::walk_record_t> walk;
    call_or(rules.run_use, -1, orders, static_cast<unit::unit_t&>(player), use, walk);
    if (orders.empty()) return kHandedOn;
    if (main) call_if(scene_hooks().autosave, *main);
    command_ran() = false;
    if (system->screen)
      call_or(presentation_table().run_orders, std::shared_ptr<driver::node_t>{}, *system->screen, orders);
    if (main) {
      main->last_command = kUseCommand;
      main->after_step = 0;
    }
    if (input) input->accept_input = false;
    if (main) {
      control_t control = menu_control(input);
      main->refresh(control);
      if (walk) main->auto_walk = std::make_unique<auto_walk_t>(std::move(walk->record));
    }
    return kHandedOn;
  }
  if (!main) {
    LogPrintf("battle io: a use for the turn without the floor's controller is dropped");
    return camp::kRefused;
  }
  if (!player.has_passive(kExtraActionPassive)) call_if(rules.clear_pc_flag, player);
  const bool extra = call_or(rules.pc_flag, uint8_t{0}, player) != 0;
  control_t control = menu_control(input);
  main->command_use(player, extra, control, use);
  if (input) input->accept_input = control.fresh_keys;
  return kHandedOn;
}

// ---- Texts ----

void io_t::skill_text(string_t& out, int32_t skill) {
  out = string_t();
  const data::deviltry_record_t record = data::find_deviltry_record(skill);
  if (!record) return;
  out = format_text(text(0, kDevilLevelText), "i", static_cast<int>(record.level())) + string_t("  ");
}

// ---- The battle's orders after an action outside the turn ----

void system_t::implement_t::flush_player_orders() {
  const auto hero = std::dynamic_pointer_cast<unit::player_unit_t>(player());
  if (!hero) return;
  const rules_table_t& rules = rules_table();
  call_if(rules.settle_position, *hero);
  const act::order_list_t orders = call_or(rules.take_player_orders, act::order_list_t{}, *hero);
  if (screen && !orders.empty())
    call_or(presentation_table().run_orders, std::shared_ptr<driver::node_t>{}, *screen, orders);
}

}  // namespace plovik::battle
