// The main window: creation, display modes, the saved position and the
// window procedure's message handling (commands live in
// main_window_commands.cpp).
#include "app/window/main_window.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "app/app_globals.h"
#include "app/frame/main_loop.h"
#include "app/frame/process.h"
#include "app/hooks/disguise_hooks.h"
#include "app/hooks/list_menu_hooks.h"
#include "app/hooks/movie_window_hooks.h"
#include "app/hooks/save_game_hooks.h"
#include "app/hooks/scenario_hooks.h"
#include "app/startup/instance_lock.h"
#include "app/window/main_window_internal.h"
#include "app/window/typed_words.h"
#include "framework/graphics/d3d_application.h"
#include "platform/base/last_error.h"
#include "platform/base/registry.h"
#include "platform/base/text_codec.h"
#include "platform/dinput/raw_input.h"
#include "platform/win32/active_window.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/monitors.h"
#include "platform/win32/quit_signals.h"
#include "platform/win32/system_cursor.h"
#include "platform/win32/timers.h"
#include "platform/win32/video.h"
#include "platform/win32/virtual_keys.h"
#include "plib/log.h"
#include "plib/registry.h"

HWND g_MainWindow = nullptr;
HMENU g_MainMenu = nullptr;
// 1 for a framed window, 0 for full screen and borderless alike. ApplyWindowMode sets it along
// with the window style.
int32_t WindowedStyle = 1;
// Set when a click activates the window; the next button press clears it and is swallowed, so that
// click does not act in the game.
int32_t ClickActivation = 0;
int32_t WindowDestroyed = 0;
// The newest text request, shared with the caller that waits on it. kMsgTextInput carries the
// address of this variable.
std::shared_ptr<INPUTTEXTINFO> CurrentTextInput;
main_window_hooks_t MainWindowHooks{};
window_command_hooks_t WindowCommandHooks{};

namespace {

// Milliseconds between tries to take the input devices back.
constexpr UINT_PTR kReacquireTimerPeriod = 10;

// The file description of the executable, in code page 932.
const std::string& title_text() {
  // Static, because MainWindowTitle hands out a pointer into this string. The byte-string window
  // calls get the title in code page 932.
  static const std::string title = platform::utf8_to_cp932("オストラウェン9");
  return title;
}

RECT primary_screen() {
  // cbSize must be filled in before GetMonitorInfoA accepts the structure. A monitor without width
  // counts as no answer, and the desktop size is used instead.
  MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
  if (GetMonitorInfoA(MonitorFromRect(&info.rcMonitor, MONITOR_DEFAULTTOPRIMARY), &info) &&
      info.rcMonitor.right > info.rcMonitor.left)
    return info.rcMonitor;
  return {0, 0, DesktopWidth, DesktopHeight};
}

// The monitor nearest to `rect`, or the primary screen when none answers.
RECT monitor_near(const RECT& rect) {
  MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
  if (GetMonitorInfoA(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) return info.rcMonitor;
  return primary_screen();
}

// Uses half of the free space on the primary screen: a 1296 wide window on a 1920 wide screen gets
// x = (1920 - 1296) / 2 = 312.
POINT centred(int width, int height) {
  const RECT screen = primary_screen();
  return {(screen.right - screen.left - width) / 2, (screen.bottom - screen.top - height) / 2};
}

void log_last_error(const char* what) {
  LogPrintf("%s: system error %u\n", what, static_cast<unsigned>(GetLastError()));
}

}  // namespace

namespace main_window_detail {

bool disguise() { return ask(DisguiseHooks().active); }

// An unset predicate counts as "no", so code can ask about a subsystem that registered nothing.
bool ask(bool (*predicate)()) { return predicate && predicate(); }

void unavailable(const char* what) { LogPrintf("%s: not available in this build\n", what); }

// The rectangle is stored as left, top, right, bottom, four bytes each with the lowest first: 2C
// 01 00 00 reads as 300 and FF FF FF FF as -1. `rect` is written only on success.
bool read_window_rect(RECT* rect) {
  uint8_t bytes[16];
  DWORD size = 0;
  if (!ReadRegistryValue(HKEY_CURRENT_USER, "main", "WindowRect", bytes, sizeof(bytes), &size) || size != 16)
    return false;
  int32_t v[4];
  for (int i = 0; i < 4; ++i)
    v[i] = static_cast<int32_t>(
        static_cast<uint32_t>(bytes[i * 4]) | (static_cast<uint32_t>(bytes[i * 4 + 1]) << 8) |
        (static_cast<uint32_t>(bytes[i * 4 + 2]) << 16) | (static_cast<uint32_t>(bytes[i * 4 + 3]) << 24));
  *rect = {v[0], v[1], v[2], v[3]};
  return true;
}

// Writes the byte order that read_window_rect expects; the two must change together.
void write_window_rect(const RECT& rect) {
  uint8_t bytes[16];
  const int32_t v[4] = {rect.left, rect.top, rect.right, rect.bottom};
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b)
      bytes[i * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(v[i]) >> (8 * b));
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "WindowRect", REG_BINARY, bytes, sizeof(bytes));
}

