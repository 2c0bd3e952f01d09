/*
 * Turns device input into backlog commands, applies them to the window and works out where its
 * slots, buttons and scroll bar lie. HandleInput deals with a thumb drag first, then takes one
 * command from BacklogCommand, passes it through the key repeat and calls ScrollUp, ScrollDown or
 * CloseWindow. A change of view goes through ScrollTo, which reruns Fill for the slots and LayOut
 * for the bar. The slots point to the log's entries without owning them. CloseWindow only starts
 * the fade; Backlog::Draw destroys the window once that has ended.
 */
#include "script/backlog/backlog_window.h"

#include <algorithm>
#include <cmath>

#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "app/frame/process.h"
#include "app/window/main_window.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/input/di_application.h"
#include "menu/menu.h"
#include "platform/dinput/dinput_keys.h"
#include "platform/win32/messages.h"
#include "platform/win32/system_cursor.h"
#include "platform/win32/window.h"
#include "platform/win32/window_class.h"
#include "script/backlog/backlog.h"
#include "script/choices/scenario_link.h"
#include "script/message/auto_skip.h"
#include "script/message/message_window_view.h"
#include "script/message_window_services.h"
#include "script/scenario_state.h"
#include "script/sound/voice_groups.h"
#include "script/sound/voice_playback.h"
#include "script/system_layer_services.h"

