// The shell's own hooks of the window procedure: the device, the frame, input
// and the cursor (MainWindowHooks), and what the shell's menu commands open
// (WindowCommandHooks). Start-up fills them with the shell's components;
// tests replace them to drive the window without a device. What other
// subsystems serve the window lives in their own tables under app/hooks/.
// A null entry is absent: predicates count as false, actions do nothing (a
// command whose piece is absent logs that it is not available).
#pragma once

#include <string>

#include "platform/base/win_types.h"
#include "platform/win32/window_class.h"

struct main_window_hooks_t {
  // Frames and dialog-box mode.
  void (*run_frame)();  // one frame with step 0
  HRESULT (*enable_dialog_box)(bool enable);
  // The device: exists, is in exclusive full screen, can render in a window,
  // is lost, reset with PresentParameters.
  bool (*device_exists)();
  bool (*device_exclusive)();
  bool (*device_can_window)();
  bool (*device_lost)();
  HRESULT (*reset_device)();
  void (*apply_display_settings)();
  // Input devices: exist; (un)acquire keyboard then pad; refresh the mouse
  // buttons; raw input; acquire or unacquire everything.
  bool (*input_exists)();
  HRESULT (*acquire_keyboard_and_pad)(bool acquire);
  void (*refresh_mouse_buttons)();
  LRESULT (*raw_input)(LPARAM packet);
  void (*set_acquire_all)(bool acquire);
  void (*pause_music)(bool pause);
  // Whether a key is held now (Shift and Ctrl with Print Screen).
  bool (*key_held)(int virtual_key);
  // The cursor.
  bool (*hardware_cursor)();
  bool (*cursor_table_visible)();  // table not empty and the image is not "*"
  void (*show_device_cursor)(bool show);
  void (*move_device_cursor)(int x, int y);
};
extern main_window_hooks_t MainWindowHooks;
// The hooks the shell fills.
main_window_hooks_t DefaultMainWindowHooks();

struct window_command_hooks_t {
  // Dialogs of the shell.
  void (*settings_dialog)(HWND owner, UINT command);
  void (*upload_dialog)(HWND owner, const wchar_t* path);
  INT_PTR (*about_dialog)(HWND owner);
  INT_PTR (*display_switch_error)(HWND owner, bool to_window_failed);
  void (*support_mail)(HWND owner);
  int (*message_box)(HWND owner, const char* text, const char* caption, UINT type);
  // Screenshots, the frame-rate overlay and sounds.
  bool (*save_screenshot)(wchar_t* path);
  void (*toggle_fps_overlay)();
  void (*play_system_sound)(const char* name);
  // Opening links and documents (ShellExecute).
  bool (*open_document)(const char* target);
  // The user folder's "ss" and the program's document folder.
  std::wstring (*screenshot_folder)();
  std::string (*document_path)(const char* name);
};
extern window_command_hooks_t WindowCommandHooks;
// The hooks the shell fills (the upload dialog is the start-up wiring's).
window_command_hooks_t DefaultWindowCommandHooks();
