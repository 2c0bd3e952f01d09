/*
 * Keeps the visibility of the two message windows, the fade between shown and hidden, and the text
 * and timing of the save snapshot. Showing or hiding first changes the visibility and then sets
 * the fade time; WindowFadeFraction combines the two for the drawing side, which is reached
 * through an installed callback. The snapshot is a single shared record.
 */
#include "script/message/message_window_view.h"

#include "app/app_globals.h"
#include "framework/graphics/sprite/sprite.h"
#include "script/message/message_window.h"
#include "script/scenario_state.h"
#include "script/scene_services.h"
#include "script/system_layer_services.h"

namespace {

void (*plane_updater)() = nullptr;

// The fade starts unless it is instant or the effects are off.
void start_fade(bool instant) {
  ScenarioRunState& state = Scenario();
  if (!instant && AppSettings.AdvEffectEnable) {
    state.window_fade_time = kWindowFadeSeconds;
  } else {
    state.window_fade_time = 0;
    if (instant) UpdateMessagePlanes();
  }
}

// Windows marked 1 return only in dual mode and otherwise drop to 0; the current window ends at 2
// whatever it was.
void show_states() {
  ScenarioRunState& state = Scenario();
  for (MessageWindow& window : MessageWindows()) {
    if (window.visibility == 1) window.visibility = state.dual_windows ? 2 : 0;
  }
  CurrentWindow().visibility = 2;
}

}  // namespace

void SetMessagePlaneUpdater(void (*update)()) { plane_updater = update; }

void UpdateMessagePlanes() {
  if (plane_updater) plane_updater();
}

void ShowMessageWindow(bool instant) {
  show_states();
  start_fade(instant);
}

// In dual mode shown windows become 1 so that the next show brings them back. Hiding twice is
// harmless to that memory: 2, 2 becomes 1, 1 and then stays 1, 1.
void HideMessageWindow(bool instant) {
  ScenarioRunState& state = Scenario();
  if (state.dual_windows) {
    // Read before the loop, which changes the current window's record too.
    const bool current_shown = CurrentWindow().visibility == 2;
    for (MessageWindow& window : MessageWindows()) {
      if (current_shown)
        window.visibility = window.visibility == 2 ? 1 : 0;
      else if (window.visibility == 2)
        window.visibility = 1;
    }
  } else {
    for (MessageWindow& window : MessageWindows()) window.visibility = 0;
  }
  start_fade(instant);
}

void ShowMessageWindowNow() {
  show_states();
  Scenario().window_fade_time = 0;
  UpdateMessagePlanes();
}

// With 0.05 s of the 0.2 s left, a shown window gives 0.25 and a hidden one 0.75.
double WindowFadeFraction() {
  const double part = Scenario().window_fade_time / kWindowFadeSeconds;
  return CurrentWindow().visibility == 2 ? part : 1.0 - part;
}

// The sprite flag covers the sprite mark and bit 1 the glyph that PlaceClickWaitMark draws when
// there is no sprite.
void SetClickWaitMarkVisible(bool on) {
  ScenarioRunState& state = Scenario();
  if (state.mark_sprite) {
    if (on)
      state.mark_sprite->flags |= kSpriteDrawnByList;
    else
      state.mark_sprite->flags &= ~kSpriteDrawnByList;
  }
  if (on)
    state.mark_flags |= 2;
  else
    state.mark_flags &= ~2u;
}

SaveSnapshot& Snapshot() {
  static SaveSnapshot snapshot;
  return snapshot;
}

// text_restart empties the page once; while replaying, every call replaces it, so "A" then "B"
// leaves "B" instead of "AB".
void AppendSnapshotText(std::string_view text) {
  SaveSnapshot& snapshot = Snapshot();
  if (snapshot.text_restart || snapshot.replaying) {
    snapshot.page_text.clear();
    snapshot.text_restart = false;
  }
  snapshot.page_text.append(text);
}

// Uses up the request each time, even when busy. Its initial 0xFFFFFFFF makes the first decision a
// skip. take_now is only ever set here, not cleared.
void DecideSaveSnapshot() {
  SaveSnapshot& snapshot = Snapshot();
  const bool busy = SceneServices().SceneBusy();
  const bool requested = (snapshot.request >> 16) != 0;
  snapshot.request = 0;
  snapshot.pending = snapshot.hold == 0 && !SystemLayerServices().ToplevelMenuOpen() && !busy && !requested;
  // System flag 11 holds automatic snapshots back after the first.
  if (snapshot.pending && (snapshot.first || !SceneServices().SystemFlag(11))) snapshot.take_now = true;
}

// Flags, hold and request are kept. Both textures must go, as each holds a reference.
void ClearSaveSnapshot() {
  SaveSnapshot& snapshot = Snapshot();
  snapshot.snapshot_text.clear();
  snapshot.page_text.clear();
  snapshot.waiting_slots.clear();
  snapshot.texture.reset();
  snapshot.render_texture.reset();
}
