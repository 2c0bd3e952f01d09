/*
 * Runs the program's message loop and, whenever no message waits and frames are not suspended, one
 * frame. A frame measures its time step, handles a movie or a display switch, polls input,
 * advances the participants and the process stack, then draws and presents. The work outside goes
 * through replaceable function pointers, such as those in FrameServices, and the null ones are
 * skipped. The global flags below are set between or during frames and decide what a following
 * frame does.
 */
#include "app/frame/main_loop.h"

#include <cfloat>
#include <cstring>
#include <list>

#include "app/app_globals.h"
#include "app/frame/first_present.h"
#include "app/frame/present_count.h"
#include "app/frame/fps_overlay.h"
#include "app/frame/frame_participants.h"
#include "app/frame/process.h"
#include "app/hooks/disguise_hooks.h"
#include "app/hooks/scenario_hooks.h"
#include "app/hooks/toplevel_menu_hooks.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_plane.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/input/di_application.h"
#include "platform/base/threads.h"
#include "platform/d3d9/d3d9.h"
#include "platform/dialog/dialog.h"
#include "platform/win32/virtual_keys.h"
#include "plib/clock.h"
#include "plib/log.h"

// While non-zero, the message loop waits for messages instead of running idle frames, and frames
// run for other reasons get step 0.
int32_t FrameSuspended = 0;
int32_t SingleStep = 0;
int32_t DialogBoxMode = 0;
int32_t DialogBoxDepth = 0;
// -1 asks for full screen, 1 for the window, 0 for nothing.
int32_t PendingDisplaySwitch = 0;
int32_t RepeatFrame = 0;
// The next frame that gets as far as its updates ends without drawing or presenting, then clears
// this.
int32_t DrawSkip = 0;
int32_t WindowActive = 1;
// 0 means that the clock has not been read yet.
double LastClockReading = 0;

namespace {

constexpr D3DCOLOR kOpaqueBlack = 0xFF000000u;
// The pad buttons that skip a movie, in the order they are tested.
constexpr uint32_t kMovieSkipButtons[] = {0, 3, 1, 2};
constexpr uint32_t kSystemMenuPadButton = 9;

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }
HWND main_window() { return g_D3DApp ? g_D3DApp->main_window : nullptr; }

void sleep_ms(uint32_t ms) { Sleep(ms); }

bool device_ready() { return device() != nullptr; }

bool window_minimised_or_hidden() {
  HWND window = main_window();
  return window && (IsIconic(window) || !IsWindowVisible(window));
}

HRESULT test_cooperative_level() { return device() ? device()->TestCooperativeLevel() : E_FAIL; }
HRESULT begin_scene() { return device() ? device()->BeginScene() : E_FAIL; }
HRESULT end_scene() { return device() ? device()->EndScene() : E_FAIL; }

HRESULT clear_target(uint32_t argb) {
  return device() ? device()->Clear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0f, 0) : E_FAIL;
}

