// The floor's controller: its making and ending, readiness, the latches and
// the defeat and victory checks.
#include <chrono>
#include <string>

#include "app/frame/process.h"
#include "battle/battle_screen.h"
#include "battle/key_config.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/scene/device_frame.h"
#include "battle/scene/main.h"
#include "battle/scene/scene_hooks.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_types.h"
#include "core/driver/driver.h"
#include "core/input/focus_stack.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "plib/pre_shared.h"
#include "plib/string_cast.h"

namespace plovik::battle {

namespace controller_local {

double (*g_clock)() = nullptr;

double monotonic_seconds() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// The floor type of a monster floor and of a boss floor.
constexpr uint8_t kMonsterFloor = 1;
constexpr uint8_t kBossFloor = 3;
// Battle message 6: the floor is full of monsters.
constexpr int32_t kMonsterFloorMessage = 6;
// Battle texts of group 0: the defeat question and its second line.
constexpr int32_t kDefeatQuestion = 40;
constexpr int32_t kDefeatSecond = 41;
// Occasion 1: the floor starts.
constexpr int32_t kFloorStartOccasion = 1;
// A boss whose race record's flag byte (+70) has this bit speaks at the floor's start.
constexpr uint8_t kBossSpeaksAtStart = 0x20;

// The dungeon record's remembered floor serial of the floor-start reactions
// (ints_b[0]) and its pending-reaction word (values_c[0]).
int32_t& reaction_floor_serial(data::dungeon_values_t& values) { return values.ints_b[0]; }
uint32_t& pending_reaction(data::dungeon_values_t& values) { return values.values_c[0]; }

bool process_on_top(const CProcess* process) {
  const CProcess* top = CProcess::Top();
  return top != nullptr && top == process;
}

// The first "%s" of a text replaced by `name` (a text without one is kept).
std::string fill_name(std::string text, const std::string& name) {
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

}  // namespace controller_local
using namespace controller_local;

// ---- The input record ----

control_t control_t::from(inputter::state_t& state, const device_frame_t& devices) {
  control_t control;
  control.step = state.step;
  control.window_active = state.active;
  control.on_top = state.top;
  // Game input is allowed while the battle advances in an active window
  // and no hold stops it.
  control.controls = state.advancing && state.active && !state.hold;
  control.fresh_keys = state.accept_input;
  control.pointer = state.input;
  control.devices = &devices;
  return control;
}

bool& command_ran() {
  static bool ran = false;
  return ran;
}

// ---- Making and ending ----

main_t::main_t(const std::shared_ptr<main_t>& made, system_t::implement_t& owner, uint32_t* step)
    : system(&owner), shown_step(step), self(made) {
  key_config = &key_config_t::instance();
  screen = owner.screen.get();
  cursor = std::make_unique<floor_cursor_t>();
  // The core owns the controller (it ends itself through that list), hands
  // it the input each sub-step and stays busy while it lives: the floor's
  // process keeps the top, and the scene goes on once the floor has ended.
  owner.adopt(made);
  owner.inputters->add(std::shared_ptr<inputter::node_t>(made, static_cast<inputter::node_t*>(this)));
  owner.busy->entries.push_back(made);
  // The position texts of the debug overlay; debug_lines keeps their handles.
  register_position_texts();

  if (owner.floor && owner.floor->floor_type() == kMonsterFloor && screen) {
    const std::string text = to_string_t(message_t(kMonsterFloorMessage, 0).str()).to_std_string();
    if (auto line = screen->log(text)) driver::push(screen->driver_b(), std::move(line));
    // The notice holds the input until it closes; it is not on the focus stack.
    modals.push_back(screen->open_notice(owner, text, {}));
  }
}

main_t::~main_t() { attach_keys(false); }

std::shared_ptr<main_t> system_t::implement_t::make_main() {
  // At most one live controller, and only over a player.
  if (!main.expired()) return main_controller();
  if (!player()) return nullptr;
  auto made = pre_shared::make_pre_shared<main_t>(*this, &shown_step);
  main = made;
  return made;
}

std::shared_ptr<main_t> system_t::implement_t::main_controller() {
  return std::dynamic_pointer_cast<main_t>(main.lock());
}

bool system_t::implement_t::has_player() { return player() != nullptr; }

bool system_t::implement_t::main_ready() {
  const std::shared_ptr<main_t> controller = main_controller();
  return controller && controller->caught_up() && !controller->busy() &&
         controller->now() > controller->hold_until;
}

bool system_t::implement_t::main_has_pending() {
  const std::shared_ptr<main_t> controller = main_controller();
  return controller && controller->auto_walk != nullptr;
}

void main_t::input(inputter::state_t& state) {
  control_t control = control_t::from(state, read_device_frame());
  on_input(control);
  state.accept_input = control.fresh_keys;
}

// ---- Readiness ----

bool main_t::caught_up() const {
  return *shown_step == system->step_no && system->shown_turn == static_cast<uint32_t>(system->turn);
}

bool main_t::modal_open() const {
  while (!modals.empty() && modals.back().expired()) modals.pop_back();
  return !modals.empty();
}

// A script runs (or is queued), or one ran and the battle waits until its
// process is on top again before the script's hold is let go.
bool main_t::waits_for_script() const {
  const core::has_adv_t& adv = *system;
  if (!adv.calls.empty() || adv.pending) return true;
  return adv.token != nullptr && !process_on_top(system->process);
}

bool main_t::busy() const {
  if (modal_open()) return true;
  if (screen) {
    const auto queue = screen->driver_a();
    if (queue && queue->has_running()) return true;
  }
  return waits_for_script();
}

bool main_t::can_take_command(const control_t& control) const {
  return control.window_active && control.controls && caught_up() && !busy() && now() > hold_until;
}

bool main_t::skip_allowed() const {
  if (can_act) return true;
  return caught_up() && !busy() && now() > hold_until;
}

void main_t::refresh(control_t& control) {
  const bool was_ready = ready != 0;
  const bool could_act = can_act != 0;
  ready = can_take_command(control) ? 1 : 0;
  if (ready && !was_ready && control.pointer)
    wheel_mark = static_cast<uint32_t>(control.pointer->wheel.notches);
  can_act = ready && system->has_player() ? 1 : 0;
  const bool rose = can_act && !could_act;
  if (rose) can_act_rose(control);

  input_enabled = data::result().result == -1 ? 1 : 0;
  check_defeat(control);
  check_victory(control, rose);
}

void main_t::can_act_rose(const control_t& control) {
  last_move_time = 0;
  turn_mode_extra = 0;
  pending_target.reset();
  attack_hint.cell_x = floor_cursor_t::kUnset;
  attack_hint.cell_z = floor_cursor_t::kUnset;
  // Presses still held now must not fire once the player may act.
  if (key_config && control.devices) {
    const data::KEYCFG::devices_t devices = binding_devices(*control.devices);
    for (key_binding_t& binding : key_config->bindings) binding.consume(*control.devices, devices);
  }
  if (!(control.devices && control.devices->button_down(0))) last_command = 0;
  if (system->intro_pending) {
    system->intro_pending = false;
    floor_start_reactions();
  }
}

void main_t::floor_start_reactions() {
  std::vector<unit::reaction_t> reactions;
  const bool boss_floor = system->floor && system->floor->floor_type() == kBossFloor;
  if (boss_floor && data::dungeon().get().ints_b[0] != system->floor->serial) {
    reaction_floor_serial(data::dungeon().touch()) = system->floor->serial;
    for (const auto& [id, unit] : system->units) {
      if (!unit || !(unit->type & unit::type_word::kBoss)) continue;
      if (unit->race && (unit->race.flags(2) & kBossSpeaksAtStart))
        unit->add_reactions(reactions, kFloorStartOccasion, 0);
    }
  } else if (data::dungeon().get().values_c[0] != 0) {
    pending_reaction(data::dungeon().touch()) = 0;
    reactions = system->player_reactions(kFloorStartOccasion);
  }
  if (!reactions.empty()) call_if(scene_hooks().play_reactions, *this, reactions);
}

void main_t::check_defeat(control_t& control) {
  if (!defeat_pending || !ready || can_act || system->has_player()) return;
  defeat_pending = 0;
  const std::string name = text(1, data::get_ivalue(data::kActivePlayer)).to_std_string();
  const std::string question = fill_name(text(0, kDefeatQuestion).to_std_string(), name);
  const std::weak_ptr<main_t> weak = self;
  std::weak_ptr<void> box;
  if (screen) {
    box = screen->open_query(
        system, question, text(0, kDefeatSecond).to_std_string(),
        [weak](bool) {
          if (auto controller = weak.lock()) controller->suicide();
        },
        1);
  }
  if (box.expired()) {
    suicide();
    return;
  }
  input::focus_stack().push(box);
  modals.push_back(box);
  ready = can_take_command(control) ? 1 : 0;
}

void main_t::check_victory(control_t& control, bool rose) {
  int32_t& request = system->event_state;
  if (request == 0 || !can_act || !(request > 1 || rose)) return;
  for (const auto& [id, unit] : system->units) {
    if (unit && (unit->type & 0xFF00u) != 0) {
      request = 1;
      return;
    }
  }
  request = 0;
  if (screen) {
    if (auto tail = screen->tail_a()) {
      driver::push(tail, screen->named_callback("win_event", {}));
    } else if (auto queue = screen->driver_a()) {
      driver::push(queue, screen->named_callback("win_event", {}));
    }
  }
  ready = can_take_command(control) ? 1 : 0;
}

// ---- Latches and the clock ----

uint8_t main_t::take(latch_t& latch) {
  const uint8_t value = now() - latch.time <= kLatchWindow ? latch.set : 0;
  latch = latch_t{};
  return value;
}

int32_t main_t::take(value_latch_t& latch) {
  const int32_t value = now() - latch.time <= kLatchWindow ? latch.value : 0;
  latch = value_latch_t{};
  return value;
}

void main_t::clear_latches() {
  click_latch = action_latch = menu_latch = latch_t{};
  shortcut_latch = quick_latch = value_latch_t{};
  latches_armed = 0;
}

double main_t::now() const { return g_clock ? g_clock() : monotonic_seconds(); }

void main_t::set_clock(double (*clock)()) { g_clock = clock; }

// ---- Key listeners ----

void main_t::attach_keys(bool attach) {
  if (!attach) {
    if (key_listener_a) input::remove_direction_keys(0, static_cast<int32_t>(key_listener_a));
    if (key_listener_b) input::remove_direction_keys(1, static_cast<int32_t>(key_listener_b));
    if (key_listener_c) input::remove_skip_binding(static_cast<int32_t>(key_listener_c));
    key_listener_a = key_listener_b = key_listener_c = 0;
    return;
  }
  if (!key_config) return;
  // A second set of 0 overrides nothing: the keypad's diagonals stay.
  const bool second_set = key_config->directions[1] != 0;
  if (key_listener_a && key_listener_c && (key_listener_b || !second_set)) return;
  key_config->rebuild_overlaps();
  for (size_t set = 0; set < 2; ++set)
    for (size_t i = 0; i < 4; ++i)
      direction_codes_[set].codes[i] = static_cast<uint8_t>(key_config->directions[set] >> (8 * i));
  if (!key_listener_a)
    key_listener_a = static_cast<uint32_t>(input::push_direction_keys(&direction_codes_[0]));
  if (!key_listener_b && second_set)
    key_listener_b = static_cast<uint32_t>(input::push_direction_keys_2(&direction_codes_[1]));
  if (!key_listener_c) {
    // The modifier role doubles as the skip input.
    const key_binding_t& modifier = key_config->bindings[0];
    skip_binding_ = input::skip_binding_t{modifier.key, modifier.button};
    key_listener_c = static_cast<uint32_t>(input::push_skip_binding(&skip_binding_));
  }
}

}  // namespace plovik::battle
