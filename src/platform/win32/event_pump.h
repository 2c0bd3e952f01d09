// The one place that drains SDL's event queue. Every layer that needs SDL
// events (the input devices, the windows, the message loop) registers a
// listener here instead of reading the queue itself, so no layer ever steals
// another layer's events.
#pragma once

#include <cstddef>
#include <cstdint>

union SDL_Event;

namespace platform {

using event_listener_fn = void (*)(void* context, const SDL_Event& event);

// Listener slots are fixed, so dispatch never allocates.
constexpr size_t kMaxEventListeners = 16;

// Lower orders hear an event first; equal orders keep registration order.
// The input devices listen at order 0 so their state is current before any
// window procedure runs for the same event.
constexpr int32_t kEventOrderInput = 0;
constexpr int32_t kEventOrderWindow = 100;
constexpr int32_t kEventOrderMessageLoop = 200;

// Registers a listener; returns its id (never 0), or 0 when every slot is
// taken. A listener added during a dispatch first hears the next event.
uint32_t AddEventListener(event_listener_fn listener, void* context, int32_t order);
// Removes it; safe during a dispatch (the removed listener hears nothing more).
// Returns false for an unknown id.
bool RemoveEventListener(uint32_t id);

// Initialises SDL's event subsystem (reference counted by SDL) on first use.
bool EnsureEventSubsystem();

// Lets SDL gather pending device input, then hands every queued event to the
// listeners in order. Returns the number of events handed out. A call made
// from inside a listener returns 0 at once: events are never delivered
// out of order.
size_t PumpEvents();

// Hands one event to the listeners as if it had come from the queue.
void DispatchEvent(const SDL_Event& event);

}  // namespace platform
