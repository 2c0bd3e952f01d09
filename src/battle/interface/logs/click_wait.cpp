/*
 * Polls the keyboard, mouse and pad for fresh presses and uses them to end a wait that registers
 * itself with the core. The input step can end it through decide, cancel or the filter, the
 * advance step through the time limit. These endings go through suicide(), and on_suicide then
 * runs the completion once, unless the owner did the ending or the filter has cleared it.
 */
#include "battle/interface/logs/click_wait.h"

#include <utility>

#include "battle/interface/cockpit/hud_sound.h"
#include "core/core.h"
#include "framework/input/di_application.h"

namespace plovik::Interface {

namespace {

constexpr unsigned kEnter = 0x1C;
constexpr unsigned kKeypadEnter = 0x9C;
constexpr unsigned kEscape = 0x01;
constexpr unsigned kBackspace = 0x0E;
constexpr unsigned kSpace = 0x39;

}  // namespace

bool key_newly_pressed(unsigned code) { return g_DIApplication && g_DIApplication->IsKeyPushed(code); }

bool mouse_newly_pressed(unsigned button) {
  return g_DIApplication && g_DIApplication->IsMouseButtonPushed(button);
}

bool pad_newly_pressed(unsigned button) {
  return g_DIApplication && g_DIApplication->GetTriggerState() == 0 && g_DIApplication->IsButtonPushed(button);
}

click_wait_t::click_wait_t(const std::shared_ptr<click_wait_t>& self, core::core_t& core,
                           std::function<void()> on_end, filter_t filter, double seconds)
    : enable_pre_shared_from_this(self),
      core(core),
      on_end(std::move(on_end)),
      filter(std::move(filter)),
      timer(seconds) {
  inputter::node_t::order = kInputPriority;
  core.inputters->add(self);
  core.advancers->add(self);
  core.adopt(self);
}

click_wait_t::~click_wait_t() = default;

void click_wait_t::keep_alive() {
  if (auto self = shared_from_this()) core.graveyard.push_back(std::move(self));
}

void click_wait_t::input(inputter::state_t& state) {
  // An ended wait kept alive for its completion may still be listed for the
  // rest of the frame's steps: it must neither sound nor take input again.
  if (!owner) return;
  // The filter is asked before accept_input is checked, so it can end the wait even when the input
  // is already taken. Clearing on_end first makes on_suicide return early.
  if (filter && !filter(state)) {
    on_end = nullptr;
    suicide();
    return;
  }
  if (!state.accept_input) return;
  if (decide_pressed()) {
    state.accept_input = false;
    core.hold_input_back();
    play_hud_sound(kDecideSound);
    keep_alive();
    suicide();
  } else if (cancel_pressed()) {
    state.accept_input = false;
    core.hold_input_back();
    play_hud_sound(kCancelSound);
    suicide();
  }
}

void click_wait_t::advance(const inputter::state_t& state) {
  if (!owner) return;
  // Time runs down even while state.top is false, but the wait ends only once it is true.
  // Subtracting an ordinary step from kNoLimit leaves the value unchanged, so that wait never
  // times out.
  if (state.running) timer -= state.step;
  if (state.top && !(timer > 0)) suicide();
}

void click_wait_t::on_suicide(bool by_owner) {
  if (by_owner || !on_end) return;
  keep_alive();
  // Moved out and cleared before the call: a moved-from function has an unspecified state, and a
  // completion that leads back here must not run twice.
  std::function<void()> run = std::move(on_end);
  on_end = nullptr;
  run();
}

bool click_wait_t::decide_pressed() {
  return key_newly_pressed(kEnter) || key_newly_pressed(kKeypadEnter) || mouse_newly_pressed(0) ||
         pad_newly_pressed(0) || pad_newly_pressed(3);
}

bool click_wait_t::cancel_pressed() {
  return key_newly_pressed(kEscape) || key_newly_pressed(kBackspace) || key_newly_pressed(kSpace) ||
         mouse_newly_pressed(1) || pad_newly_pressed(1) || pad_newly_pressed(2);
}

}  // namespace plovik::Interface