bool full_screen_style() { return !WindowedStyle; }

void enable_dialog_box(bool enable) {
  if (MainWindowHooks.enable_dialog_box) MainWindowHooks.enable_dialog_box(enable);
}

// Asks for the input object first, since the refresh hook may be set before that object exists.
void refresh_mouse_buttons() {
  if (ask(MainWindowHooks.input_exists) && MainWindowHooks.refresh_mouse_buttons)
    MainWindowHooks.refresh_mouse_buttons();
}

bool key_held(int virtual_key) { return MainWindowHooks.key_held && MainWindowHooks.key_held(virtual_key); }

void play(const char* name) {
  if (WindowCommandHooks.play_system_sound) WindowCommandHooks.play_system_sound(name);
}

}  // namespace main_window_detail

using namespace main_window_detail;

const char* MainWindowTitle() { return title_text().c_str(); }

// Returns the window's variables to their initial values. The two hook tables keep what was
// registered.
void ResetMainWindowState() {
  g_MainWindow = nullptr;
  g_MainMenu = nullptr;
  WindowedStyle = 1;
  ClickActivation = 0;
  WindowDestroyed = 0;
  CurrentTextInput.reset();
}

// Makes the window in its framed style and without the menu bar; ApplyWindowMode attaches the bar
// later and enlarges the frame for it. Null means another copy was found, or that the class or the
// window could not be made.
HWND CreateMainWindow() {
  // Start-up has taken the lock already; taking it here again changes nothing.
  if (FindWindowA(kMainWindowClass, MainWindowTitle()) || AnotherInstanceRunning()) return nullptr;
  RegisterMainWindowResources();
  // Kept across windows: a later call reuses the menu that is already loaded.
  if (!g_MainMenu) g_MainMenu = platform::win32::LoadMenuById(kMainMenuResource);
  WNDCLASSEXA c{};
  c.cbSize = sizeof(c);
  c.style = CS_DBLCLKS;
  c.lpfnWndProc = MainWndProc;
  c.hbrBackground = GetStockObject(BLACK_BRUSH);
  c.lpszClassName = kMainWindowClass;
  // A class left by an earlier window of this process is the same class.
  if (!RegisterClassExA(&c) && GetLastError() != static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS)) {
    log_last_error("RegisterClassEx");
    return nullptr;
  }
  // ScreenWidth and ScreenHeight are the picture's size, so the frame is added around them. FALSE
  // because no menu is attached yet.
  RECT r{0, 0, ScreenWidth, ScreenHeight};
  AdjustWindowRectEx(&r, kWindowedStyle, FALSE, WS_EX_APPWINDOW);
  const int width = r.right - r.left, height = r.bottom - r.top;
  RECT saved{};
  const bool stored = read_window_rect(&saved);
  POINT p = stored ? POINT{saved.left, saved.top} : centred(width, height);
  // The monitor is chosen from the saved rectangle, so a window left on a second screen comes back
  // there.
  const RECT monitor = monitor_near(stored ? saved : RECT{0, 0, 0, 0});
  // With a monitor from -1920 to 0, a width of 1296 and a saved left edge of -300, the limit is 0
  // - 1296 = -1296, so x becomes -1296 and the whole window is on that monitor.
  p.x = std::min(std::max(p.x, monitor.left), monitor.right - width);
  p.y = std::min(std::max(p.y, monitor.top), monitor.bottom - height);
  HWND window = CreateWindowExA(WS_EX_APPWINDOW, kMainWindowClass, MainWindowTitle(), kWindowedStyle, p.x,
                                p.y, width, height, nullptr, nullptr, nullptr, nullptr);
  if (!window) {
    // Without a display the reason is the display's, not a system error.
    if (!platform::win32::VideoFailure().empty())
      LogPrintf("CreateWindowEx: %s\n", platform::win32::VideoFailure().c_str());
    else
      log_last_error("CreateWindowEx");
    return nullptr;
  }
  // Set only now, so messages that arrive during CreateWindowExA are handled while g_MainWindow is
  // still null.
  g_MainWindow = window;
  WindowedStyle = 1;
  WindowDestroyed = 0;
  // The device draws into this window, and Teardown finds the window to destroy through this
  // field, as WM_DESTROY clears only g_MainWindow.
  PresentParameters.hDeviceWindow = window;
  InstallMenuBarText();
  // Mouse raw input reaches the window as WM_INPUT.
  platform::input::SetRawInputSink(platform::win32::RawInputToWindow, nullptr);
  // Ctrl+C and SIGTERM end the game without the close box's question, as a
  // confirmed quit does.
  platform::win32::SetQuitSignalMessage(kMsgCloseNow, 0);
  ShowWindow(window, SW_SHOW);
  return window;
}

