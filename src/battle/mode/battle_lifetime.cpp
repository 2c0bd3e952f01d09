/*
 * Carries a battle from creation to its first view. initialize_battle ends the battle in place,
 * builds the new mode object inside the process body and publishes it through battle_holder.
 * battle_initialized then acts on whatever current_mode finds, so it belongs after the set-up that
 * the holder makes possible.
 */
#include "battle/mode/battle_lifetime.h"

#include <algorithm>
#include <memory>

#include "battle/battle_screen.h"
#include "battle/floor_operations.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/scenario_link.h"
#include "battle/scene/main.h"
#include "core/process/process_body.h"
#include "data/backuped_resource.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "plib/pre_shared.h"

namespace plovik::battle {

namespace {

// Raises the stored MP by one when it is under its cap; whether the MP the
// player sees rose.
bool raise_mp() {
  data::status_t& status = data::status();
  const int32_t top = data::get_ivalue(data::kMaxMp);
  // A maximum of 0 or less counts as 1, so a player at 0 MP with no maximum is still raised to 1.
  const int32_t cap = top > 0 ? top : 1;
  const int32_t current = status.clamped_mp();
  if (current >= cap) return false;
  status.for_write().mp = current + 1;
  // Read through the clamp again: a stored rise that the clamp hides reports false.
  return current < status.clamped_mp();
}

}  // namespace

mode_process_t::~mode_process_t() {
  if (CProcess* body = process::battle_process().body) body->Release();
}

bool initialize_battle(bool cancel_to_leave, bool check_mp) {
  // Must come before the new body is made. Left to the assignment at the end, the old holder's
  // destructor would run then and release the body just created.
  battle_holder.reset();
  Interface::reset_pacing(0.0);
  Interface::set_operation_guide(false, 0.0f, 0.0);
  data::battle_bytes().clear();
  const bool mp_rose = check_mp && raise_mp();
  std::shared_ptr<system_t::implement_t> made;
  const int created = process::battle_process().create([&]() -> std::shared_ptr<core::stepping::core_t> {
    data::dungeon().touch();
    made = pre_shared::make_pre_shared<system_t::implement_t>(cancel_to_leave, mp_rose);
    return made;
  });
  // The factory fills `made` by reference, so a null here means it did not run to its end,
  // whatever create answered.
  if (created != 1 || !made) return false;
  battle_holder = std::make_shared<mode_process_t>(made);
  return true;
}

void raise_battle_process() { process::battle_process().resume(); }

void save_after_setup() {
  scenario_table_t& scenario = scenario_table();
  if (!call_or(scenario.game_in_progress, false) && !battle_holder) return;
  // The pending record: no caption, no label, nothing written to a slot.
  call_or(scenario.save_script_data, -1, nullptr, nullptr, false, false, false, 0);
}

void battle_initialized() {
  if (system_t::implement_t* mode = current_mode()) mode->start_view();
  data::drop_backuped_battle_resources();
  save_after_setup();
  command_ran() = false;
}

system_t::implement_t* current_mode() { return dynamic_cast<system_t::implement_t*>(current_system()); }

}  // namespace plovik::battle