void overlay_states() {
  IDirect3DDevice9* d = device();
  if (!d) return;
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

HRESULT present() {
  const HRESULT hr = g_D3DApp ? g_D3DApp->Present() : E_FAIL;
  if (SUCCEEDED(hr)) {
    NoteFramePresented();
    CountFramePresented();
  }
  return hr;
}
HRESULT reset_device() { return g_D3DApp ? g_D3DApp->Reset(&PresentParameters) : E_FAIL; }

bool windowed_style() { return PresentParameters.Windowed != 0; }

void advance_input_clock(double step) {
  if (!g_DIApplication) return;
  critical_section_t::scoped_t lock(InputLock());
  g_DIApplication->clock += step;
}

void poll_input() {
  if (!g_DIApplication) return;
  critical_section_t::scoped_t lock(InputLock());
  g_DIApplication->Poll();
}

bool pad_button_pushed(uint32_t button) { return g_DIApplication && g_DIApplication->IsButtonPushed(button); }

void post_to_main_window(UINT message, WPARAM wparam, LPARAM lparam) {
  if (HWND window = main_window()) PostMessageA(window, message, wparam, lparam);
}

HRESULT set_dialog_box_mode(bool enable) {
  return device() ? device()->SetDialogBoxMode(enable ? TRUE : FALSE) : E_FAIL;
}

// Reading and clearing happen under one lock, so a change recorded under that lock cannot fall
// between the two.
bool take_mouse_button_change() {
  if (!g_DIApplication) return false;
  critical_section_t::scoped_t lock(InputLock());
  const bool changed = g_DIApplication->mouse_button_changed != 0;
  g_DIApplication->mouse_button_changed = 0;
  return changed;
}

// A null pointer makes `call` do nothing and `ask` answer false, so a service left unset counts as
// "no": without device_ready, for instance, a frame returns early.
template <class F, class... A>
void call(F* fn, A... args) {
  if (fn) fn(args...);
}
template <class... A>
bool ask(bool (*fn)(A...), A... args) {
  return fn && fn(args...);
}

double read_clock() { return FrameServices.read_clock ? FrameServices.read_clock() : ReadMonotonicClock(); }

const char* top_name() {
  const CProcess* top = CProcess::Top();
  return top ? top->GetName().c_str() : "";
}

// The process named "SystemMenu" is updated first; when it answers true the
// process under the top is updated too, unless that is the system menu itself
// or its update flag is clear.
void update_once(double step) {
  if (CProcess* system_menu = CProcess::Find("SystemMenu")) {
    if (system_menu->Update(step)) {
      CProcess* below = CProcess::FromTop(1);
      if (below && below != system_menu && below->IsUpdateEnabled()) below->Update(step);
    }
    return;
  }
  CProcess* top = CProcess::Top();
  if (top && top->IsUpdateEnabled()) top->Update(step);
}

void log_end_scene_failure(HRESULT hr) {
  if (FAILED(hr)) LogPrintf("D3D_EndScene %s", DXGetErrorStringA(hr));
}

// Top-level draw callbacks: entries stay until the next run unlinks the ones
// whose callback was cleared, so removal during a run is safe.
using toplevel_callback_t = void (*)(plovik::camp::has_toplevel_draw_t* object);
struct toplevel_entry_t {
  int32_t priority;
  plovik::camp::has_toplevel_draw_t* object;
  toplevel_callback_t callback;
};
// The list is built on first use, so objects constructed during static initialisation can register
// whatever the order of the source files.
std::list<toplevel_entry_t>& toplevel_callbacks() {
  static std::list<toplevel_entry_t> entries;
  return entries;
}
void call_toplevel_draw(plovik::camp::has_toplevel_draw_t* object) {
  if (object) object->on_toplevel_draw();
}

}  // namespace

frame_services_t DefaultFrameServices() {
  frame_services_t s{};
  s.read_clock = ReadMonotonicClock;
  s.sleep_ms = sleep_ms;
  s.device_ready = device_ready;
  s.window_minimised_or_hidden = window_minimised_or_hidden;
  s.test_cooperative_level = test_cooperative_level;
  s.begin_scene = begin_scene;
  s.end_scene = end_scene;
  s.clear_target = clear_target;
  s.overlay_states = overlay_states;
  s.present = present;
  s.reset_device = reset_device;
  s.windowed_style = windowed_style;
  s.advance_input_clock = advance_input_clock;
  s.poll_input = poll_input;
  s.pad_button_pushed = pad_button_pushed;
  s.post_to_main_window = post_to_main_window;
  s.fps_overlay_draw = DrawFpsOverlay;
  s.set_dialog_box_mode = set_dialog_box_mode;
  return s;
}

frame_services_t FrameServices = DefaultFrameServices();

// Sprites advance before planes but are drawn after them, so they lie on top.
frame_participants_t DefaultFrameParticipants() {
  frame_participants_t list;
  list.add_advance(frame_rank::kSpritesAdvance, "sprites", ISprite::AdvanceAll);
  list.add_advance(frame_rank::kPlanesUpdate, "planes", D3DPlane::UpdateAll);
  list.add_draw(frame_rank::kPlanesDraw, "planes", D3DPlane::DrawAll);
  list.add_draw(frame_rank::kSpritesDraw, "sprites", ISprite::DrawAll);
  return list;
}
frame_participants_t FrameParticipants = DefaultFrameParticipants();
bool (*TakeMouseButtonChange)() = take_mouse_button_change;