// Gives the window the style, menu, place and size of a mode. PresentParameters.Windowed must
// already hold the new mode's value, because together with `mode` it decides between frame and no
// frame.
void ApplyWindowMode(int mode) {
  HWND window = g_MainWindow;
  if (!IsWindow(window)) return;
  const bool windowed = mode != kModeBorderless && PresentParameters.Windowed;
  WindowedStyle = windowed ? 1 : 0;
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(windowed ? kWindowedStyle : kFullScreenStyle));
  SetWindowLongA(window, GWL_EXSTYLE,
                 static_cast<LONG>(windowed ? WS_EX_APPWINDOW : WS_EX_APPWINDOW | WS_EX_TOPMOST));
  // The menu goes on before the size is worked out, and the TRUE given to AdjustWindowRectEx below
  // counts its height.
  SetMenu(window, windowed ? g_MainMenu : nullptr);
  RECT r{0, 0, ScreenWidth, ScreenHeight};
  if (windowed) {
    AdjustWindowRectEx(&r, kWindowedStyle, TRUE, WS_EX_APPWINDOW);
    const int width = r.right - r.left, height = r.bottom - r.top;
    RECT saved{};
    POINT p = read_window_rect(&saved) ? POINT{saved.left, saved.top} : centred(width, height);
    const RECT screen = primary_screen();
    // The outer max wins, so a window larger than the screen starts at 0 and keeps its title bar
    // in reach. On a 1920 wide screen a 1296 wide window saved at 900 moves to 1920 - 1296 = 624.
    p.x = std::max(0, std::min(p.x, static_cast<LONG>(screen.right - screen.left - width)));
    p.y = std::max(0, std::min(p.y, static_cast<LONG>(screen.bottom - screen.top - height)));
    r = {p.x, p.y, p.x + width, p.y + height};
  } else if (mode == kModeBorderless) {
    r = {0, 0, DesktopWidth, DesktopHeight};
  }
  // The first call changes only the topmost state; the second places the window and, with
  // SWP_FRAMECHANGED, makes the new style's frame take effect.
  SetWindowPos(window, windowed ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
  SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_FRAMECHANGED);
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
  if (MainWindowHooks.apply_display_settings) MainWindowHooks.apply_display_settings();
  // Borderless is placed once more after the window was shown and the display hook ran, so the
  // desktop rectangle is what stays.
  if (mode == kModeBorderless && !windowed)
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_FRAMECHANGED);
}

