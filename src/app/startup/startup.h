// The program's entry: start-up in its fixed order, the message and frame
// loop, and the teardown that every exit after the unclean-exit check goes
// through.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"
#include "platform/win32/window_class.h"

// Steps of start-up and teardown whose subsystems are filled in by the code
// that owns them. A null entry is skipped (logged at debug level); a null
// predicate or factory counts as success, so start-up goes on without it.
struct startup_hooks_t {
  // Start-up.
  INT_PTR (*unclean_exit_notice)();  // the notice dialog; IDCANCEL ends the program
  bool (*load_cursor_table)();
  bool (*run_update_check)();  // true: an update was started and the program ends
  INT_PTR (*run_launcher)();   // 2 (cancel, close) ends the program
  void (*load_message_font)();
  HWND (*create_main_window)();  // null: a second instance or a failure
  void (*apply_window_mode)(int mode);
  void (*restore_window_position)();
  bool (*start_gdiplus)();
  void (*set_default_menu_frame)();  // the older list menu's "frame.png"
  void (*set_list_menu_font_height)(int32_t height);
  void (*set_cursor_kind)(int32_t kind);
  void (*create_portrait_manager)();
  void (*init_save_system)();
  void (*reset_script_system)(int32_t first, int32_t second);
  void (*load_voice_switches)();
  void (*exec_start_script)(const char* path, const char* label);
  bool (*translate_accelerator)(MSG* message);  // accelerator table 104
  // Teardown.
  void (*reset_game)();  // scenario state and skinning workers; the process stack is emptied here
  void (*free_script_host)();
  void (*dispose_portrait_manager)();
  void (*release_mouse_cursor)();
  void (*release_fonts)();
  void (*shutdown_gdiplus)();
  // The main window when it is left after an early exit (it may be gone already).
  void (*destroy_main_window)(HWND window);
};
extern startup_hooks_t StartupHooks;

// Names of the hooks in declaration order, with whether each is set: which
// subsystems a build goes without.
struct startup_hook_state_t {
  const char* name;
  bool set;
};
size_t StartupHookStates(startup_hook_state_t* out, size_t capacity);

// The shell's registration, first in the entry's list of subsystems: resets
// its tables and fills them with the shell components that exist (launcher,
// main window, notice dialog, cursor ...).
void register_app();

// How a run ended.
enum class startup_result_t : int32_t {
  quit = 0,            // the message loop ended; "SafetyQuit" written as 0
  notice_cancelled,    // cancel in the unclean-exit notice: no teardown
  direct3d_failed,     // the Direct3D interface could not be made
  update_started,      // the update check started an update
  launcher_cancelled,  // cancel or close in the launcher
  no_main_window,      // the window could not be made (no display, or another copy's window exists)
  device_failed,       // the Direct3D device could not be made (after the error box)
  gdiplus_failed,      // the glyph renderer did not start
  second_instance,     // another copy runs: found before the log or the settings are touched
};
const char* StartupResultName(startup_result_t result);

// Everything from the first step to the end of the teardown. The exit code of
// the process is 0 for a normal end (quit, cancel, a second instance) and 1
// when a start-up step failed (no display to open the window on included).
startup_result_t RunProgram();
int ExitCodeFor(startup_result_t result);

// The Windows-style entry: RunProgram, always 0.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

// The teardown in its fixed order; every step tolerates objects that were
// never made.
void Teardown();

// Texts of start-up, in code page 932.
const char* ConnectNetworkQuestionText();
const char* ConnectNetworkQuestionCaption();
const char* DeviceFailedText();
const char* DeviceFailedCaption();
