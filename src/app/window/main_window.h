// The program's main window: its creation, the three display modes (captioned
// window, exclusive full screen, borderless desktop-size window), the saved
// position, and MainWndProc with the commands of menu 102, accelerator table
// 104 and the program's private messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/win_types.h"
#include "platform/win32/menus.h"
#include "platform/win32/window_class.h"

// Private messages of the main window.
constexpr UINT kMsgCloseNow = 1034;
constexpr UINT kMsgWait = 1036;
constexpr UINT kMsgRefitWindow = 1040;
constexpr UINT kMsgActivation = 1042;
constexpr UINT kMsgSwitchFailed = 1043;
constexpr UINT kMsgReacquireInput = 1044;
constexpr UINT kMsgCloseIme = 1045;
constexpr UINT kMsgBattleTextVisible = 1046;
constexpr UINT kMsgTextInput = 1047;
constexpr UINT kMsgMovieEvent = 1115;

// Resources.
constexpr int kMainMenuResource = 102;
constexpr int kMainAcceleratorResource = 104;
constexpr int kMainIconResource = 197;

// Commands of menu 102 and table 104.
enum : WORD {
  kCmdToggleBattleText = 1159,
  kCmdLoadFirst = 40200,
  kCmdLoadLast = 40310,
  kCmdSaveFirst = 40400,
  kCmdSaveLast = 40510,
  kCmdQuickLoad = 41000,
  kCmdQuickSave = 41001,
  kCmdReturnToTitle = 41002,
  kCmdExit = 41003,
  kCmdToggleFullScreen = 41004,
  kCmdScreenshot = 41005,
  kCmdScreenshotUpload = 41006,
  kCmdCaptureJpeg = 41007,
  kCmdCapturePng = 41008,
  kCmdCaptureBmp = 41009,
  kCmdOpenScreenshotFolder = 41010,
  kCmdSettingsFirst = 41011,
  kCmdSettings = 41012,
  kCmdSettingsLast = 41015,
  kCmdToggleFpsOverlay = 41016,
  kCmdSkipMode = 41021,
  kCmdAutoMode = 41022,
  kCmdBacklog = 41023,
  kCmdSystemMenu = 41024,
  kCmdMakerSite = 41025,
  kCmdProductSite = 41026,
  kCmdAppendSite = 41027,
  kCmdOnlineShop = 41029,
  kCmdSupportMail = 41032,
  kCmdDisguise = 41033,
  kCmdManual = 41034,
  kCmdAbout = 41035,
  kCmdUndoDisguise = 41038,
  kCmdRestartNow = 41047,
  kCmdDownloadShop = 41048,
  kCmdDownloadShopA = 41052,
  kCmdDownloadShopB = 41054,
};

// Display modes.
constexpr int kModeWindow = 0;
constexpr int kModeFullScreen = 1;
constexpr int kModeBorderless = 2;

constexpr DWORD kWindowedStyle = 0x00CA0000;    // WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX
constexpr DWORD kFullScreenStyle = 0x91000000;  // WS_POPUP | WS_VISIBLE | WS_MAXIMIZE

// The text-input request of the script function "_input_text", shared by the
// script, the window and the dialog that answers it.
struct INPUTTEXTINFO {
  std::string prompt;
  std::string text;  // the default text, then the entered one
  int32_t limit = 2147483647;
  int32_t state = 0;  // 0 made, 2 shown, 4 replaced by a newer request before it was shown
  bool confirmed = false;
};

// Main-thread state of the window.
extern HWND g_MainWindow;
extern HMENU g_MainMenu;
extern int32_t WindowedStyle;
extern int32_t ClickActivation;
extern int32_t WindowDestroyed;
// The current text-input request (the holder 1047 points at).
extern std::shared_ptr<INPUTTEXTINFO> CurrentTextInput;