// Moves a framed window to its saved place, or to the centre, without changing its size. Unlike
// ApplyWindowMode it keeps to the monitor nearest the saved rectangle, so it runs after that
// function to bring the window back to a second screen.
void RestoreWindowPosition() {
  HWND window = g_MainWindow;
  RECT current{};
  if (!WindowedStyle || !GetWindowRect(window, &current)) return;
  const int width = current.right - current.left, height = current.bottom - current.top;
  RECT saved{};
  const bool stored = read_window_rect(&saved);
  const RECT monitor = monitor_near(stored ? saved : current);
  POINT p = stored ? POINT{saved.left, saved.top} : centred(width, height);
  // The left and top edges win when the window is larger than the monitor.
  p.x = std::max(monitor.left, std::min(p.x, static_cast<LONG>(monitor.right - width)));
  p.y = std::max(monitor.top, std::min(p.y, static_cast<LONG>(monitor.bottom - height)));
  SetWindowPos(window, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

// Stores the rectangle only while it is a real position: a minimised, hidden, full-screen or
// borderless window would overwrite the saved one with a useless place. Before the device is ready
// nothing is saved either.
void SaveWindowRect() {
  HWND window = g_MainWindow;
  RECT r{};
  if (!DeviceReady || !WindowedStyle || IsIconic(window) || !IsWindowVisible(window) ||
      !GetWindowRect(window, &r))
    return;
  write_window_rect(r);
}

// Changes the mode by setting the present parameters, refitting the window and resetting the
// device, in that order. False means the mode was not reached. `size_changed` may be null, and it
// is left untouched when the function gives up before the parameters change.
bool SwitchDisplayMode(int mode, bool* size_changed) {
  auto& h = MainWindowHooks;
  HWND window = g_MainWindow;
  const bool exclusive = ask(h.device_exists) && ask(h.device_exclusive);
  // Borderless is entered only from an exclusive device; from any other state the request becomes
  // a plain window.
  if (mode == kModeBorderless && !exclusive) mode = kModeWindow;
  // A menu bar that full_screen_mouse slid in is taken away first, which also ends the dialog
  // state it had switched on.
  if (exclusive && GetMenu(window)) {
    if (h.show_device_cursor) h.show_device_cursor(true);
    SetMenu(window, nullptr);
    DrawMenuBar(window);
    enable_dialog_box(false);
  }
  const movie_window_hooks_t& movie = MovieWindowHooks();
  // A playing movie is stopped before the device is reset, except on the way to borderless.
  if (ask(movie.playing) && mode != kModeBorderless) {
    enable_dialog_box(true);
    if (movie.stop) movie.stop();
    enable_dialog_box(false);
  }
  // These checks come before any parameter is changed, so giving up here leaves the present mode
  // described correctly.
  if (exclusive && !ask(h.device_can_window)) return false;
  if (ask(h.device_lost)) return false;
  // Input is let go for the switch and taken back through kMsgReacquireInput after it succeeds.
  if (h.acquire_keyboard_and_pad) h.acquire_keyboard_and_pad(false);
  const BOOL old_windowed = PresentParameters.Windowed;
  // Borderless counts as windowed for the device; only its style and size differ.
  PresentParameters.Windowed = mode != kModeFullScreen ? TRUE : FALSE;
  const UINT width = static_cast<UINT>(mode == kModeBorderless ? DesktopWidth : ScreenWidth);
  const UINT height = static_cast<UINT>(mode == kModeBorderless ? DesktopHeight : ScreenHeight);
  // Must be compared before the two fields below are overwritten.
  if (size_changed)
    *size_changed =
        width != PresentParameters.BackBufferWidth || height != PresentParameters.BackBufferHeight;
  PresentParameters.BackBufferWidth = width;
  PresentParameters.BackBufferHeight = height;
  ApplyWindowMode(mode);
  // Without a reset hook the switch counts as failed.
  const HRESULT hr = h.reset_device ? h.reset_device() : E_FAIL;
  if (FAILED(hr)) {
    PresentParameters.Windowed = old_windowed;
    // Records the direction that failed: 1 towards full screen or borderless, -1 towards the
    // window.
    PendingDisplaySwitch = mode != kModeWindow ? 1 : -1;
    return false;
  }
  RestoreWindowPosition();
  enable_dialog_box(true);
  enable_dialog_box(false);
  // A null window makes Windows repaint every window, as the switch may have disturbed them all.
  InvalidateRect(nullptr, nullptr, FALSE);
  if (ask(h.input_exists)) PostMessageA(window, kMsgReacquireInput, 0, 0);
  return true;
}

void ToggleDisplayMode() { SwitchDisplayMode(WindowedStyle ? kModeFullScreen : kModeWindow, nullptr); }

void CloseImeInput(HWND) {
  // Text comes through the desktop's input method into the text events; there
  // is no separate IME window to close here.
}

// Timer callback that repeats until the window is active: while it is not, the early return leaves
// the timer running for another try. After the devices are taken back the timer removes itself.
void ReacquireInputDevices(HWND window, UINT, UINT_PTR id, DWORD) {
  if (!WindowActive) return;
  auto& h = MainWindowHooks;
  if (h.acquire_keyboard_and_pad) h.acquire_keyboard_and_pad(true);
  if (h.refresh_mouse_buttons) h.refresh_mouse_buttons();
  KillTimer(window, id);
}

// Starts a text request and returns it at once; the dialog opens later, when the window handles
// the message. A request still in state 0 is moved to state 4 first, so its holder can tell that
// it was replaced. Null texts become empty ones.
std::shared_ptr<INPUTTEXTINFO> RequestTextInput(const char* text1, const char* text2) {
  if (CurrentTextInput && CurrentTextInput->state == 0) CurrentTextInput->state = 4;
  auto request = std::make_shared<INPUTTEXTINFO>();
  request->prompt = text1 ? text1 : "";
  request->text = text2 ? text2 : "";
  CurrentTextInput = request;
  // The address of the global is posted, not of the local pointer, which is gone by the time the
  // message is handled.
  PostMessageA(g_MainWindow, kMsgTextInput, 0, reinterpret_cast<LPARAM>(&CurrentTextInput));
  return request;
}

namespace {

// Activation change (1042): whether the window keeps running, the pause
// setting, frame suspension, music and input.
void change_activation(HWND window, bool active) {
  auto& h = MainWindowHooks;
  // Without a device nothing changes, so activation messages during start-up have no effect here.
  if (!ask(h.device_exists)) return;
  if (full_screen_style()) {
    if (active) {
      if (IsIconic(window)) ShowWindow(window, SW_SHOW);
    } else {
      // The disguise may choose how the window leaves the screen; no hook, or a 0 from it, means
      // minimise.
      const auto minimise = DisguiseHooks().minimise_command;
      const int command = minimise ? minimise() : 0;
      ShowWindow(window, command ? command : SW_SHOWMINIMIZED);
    }
  }
  // A framed window that loses activation keeps running if PauseInactive is 0 and it is not
  // minimised. Full screen and borderless stop whenever they lose it.
  const bool stays_active = active || (WindowedStyle && AppSettings.PauseInactive == 0 && !IsIconic(window));
  WindowActive = stays_active ? 1 : 0;
  // 1 is written only while the game runs on in the background, and 0 in both other cases: active
  // again, or stopped.
  WriteRegistryDword(!active && stays_active ? 1 : 0, "main", "SafetyPause");
  if (!stays_active)
    FrameSuspended = 1;
  else if (!disguise())
    FrameSuspended = 0;
  if (h.pause_music) h.pause_music(FrameSuspended != 0);
  if (ask(h.input_exists)) {
    if (h.set_acquire_all) h.set_acquire_all(stays_active);
    if (stays_active && h.refresh_mouse_buttons) h.refresh_mouse_buttons();
  }
}

// Closes without a question. The order matters: SaveWindowRect refuses a minimised or hidden
// window, so the window is restored and shown first, then saved, and only then hidden and
// destroyed.
void close_now(HWND window) {
  Quitting = 1;
  if (DeviceReady && WindowedStyle) {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    ShowWindow(window, SW_SHOWNA);
  }
  SaveWindowRect();
  ShowWindow(window, SW_HIDE);
  DestroyWindow(window);
}

// Sleeps on the window's thread. The stepped form rounds up to steps of 80 ms and stops early when
// another window comes to the front: 200 gives (200 + 79) / 80 = 3 steps, 240 ms.
void wait(WPARAM milliseconds, LPARAM stepped) {
  if (!stepped) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return;
  }
  for (WPARAM i = 0; i < (milliseconds + 79) / 80; ++i) {
    if (GetForegroundWindow() != g_MainWindow) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
  }
}

// Brings a framed window back to the exact picture size after a restore. The comparison also ends
// the chain: resizing can send WM_SIZE, which posts this message again, and then the sizes match.
void refit_window(HWND window) {
  if (!WindowedStyle) return;
  RECT r{0, 0, ScreenWidth, ScreenHeight};
  AdjustWindowRectEx(&r, kWindowedStyle, TRUE, WS_EX_APPWINDOW);
  RECT current{};
  GetWindowRect(window, &current);
  if (current.right - current.left != r.right - r.left || current.bottom - current.top != r.bottom - r.top)
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_FRAMECHANGED);
}

void text_input(HWND window, LPARAM holder) {
  auto* current = reinterpret_cast<std::shared_ptr<INPUTTEXTINFO>*>(holder);
  if (!current) return;
  // This copy keeps the request alive while the dialog is open, even if RequestTextInput replaces
  // the global meanwhile.
  std::shared_ptr<INPUTTEXTINFO> request = *current;
  if (!request) return;
  if (ScenarioHooks().text_input_dialog) {
    enable_dialog_box(true);
    ScenarioHooks().text_input_dialog(window, request.get());
    enable_dialog_box(false);
  } else {
    unavailable("text input dialog");
  }
}

// Shows the error box for a failed switch. The result 7 posts kMsgCloseNow instead of closing
// here, so the handler returns before the window is destroyed.
void switch_failed(HWND window, LPARAM to_window_failed) {
  auto& h = WindowCommandHooks;
  if (!h.display_switch_error) {
    unavailable("display switch error dialog");
    return;
  }
  enable_dialog_box(true);
  const INT_PTR result = h.display_switch_error(window, to_window_failed != 0);
  enable_dialog_box(false);
  if (result == 7) PostMessageA(window, kMsgCloseNow, 0, 0);
}

// Full screen: the bar slides in when the pointer touches the top edge and
// goes again when the pointer comes back into the picture.
void full_screen_mouse(HWND window, WPARAM keys, LPARAM position) {
  auto& h = MainWindowHooks;
  POINT p{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  ClientToScreen(window, &p);
  if (!GetMenu(window)) {
    // A held button keeps the bar away, so a drag that reaches the top edge does not open it.
    if (p.y == 0 && !(keys & (MK_LBUTTON | MK_RBUTTON))) {
      enable_dialog_box(true);
      if (h.show_device_cursor) h.show_device_cursor(false);
      SetMenu(window, g_MainMenu);
      DrawMenuBar(window);
      // One frame is drawn at once, so the picture is current under the new bar.
      if (h.run_frame) h.run_frame();
    }
  } else {
    // The bar lies outside the client area, so a WM_MOUSEMOVE while it is shown means that the
    // pointer has left it.
    if (h.show_device_cursor) h.show_device_cursor(true);
    SetMenu(window, nullptr);
    SetCursorPos(p.x, p.y);
    DrawMenuBar(window);
    enable_dialog_box(false);
  }
}

// Step 2 of the procedure. True with *result set when the message ends here.
bool pre_handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto& h = MainWindowHooks;
  switch (message) {
    case WM_SIZE:
      if (wparam == SIZE_RESTORED) {
        // Sent through the window, not called directly, so the disguise hook and the top process
        // see the activation change too. The refit is posted and runs after this resize is
        // finished.
        SendMessageA(window, kMsgActivation, 1, 0);
        PostMessageA(window, kMsgRefitWindow, 0, 0);
      } else if (wparam == SIZE_MINIMIZED) {
        SendMessageA(window, kMsgActivation, 0, 0);
      }
      return false;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_CLICKACTIVE) ClickActivation = 1;
      if ((LOWORD(wparam) == WA_ACTIVE || LOWORD(wparam) == WA_CLICKACTIVE) && !disguise())
        CloseImeInput(window);
      return false;
    case WM_ACTIVATEAPP:
      SendMessageA(window, kMsgActivation, wparam, 0);
      return false;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      if (info) {
        // Lifts the system's limit on window size, which would otherwise cut a frame that is
        // larger than the desktop.
        info->ptMaxSize = {2147483647, 2147483647};
        info->ptMaxTrackSize = {2147483647, 2147483647};
      }
      *result = 0;
      return true;
    }
    case WM_NCMOUSEMOVE:
      // Outside the client area the device's cursor is hidden and the system arrow takes over;
      // WM_MOUSEMOVE reverses this.
      if (ask(h.hardware_cursor)) {
        if (h.show_device_cursor) h.show_device_cursor(false);
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      }
      *result = 0;
      return true;
    case WM_INPUT:
      if (ask(h.input_exists) && h.raw_input) {
        const LRESULT r = h.raw_input(lparam);
        // A result of 0 means the hook did not take the input, and the message goes on.
        if (r) {
          *result = r;
          return true;
        }
      }
      return false;
    case WM_SYSCOMMAND: {
      // Windows uses the low four bits itself: 0xF012, a move begun with the mouse, becomes
      // 0xF010, SC_MOVE.
      const WPARAM command = wparam & ~WPARAM{0xF};
      if (command == SC_SCREENSAVE || command == SC_MONITORPOWER) {
        *result = 0;
        return true;
      }
      // A visible full-screen window refuses moving, sizing and the like; closing and the mouse's
      // use of the menu stay possible.
      if (full_screen_style() && IsWindowVisible(window) && !IsIconic(window) && command != SC_CLOSE &&
          command != SC_MOUSEMENU) {
        *result = 0;
        return true;
      }
      return false;
    }
    case WM_MOUSEMOVE:
      if (ask(h.cursor_table_visible)) {
        // The system pointer is hidden because the game draws its own cursor.
        SetCursor(nullptr);
        if (ask(h.hardware_cursor)) {
          if (h.show_device_cursor) h.show_device_cursor(true);
          POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
          // The device cursor is placed in screen coordinates, while the message gives client
          // ones.
          ClientToScreen(window, &p);
          if (h.move_device_cursor) h.move_device_cursor(p.x, p.y);
        }
      }
      if (full_screen_style()) full_screen_mouse(window, wparam, lparam);
      return false;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (ClickActivation) {
        ClickActivation = 0;
        refresh_mouse_buttons();
        *result = 0;
        return true;
      }
      return false;
    case WM_ENTERSIZEMOVE:
      // Frames stop while the user drags the window or its border; WM_EXITSIZEMOVE resumes them,
      // unless the disguise is active.
      FrameSuspended = 1;
      return false;
    case WM_EXITSIZEMOVE:
      if (!disguise()) FrameSuspended = 0;
      return false;
    case WM_IME_NOTIFY:
      if (wparam == IMN_OPENSTATUSWINDOW || wparam == IMN_SETOPENSTATUS)
        PostMessageA(window, kMsgCloseIme, 0, 0);
      return false;
    case kMsgRefitWindow:
      refit_window(window);
      return false;
    case kMsgMovieEvent:
      if (ask(MovieWindowHooks().playing) && MovieWindowHooks().events) MovieWindowHooks().events();
      return false;
    case kMsgReacquireInput:
      // A timer without a window is used, so Windows picks its id and passes it to
      // ReacquireInputDevices, which needs it to end the timer.
      if (ask(h.input_exists)) SetTimer(nullptr, 0, kReacquireTimerPeriod, ReacquireInputDevices);
      *result = 0;
      return true;
    case kMsgCloseIme:
      if (!disguise()) CloseImeInput(window);
      *result = 1;
      return true;
    case kMsgActivation:
      change_activation(window, wparam != 0);
      return false;
    default:
      return false;
  }
}

}  // namespace

