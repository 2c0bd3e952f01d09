// The notice shown at start when the previous run did not end cleanly
// (dialog 144): start the game, go back to the desktop, or send a report.
#pragma once

#include "platform/dialog/dialog.h"

// Button ids of the notice besides IDOK (start) and IDCANCEL (leave).
constexpr int IDC_NOTICE_TEXT = 1064;
constexpr int IDC_NOTICE_SUPPORT_MAIL = 1063;
constexpr int IDC_NOTICE_MANUAL = 41034;

INT_PTR NoticeDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Runs the notice modally without an owner; IDCANCEL means the program ends.
INT_PTR RunUncleanExitNotice();
