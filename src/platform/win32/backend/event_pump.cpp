#include "platform/win32/event_pump.h"

#include <SDL2/SDL.h>

#include <array>

#include "platform/win32/active_window.h"
#include "platform/win32/backend/pointer_tracker.h"

namespace platform {
namespace {

struct listener_slot_t {
  uint32_t id = 0;  // 0 = free
  int32_t order = 0;
  event_listener_fn listener = nullptr;
  void* context = nullptr;
};

struct pump_state_t {
  // Kept sorted by order; free slots gather at the end.
  std::array<listener_slot_t, kMaxEventListeners> slots{};
  size_t count = 0;
  uint32_t next_id = 1;
  bool pumping = false;
  bool subsystem = false;
};

pump_state_t& state() {
  static pump_state_t s;
  return s;
}

bool registered(uint32_t id) {
  auto& s = state();
  for (size_t i = 0; i < s.count; ++i)
    if (s.slots[i].id == id) return true;
  return false;
}

}  // namespace

uint32_t AddEventListener(event_listener_fn listener, void* context, int32_t order) {
  auto& s = state();
  if (!listener || s.count == s.slots.size()) return 0;
  size_t at = s.count;
  while (at > 0 && s.slots[at - 1].order > order) {
    s.slots[at] = s.slots[at - 1];
    --at;
  }
  uint32_t id = s.next_id++;
  if (s.next_id == 0) s.next_id = 1;
  s.slots[at] = {id, order, listener, context};
  ++s.count;
  return id;
}

bool RemoveEventListener(uint32_t id) {
  auto& s = state();
  if (id == 0) return false;
  for (size_t i = 0; i < s.count; ++i) {
    if (s.slots[i].id != id) continue;
    for (size_t j = i + 1; j < s.count; ++j) s.slots[j - 1] = s.slots[j];
    --s.count;
    s.slots[s.count] = {};
    return true;
  }
  return false;
}

bool EnsureEventSubsystem() {
  auto& s = state();
  if (s.subsystem) return true;
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
  s.subsystem = true;
  // The focus is followed from the first event on, so no focus change can
  // pass before anyone asks for the active window.
  win32::TrackActiveWindow();
  win32::detail::track_pointer();
  return true;
}

void DispatchEvent(const SDL_Event& event) {
  auto& s = state();
  // A copy on the stack: listeners added by a listener wait for the next
  // event, and removed ones are skipped by the registration check below.
  std::array<listener_slot_t, kMaxEventListeners> order = s.slots;
  size_t count = s.count;
  for (size_t i = 0; i < count; ++i) {
    if (!registered(order[i].id)) continue;
    order[i].listener(order[i].context, event);
  }
}

size_t PumpEvents() {
  auto& s = state();
  if (s.pumping || !EnsureEventSubsystem()) return 0;
  s.pumping = true;
  size_t handled = 0;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    DispatchEvent(event);
    ++handled;
  }
  s.pumping = false;
  return handled;
}

}  // namespace platform
