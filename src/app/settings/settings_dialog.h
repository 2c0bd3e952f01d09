// The settings dialog (resource 163): five pages on a tab control, one page
// window at a time, and what the pages share (tips, the reset question, the
// services they reach outside the shell).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/dialog/dialog.h"

// The commands that open the dialog on a page (menu and F7 to F11).
constexpr UINT kSettingsCommandSound = 41012;
constexpr UINT kSettingsCommandMessage = 41013;
constexpr UINT kSettingsCommandVoice = 41015;
constexpr UINT kSettingsCommandMisc = 41014;
constexpr UINT kSettingsCommandSystem = 41011;

// Message posted to the main window when the dialog has closed.
constexpr UINT kSettingsChangedMessage = WM_USER + 22;

// The page last shown (0 at process start; it survives the dialog).
extern int32_t SettingsPageIndex;
extern HWND SettingsCurrentPage;

// Dialog-box mode on, dialog 163 modally over the main window with
// `command` as creation parameter, dialog-box mode off, then 1046 posted.
void OpenSettingsDialog(UINT command);
INT_PTR SettingsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The page of a command as a child of the tab control; null for any other command.
HWND CreateSettingsPage(HWND tab, UINT command);

// What the pages reach outside the shell. Entries left null do nothing
// (predicates count as false), so the pages run headless; the defaults
// reach the main window, the frame and the sound layer.
struct settings_hooks_t {
  HWND (*main_window)();
  bool (*windowed_style)();
  HRESULT (*enable_dialog_box)(bool enable);
  BOOL (*post_main_window)(UINT message, WPARAM wparam, LPARAM lparam);
  void (*invalidate_main_window)();
  void (*run_frame)();  // one frame with the new texture filters
  // D3DCAPS9::TextureFilterCaps and MaxAnisotropy of the device; false without one.
  bool (*texture_filter_caps)(DWORD* caps, DWORD* max_anisotropy);
  // The scenario engine's message window and voices.
  void (*apply_message_window_alpha)();
  void (*take_message_font)();  // the message font record changed
  bool (*find_sample_voice)(int row, char* name, size_t size);
  // The screen scale min(W / 1280, H / 720) of the message text.
  float (*screen_scale)();
  // The clock of the speed sample (milliseconds).
  uint32_t (*now_ms)();
};
extern settings_hooks_t SettingsHooks;
settings_hooks_t DefaultSettingsHooks();

// A page's tooltip table entry.
struct page_tip_t {
  int id;
  const char* text;  // UTF-8 here; attached as code page 932
};
// Attaches each tip to its control; missing controls are skipped.
void AttachPageTips(HWND page, std::span<const page_tip_t> tips);
// The question of every page's reset button; true for Yes.
bool ConfirmPageReset(HWND page);
// A control's rectangle in its dialog's client coordinates (empty when missing).
RECT ControlClientRect(HWND dialog, int id);
// Code page 932 bytes of a UTF-8 literal.
std::string SettingsText(const char* utf8);
