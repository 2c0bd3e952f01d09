// The program's main window: its creation, the three display modes (captioned
// window, exclusive full screen, borderless desktop-size window), the saved
// position, and MainWndProc with the commands of menu 102, accelerator table
// 104 and the program's private messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/window/main_window_hooks.h"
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
