/*
 * Runs the scenario's frame: one function draws the scene and message windows, the other reads the
 * input, moves page, wait and skip state along, and runs the script when nothing holds it. Both
 * work on the shared run state from Scenario(). In the update, input steps come in a fixed order
 * and mark the frame's input as used, so one press does not trigger two actions. The resume test
 * comes after them and therefore sees this frame's presses. Input and script are skipped while
 * another window is active or another mode is running this update, but scene objects still move.
 */
#include "script/scenario_process.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/app_globals.h"
#include "app/window/main_window.h"
#include "app/window/typed_words.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/input/di_application.h"
#include "platform/dinput/dinput_keys.h"
#include "platform/win32/active_window.h"
#include "platform/win32/system_cursor.h"
#include "platform/win32/virtual_keys.h"
#include "platform/win32/window.h"
#include "platform/win32/window_class.h"
#include "plib/clock.h"
#include "plib/registry.h"
#include "script/choice_services.h"
#include "script/host/input_helpers.h"
#include "script/host/script_host.h"
#include "script/host/script_system.h"
#include "script/host/variable_viewer.h"
#include "script/message/auto_skip.h"
#include "script/message/message_window.h"
#include "script/message/message_window_draw.h"
#include "script/message/message_window_view.h"
#include "script/message/read_history.h"
#include "script/message_window_services.h"
#include "script/scenario_draw_steps.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"
#include "script/scene_services.h"
#include "script/sound/back_voice.h"
#include "script/sound/voice_playback.h"
#include "script/system_layer_services.h"
#include "script/text/text_layout.h"
#include "script/voice_services.h"

