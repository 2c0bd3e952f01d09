// The notice shown at start when the previous run did not end cleanly
// (dialog 144): start the game, end the program, or send a report.
#pragma once

#include <string>

#include "platform/dialog/dialog.h"

// Button ids of the notice besides IDOK (start) and IDCANCEL (leave).
constexpr int IDC_NOTICE_TEXT = 1064;
constexpr int IDC_NOTICE_SUPPORT_MAIL = 1063;
constexpr int IDC_NOTICE_MANUAL = 41034;

// The notice's last line (program text): where the log of the run that did
// not end cleanly was kept, or that it could not be kept.
std::string KeptLogNoticeLine();

INT_PTR NoticeDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Runs the notice modally without an owner; IDCANCEL means the program ends.
INT_PTR RunUncleanExitNotice();
