// The developer console: its gate, the floor jump, the restore and level
// change, the ends of the floor it offers and the cancel-to-leave.
#include "battle/scene/console.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>

#include "app/window/typed_words.h"
#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/battle_lifetime.h"
#include "battle/mode/battle_mode.h"
#include "battle/scenario_link.h"
#include "battle/scene/device_frame.h"
#include "battle/scene/floor_log.h"
#include "battle/scene/main.h"
#include "battle/scene/scene_hooks.h"
#include "battle/unit/player_points.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_types.h"
#include "battle/unit/valet_unit.h"
#include "core/debug/debug.h"
#include "core/driver/driver.h"
#include "data/battle/btConfig.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "data/valet.h"
#include "plib/log.h"

namespace plovik::battle {

namespace console_local {

// Runs one console pass for each call of debug_command, which picks between the two level
// keystrokes, the words of the held key and the cancel; register_console puts that pass and the
// save on the scene's hooks. Commands that end the floor write the battle result first and call
// suicide last. The others change units or stored data and then push updates to the screen's
// driver if there is a screen. Clearing fresh_keys marks the frame's keys as spent, and
// debug_command tests that flag, along with the result, before it looks at a word.
constexpr uint8_t kAppsKey = 0xDD;
constexpr uint8_t kEscapeKey = 1;
constexpr int kCancelButton = 1;
constexpr size_t kCancelPadButton = 1;
constexpr uint32_t kTriggers = 0x30000u;
constexpr int32_t kEscape = 1;
constexpr int32_t kMoveOn = 4;
constexpr int32_t kNextExit = static_cast<int32_t>(0x80000001u);
constexpr int32_t kSkipExit = static_cast<int32_t>(0x80000002u);
constexpr int32_t kNormalFloor = 0;
constexpr int32_t kMazeSerialStep = 1000;
constexpr int32_t kFullMp = 0x7fffffff;
constexpr int32_t kFullTp = 0x7fffffff;
constexpr int32_t kFullDp = 0x7fff;

// The HP gauge and the footer of a unit whose HP just changed.
void show_player_hp(Interface::interface_t& screen, unit::unit_t& player) {
  // The maximum is read once, so that the gauge and the footer show the same number.
  const double maximum = player.max_hp();
  driver::push(screen.driver_b(), screen.change_pc_hp({true, static_cast<int32_t>(maximum)},
                                                      static_cast<int32_t>(player.clamp_to_hp(maximum))));
  driver::push(screen.driver_b(), screen.footer_update(player.id(), player.label().to_std_string(),
                                                       player.in_pinch(), player.hp(), maximum));
}

}  // namespace console_local

int32_t& auto_save_switch() {
  // The value lives as long as the program and starts at 0; callers switch it through the returned
  // reference.
  static int32_t value = 0;
  return value;
}

floor_jump_t parse_floor_jump(std::string_view typed) {
  if (typed.empty() || (typed.back() != 'f' && typed.back() != 'F')) return {};
  // begin starts on the final letter and walks left over the digits. In "ab12f" it goes from 4 to
  // 2 while end stays at 4, which leaves "12"; in a bare "f" both stay at 0 and there is no jump.
  size_t begin = typed.size() - 1;
  while (begin > 0 && typed[begin - 1] >= '0' && typed[begin - 1] <= '9') --begin;
  const size_t end = typed.size() - 1;
  if (begin == end) return {};
  // Leading zeros add nothing; more than ten digits left cannot fit.
  while (begin + 1 < end && typed[begin] == '0') ++begin;
  // Ten digits are at most 9999999999, which an int64 holds, so the loop below can't overflow.
  // INT32_MAX also has ten digits, so 2147483648 passes this test and is caught by the second one.
  if (end - begin > 10) return {floor_jump_t::too_large, 0};
  int64_t value = 0;
  for (size_t i = begin; i < end; ++i) value = value * 10 + (typed[i] - '0');
  if (value > INT32_MAX) return {floor_jump_t::too_large, 0};
  return {floor_jump_t::digits, static_cast<int32_t>(value)};
}

void save_after_command() {
  if (auto_save_switch() == 0 && !current_mode()) return;
  call_or(scenario_table().save_script_data, -1, nullptr, nullptr, false, false, false, 0);
}

void register_console() {
  // Neither lambda captures anything: the scene is handed in at each call, so the hooks don't
  // depend on the life of one main_t.
  scene_hooks().console = [](main_t& main, control_t& control) { return main.debug_command(control); };
  scene_hooks().autosave = [](main_t&) { save_after_command(); };
}

// ---- The pass ----

bool main_t::debug_command(control_t& control) {
  // A result of -1 means that no ending has been chosen yet. With any other value the console
  // stays shut, so a later pass can't overwrite an ending.
  if (!can_act || !control.fresh_keys || data::result().result != -1) return false;
  const bool apps = control.devices && control.devices->key_down(console_local::kAppsKey);
  if (!apps) {
    // The words lvu and lvd set this latch. Once it is on, uu and nn change the level without the
    // key being held.
    if (system->general && system->general->level_latch) {
      if (TypedTextEndsWith("uu"))
        console_level(control, 1, "@UU");
      else if (TypedTextEndsWith("nn"))
        console_level(control, -1, "@NN");
    }
  } else {
    bool answer = false;
    // True means that the word settled the pass and answer is its outcome. With false the cancel
    // below is still tested, even when a word such as cure has just acted.
    if (console_words(control, answer)) return answer;
  }
  return console_cancel_to_leave(control);
}

// Returns 0 when no jump was typed, 1 when the jump is made and -1 when it is refused with a
// sound. The caller tries its other words only after 0.
int32_t main_t::console_floor_jump(control_t& control) {
  if (!TypedTextEndsWithKeep("f", false)) return 0;
  const std::string typed = TypedText();
  const floor_jump_t jump = parse_floor_jump(typed);
  // 0f counts as no jump, just like a bare f, because floors are typed from 1.
  if (jump.kind == floor_jump_t::none || (jump.kind == floor_jump_t::digits && jump.number == 0)) return 0;
  TypedTextEndsWith(nullptr);
  if (jump.kind == floor_jump_t::too_large) {
    LogPrintf("console: the floor jump \"%s\" names no floor (the number is too large)", typed.c_str());
    console_sound("se003");
    return -1;
  }
  const int32_t maze = data::floor_context().maze_rank;
  // Serials count from 0 within a block of 1000 for each maze rank: 12f in maze rank 3 gives 12 -
  // 1 + 3000 = 3011. The sum is made in 64 bits because a large typed number can pass INT32_MAX,
  // and then no record is looked up.
  const int64_t serial =
      int64_t{jump.number} - 1 + (maze > 0 ? int64_t{console_local::kMazeSerialStep} * maze : 0);
  const bool normal = system->floor && system->floor->floor_type() == console_local::kNormalFloor;
  const data::floor_record_t target =
      serial <= INT32_MAX ? data::find_floor_record(static_cast<int32_t>(serial)) : data::floor_record_t{};
  // The division keeps the jump inside the current maze: 3011 / 1000 is 3 and fits rank 3, while
  // 1001f outside a maze gives serial 1000, block 1, and is refused. A negative rank counts as 0.
  if (!normal || !target || serial / console_local::kMazeSerialStep != std::max(maze, 0) ||
      data::result().value == console_local::kSkipExit) {
    console_sound("se003");
    return -1;
  }
  const std::string echo = "@" + std::to_string(jump.number) + "F";
  console_echo(echo.c_str());
  log_current_floor(*system, "before");
  log_floor_after(target);
  // The result only says that the floor is left by its next exit. Where that leads is kept in
  // kFloorJump, as the record's serial and not as the typed number.
  data::battle_result_t& result = data::result_section().for_write();
  result.result = console_local::kMoveOn;
  result.value = console_local::kNextExit;
  if (data::get_ivalue(data::kFloorJump) != target.serial())
    data::set_ivalue(data::kFloorJump, target.serial());
  control.fresh_keys = false;
  console_sound("se001");
  suicide();
  return 1;
}

// ---- Ends of the floor ----

void main_t::console_end(control_t& control, int32_t kind, int32_t value, const char* echo) {
  console_echo(echo);
  data::battle_result_t& result = data::result_section().for_write();
  result.result = kind;
  // A value of 0 leaves the earlier result.value in place, as the words esc and out need.
  if (value != 0) result.value = value;
  control.fresh_keys = false;
  console_sound("se001");
  suicide();
}

bool main_t::console_cancel_to_leave(control_t& control) {
  if (!system->cancel_to_leave || !control.devices) return false;
  const device_frame_t& frame = *control.devices;
  // The pad button counts only in the frame it goes down, not while it is held, and not while
  // either of the two kTriggers bits is set.
  const bool pad = device_frame_t::down(frame.pad[console_local::kCancelPadButton]) &&
                   !device_frame_t::down(frame.pad_previous[console_local::kCancelPadButton]) &&
                   (frame.pad_flags & console_local::kTriggers) == 0;
  if (!frame.key_pressed(console_local::kEscapeKey) && !frame.button_pressed(console_local::kCancelButton) &&
      !pad)
    return false;
  control.fresh_keys = false;
  console_sound("se002");
  // Only the kind of ending is written; result.value keeps what it held.
  data::result_section().for_write().result = console_local::kEscape;
  suicide();
  return true;
}

// ---- Levels and the restore ----

void main_t::console_level(control_t& control, int32_t delta, const char* echo) {
  console_echo(echo ? echo : (delta > 0 ? "@LV+" : "@LV-"));
  if (const auto player = system->player_unit()) {
    const data::level_state_t& stored = data::player();
    // The new level is counted from the stored level, so 10 with a delta of -1 asks for 9. A code
    // of 0 sends no level to the screen.
    const unit::level_result_t changed = player->set_pc_level(stored.level + delta);
    if (changed.code != 0 && screen) driver::push(screen->driver_b(), screen->change_lv(player->level()));
  }
  // Runs with or without a level change, so each level command also heals the party, spends the
  // keys and plays the sound.
  console_restore(control);
}

void main_t::console_restore(control_t& control) {
  if (const auto player = system->player_unit()) {
    player->set_hp(player->max_hp(), false);
    // The stores take any value: each point is kept within its maximum here.
    unit::set_player_mp(console_local::kFullMp);
    // Reading the points back and storing them again is what brings the oversized number down to
    // the maximum.
    unit::set_player_mp(unit::player_mp());
    unit::set_player_tp(console_local::kFullTp);
    unit::set_player_tp(unit::player_tp());
    unit::set_player_dp(console_local::kFullDp);
    // The cap of DP depends on the unit, so it is read through a call that takes the player.
    unit::set_player_dp(unit::player_dp_capped(*player));
    if (screen) {
      console_local::show_player_hp(*screen, *player);
      driver::push(screen->driver_b(), screen->change_mp(unit::player_mp(), unit::player_max_mp()));
      driver::push(screen->driver_b(), screen->change_tp(unit::player_tp(), unit::player_max_tp()));
      driver::push(screen->driver_b(), screen->change_dp(unit::player_dp_capped(*player)));
    }
  }
  system->for_each_valet([&](const system_t::implement_t::valet_ptr& valet) {
    valet->set_hp(valet->max_hp(), false);
    // Leaves only this valet's callback; the remaining valets are still healed when there is no
    // screen.
    if (!screen) return;
    driver::push(screen->driver_b(),
                 screen->change_valet_hp(valet->id(), true, static_cast<int32_t>(valet->hp()),
                                         static_cast<int32_t>(valet->max_hp())));
    driver::push(screen->driver_b(), screen->footer_update(valet->id(), valet->label().to_std_string(),
                                                           valet->in_pinch(), valet->hp(), valet->max_hp()));
  });
  // Party valets off the floor heal in their stored record; the dead stay dead.
  for (const int32_t id : data::party()) {
    if (data::is_valet_alive(id) < 1.0) continue;
    // Valets with a unit on the floor were healed above, so only those without one are written
    // here.
    if (!system->valet_by_race(id, false)) data::set_valet_hp(id, DBL_MAX);
  }
  control.fresh_keys = false;
  console_sound("se001");
}

// ---- Echo and sound ----

void main_t::console_echo(const char* text) { log_current_floor(*system, text); }

void main_t::console_sound(const char* name) {
  // Without a screen the command is silent, though its echo still goes to the log.
  if (screen) play_sound(name);
}

// ---- The overlay's position lines ----

void main_t::register_position_texts() {
  // Each text callback holds a bare pointer to this main_t, so the handles kept in debug_lines
  // must be gone before the object is.
  if (!system->debug) return;
  quillomex::debug_t& overlay = *system->debug;
  debug_lines.push_back(overlay.raw_push([this](string_t& out) { out = pointer_state_text(*this).c_str(); }));
  debug_lines.push_back(overlay.raw_push([this](string_t& out) { out = pointer_float_text(*this).c_str(); }));
  debug_lines.push_back(overlay.raw_push([this](string_t& out) { out = pointer_cell_text(*this).c_str(); }));
}

}  // namespace plovik::battle