namespace {

bool pushed(const DIApplication& input, uint32_t code) { return input.IsKeyPushed(code); }
bool held(const DIApplication& input, uint8_t code) { return (input.keys[code] & 0x80) != 0; }
// An entry of zero or less has no key and never counts as pushed.
bool custom_pushed(const DIApplication& input, int entry) {
  const int32_t key = CustomKey(entry);
  return key > 0 && input.IsKeyPushed(static_cast<uint32_t>(key));
}

scenario_input_t read_devices() {
  scenario_input_t in;
  const HWND active = GetActiveWindow();
  in.window_active = g_MainWindow != nullptr && active == g_MainWindow;
  in.other_window_active = active != nullptr && active != g_MainWindow;
  if (in.window_active) {
    POINT point{};
    RECT client{};
    GetCursorPos(&point);
    ScreenToClient(g_MainWindow, &point);
    GetClientRect(g_MainWindow, &client);
    in.pointer_in_client =
        point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom;
  } else {
    in.pointer_in_client = false;
  }
  const DIApplication* app = g_DIApplication;
  // Without the input application the remaining fields keep the defaults of scenario_input_t.
  if (!app) return in;
  in.wheel = app->mouse.wheel;
  in.has_wheel = app->wheel_threshold >= 1;
  in.advance_key = pushed(*app, DIK_RETURN) || pushed(*app, DIK_NUMPADENTER) || custom_pushed(*app, 4);
  in.down_key = pushed(*app, DIK_DOWN) || pushed(*app, DIK_NUMPAD2) || custom_pushed(*app, 1);
  in.cancel_key = pushed(*app, DIK_ESCAPE) || pushed(*app, DIK_BACK) || custom_pushed(*app, 5);
  in.space = pushed(*app, DIK_SPACE);
  in.guard_keys = held(*app, DIK_UP) || held(*app, DIK_DOWN) || held(*app, DIK_LEFT) ||
                  held(*app, DIK_RIGHT) || held(*app, DIK_NUMPAD2) || held(*app, DIK_NUMPAD4) ||
                  held(*app, DIK_NUMPAD6) || held(*app, DIK_NUMPAD8);
  in.left_held = (app->mouse.buttons[0] & 0x80) != 0;
  // True only in the frame the button goes down: bit 0x80 is set now and was clear in the previous
  // state.
  in.left_pushed = in.left_held && !(app->mouse_previous.buttons[0] & 0x80);
  in.right_pushed = (app->mouse.buttons[1] & 0x80) && !(app->mouse_previous.buttons[1] & 0x80);
  for (uint32_t b = 0; b < 4; ++b) in.pad_pushed[b] = app->IsButtonPushed(b);
  in.pad_x = app->pad_state.js.lX;
  in.pad_y = app->pad_state.js.lY;
  // Nine tenths of the stick's range: 1000 gives 900. The minimum of 1 matters for a range of 1,
  // where integer division gives 0 and a centred stick would count as pushed.
  in.pad_threshold = std::max(1, 9 * (app->pad_max > 0 ? app->pad_max : 1000) / 10);
  in.repeat_delay = app->repeat_delay;
  in.repeat_interval = app->repeat_interval;
  return in;
}

// Both sources can be replaced through the setters below; passing null brings these defaults back.
scenario_input_t (*input_source)() = read_devices;
double (*scenario_clock)() = GetMonotonicTime;

bool top_named(const char* name) {
  const CProcess* top = CProcess::Top();
  return top && top->GetName() == name;
}

void release_voices_if_asked() {
  if (AppSettings.VoiceSkip && VoiceServices().AnyVoicePlaying()) VoiceServices().StopVoices();
}

// The page ends: the windows hide and the script may go on.
void end_page(ScenarioRunState& state) {
  // A strict wait that was in use becomes -1; a state of 0 stays 0.
  if (state.strict_wait_state != 0) state.strict_wait_state = -1;
  state.message_wait = false;
  state.wait_ms = 0;
  state.strict_wait_until = 0;
  CurrentWindow().line_count = -1;
  HideMessageWindow(true);
  release_voices_if_asked();
  // The next message's first voice stops the voices still playing.
  SetVoiceCutPrevious(true);
}

// One press does one thing to a waiting page: it brings a hidden window back, or else reveals the
// remaining text, or else ends the page. Whichever it was, the press also ends skip and auto mode,
// apart from the exception below, and cuts a timed strict wait.
void take_advance(ScenarioRunState& state) {
  state.advance_again = false;
  if (state.message_wait) {
    if (CurrentWindow().visibility != 2) {
      ShowMessageWindow(false);
      SetClickWaitMarkVisible(true);
    } else if (AreAllGlyphsRevealed()) {
      end_page(state);
    } else {
      RevealAllGlyphsNow();
      if (IsPageCompletionRequested()) {
        // The next frame then advances without a new press, and since the text is revealed by
        // then, that step can end the page.
        state.advance_again = true;
      } else if (state.page_end_wait > 0) {
        if (AppSettings.MsgAutoNoVoiceToSkip && state.auto_mode) {
          state.wait_ms = 0;
        } else {
          // Seconds to milliseconds: a page-end wait of 2 becomes 2000. It is handed over once and
          // then zeroed.
          state.wait_ms = static_cast<uint32_t>(state.page_end_wait * 1000);
        }
        state.page_end_wait = 0;
      }
    }
  }
  // With this setting on, a press made while a choice is shown or a movie plays leaves skip and
  // auto mode running.
  if (!(AppSettings.MsgSkipLowCancel &&
        (ChoiceServices().ChoiceShown() || ChoiceServices().MoviePlaying()))) {
    state.skip_request = false;
    state.auto_mode = false;
  }
  state.wheel_total = kWheelRest;
  if (state.strict_wait_state != 0 && state.strict_wait_until != 0) {
    state.strict_wait_until = 0;
    state.strict_wait_state = -1;
  }
}

// Pad directions as keys for the links, with the keyboard's repeat timing.
void pad_link_keys(ScenarioRunState& state, const scenario_input_t& in, double step) {
  if (state.pad_repeat_timer > 0) state.pad_repeat_timer = std::max(0.0, state.pad_repeat_timer - step);
  // The values are Windows virtual-key codes: 13 Return, 32 Space, 37 to 40 left, up, right and
  // down. Buttons win over the stick, and its vertical axis over the horizontal.
  int32_t key = 0;
  if (in.pad_pushed[0] || in.pad_pushed[3])
    key = 13;
  else if (in.pad_pushed[1])
    key = 32;
  else if (in.pad_y <= -in.pad_threshold)
    key = 38;
  else if (in.pad_y >= in.pad_threshold)
    key = 40;
  else if (in.pad_x <= -in.pad_threshold)
    key = 37;
  else if (in.pad_x >= in.pad_threshold)
    key = 39;
  bool send = false;
  // A changed key is sent at once, then repeats. With a delay of 0.5 and an interval of 0.1
  // seconds, a held key goes out at about 0, 0.5 and 0.6 seconds. Letting go also counts as a
  // change, which resets the timer, but key 0 is not sent.
  if (key != state.pad_key) {
    state.pad_repeat_timer = 0;
    state.pad_first_press = true;
    send = true;
  } else if (state.pad_repeat_timer == 0) {
    send = true;
  } else {
    state.pad_first_press = false;
  }
  if (send && key != 0) {
    ChoiceServices().SendLinkKey(key, state.pad_first_press);
    state.pad_repeat_timer = state.pad_first_press ? in.repeat_delay : in.repeat_interval;
    // With a repeat delay of 0 the flag stays set, so a held key is sent every frame as a first
    // press.
    state.pad_first_press = state.pad_repeat_timer == 0;
  }
  state.pad_key = key;
}

// Whether the script may go on this frame (the resume tests, in order).
bool may_resume(ScenarioRunState& state, uint32_t ms) {
  if (state.curtain_time != 0 || state.wait_count != 0) return false;
  if (!ChoiceServices().ListMenusInactive()) return false;
  if (SystemLayerServices().ToplevelMenuOpen() || MessageWindowServices().BacklogOpen()) return false;
  // In auto mode the wait does not count down while a voice plays, so the interval starts after
  // the voice has ended.
  if (state.auto_mode && state.wait_ms > 0) {
    if (VoiceServices().AnyVoicePlaying()) return false;
    VoiceServices().StopVoices();
  }
  // Skipping drops both kinds of wait at once instead of counting them down.
  if (state.skip_mode) {
    state.wait_ms = 0;
    state.strict_wait_until = 0;
    if (state.strict_wait_state != 0) state.strict_wait_state = -1;
  } else {
    // A wait of 100 with a frame of 16 ms leaves 84 and holds the script. Once the rest fits into
    // the frame the wait is over, and the surplus is not carried on.
    if (state.wait_ms > ms) {
      state.wait_ms -= ms;
      return false;
    }
    if (state.wait_ms > 0) {
      state.message_wait = false;
      // With two windows, the one that is not current is marked: current 1 picks index 0, anything
      // else index 1.
      MessageWindow& window =
          state.dual_windows ? MessageWindows()[state.current_window == 1 ? 0 : 1] : CurrentWindow();
      window.line_count = -1;
      state.wait_ms = 0;
    }
    // This wait is an absolute time on the scenario clock, unlike wait_ms, which is a remainder
    // counted down by frame.
    if (state.strict_wait_until != 0 && state.strict_wait_until > scenario_clock()) return false;
    state.strict_wait_until = 0;
    state.strict_wait_state = 0;
  }
  if (state.message_wait) {
    // Auto mode turns the wait for a click into a timed one. The script stays held in this frame
    // and goes on in a later one, when the interval has run out.
    if (state.auto_mode) {
      state.message_wait = false;
      state.wait_ms = static_cast<uint32_t>(AppSettings.MsgAutoInterval);
      ShowModeIndicator();
      return false;
    }
    if (!state.skip_mode) return false;
    if (MessageWindowServices().BacklogOpen()) {
      MessageWindowServices().CloseBacklog();
      return false;
    }
    state.message_wait = false;
    CurrentWindow().line_count = -1;
    HideMessageWindow(true);
    release_voices_if_asked();
  }
  return true;
}

}  // namespace