// Gives the time since the last reading, held between kMinFrameStep and kMaxFrameStep. A frame
// that comes too early sleeps 1 ms once and measures again; if it is still short, it is raised to
// the minimum. Time beyond the maximum is dropped, because the reading moves on to the present all
// the same.
double MeasureFrameStep(bool suspended) {
  auto measure = [suspended](double* now) {
    *now = read_clock();
    // Pulling the last reading up to now makes the step 0 and keeps a pause out of the next one:
    // suspended from 5.0 to 9.0, the game goes on from 9.0 rather than with a step of 4.
    if (LastClockReading == 0 || !WindowActive || suspended) LastClockReading = *now;
    return *now - LastClockReading;
  };
  double now = 0;
  double step = measure(&now);
  if (step < kMinFrameStep) {
    call(FrameServices.sleep_ms, 1u);
    step = measure(&now);
  }
  LastClockReading = now;
  if (step > 0) step = step < kMinFrameStep ? kMinFrameStep : (step > kMaxFrameStep ? kMaxFrameStep : step);
  return step;
}

// Updates again until the name of the top process is the same after an update as before it. If "A"
// pushes "B", B is updated in the same frame, with step 0 so that the time is not counted twice;
// the top is then still "B" and the loop ends. Processes that change the top at every update would
// keep it running.
void UpdateProcessStack(double step, const char* remembered_name) {
  // This is a string of its own because an update may delete the process the name came from.
  plovik::basic_string_t<char> remembered(remembered_name ? remembered_name : "");
  for (;;) {
    update_once(step);
    const char* now = top_name();
    if (std::strcmp(now, remembered.c_str()) == 0) return;
    remembered = now;
    step = 0;
  }
}

void PollInputForFrame() {
  const frame_services_t& s = FrameServices;
  call(s.poll_input);
  // The command is posted, so the menu opens from the message loop and not in the middle of the
  // frame.
  if (ask(s.pad_button_pushed, kSystemMenuPadButton))
    call(s.post_to_main_window, WM_COMMAND, kCommandSystemMenu, 0);
}

