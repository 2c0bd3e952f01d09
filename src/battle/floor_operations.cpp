/*
 * Carries script calls to the battle along two routes. Table queries, set-up and screen texts go
 * through the services() table and need no running battle. Operations on the floor in play fetch
 * current_system(), convert script cells to battle cells on the way in and back on the way out,
 * and return a fixed fallback when no battle exists. The player and MP calls also work on saved
 * data, so part of their effect remains without a battle. The lifetime calls share battle_holder,
 * which run() copies for the length of a call so that release() may empty it meanwhile.
 */
#include "battle/floor_operations.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "battle/battle_screen.h"
#include "battle/battle_services.h"
#include "battle/camp_link.h"
#include "core/process/process_body.h"
#include "data/backuped_resource.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "data/valet.h"

namespace plovik::battle {

int32_t init_floor(int32_t serial, int32_t mode, int32_t value, bool flag) {
  return services().init_floor(serial, mode, value, flag);
}
bool next_floor(bool advance_from_rest, bool allow_monster, bool to_event) {
  return services().next_floor(advance_from_rest, allow_monster, to_event);
}
const char* get_floor_name(int32_t serial) { return services().get_floor_name(serial); }
const char* get_floor_name_ex(int32_t serial) { return services().get_floor_name_ex(serial); }

const char* get_drop_inf_name() {
  const data::floor_context_t& setup = data::floor_context();
  // The range test protects the array index below: mode 1 with rank 2 reads entry 1,
  // droppedinf_kaeraz2_t. Mode 3 has one table for the three ranks.
  if (setup.maze_rank >= 1 && setup.maze_rank <= 3) {
    static const char* const kaeraz[] = {"droppedinf_kaeraz1_t", "droppedinf_kaeraz2_t",
                                         "droppedinf_kaeraz3_t"};
    if (setup.dungeon_mode == 1) return kaeraz[setup.maze_rank - 1];
    if (setup.dungeon_mode == 3) return "droppedinf_kodoku_t";
  }
  return "droppedinf_normal_t";
}

int32_t find_entry_floor_serial(int32_t serial) { return services().find_entry_floor_serial(serial); }
int32_t find_boss_floor_serial(int32_t serial) { return services().find_boss_floor_serial(serial); }
int32_t get_terrain(int32_t serial) { return services().get_terrain(serial); }
int32_t get_floor_no(int32_t serial) { return services().get_floor_no(serial); }
int32_t get_floor_level(int32_t serial) { return services().get_floor_level(serial); }

bool is_accel_hungry(int32_t serial) {
  // A nonzero serial is looked up in the floor table; zero reads the flag stored in the running
  // battle and is false without one.
  if (serial != 0) return services().is_accel_hungry(serial);
  const system_t* system = current_system();
  return system && system->accel_hungry;
}

bool initialize(bool option, bool restore_mp) { return services().initialize(option, restore_mp); }
void mark_initialized() { services().mark_initialized(); }
bool restore_data() { return services().restore_data(); }

void release() {
  // This drops the holder's reference; if run() is on the stack, its own copy keeps the process
  // alive until that call returns.
  battle_holder.reset();
  Interface::reset_pacing(0.0);
  Interface::set_operation_guide(false, 0.0f, 0.0);
  data::drop_backuped_battle_resources();
  data::floor_context() = data::floor_context_t{};
}

bool run() {
  // Kept alive for the call: the run may release the floor.
  const std::shared_ptr<battle_process_t> process = battle_holder;
  if (!process || !process->system) return false;
  try {
    services().raise_process(*process);
    if (!process->started) {
      // Set before start() is called, so start() is entered at most once per process, even if it
      // throws. The states written here equal those of set_active(true, false).
      process->started = true;
      process->run_state = 1;
      process->held = false;
      process->update = true;
      process->system->start();
    }
    process->system->run();
    return true;
  } catch (...) {
    // Exceptions of any type stop here and reach the script as a plain false.
    return false;
  }
}

void set_active(bool active, bool second) {
  if (!battle_holder) return;
  // active outranks second: active gives 1, second alone gives -1 and neither gives 0. State -1 is
  // held but still updated, while 0 turns updating off.
  battle_holder->run_state = active ? 1 : second ? -1 : 0;
  battle_holder->held = battle_holder->run_state == -1;
  battle_holder->update = battle_holder->run_state != 0;
}

void set_visible(bool visible) {
  if (!battle_holder) return;
  battle_holder->visible = visible;
  // The body draws the floor only while the battle is visible.
  if (CProcess* body = process::battle_process().body) body->SetDrawEnabled(visible);
}

bool load_stratum(system_t& system, bool flag) { return system.load_stratum(flag); }

bool load_raw_stratum(int32_t kind, const char* folder, bool flag) {
  system_t* system = current_system();
  return system && system->load_raw_stratum(kind, folder, flag);
}

int32_t get_opposite_dir(int32_t x, int32_t z, int32_t unit_id) {
  system_t* system = current_system();
  // Direction 4 is the answer without a battle.
  return system ? system->get_opposite_dir(to_battle_cell(x), to_battle_cell(z), unit_id) : 4;
}

bool set_player(int32_t x, int32_t z, int32_t direction) {
  int32_t character = data::get_ivalue(data::kActivePlayer);
  const data::id_set_t& existing = data::existing_players().get();
  // The active player is repaired before the battle is looked up, so the variable changes even
  // when the call then returns false. With characters 1 and 3 existing and 7 active, 1 becomes
  // active.
  if (!existing.contains(character)) {
    if (existing.empty()) {
      data::set_ivalue(data::kActivePlayer, 0);
      return false;
    }
    character = *existing.begin();
    data::set_ivalue(data::kActivePlayer, character);
  }
  system_t* system = current_system();
  return system && system->set_player(character, to_battle_cell(x), to_battle_cell(z), direction);
}

bool set_active_player(int32_t character_id) {
  // With a battle the decision and the result are its own, and the variable is not written here.
  // Without one the id is stored unchecked, so callers have to pass an existing character.
  if (system_t* system = current_system()) return system->switch_active_player(character_id);
  data::set_ivalue(data::kActivePlayer, character_id);
  return true;
}

namespace {

// The next (or previous) existing character in id order, wrapping around; a
// character outside the set starts from the first (or the last).
int32_t step_active_player(bool forward) {
  const data::id_set_t& ids = data::existing_players().get();
  if (ids.empty()) return 0;
  const int32_t active = data::get_ivalue(data::kActivePlayer);
  const auto at = ids.find(active);
  int32_t chosen = 0;
  // With ids 1, 3 and 5, stepping forward from 5 gives 1 and back from 1 gives 5; from the absent
  // id 4, forward gives 1 and back gives 5.
  if (at == ids.end())
    chosen = forward ? *ids.begin() : *ids.rbegin();
  else if (forward)
    chosen = std::next(at) == ids.end() ? *ids.begin() : *std::next(at);
  else
    chosen = at == ids.begin() ? *ids.rbegin() : *std::prev(at);
  // A lone active character wraps onto itself and counts as no change. The camp is told after the
  // switch has been accepted, so a refusal leaves it untouched.
  if (chosen == active || chosen == 0 || !set_active_player(chosen)) return 0;
  if (const auto& tell_camp = camp_table().switch_player) tell_camp(chosen);
  return chosen;
}

}  // namespace

int32_t next_active_player() { return step_active_player(true); }
int32_t prev_active_player() { return step_active_player(false); }

bool set_valet_active(int32_t valet_id, bool active) {
  if (data::battle_floor_running()) return false;
  const bool owned = valet_id != 0 && data::valets().contains(valet_id);
  // The call is made for an unowned valet as well, with false, which clears a leftover active
  // mark. The return value reports ownership, not the new state: switching off an owned valet
  // gives true.
  data::set_valet_active(valet_id, active && owned);
  return owned;
}

void on_change_mp(int32_t amount) {
  if (amount <= 0) return;
  // The status record is made on first use: it always exists.
  data::status_t& status = data::status();
  // The sum is taken in 64 bits because adding a large amount could overflow an int32; it is then
  // capped at INT32_MAX. The cockpit refresh follows the write so that it can show the new value.
  const int64_t raised = static_cast<int64_t>(status.clamped_mp()) + amount;
  status.for_write().mp = static_cast<int32_t>(std::min<int64_t>(raised, INT32_MAX));
  if (system_t* system = current_system()) system->refresh_mp();
}

bool is_boss_alive() {
  if (system_t* system = current_system()) return system->is_boss_alive();
  const data::battle_result_t& latest = data::result();
  // A result of -1 means there is no latest result, so its marker is not considered.
  return latest.result != -1 && latest.marker;
}

int32_t get_player_x() {
  system_t* system = current_system();
  // A missing battle and a battle without a placed player both end as an empty place, which gives
  // the unset cell; get_player_dir gives -1 in the same cases.
  const std::optional<unit_place_t> place = system ? system->player_place() : std::nullopt;
  return place ? to_script_cell(place->x) : kUnsetCell;
}
int32_t get_player_z() {
  system_t* system = current_system();
  const std::optional<unit_place_t> place = system ? system->player_place() : std::nullopt;
  return place ? to_script_cell(place->z) : kUnsetCell;
}
int32_t get_player_dir() {
  system_t* system = current_system();
  const std::optional<unit_place_t> place = system ? system->player_place() : std::nullopt;
  return place ? place->direction : -1;
}

bool add_any_unit(int32_t unit_id, int32_t x, int32_t z, int32_t direction, int32_t level, int32_t flags) {
  system_t* system = current_system();
  // Cells gain the border of two here, so script cell 5 is battle cell 7, and the unset value
  // passes through unchanged.
  return system &&
         system->add_any_unit(unit_id, to_battle_cell(x), to_battle_cell(z), direction, level, flags);
}

bool add_select_item(int32_t x, int32_t z) {
  system_t* system = current_system();
  return system && system->add_select_item(to_battle_cell(x), to_battle_cell(z));
}

bool add_initial_enemy(system_t& system, int32_t mode, int32_t count) {
  // The unset value is the lowest int32 and would fail the test for less than 1, so it has to be
  // let through first.
  if (count != kUnsetCell && count < 1) return false;
  return system.add_initial_enemy(mode, count);
}

bool add_initial_stop(system_t& system) { return system.add_initial_stop(); }
bool add_initial_trap(system_t& system, bool most, bool option) {
  return system.add_initial_trap(most, option);
}
bool add_initial_item(system_t& system, bool most) { return system.add_initial_item(most); }

int32_t add_reward_item(int32_t x, int32_t z, int32_t style, int32_t id, float percent) {
  system_t* system = current_system();
  if (!system) return 0;
  // An out-of-range style is replaced rather than refused, so the item is still requested.
  if (style < 0 || style > 7) style = 4;
  return system->add_reward_item(to_battle_cell(x), to_battle_cell(z), style, id, percent);
}

int32_t kotodama_item_id(int32_t value, int32_t kind) {
  // Value 1234 with kind 2 rounds to 1230 (0x4CE) and gives 0x082004CE. The kind occupies bits 20
  // to 23, so the two parts stay apart while the rounded value is below 0x100000.
  const uint32_t rounded = (static_cast<uint32_t>(value) & 0xFFFFFFu) / 10 * 10;
  const uint32_t group = static_cast<uint32_t>(kind) & 15u;
  if (rounded == 0 && group == 0) return 0;
  return static_cast<int32_t>(0x08000000u | group << 20 | rounded);
}

void popup_kotodama(int32_t value, int32_t kind, bool message) {
  system_t* system = current_system();
  // Kind 0 shows nothing, although kotodama_item_id can form an id for it from a value of 10 or
  // more.
  if (!system || kind == 0) return;
  system->popup_kotodama(kotodama_item_id(value, kind), message);
}

bool look_player(system_t& system, float seconds) { return system.look_player(seconds); }

bool look_boss(int32_t mode, const std::array<float, 9>& values) {
  system_t* system = current_system();
  if (!system) return false;
  // The caller's array stays in degrees; the copy gets the three angles in radians, 90 becoming
  // about 1.5708, and the other six values unchanged.
  std::array<float, 9> converted = values;
  for (size_t angle : {4u, 5u, 7u})
    if (!std::isnan(converted[angle])) converted[angle] *= 0.017453292f;
  return system->look_boss(mode, converted);
}

void preload(int32_t unit_id) {
  if (system_t* system = current_system()) system->preload(unit_id);
}

const char* get_input_key_text(int32_t key, int32_t type, bool a, bool b) {
  // Types 2 and 3 become device numbers 1 and 2, and other types become -1.
  if (key < 1000) return services().key_text(key, type == 2 ? 1 : type == 3 ? 2 : -1);
  // Both upper ranges reach the same control numbers: 1000 - 659 and 2000 - 1659 are each 341. The
  // range from 1000 lets a and b choose the variant and flag, while the range from 2000 fixes them
  // at 2 and false.
  if (key < 2000) return Interface::control_text(type, a ? 0 : 2, b, key - 659);
  return Interface::control_text(type, 2, false, key - 1659);
}

}  // namespace plovik::battle

namespace plovik::Interface {

bool is_operation_guide() { return battle::services().is_operation_guide(); }
void set_operation_guide(bool show, float a, double seconds) {
  battle::services().set_operation_guide(show, a, seconds);
}
const char* control_text(int32_t device_type, int32_t variant, bool flag, int32_t control) {
  return battle::services().control_text(device_type, variant, flag, control);
}

}  // namespace plovik::Interface