void SetScenarioInputSource(scenario_input_t (*source)()) { input_source = source ? source : read_devices; }
void SetScenarioClock(double (*now)()) { scenario_clock = now ? now : GetMonotonicTime; }

bool DrawScenarioProcess() {
  const ScenarioRunState& state = Scenario();
  if (g_D3DApp && g_D3DApp->device) D3D_SetRenderTarget(nullptr);
  DrawScene(1.0f);
  // After the scene is drawn, so that a due capture takes this frame's picture.
  RefreshCaptureFade();
  MessageWindowServices().DrawBacklog();
  MessageWindowServices().RefreshWindowButtons();
  if (state.auto_mode || state.skip_mode)
    ShowModeIndicator();
  else
    HideModeIndicator();
  // Set after the scene and the backlog, so the message windows do not depend on the states those
  // left behind.
  SetOverlayRenderStates();
  DrawMessageWindows();
  return true;
}

bool UpdateScenarioProcess(CScriptProcess&, double step) {
  ScenarioRunState& state = Scenario();
  const scenario_input_t in = input_source();
  // Consumed input blocks the later steps that test it. The advanced flag is narrower: it only
  // keeps the press that advanced the page from also hiding the windows or closing the backlog.
  bool consumed = false;
  bool advanced = false;
  // Run from inside another mode's update (the camp keeps the scene alive
  // under its menus): that mode has the input, and the script waits until it
  // has left the stack.
  const bool under_other_mode = NestedRunCounter != 0;

  // The frame in which the cooldown runs out still counts as consumed.
  if (state.input_cooldown > 0) {
    state.input_cooldown -= step;
    consumed = true;
  }
  if (state.wheel_cooldown > 0) state.wheel_cooldown -= step;
  if (in.has_wheel) {
    if (state.input_locked || consumed || under_other_mode || SystemLayerServices().ToplevelMenuOpen())
      state.wheel_total = kWheelRest;
    else
      state.wheel_total += in.wheel;
  }
  SceneServices().UpdateEffects(step);
  UpdateBackVoices(step);
  // At least 1 ms for any positive step, so very short frames still shorten the waits: 0.0004 s
  // would otherwise round down to 0.
  const uint32_t ms = step > 0 ? std::max<uint32_t>(1, static_cast<uint32_t>(step * 1000)) : 0;

  if (!in.other_window_active && !under_other_mode) {
    if (PresentParameters.Windowed && !SceneServices().VariableViewerOpen() && TypedTextEndsWith("checkvar"))
      SceneServices().OpenVariableViewer();
    if (!state.mark_sprite && !(state.mark_flags & 1)) {
      if (CurrentWindow().text_y == 0) MessageWindowServices().SetUpMessageWindowFrame();
      CreateClickWaitMark();
    }
    // The first updatable process under the scenario that is not a scenario
    // or the system menu runs with the same step.
    const CProcess::stack_t& stack = CProcess::Stack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      CProcess* process = *it;
      // The first process with updates disabled ends the search, so nothing beyond it is run.
      if (!process->IsUpdateEnabled()) break;
      if (process->GetName() == "Script" || process->GetName() == "SystemMenu") continue;
      process->Update(step);
      break;
    }
    SceneServices().UpdatePortraits(step);
    RestoreApplicationTransforms();
    if (ChoiceServices().LinkCount() > 0) pad_link_keys(state, in, step);

    if (!consumed && !SystemLayerServices().ToplevelMenuOpen() && in.pad_pushed[3]) {
      ToggleSkipMode();
      consumed = true;
    }
    const bool skipping = IsSkipping();
    // A change of skip mode uses up the input, so the press that switched it does not advance the
    // page as well.
    if (skipping != state.skip_mode) consumed = true;
    state.skip_mode = skipping;
    if (state.skip_mode) {
      if (state.auto_mode) {
        state.auto_mode = false;
        consumed = true;
      }
      state.window_fade_time = 0;
    } else {
      state.window_fade_time = std::max(0.0f, state.window_fade_time - static_cast<float>(step));
    }

    const bool in_client = in.window_active && in.pointer_in_client;
    const bool stick_beyond =
        std::abs(in.pad_x) >= in.pad_threshold || std::abs(in.pad_y) >= in.pad_threshold;
    // The guard is set at the end of this function when another mode is on top. Window buttons get
    // no input until these keys, the stick and the pad buttons are all at rest, so a press made in
    // that mode does not carry over.
    if (state.release_guard && !in.guard_keys && !in.advance_key && !in.cancel_key && !stick_beyond &&
        !in.pad_pushed[0] && !in.pad_pushed[1] && !in.pad_pushed[2] && !in.pad_pushed[3]) {
      state.release_guard = false;
    }
    if (!state.release_guard && MessageWindowServices().WindowButtonsInput(step)) consumed = true;

    CScriptProcess* nearest = static_cast<CScriptProcess*>(CProcess::Find("Script"));
    // Only a script waiting on a message and having a cancel label takes this path. Ending the
    // message wait here lets the resume test pass in the same frame if nothing else holds it.
    if (!state.input_locked && state.message_wait && nearest && !nearest->GetCancelLabel().empty() &&
        ((in.right_pushed && in_client) || in.cancel_key || in.space || in.pad_pushed[1] ||
         in.pad_pushed[2])) {
      nearest->SetCancelInput(true);
      VoiceServices().PlaySound("se002");
      state.message_wait = false;
      consumed = true;
      state.wheel_total = kWheelRest;
    }

    bool stick_advance = false;
    // The latch allows one advance for each downward push; the stick has to come back inside the
    // threshold before it can advance again.
    if (in.pad_y >= in.pad_threshold) {
      if (state.stick_down_latch) {
        state.stick_down_latch = false;
        stick_advance = true;
      }
    } else {
      state.stick_down_latch = true;
    }

    if (!state.input_locked && !consumed && !SystemLayerServices().ToplevelMenuOpen() &&
        !MessageWindowServices().BacklogOpen()) {
      const bool wheel_page =
          in.window_active && state.wheel_total < -kWheelStep && state.wheel_cooldown <= 0;
      // The cancel key advances only while the window is hidden, which brings it back. With the
      // window shown it is left to the hiding step further down.
      if (wheel_page || stick_advance || state.advance_again || (in.left_pushed && in_client) ||
          (CurrentWindow().visibility != 2 && in.cancel_key) || in.advance_key || in.down_key ||
          in.pad_pushed[0] || in.pad_pushed[3]) {
        take_advance(state);
        advanced = true;
      }
    }

    state.page_clock += step;
    bool waiting = false;
    // A glyph with a negative time is not waiting, so a queue of only such glyphs skips the reveal
    // step.
    for (const GlyphEntry& glyph : state.glyph_queue) waiting = waiting || glyph.time >= 0;
    if (waiting) {
      if (MessageGlyphSink().Begin()) RevealDueGlyphs();
      SetClickWaitMarkVisible(AreAllGlyphsRevealed());
    }

    if (!state.input_locked && !advanced && !consumed && !SystemLayerServices().ToplevelMenuOpen() &&
        !ChoiceServices().MoviePlaying() &&
        (CurrentWindow().line_count > 0 || MessageWindowServices().BacklogOpen()) &&
        ((in.right_pushed && in_client) || in.space || in.cancel_key || in.pad_pushed[1])) {
      if (MessageWindowServices().BacklogOpen()) {
        MessageWindowServices().CloseBacklog();
        VoiceServices().PlaySound("se002");
      } else {
        if (state.message_wait) {
          const int32_t current = state.current_window;
          // Read once before the loop, so both windows get the same treatment even though showing
          // or hiding changes the visibility.
          const bool was_shown = CurrentWindow().visibility == 2;
          // Show and hide work on the current window, so the index is moved over both windows and
          // then put back.
          for (int32_t index = 0; index < 2; ++index) {
            state.current_window = index;
            if (!was_shown)
              ShowMessageWindow(false);
            else
              HideMessageWindow(false);
          }
          state.current_window = current;
          SetClickWaitMarkVisible(CurrentWindow().visibility == 2);
          release_voices_if_asked();
        }
        state.skip_request = false;
        state.auto_mode = false;
      }
    }

    state.curtain_time = state.skip_mode ? 0 : std::max(0.0, state.curtain_time - step);
    state.total_ms += static_cast<int32_t>(ms);
    if (state.input_locked || state.skip_disabled) state.skip_request = false;

    if (may_resume(state, ms)) {
      // Saved before the script moves on to its next step.
      SaveReadFlagsIfNew();
      if (SceneServices().VariableViewerOpen()) SceneServices().RefreshVariableViewer();
      // The step may release this very process: only globals are touched after.
      StepTimeTotal() = 0;
      if (g_ScriptHost) RunScript();
    }
  }

  UpdateSceneObjects(step);
  if (g_D3DApp && g_D3DApp->device) D3D_SetRenderTarget(nullptr);
  DecideSaveSnapshot();
  // Tested after the script has run, since that step may have put another process on top. The
  // guard set here then holds back the window buttons when the scenario gets its input again.
  if (!top_named("Script") && !top_named("SystemMenu") && CProcess::Top()) {
    SceneServices().ClearScene(!top_named("Camp"));
    state.release_guard = true;
  }
  if (state.restart_requested) {
    // Cleared before the call, so one request leads to one restart.
    state.restart_requested = false;
    SceneServices().RestartGame();
  }
  return true;
}