// One pass from the clock to the present. With `from_loop` false it polls no input and passes step
// 0, unless SingleStep is set. The early returns come before begin_scene, apart from DrawSkip,
// which ends the scene itself.
void UpdateAndDrawFrame(bool from_loop) {
  const frame_services_t& s = FrameServices;
  // The name is shared, not copied, so remembering it costs no allocation.
  const CProcess* top = CProcess::Top();
  plovik::basic_string_t<char> remembered = top ? top->GetName() : plovik::basic_string_t<char>();

  const disguise_hooks_t& disguise = DisguiseHooks();
  const scenario_hooks_t& scenario = ScenarioHooks();
  if (!FrameSuspended && ask(disguise.active)) FrameSuspended = 1;
  // Measured ahead of the early returns, so that time spent in a movie or minimised does not pile
  // up into the next step.
  double step = MeasureFrameStep(FrameSuspended != 0);

  if (ask(s.movie_playing)) {
    if (PadActive && !ask(s.window_minimised_or_hidden)) {
      call(s.advance_input_clock, step);
      if (from_loop) {
        call(s.poll_input);
        for (uint32_t button : kMovieSkipButtons) {
          // The first pushed button ends the test, so several held together post a single Return.
          if (ask(s.pad_button_pushed, button)) {
            call(s.post_to_main_window, WM_KEYDOWN, static_cast<WPARAM>(VK_RETURN), 0);
            break;
          }
        }
      }
    }
    // With no box open, this pair switches the device's dialog mode on and off and leaves
    // FrameSuspended at 0 unless the disguise is active. With a box open, only the depth goes up
    // and down.
    EnableDialogBox(true);
    EnableDialogBox(false);
    call(s.sleep_ms, 0u);
    return;
  }
  if (!ask(s.device_ready) || ask(s.window_minimised_or_hidden)) return;

  // A running frame from the loop gets a step above 0, however small, so that exactly 0 is left
  // for the stopped frames of the next line.
  if (from_loop && step <= 0) step = DBL_MIN;
  if (DialogBoxMode || FrameSuspended || !from_loop) step = 0;
  // Comes after the zeroing so that the single step wins. FrameSuspended stays set, which halts
  // the loop after this frame.
  if (SingleStep) {
    FrameSuspended = 1;
    step = kSingleStepFrame;
  }

  const HRESULT cooperative = s.test_cooperative_level ? s.test_cooperative_level() : S_OK;
  if (FAILED(cooperative) || PendingDisplaySwitch) {
    // A lost device cannot be reset yet; the frame is dropped and a pending switch waits for a
    // later one.
    if (cooperative == D3DERR_DEVICELOST) return;
    // With nothing pending, the device only needs a reset, and the mode in use is kept.
    const bool full_screen = PendingDisplaySwitch == -1  ? true
                             : PendingDisplaySwitch == 1 ? false
                                                         : !ask(s.windowed_style);
    call(s.switch_display_mode, full_screen);
    call(s.cursor_reapply);
    // A flag still set after the switch is taken as a failure. It is cleared so that the next
    // frame does not try again, and the main window is told which mode was wanted.
    if (PendingDisplaySwitch) {
      PendingDisplaySwitch = 0;
      call(s.post_to_main_window, kMessageDisplaySwitchFailed, WPARAM{0}, LPARAM{full_screen ? 1 : 0});
    }
  }

  call(s.advance_input_clock, step);
  if (from_loop) PollInputForFrame();

  FrameParticipants.advance(step);
  call(s.begin_scene);

  // The name dates from the start of the frame, so a top process changed since then, by a
  // participant for example, also gets the additional update with step 0.
  UpdateProcessStack(step, remembered.c_str());

  if (DrawSkip) {
    DrawSkip = 0;
    // The scene has already begun and must be ended on this path too.
    if (s.end_scene) log_end_scene_failure(s.end_scene());
    return;
  }

  if (ask(scenario.script_loaded)) {
    // Asked for again, since the updates may have changed the top process.
    CProcess* drawn = CProcess::Top();
    if (drawn && drawn->IsDrawEnabled()) drawn->Draw();
  } else {
    call(s.clear_target, kOpaqueBlack);
  }

  call(s.overlay_states);
  FrameParticipants.draw();
  RunTopLevelDrawCallbacks();
  // The capture sits here so that the picture has the menus and overlays drawn so far but neither
  // the frame rate nor the cursor.
  if (ask(scenario.capture_pending)) call(scenario.capture);

  SingleStep = 0;
  FrameRateCounter.Begin(LastClockReading);
  call(s.fps_overlay_draw);
  FrameRateCounter.Count(LastClockReading);

  call(s.cursor_update, step);
  if (!DialogBoxMode) call(s.cursor_draw);

  // An active disguise lets the frame be drawn in full but can keep it from the window.
  const bool may_present = ask(disguise.active) ? ask(disguise.allows_present) : true;
  if (s.end_scene) log_end_scene_failure(s.end_scene());
  if (may_present && s.present) {
    const HRESULT hr = s.present();
    // This error resets the device at once; others are logged, and a lost device is noticed by the
    // next frame's cooperative level test.
    if (hr == D3DERR_DRIVERINTERNALERROR) {
      call(s.reset_device);
    } else if (FAILED(hr)) {
      LogPrintf("D3D_Present %s", DXGetErrorStringA(hr));
    }
  }
}

void RunFrame(bool from_loop) {
  // Doubles are computed with SSE2 here, which always rounds to 53 bits, so
  // the precision control of the x87 unit needs no setting around the frame.
  UpdateAndDrawFrame(from_loop);
  if (RepeatFrame) {
    // Cleared before the second pass, so a request made during that pass waits for the next
    // RunFrame.
    RepeatFrame = 0;
    UpdateAndDrawFrame(from_loop);
  }
}

