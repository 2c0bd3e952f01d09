// The dialog shown when switching between the window and full screen failed
// (dialog 256): go on without switching, or quit.
#pragma once

#include "platform/dialog/dialog.h"

constexpr int IDC_DISPLAY_ERROR_TO_WINDOW = 1111;
constexpr int IDC_DISPLAY_ERROR_TO_FULL = 1069;
constexpr int IDC_DISPLAY_ERROR_HINT = 1112;
// The result that asks the caller to quit the game (IDOK and IDCANCEL go on).
constexpr int IDC_DISPLAY_ERROR_QUIT = 7;

// The creation parameter is non-zero when switching to the window failed and
// 0 when switching to full screen failed.
INT_PTR DisplayErrorDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR ShowDisplaySwitchError(HWND owner, bool to_window_failed);