// Offers each message to the disguise, pre_handle, the list menu and the top process in turn, and
// the first to take it ends the handling. The signs differ: the disguise and the process take a
// message by returning 0, the list menu by returning true.
LRESULT MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto& h = MainWindowHooks;
  const disguise_hooks_t& disguise_hooks = DisguiseHooks();
  if (disguise() && disguise_hooks.message && disguise_hooks.message(window, message, wparam, lparam) == 0)
    return 0;
  LRESULT result = 0;
  if (pre_handle(window, message, wparam, lparam, &result)) return result;
  const auto list_menu_message = ListMenuHooks().message;
  if (list_menu_message && list_menu_message(window, message, wparam, lparam)) return 0;
  if (CProcess* top = CProcess::Top())
    if (top->WindowMessage(window, message, wparam, lparam) == 0) return 0;
  switch (message) {
    case WM_DESTROY:
      WindowDestroyed = 1;
      Quitting = 1;
      AppClosing = 1;
      PostQuitMessage(0);
      // Only the current window clears the handle, so destroying some other window of this class
      // leaves it alone.
      if (window == g_MainWindow) g_MainWindow = nullptr;
      return DefWindowProcA(window, message, wparam, lparam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint and EndPaint run even when nothing is drawn: they mark the area as painted, and
      // without them Windows would send WM_PAINT again and again.
      HDC dc = BeginPaint(window, &paint);
      if (MainLoopRunning) {
        if (ask(MovieWindowHooks().playing)) {
          if (MovieWindowHooks().repaint) MovieWindowHooks().repaint(dc);
        } else if (h.run_frame) {
          h.run_frame();
        }
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_CLOSE: {
      // 1 ignores the close, 2 goes through the quit question, and other answers close at once.
      // Without the disguise it is 2.
      const int answer = disguise() && disguise_hooks.close_answer ? disguise_hooks.close_answer() : 2;
      if (answer == 1) return 0;
      if (answer == 2) {
        // The window is brought back into view first, so the question does not appear over a
        // hidden game.
        if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
        if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNA);
        if (SaveGameHooks().quit_and_notify)
          SaveGameHooks().quit_and_notify();
        else
          close_now(window);  // without the quit flow there is no question to ask
        return 0;
      }
      close_now(window);
      return 0;
    }
    case WM_KEYDOWN:
      // Pause toggles the suspension and drops a single step still pending.
      if (wparam == static_cast<WPARAM>(VK_PAUSE) && !disguise()) {
        SingleStep = 0;
        FrameSuspended = FrameSuspended ? 0 : 1;
        return 0;
      }
      // Space counts only while frames are suspended; otherwise it goes on as an ordinary key.
      if (wparam == static_cast<WPARAM>(VK_SPACE) && FrameSuspended && !disguise()) {
        SingleStep = 1;
        FrameSuspended = 0;
        return 0;
      }
      break;
    case WM_KEYUP:
      // Handled on release because Windows sends no key-down message for Print Screen. Shift is
      // tested first and wins over Ctrl.
      if (wparam == static_cast<WPARAM>(VK_SNAPSHOT)) {
        if (key_held(VK_SHIFT)) {
          if (ScenarioHooks().dump_script_state)
            ScenarioHooks().dump_script_state();
          else
            unavailable("scenario state dump");
          return 0;
        }
        PostMessageA(window, WM_COMMAND, key_held(VK_CONTROL) ? kCmdScreenshotUpload : kCmdScreenshot, 0);
      }
      break;
    case WM_CHAR:
      AppendTypedChar(static_cast<char>(wparam & 0xFF));
      return 0;
    case WM_COMMAND:
      return HandleMainWindowCommand(window, wparam, lparam);
    case WM_INITMENUPOPUP:
      PrepareMainMenuPopup(reinterpret_cast<HMENU>(wparam));
      return 0;
    case WM_ENTERMENULOOP:
      // Frames and input stop while a menu is open, so keys used in the menu do not reach the
      // game.
      FrameSuspended = 1;
      if (h.acquire_keyboard_and_pad) h.acquire_keyboard_and_pad(false);
      DrawMenuBar(window);
      return 0;
    case WM_EXITMENULOOP:
      if (!disguise()) FrameSuspended = 0;
      refresh_mouse_buttons();
      return 0;
    case kMsgCloseNow:
      close_now(window);
      return 0;
    case kMsgWait:
      wait(wparam, lparam);
      return 0;
    case kMsgSwitchFailed:
      switch_failed(window, lparam);
      return 0;
    case kMsgTextInput:
      text_input(window, lparam);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}