// Counts nested boxes; only the outermost pair changes the mode. For on, on, off, off the depth
// goes 1, 2, 1, 0: the first and last calls switch, the middle two return 1 and log a warning.
// Calls must be paired: one "off" too many leaves -1, and the next "on" then only restores 0.
HRESULT EnableDialogBox(bool enable) {
  const int32_t before = DialogBoxDepth;
  DialogBoxDepth += enable ? 1 : -1;
  HRESULT hr = 1;
  if ((enable && before == 0) || (!enable && before == 1)) {
    DialogBoxMode = enable ? 1 : 0;
    if (enable) {
      FrameSuspended = 1;
    } else if (!ask(DisguiseHooks().active)) {
      FrameSuspended = 0;
    }
    hr = FrameServices.set_dialog_box_mode ? FrameServices.set_dialog_box_mode(enable) : S_OK;
    call(FrameServices.dialog_box_cursor);
  }
  if (FAILED(hr) || hr == 1) {
    LogPrintf("EnableDialogBox(%s): %s: %s", enable ? "true" : "false", FAILED(hr) ? "error" : "warning",
              DXGetErrorStringA(hr));
  }
  return hr;
}

int RunMessageLoop(accelerator_fn translate_accelerator) {
  MSG message{};
  for (;;) {
    // Modeless dialogs shown with GTK get their events between frames.
    platform::dialog::PumpDialogEvents();
    // PeekMessageA pumps the SDL events and the due window timers first.
    if (!FrameSuspended && !PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      RunFrame(true);
      continue;
    }
    // Takes the message that the peek left in the queue, or blocks while frames are suspended. It
    // gives 0 for WM_QUIT, whose wParam becomes the loop's result.
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) return -1;
    if (!translate_accelerator || !translate_accelerator(&message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    // A frame runs straight after a button change, so that a press and a release queued together
    // reach the game in separate frames.
    if (TakeMouseButtonChange && TakeMouseButtonChange()) RunFrame(true);
  }
}

namespace plovik::camp {
has_toplevel_draw_t::has_toplevel_draw_t() { AddTopLevelDrawCallback(this); }
has_toplevel_draw_t::~has_toplevel_draw_t() { RemoveTopLevelDrawCallback(this); }
}  // namespace plovik::camp

void AddTopLevelDrawCallback(plovik::camp::has_toplevel_draw_t* object) {
  auto& entries = toplevel_callbacks();
  // Every entry has priority 0, so a new one goes after all of them.
  auto at = entries.begin();
  while (at != entries.end() && at->priority <= 0) ++at;
  entries.insert(at, toplevel_entry_t{0, object, call_toplevel_draw});
}

bool RemoveTopLevelDrawCallback(plovik::camp::has_toplevel_draw_t* object) {
  auto& entries = toplevel_callbacks();
  // Searches from the newest entry and clears one match, so an object added twice must be removed
  // twice.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->callback == call_toplevel_draw && it->object == object) {
      it->callback = nullptr;
      return true;
    }
  }
  return false;
}

void RunTopLevelDrawCallbacks() {
  auto& entries = toplevel_callbacks();
  // While a top-level menu is open nothing is called, and cleared entries stay in the list.
  if (entries.empty() || ask(TopLevelMenuHooks().any_open)) return;
  for (auto it = entries.begin(); it != entries.end();) {
    // Taken before the call or the erase. An entry added by a callback goes to the end and still
    // runs this time, unless the last entry added it.
    auto next = std::next(it);
    if (it->callback) {
      it->callback(it->object);
    } else {
      entries.erase(it);
    }
    it = next;
  }
}

// Includes cleared entries that no run has unlinked yet.
size_t TopLevelDrawCallbackCount() { return toplevel_callbacks().size(); }

// Resets flags, clock and frame counter only; the services, participants and top-level callbacks
// stay as they are.
void ResetFrameState() {
  FrameSuspended = SingleStep = DialogBoxMode = DialogBoxDepth = 0;
  PendingDisplaySwitch = RepeatFrame = DrawSkip = 0;
  WindowActive = 1;
  LastClockReading = 0;
  FrameRateCounter = frame_rate_counter_t{};
}
