// The toolkit's frame step: pointer placement on new widgets, the devices
// turned into logical input events for the front order group, hover and the
// cursor kind, the tooltip timer and the advancables.
#include <algorithm>
#include <cstring>

#include "app/app_globals.h"
#include "core/core_host.h"
#include "framework/input/di_application.h"
#include "menu2/advancable.h"
#include "menu2/input_translation.h"
#include "menu2/widgets.h"

namespace menu2 {

namespace {

// The window counts down only in frames where a widget was drawn: 3 goes to 2, 1 and 0 if none
// asks for the pointer. An attempt closes it at once, even if the widget declines.
void PlacePointer(CWidgets& root) {
  if (root.pointer_window < 1) return;
  bool attempted = false;
  bool drawn = false;
  root.ForEach([&](CWidget* w) {
    // Only a widget drawn in the last frame is considered.
    if (w->last_drawn_frame != root.previous_draw_frame) return false;
    drawn = true;
    if (w->pointer_request == 0 || !w->shown || !w->in_front_order) return false;
    attempted = true;
    // Keeps a shared widget alive through its own call, which might drop the last other reference.
    const std::shared_ptr<CWidget> hold = w->weak_from_this().lock();
    return w->OnPlacePointer(w->pointer_request == 2, w->pointer_force);
  });
  if (attempted)
    root.pointer_window = 0;
  else if (drawn)
    root.pointer_window -= 1;
  if (root.pointer_window < 1) {
    // Requests left over are cleared with the window, so none can pull the pointer away later.
    root.ForEach([](CWidget* w) {
      w->pointer_request = 0;
      return false;
    });
  }
}

void QueueMouse(CWidgets& root, uint32_t modifiers) {
  auto& host = plovik::core::host();
  int32_t x = kNoPosition;
  int32_t y = kNoPosition;
  float fx = 0.0f;
  float fy = 0.0f;
  // An inactive window or an unreadable pointer yields kNoPosition. That differs from the last
  // place, so leaving is queued as a move and hover can end.
  if (host.main_window_active && host.main_window_active() && host.cursor_client_position &&
      host.cursor_client_position(fx, fy)) {
    x = static_cast<int32_t>(fx);
    y = static_cast<int32_t>(fy);
  }
  bool queued = false;
  if (x != root.last_mouse_x || y != root.last_mouse_y) {
    root.last_mouse_x = x;
    root.last_mouse_y = y;
    root.input_queue.push_back({INPUT_MOUSE_MOVE, modifiers, x, y});
    queued = true;
  } else if (root.force_mouse_event) {
    // A still pointer gets one forced move on request, so that widgets new under it can notice it.
    root.input_queue.push_back({INPUT_MOUSE_MOVE, modifiers | kInputForced, x, y});
    queued = true;
  }
  root.force_mouse_event = false;
  // A move makes the old hover verdict void until Dispatch hears from a widget again; without one,
  // the verdict stands.
  if (queued) root.hover_seen = false;
}

double Now() {
  auto& host = plovik::core::host();
  return host.now ? host.now() : 0.0;
}

// One step of every key state over the keys and buttons as `devices` has them.
void StepKeys(CWidgets& root, const DIApplication& input, SDeviceKeys devices, double now) {
  const uint32_t modifiers = ReadModifiers(devices);
  bool pressed[kKeyInputCount + 1];
  ReadPressedInputs(devices, input, pressed);
  // Input ids start at 1 while the state arrays start at 0, hence the extra element of `pressed`
  // and the `id - 1`.
  for (int id = 1; id <= kKeyInputCount; ++id) {
    const auto kind = StepKeyState(root.key_states[id - 1], root.next_repeat[id - 1], pressed[id], now,
                                   input.repeat_delay, input.repeat_interval);
    // Events carry the last known pointer place, so moves have to be recorded before the keys are
    // stepped.
    if (kind)
      root.input_queue.push_back(
          {static_cast<Input_ID>(id), *kind | modifiers, root.last_mouse_x, root.last_mouse_y});
  }
}

bool WindowActive() {
  auto& host = plovik::core::host();
  return host.main_window_active && host.main_window_active();
}

// The state the replay starts from next frame, and no change left to replay.
void SyncSeen(CWidgets& root, const DIApplication& input) {
  std::memcpy(root.seen_keys, input.keys, sizeof(root.seen_keys));
  std::memcpy(root.seen_buttons, input.mouse.buttons, sizeof(root.seen_buttons));
  root.change_serial = input.ChangeCount();
}

// Every press and release since the last frame, one after another, each
// stepping the key states as the sampled state would if a frame had seen it:
// a tap or a click inside one frame gives its press and its release. A
// button carries the pointer's place when it happened; a move there comes
// first when the pointer was elsewhere, so hover and hit follow the click.
void ReplayChanges(CWidgets& root, const DIApplication& input) {
  const uint32_t count = input.ChangeCount();
  uint32_t& serial = root.change_serial;
  // Changes written over are lost; a newer input object starts afresh.
  if (serial > count || count - serial > kInputChangeHistory)
    serial = count - std::min(count, kInputChangeHistory);
  if (serial == count) return;
  const bool active = WindowActive();
  const double now = Now();
  const SDeviceKeys seen{root.seen_keys, root.seen_buttons};
  for (; serial != count; ++serial) {
    DIInputChange change;
    if (!input.ChangeAt(serial, &change)) continue;
    if (change.device == DIAPP_MOUSE) {
      if (change.code >= sizeof(root.seen_buttons)) continue;
      root.seen_buttons[change.code] = change.down ? 0x80 : 0;
      // An inactive window gets no moves from the replay, though its keys and buttons are still
      // stepped.
      if (active && change.x != kNoPosition &&
          (change.x != root.last_mouse_x || change.y != root.last_mouse_y)) {
        root.last_mouse_x = change.x;
        root.last_mouse_y = change.y;
        root.input_queue.push_back({INPUT_MOUSE_MOVE, ReadModifiers(seen), change.x, change.y});
        root.hover_seen = false;
      }
    } else {
      root.seen_keys[change.code] = change.down ? 0x80 : 0;
    }
    StepKeys(root, input, seen, now);
  }
}

void QueueKeys(CWidgets& root, const DIApplication& input) {
  auto& host = plovik::core::host();
  // The replay only steps on changes; this step over the sampled state runs each frame and lets
  // held keys repeat.
  StepKeys(root, input, CurrentKeys(input), Now());
  const uint32_t modifiers = ReadModifiers(input);

  auto& wheel_enabled = host.wheel_enabled;
  if (wheel_enabled && wheel_enabled() && input.wheel_threshold >= 1) {
    const Input_ID wheel =
        StepWheel(root.wheel_accumulator, input.mouse.wheel, input.wheel_threshold, input.wheel_reset);
    if (wheel != INPUT_NONE) {
      const SInputEvent base{wheel, modifiers, root.last_mouse_x, root.last_mouse_y};
      // In state 2 a wheel turn is queued as one repeated press. Otherwise it gives a pair, a
      // press and then the same event without the press flag, as a wheel has nothing to let go of.
      if (root.key_states[wheel - 1] == 2) {
        SInputEvent repeat = base;
        repeat.kind |= kInputPress | kInputRepeat;
        root.input_queue.push_back(repeat);
      } else {
        SInputEvent press = base;
        press.kind |= kInputPress;
        root.input_queue.push_back(press);
        root.input_queue.push_back(base);
      }
    }
  }
}

void Dispatch(CWidgets& root) {
  CWidget* front = root.GetFront();
  if (!front) {
    // With no front widget the events are dropped, so they can't reach one that appears later.
    root.input_queue.clear();
    return;
  }
  // Fixed before the first event: a widget brought to the front by a handler does not change who
  // gets the rest of this queue.
  const uint32_t front_order = front->order;
  std::shared_ptr<CHasChangeMouseCursor> candidate;
  while (!root.input_queue.empty()) {
    // Copied and removed before the handlers run, as these may change the queue.
    const SInputEvent event = root.input_queue.front();
    root.input_queue.pop_front();
    uint32_t flags = 0;
    root.ForEach([&](CWidget* w) {
      if (!w->shown || w->order != front_order || w->last_drawn_frame != root.previous_draw_frame)
        return false;
      const std::shared_ptr<CWidget> hold = w->weak_from_this().lock();
      // Each widget receives the flags its predecessor returned, plus the mark that the event was
      // seen. A consumed event ends the walk.
      flags = w->OnInput(event, flags) | kPassSeen;
      if (flags & kPassHover) {
        root.hover_seen = true;
        // The first hovering widget with a cursor callback is kept over the whole queue. The
        // pointer made here shares ownership with `hold`, so the widget outlives the loop; one
        // without shared ownership can't be a candidate.
        if (!candidate && hold) {
          if (auto* changer = dynamic_cast<CHasChangeMouseCursor*>(w); changer && changer->callback)
            candidate = std::shared_ptr<CHasChangeMouseCursor>(hold, changer);
        }
      }
      return (flags & kPassConsumed) != 0;
    });
  }
  // Runs even with an empty queue: `hover_seen` then holds over from an earlier frame, and a null
  // candidate makes SetHovered ask the widget already hovered.
  if (root.hover_seen)
    root.SetHovered(candidate);
  else
    root.ClearHovered();
}

}  // namespace

void CWidgets::ResetInput() {
  critical_section_t::scoped_t lock(GetLock());
  // AdvanceAll sets the flag while widgets stand, so the reset is done once after the last one
  // goes and not in each empty frame.
  if (!input_reset_pending) return;
  input_reset_pending = false;
  wheel_accumulator = g_DIApplication ? g_DIApplication->wheel_reset : 0;
  for (int32_t& state : key_states) state = 0;
  input_queue.clear();
  // The next widget to appear gets a move event even if the pointer has not stirred.
  force_mouse_event = true;
  if (hover_seen) {
    hover_seen = false;
    if (cursor_kind == 2) ClearHovered();
  }
}

namespace {
void StoreCursorKind(CWidgets& root, int32_t kind) {
  root.cursor_kind = kind;
  auto& set = plovik::core::host().set_cursor_kind;
  if (set) set(kind, false);
}
}  // namespace

void CWidgets::SetHovered(const std::shared_ptr<CHasChangeMouseCursor>& candidate) {
  if (candidate) {
    std::shared_ptr<CHasChangeMouseCursor> previous = hovered.lock();
    // The old widget is told that hover ended only when another takes over, not each frame it
    // stays hovered.
    if (previous && previous != candidate && previous->callback) previous->callback(false);
    hovered.reset();
    if (candidate->callback) {
      hovered = candidate;
      // A callback that returns true has settled the cursor itself; on false the common kind 2 is
      // set below.
      if (candidate->callback(true)) return;
    }
  } else if (std::shared_ptr<CHasChangeMouseCursor> previous = hovered.lock()) {
    if (previous->callback && previous->callback(true)) return;
  }
  StoreCursorKind(*this, 2);
}

void CWidgets::ClearHovered() {
  if (std::shared_ptr<CHasChangeMouseCursor> previous = hovered.lock()) {
    // Let go before the callback, so code run from it finds nothing hovered.
    hovered.reset();
    if (previous->callback && previous->callback(false)) return;
  }
  StoreCursorKind(*this, 1);
}

// The pointer is placed first so that QueueMouse reads its new position, and the replayed changes
// come before the sampled state to keep events in order. Dispatch is last, when the queue is
// complete.
void AdvanceAll(CWidgets& root, double step) {
  if (root.empty()) {
    root.ResetInput();
    // What happens while no widget stands is nobody's to replay later.
    if (g_DIApplication) {
      critical_section_t::scoped_t lock(GetLock());
      SyncSeen(root, *g_DIApplication);
    }
  } else if (g_DIApplication) {
    critical_section_t::scoped_t lock(GetLock());
    root.input_reset_pending = true;
    PlacePointer(root);
    ReplayChanges(root, *g_DIApplication);
    QueueMouse(root, ReadModifiers(*g_DIApplication));
    QueueKeys(root, *g_DIApplication);
    SyncSeen(root, *g_DIApplication);
    Dispatch(root);
  }
  // The balloon and the advancables are stepped with or without widgets and input, after the locks
  // taken above are released.
  root.AdvanceBalloon(step);
  CAdvancables& advancables = GetAdvancables();
  if (!advancables.empty()) advancables.AdvanceAll(step);
}

void AdvanceRootWidgets(double step) { AdvanceAll(GetRootWidgets(), step); }

}  // namespace menu2