// What the window procedure needs from subsystems that may not exist yet. A
// null entry is absent: predicates count as false, actions do nothing (a
// command whose piece is absent logs that it is not available).
struct main_window_hooks_t {
  // The screen disguise: offered every message first while active (0 = swallowed).
  bool (*disguise_active)();
  LRESULT (*disguise_message)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  bool (*disguise_possible)();
  void (*toggle_disguise)();
  int (*disguise_close_answer)();      // WM_CLOSE: 1 ignore, 2 ask (also when absent), else close
  int (*disguise_minimise_command)();  // ShowWindow command for minimising; 0 none
  void (*quit_and_notify)();
  void (*restart_and_notify)();
  // The save system.
  bool (*save_load_by_command)(UINT command, int ask, int notice);  // false: names no item
  bool (*quick_save_exists)();
  // No game is running that a save could hold (the title, the staff roll).
  bool (*nothing_to_save)();
  void (*refresh_save_item_texts)(HMENU menu);
  bool (*toggle_system_menu)();
  bool (*system_menu_can_open)();
  bool (*toplevel_menu_open)();
  bool (*system_message_box_open)();
  bool (*quit_box_open)();
  // The older list menu: true when it handled the message.
  bool (*list_menu_message)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The scenario host.
  bool (*system_flag)(int flag);
  void (*dump_script_state)();
  void (*toggle_skip_mode)();
  void (*toggle_auto_mode)();
  bool (*skip_mode_on)();
  bool (*auto_mode_on)();
  bool (*skip_mode_allowed)();
  bool (*auto_mode_allowed)();
  void (*open_backlog)();
  bool (*backlog_can_open)();
  void (*restart_game)();
  INT_PTR (*text_input_dialog)(HWND owner, INPUTTEXTINFO* request);
  // Dialogs of the shell and later pieces.
  void (*settings_dialog)(HWND owner, UINT command);
  void (*upload_dialog)(HWND owner, const wchar_t* path);
  bool (*uploads_allowed)();  // "ConnectNetwork", a stored account and script flag 13
  INT_PTR (*about_dialog)(HWND owner);
  INT_PTR (*display_switch_error)(HWND owner, bool to_window_failed);
  void (*support_mail)(HWND owner);
  int (*message_box)(HWND owner, const char* text, const char* caption, UINT type);
  // Movies.
  bool (*movie_playing)();
  void (*movie_stop)();
  void (*movie_repaint)(HDC dc);
  void (*movie_events)();
  // Frames and dialog-box mode.
  void (*run_frame)();  // one frame with step 0
  HRESULT (*enable_dialog_box)(bool enable);
  // Screenshots, the frame-rate overlay and sounds.
  bool (*save_screenshot)(wchar_t* path);
  void (*toggle_fps_overlay)();
  void (*play_system_sound)(const char* name);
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
  // The cursor.
  bool (*hardware_cursor)();
  bool (*cursor_table_visible)();  // table not empty and the image is not "*"
  void (*show_device_cursor)(bool show);
  void (*move_device_cursor)(int x, int y);
  // Whether a key is held now (Shift and Ctrl with Print Screen).
  bool (*key_held)(int virtual_key);
  // Settings written by the window.
  void (*write_setting)(const char* name, DWORD value, DWORD default_value);
  // Opening links and documents (ShellExecute).
  bool (*open_document)(const char* target);
  // The user folder's "ss" and the program's document folder.
  std::wstring (*screenshot_folder)();
  std::string (*document_path)(const char* name);
};
extern main_window_hooks_t MainWindowHooks;
// The hooks every existing subsystem fills.
main_window_hooks_t DefaultMainWindowHooks();

// Registers menu 102 and accelerator table 104 as resources (idempotent).
void RegisterMainWindowResources();

HWND CreateMainWindow();
void ApplyWindowMode(int mode);
void RestoreWindowPosition();
void SaveWindowRect();
bool SwitchDisplayMode(int mode, bool* size_changed);
void ToggleDisplayMode();
void CloseImeInput(HWND window);
void ReacquireInputDevices(HWND window, UINT message, UINT_PTR id, DWORD time);
std::shared_ptr<INPUTTEXTINFO> RequestTextInput(const char* text1, const char* text2);
// Opens a page: 0 the given address (http and https only, or a document of
// the program's own folder), 1-8 the maker's and shops' pages; other
// indices do nothing. False when nothing was opened.
bool OpenWebLink(int index, const char* text);
LRESULT MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The text of the executable's file description (the window title).
const char* MainWindowTitle();
constexpr const char* kMainWindowClass = "ostrawen_9";

// Draws the menu bar's texts with the program's glyph renderer (the font is
// made when the bar is first laid out). CreateMainWindow installs it.
void InstallMenuBarText();

// Puts the window state back (tests).
void ResetMainWindowState();