namespace {

// The scroll bar's zone at the right of the slots.
constexpr int32_t kBarZone = 166;
// How far beside the thumb the pointer may stray while it drags.
constexpr int32_t kDragReach = 426;
// The smallest normal double: time all but stops, yet the step stays above 0 for code that tests
// its sign.
constexpr double kTinyStep = 2.2250738585072014e-308;

int32_t picture_width = 0, picture_height = 0;
bool backlog_replaying = false;
// The key repeat of the commands given while no window is open.
KeyRepeat closed_repeat;

bool inside(const RECT& rect, POINT point) {
  // The right and bottom edges are outside, so two rectangles that touch do not share a pixel.
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

bool top_is_script() {
  const CProcess* top = CProcess::Top();
  return top && top->GetName() == "Script";
}

bool held(const DIApplication& input, uint8_t code) { return (input.keys[code] & 0x80) != 0; }

backlog_input_t read_devices() {
  backlog_input_t in;
  GetCursorPos(&in.pointer);
  // GetCursorPos gives screen coordinates, while the hit rectangles are in the main window's own.
  if (g_MainWindow) ScreenToClient(g_MainWindow, &in.pointer);
  const DIApplication* app = g_DIApplication;
  // Without an input device only the pointer is filled in.
  if (!app) return in;
  in.left_held = (app->mouse.buttons[0] & 0x80) != 0;
  // True only in the frame the button goes down: the high bit is set now and was not in the
  // previous state.
  in.left_pushed = in.left_held && !(app->mouse_previous.buttons[0] & 0x80);
  in.up = held(*app, DIK_UP) || held(*app, DIK_NUMPAD8);
  in.down = held(*app, DIK_DOWN) || held(*app, DIK_NUMPAD2);
  in.home = held(*app, DIK_HOME);
  in.end = held(*app, DIK_END);
  in.page_up = held(*app, DIK_PRIOR);
  in.page_down = held(*app, DIK_NEXT);
  const auto custom = [app](int entry) {
    const int32_t key = CustomKey(entry);
    // A key of 0 or less counts as none and is ruled out before the cast to unsigned.
    return key > 0 && app->IsKeyPushed(static_cast<uint32_t>(key));
  };
  in.cancel = app->IsKeyPushed(DIK_ESCAPE) || app->IsKeyPushed(DIK_BACK) || custom(5);
  in.decide = app->IsKeyPushed(DIK_RETURN) || app->IsKeyPushed(DIK_NUMPADENTER) || custom(4);
  // Pad buttons 4 and 6 page up, 5 and 7 page down; 0 and 3 decide, 1 cancels.
  in.pad_page_up = app->IsButtonPushed(4) || app->IsButtonPushed(6);
  in.pad_page_down = app->IsButtonPushed(5) || app->IsButtonPushed(7);
  in.pad_decide = app->IsButtonPushed(0) || app->IsButtonPushed(3);
  in.pad_cancel = app->IsButtonPushed(1);
  in.pad_x = app->pad_state.js.lX;
  in.pad_y = app->pad_state.js.lY;
  // Nine tenths of the pad's range, 900 for the default 1000. The minimum of 1 matters for tiny
  // ranges: a range of 1 would round down to 0, and a centred stick would then count as pushed
  // both ways.
  in.pad_threshold = std::max(1, 9 * (app->pad_max > 0 ? app->pad_max : 1000) / 10);
  in.wheel_threshold = app->wheel_threshold;
  in.repeat_delay = app->repeat_delay;
  in.repeat_interval = app->repeat_interval;
  return in;
}

backlog_input_t (*input_source)() = read_devices;

// The show and hide calls take no index, so the wanted window is made current for the call and the
// former one put back afterwards.
void set_window_shown(int32_t index, bool shown) {
  ScenarioRunState& state = Scenario();
  const int32_t current = state.current_window;
  state.current_window = index;
  if (shown)
    ShowMessageWindow(true);
  else
    HideMessageWindow(true);
  state.current_window = current;
}

}  // namespace

int32_t BacklogScrollBar::ThumbTop() const {
  // A range of at least 1 keeps the division below from dividing by zero.
  const int32_t r = range < 2 ? 1 : range;
  const int32_t p = std::clamp(position, 0, r);
  // Places the thumb in proportion to the position: a track from 100 with length 300, range 10 and
  // position 5 gives 250. The product is taken in 64 bits so that a long log cannot overflow it.
  // During a drag the thumb follows the pointer instead, held within the track.
  if (drag_start == kNoValue) return track_start + static_cast<int32_t>(int64_t{track_length} * p / r);
  return std::clamp(drag_start + drag_offset, track_start, track_start + track_length);
}

int32_t BacklogScrollBar::DragPosition() const {
  const int32_t r = range < 2 ? 1 : range;
  if (track_length <= 0) return position;
  // The reverse of ThumbTop, rounded to the nearest entry. On a track from 100 with length 300 and
  // range 10, a drag from 250 by 40 pixels gives 190 * 10 / 300 = 6.33, so position 6.
  const double at = static_cast<double>(drag_offset + drag_start - track_start) * r / track_length;
  return std::clamp(static_cast<int32_t>(std::lround(at)), 0, r);
}

// With effects switched off the fade starts at its end, so the first Draw shows the window at full
// opacity.
BacklogWindow::BacklogWindow() { fade_time = AppSettings.AdvEffectEnable ? kBacklogFade : 0; }

// The marks are owned through plain pointers, so they are deleted by hand.
BacklogWindow::~BacklogWindow() {
  for (ISprite*& mark : voice_marks) {
    delete mark;
    mark = nullptr;
  }
}

int32_t BacklogWindow::FirstFilledSlot() const {
  for (int32_t i = 0; i < kBacklogSlots; ++i)
    if (slots[i]) return i;
  return -1;
}

int32_t BacklogWindow::LastFilledSlot() const {
  for (int32_t i = kBacklogSlots - 1; i >= 0; --i)
    if (slots[i]) return i;
  return -1;
}

int32_t backlog_geometry_t::SlotY(int32_t slot) const {
  // Centres a block of four rows, each 1.45 lines high, in the slot. With a slot height of 180 and
  // a line of 24 the block is 139.2 high, so the first slot's text begins 20 pixels below the
  // scene's top and the next one 180 further down.
  const int32_t first = scene.top + static_cast<int32_t>((SlotHeight() - 4 * 1.45 * line) / 2);
  return first + slot * SlotHeight();
}

backlog_geometry_t BacklogGeometry() {
  backlog_geometry_t g;
  // An empty scene rectangle is not taken over; the structure then keeps its default scene and
  // scale.
  if (SceneRect.right > SceneRect.left) {
    g.scene = SceneRect;
    g.scale = SceneScale;
  }
  g.line = LineHeight();
  g.picture_width = picture_width;
  g.picture_height = picture_height;
  return g;
}

void SetBacklogPictureSize(int32_t width, int32_t height) {
  picture_width = width;
  picture_height = height;
}

backlog_input_t ReadBacklogInput() { return input_source(); }
// Null brings the real devices back.
void SetBacklogInputSource(backlog_input_t (*source)()) { input_source = source ? source : read_devices; }

bool BacklogReplayingVoice() { return backlog_replaying; }

// Gives at most one command for the frame. The sources are read in turn, pointer, wheel, keys,
// pad, and a later one replaces an earlier one, so the pad's cancel wins over everything.
// `from_pointer` describes the winner only. With no window open, only the upward commands and
// kBacklogOldest can result, and these are the ones that open it.
uint16_t BacklogCommand(const backlog_input_t& in, bool open, bool& from_pointer, BacklogWindow* window) {
  ScenarioRunState& state = Scenario();
  uint16_t command = 0;
  from_pointer = false;
  if (open && window && in.left_pushed) {
    const BacklogScrollBar& bar = window->bar;
    if (window->up.shown && inside(window->up.hit, in.pointer)) {
      command = kBacklogUp;
    } else if (window->down.shown && inside(window->down.hit, in.pointer)) {
      command = kBacklogDown;
    } else if (bar.shown && inside(bar.track_hit, in.pointer)) {
      // A click on the track pages towards the pointer. HandleInput has already taken clicks on
      // the thumb as the start of a drag.
      command = in.pointer.y < bar.ThumbTop() ? kBacklogPageUp : kBacklogPageDown;
    }
    from_pointer = command != 0;
  }
  // The wheel: upward opens the window (unless it was closed a moment ago);
  // downward only scrolls an open one, else it turns the page.
  // Without a wheel (threshold 0) the total never turns into commands.
  const bool wheel = in.wheel_threshold >= 1;
  if (wheel && state.wheel_total > in.wheel_threshold && (open || state.wheel_cooldown <= 0)) {
    command = kBacklogUp;
    from_pointer = true;
    // Back to rest after each command, so the wheel must pass the threshold again before the next
    // one.
    state.wheel_total = kWheelRest;
  } else if (wheel && state.wheel_total < -in.wheel_threshold && open) {
    command = kBacklogDown;
    from_pointer = true;
    state.wheel_total = kWheelRest;
  }
  // Runs for each key in the order of the calls below. A key that is up leaves the command found
  // so far alone.
  const auto key = [&](bool on, uint16_t code) {
    if (on) {
      command = code;
      from_pointer = false;
    }
  };
  key(in.up, kBacklogUp);
  key(in.down && open, kBacklogDown);
  key(in.end && open, kBacklogNewest);
  key(in.home, kBacklogOldest);
  key(in.page_down && open, kBacklogPageDown);
  key(in.page_up, kBacklogPageUp);
  key(open && in.cancel, kBacklogClose);
  key(in.pad_page_up, kBacklogPageUp);
  key(in.pad_page_down && open, kBacklogPageDown);
  key(in.pad_y <= -in.pad_threshold, kBacklogUp);
  key(in.pad_y >= in.pad_threshold && open, kBacklogDown);
  key(open && in.pad_cancel, kBacklogClose);
  return command;
}

bool Backlog::MayOpen() const {
  const ScenarioRunState& state = Scenario();
  return state.message_wait && top_is_script() && !SystemLayerServices().ToplevelMenuOpen() &&
         !state.input_locked && !entries.empty();
}

bool Backlog::IsOpenForInput() const { return IsWindowOpen() && !Scenario().input_locked; }

void Backlog::OpenWindow(bool from_start) {
  // An open window is left as it is, while one still fading out is dropped and replaced by a new
  // one.
  if (window && window->open) return;
  window.reset();
  ScenarioRunState& state = Scenario();
  // Auto and skip mode are ended here and not suspended: CloseWindow does not turn them back on.
  if (state.auto_mode || state.skip_mode || state.skip_request) {
    state.auto_mode = false;
    state.skip_mode = false;
    state.skip_request = false;
    state.wait_ms = 0;
    MessageWindowServices().RefreshWindowButtons();
    HideModeIndicator();
  }
  // A hovered link goes back to its normal look.
  if (LinkState().hovered_link >= 0) {
    UnhoverLinkGroup();
    LinkState().hovered_link = -1;
  }
  window = std::make_unique<BacklogWindow>();
  BacklogWindow& w = *window;
  const size_t count = entries.size();
  // Opens on the newest page. With two entries more than there are slots the view starts at 2;
  // when all of them fit it starts at 0.
  w.view = from_start ? 0 : (count > kBacklogSlots ? count - kBacklogSlots : 0);
  // Has to run before the cursor is set, because the first and last filled slots are read from
  // what it puts there.
  Fill();
  w.cursor = from_start ? w.FirstFilledSlot() : w.LastFilledSlot();
  for (CMenu* menu : CMenu::List()) {
    // Passive menus stay active. The others are remembered, so that CloseWindow wakes only those
    // switched off here.
    if (menu->flags & kMenuPassive) continue;
    menu->Deactivate();
    w.hidden_menus.push_back(menu);
  }
  state.input_cooldown = kBacklogFade;
  LayOut();
  MessageWindow* windows = MessageWindows().data();
  // The state of both windows is noted before they are hidden, so a window that was already hidden
  // stays so after closing.
  w.window0_shown = windows[0].visibility == 2;
  w.window1_shown = windows[1].visibility == 2;
  if (w.window0_shown) set_window_shown(0, false);
  if (w.window1_shown) set_window_shown(1, false);
  // Read before the mark is hidden on the next line, since CloseWindow needs to know whether it
  // was visible.
  w.mark_shown = (state.mark_flags & 2) != 0;
  SetClickWaitMarkVisible(false);
}

void Backlog::CloseWindow() {
  if (!window || !window->open) return;
  BacklogWindow& w = *window;
  // Only marks the window closed. It keeps its slots and textures so that Draw can fade it out.
  w.open = false;
  if (w.window0_shown) set_window_shown(0, true);
  if (w.window1_shown) set_window_shown(1, true);
  if (w.mark_shown) SetClickWaitMarkVisible(true);
  for (CMenu* menu : w.hidden_menus)
    if (CMenu::IsAlive(menu)) menu->Activate();
  w.hidden_menus.clear();
  Scenario().input_cooldown = kBacklogFade;
  w.fade_time = AppSettings.AdvEffectEnable ? kBacklogFade : 0;
  // Ends a drag that was still going on, so the thumb no longer follows it.
  w.bar.drag_start = kNoValue;
  // One mouse move at the pointer lets the cursor's shape follow what is
  // under it again.
  if (g_MainWindow) {
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(g_MainWindow, &at);
    // The message carries x in the low word and y in the high one. Masking keeps a negative x from
    // spilling into y: -1 becomes 0xFFFF.
    PostMessageA(g_MainWindow, WM_MOUSEMOVE, 0, static_cast<LPARAM>((at.y & 0xFFFF) << 16 | (at.x & 0xFFFF)));
  }
}

void Backlog::Fill() {
  BacklogWindow& w = *window;
  // The slots are about to change, so the next Draw must render the cached texts again.
  w.text_cached = false;
  w.slots.fill(nullptr);
  int32_t n = 0;
  for (size_t i = w.view; i < entries.size() && n < kBacklogSlots; ++i, ++n) w.slots[n] = entries[i].get();
  // When the log does not fill the slots, the empty ones are moved to the front and the entries
  // end up at the bottom: A, B, empty, empty would become empty, empty, A, B. LastFilledSlot is
  // then the last slot whenever there is an entry.
  if (n < kBacklogSlots) std::rotate(w.slots.begin(), w.slots.begin() + n, w.slots.end());
  // The fonts are requested here, ahead of the drawing, which looks them up by their description.
  for (const BacklogEntry* entry : w.slots)
    if (entry) CacheFont(entry->font);
  // A cursor left on a slot that is now empty goes to the newest entry shown.
  if (w.cursor >= 0 && !w.slots[w.cursor]) w.cursor = w.LastFilledSlot();
}

void Backlog::LayOut() {
  BacklogWindow& w = *window;
  // Comes before BacklogGeometry, which reads the picture's size. While that size is 0, the button
  // rectangles have no width and cannot be hit.
  LoadBacklogPicture();
  const backlog_geometry_t g = BacklogGeometry();
  const int32_t W = g.picture_width, H = g.picture_height;
  const RECT& s = g.scene;
  w.up.is_up = true;
  w.up.hit = {s.right - W / 2, s.top, s.right, s.top + H / 2};
  w.down.hit = {s.right - W / 2, s.bottom - H / 2, s.right, s.bottom};
  BacklogScrollBar& bar = w.bar;
  bar.track_start = s.top + H / 2;
  // Three half pictures are taken off: one for each button and one for the thumb's body. In a
  // scene 720 high with a picture 64 high the length is 624 and the start 32, so at the end the
  // body covers 656 to 688, right above the down button.
  bar.track_length = s.bottom - s.top - 3 * (H / 2);
  bar.track_hit = {s.right - W / 2, s.top + H / 4, s.right, s.bottom - H / 4};
  const size_t count = entries.size();
  // When everything fits there is nothing to scroll, and neither buttons nor bar are shown.
  if (count <= kBacklogSlots) {
    w.up.shown = w.down.shown = bar.shown = false;
    return;
  }
  bar.range = static_cast<int32_t>(count - kBacklogSlots);
  bar.position = static_cast<int32_t>(std::min<size_t>(w.view, static_cast<size_t>(bar.range)));
  w.up.shown = bar.position > 0;
  w.down.shown = bar.position < bar.range;
  bar.shown = true;
  const int32_t thumb_x = s.right - W / 2 + 2;
  const int32_t top = bar.ThumbTop();
  // The drawing takes only the left edge from this rectangle and the height from ThumbTop.
  bar.thumb_at_zero = {thumb_x, bar.track_start, thumb_x + W / 2, bar.track_start + H / 2};
  // Reaches a quarter of the picture beyond the body at both ends, so the caps can be grabbed too.
  bar.thumb_hit = {thumb_x, top - H / 4, thumb_x + W / 2, top + H / 2 + H / 4};
}

bool Backlog::CursorUp() {
  BacklogWindow& w = *window;
  // Also covers an empty window, where both values are -1.
  if (w.cursor <= w.FirstFilledSlot()) return false;
  --w.cursor;
  w.highlight_dirty = true;
  return true;
}

bool Backlog::CursorDown() {
  BacklogWindow& w = *window;
  // Stops at the last slot, and refuses to start from no cursor at all.
  if (w.cursor < 0 || w.cursor + 1 >= kBacklogSlots || !w.slots[w.cursor + 1]) return false;
  ++w.cursor;
  w.highlight_dirty = true;
  return true;
}

bool Backlog::ScrollTo(size_t index) {
  if (!window) return false;
  const size_t last = entries.size() > kBacklogSlots ? entries.size() - kBacklogSlots : 0;
  // Callers may pass an index beyond the end, as ScrollDown does with view + 3; it is held at the
  // last full page. The result tells them whether the view really moved.
  index = std::min(index, last);
  if (index == window->view) return false;
  window->view = index;
  Fill();
  LayOut();
  return true;
}

bool Backlog::ScrollUp(int32_t kind) {
  if (entries.empty()) return false;
  // On a closed backlog the command only opens it. The oldest command opens it at the start of the
  // log, the others at the newest entry. The result is false because nothing scrolled.
  if (!IsWindowOpen()) {
    if (MayOpen()) OpenWindow(kind == kScrollEnd);
    return false;
  }
  BacklogWindow& w = *window;
  if (kind == kScrollEnd) {
    ScrollTo(0);
    // Set even when the view was already at the top, so the command still takes the cursor to the
    // first entry.
    w.cursor = w.FirstFilledSlot();
    w.highlight_dirty = true;
    LayOut();
    PlayBacklogSound("se004");
    return true;
  }
  // A page is three entries: view 5 goes to 2, and view 2 to 0. At 0 nothing scrolls, and the loop
  // below moves the cursor up to three slots instead.
  if (kind == kScrollPage && ScrollTo(w.view >= 3 ? w.view - 3 : 0)) return true;
  bool cursor_moved = false;
  for (int32_t step = 0; step < (kind == kScrollPage ? 3 : 1); ++step) {
    // A key moves the cursor first and scrolls only once it stands on the first slot. The pointer
    // and the wheel scroll at once and move the cursor only when the view is at the top.
    if (w.view == 0 || kind != kScrollPointerLine) {
      if (CursorUp()) {
        cursor_moved = true;
        continue;
      }
    }
    if (w.view == 0) break;
    ScrollTo(w.view - 1);
    return true;
  }
  if (cursor_moved) PlayBacklogSound("se004");
  return false;
}

bool Backlog::ScrollDown(int32_t kind) {
  if (!IsWindowOpen()) return false;
  BacklogWindow& w = *window;
  const size_t newest = entries.size() > kBacklogSlots ? entries.size() - kBacklogSlots : 0;
  if (kind == kScrollEnd) {
    const size_t view = w.view;
    const int32_t cursor = w.cursor;
    ScrollTo(newest);
    w.cursor = w.LastFilledSlot();
    if (w.view != view || w.cursor != cursor) {
      w.highlight_dirty = true;
      LayOut();
      PlayBacklogSound("se004");
      return w.view != view;
    }
    // Reached when the view and cursor are already at the newest entry. As a page step this finds
    // nothing left to move, so a second press of the same command closes the window.
    kind = kScrollPage;
  }
  if (kind == kScrollPage && ScrollTo(w.view + 3)) return true;
  bool cursor_moved = false;
  for (int32_t step = 0; step < (kind == kScrollPage ? 3 : 1); ++step) {
    const bool at_newest = w.view >= newest;
    if (at_newest || kind != kScrollPointerLine) {
      if (CursorDown()) {
        cursor_moved = true;
        continue;
      }
    }
    // The cursor cannot go further and there is no newer view. If no step moved it, the window
    // closes below: going down past the newest entry is a way out.
    if (at_newest) break;
    ScrollTo(w.view + 1);
    return true;
  }
  if (cursor_moved) {
    PlayBacklogSound("se004");
  } else {
    CloseWindow();
  }
  return false;
}

int32_t Backlog::SlotAt(int32_t x, int32_t y) const {
  if (!IsOpenForInput()) return -1;
  const backlog_geometry_t g = BacklogGeometry();
  const RECT& s = g.scene;
  // The strip at the right belongs to the buttons and the bar. The height is tested so that the
  // division below cannot be by zero.
  if (x < s.left || x >= s.right - kBarZone || y < s.top || y >= s.bottom || g.SlotHeight() <= 0) return -1;
  const int32_t slot = (y - s.top) / g.SlotHeight();
  // With a slot height of 180, a point 400 below the scene's top gives slot 2. Empty slots and
  // space below the last one count as no slot.
  return slot < kBacklogSlots && window->slots[slot] ? slot : -1;
}

bool Backlog::SlotHasVoice(int32_t slot) const {
  if (!IsOpenForInput() || AppSettings.VoiceVolume <= 0 || slot < 0 || slot >= kBacklogSlots) return false;
  const BacklogEntry* entry = window->slots[slot];
  if (!entry) return false;
  for (const std::string& voice : entry->voices)
    if (!voice.empty() && GetVoiceVolume(voice.c_str(), false) > 0) return true;
  return false;
}

bool Backlog::PlaySlotVoices(int32_t slot) {
  if (!IsOpenForInput() || AppSettings.VoiceVolume <= 0 || slot < 0 || slot >= kBacklogSlots) return false;
  const BacklogEntry* entry = window->slots[slot];
  if (!entry) return false;
  bool started = false;
  // Set just around the playback, so that code asking BacklogReplayingVoice meanwhile can tell a
  // replay from the scenario's own voices.
  backlog_replaying = true;
  SetVoiceCutPrevious(true);
  // A voice started when its sound joined the voice list (a silent one does
  // not; the first one cuts what still plays).
  for (const std::string& voice : entry->voices) {
    if (voice.empty() || !PlayVoice(voice.c_str(), false)) continue;
    const ds_sound_list_t& list = VoiceList();
    // The name may be null and is tested before a string is built from it.
    if (!list.empty() && list.back()->GetName() && std::string(list.back()->GetName()) == "@@" + voice)
      started = true;
  }
  backlog_replaying = false;
  return started;
}

void Backlog::HandleInput(const backlog_input_t& in, double& step, bool& consumed) {
  ScenarioRunState& state = Scenario();
  // The fade uses the real step, so it must run before the step is cut down further on; otherwise
  // an opening window would never finish fading in.
  if (window && window->fade_time > 0) window->fade_time = std::max(0.0, window->fade_time - step);
  const bool open = IsWindowOpen();
  if (consumed || state.input_locked || (!open && !state.message_wait)) {
    KeyRepeat& repeat = open ? window->repeat : closed_repeat;
    // The repeat still gets this frame's time, but with no command, since the input belongs to
    // something else.
    repeat.Update(step, 0, in.repeat_delay, in.repeat_interval);
    if (open && step > 0) step = kTinyStep;
    return;
  }
  // The thumb drag takes the pointer while the button stays down.
  if (open) {
    BacklogScrollBar& bar = window->bar;
    if (bar.drag_start != kNoValue) {
      if (in.left_held) {
        const RECT& t = bar.thumb_hit;
        // A pointer too far to either side sets the offset to 0, which takes the thumb and the
        // view back to where the drag began. Coming back within reach resumes the drag.
        bar.drag_offset = (in.pointer.x >= t.left - kDragReach && in.pointer.x < t.right + kDragReach)
                              ? in.pointer.y - bar.drag_anchor
                              : 0;
        ScrollTo(static_cast<size_t>(bar.DragPosition()));
        if (step > 0) step = kTinyStep;
        return;
      }
      bar.drag_start = kNoValue;
      // With the drag over, ThumbTop works from the position again, so the thumb settles on the
      // exact place of the entry shown.
      LayOut();
    } else if (bar.shown && in.left_pushed && inside(bar.thumb_hit, in.pointer)) {
      bar.drag_start = bar.ThumbTop();
      // The offset is measured from the point where the thumb was grabbed, so it does not jump to
      // the pointer at the start.
      bar.drag_anchor = in.pointer.y;
      bar.drag_offset = 0;
      if (step > 0) step = kTinyStep;
      return;
    }
  }

  bool from_pointer = false;
  const uint16_t given = BacklogCommand(in, open, from_pointer, window.get());
  KeyRepeat& repeat = open ? window->repeat : closed_repeat;
  // While the window is open, the repeat used without one is kept fresh, so no old key state is
  // left in it when the window closes.
  if (open) closed_repeat = KeyRepeat{};
  const uint16_t fired = repeat.Update(step, given, in.repeat_delay, in.repeat_interval);
  if (fired) {
    // Remembered so that a click which changed nothing can be recognised after the command has
    // run.
    const size_t view = window ? window->view : 0;
    const int32_t cursor = window ? window->cursor : -1;
    const int32_t line = from_pointer ? kScrollPointerLine : kScrollKeyLine;
    switch (fired) {
      case kBacklogClose:
        CloseWindow();
        break;
      case kBacklogOldest:
        ScrollUp(kScrollEnd);
        break;
      case kBacklogUp:
        ScrollUp(line);
        break;
      case kBacklogPageUp:
        ScrollUp(kScrollPage);
        break;
      case kBacklogNewest:
        ScrollDown(kScrollEnd);
        break;
      case kBacklogDown:
        ScrollDown(line);
        break;
      case kBacklogPageDown:
        ScrollDown(kScrollPage);
        break;
      default:
        break;
    }
    const bool now_open = IsWindowOpen();
    if (open && !now_open) {
      PlayBacklogSound("se002");
      consumed = true;
      // For a while BacklogCommand refuses to open the window by the wheel, so a turn that closed
      // it does not open it again.
      state.wheel_cooldown = 0.5;
    } else if (!open && now_open) {
      PlayBacklogSound("se001");
      consumed = true;
    } else if (from_pointer && in.left_pushed && window && window->view == view && window->cursor == cursor) {
      PlayBacklogSound("se001");
    }
    if (open) consumed = true;
  }

  if (IsWindowOpen() && !consumed) {
    BacklogWindow& w = *window;
    // A resting pointer does not take the cursor, so a choice made with the keys stays until the
    // mouse moves or clicks.
    const bool moved = in.pointer.x != w.last_mouse_x || in.pointer.y != w.last_mouse_y;
    const int32_t slot = SlotAt(in.pointer.x, in.pointer.y);
    if ((moved || in.left_pushed) && slot >= 0 && slot != w.cursor) {
      w.cursor = slot;
      w.highlight_dirty = true;
      PlayBacklogSound("se004");
    }
    w.last_mouse_x = in.pointer.x;
    w.last_mouse_y = in.pointer.y;
    if ((in.left_pushed && slot >= 0) || in.decide || in.pad_decide) {
      // After a click the cursor is already on the clicked slot, set just above, so mouse and keys
      // both play the cursor's entry.
      PlaySlotVoices(w.cursor);
      consumed = true;
    } else if (slot >= 0 && SlotHasVoice(slot)) {
      SetMouseCursorKind(2);  // the link shape: a click plays something
    }
  }
  // Asked anew because the window may have opened or closed in this frame: opening stops time at
  // once, closing lets the step through.
  if (IsWindowOpen() && step > 0) step = kTinyStep;
}
