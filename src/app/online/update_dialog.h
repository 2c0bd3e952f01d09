// The interactive update: the question, the download dialog (resource 249)
// with its worker thread, and starting the installer.
#pragma once

#include "platform/base/win_types.h"

constexpr int IDD_UPDATE_DOWNLOAD = 249;

// 1 when an update was downloaded, checked and its installer started (the
// caller then ends the program), else 0.
int CheckForUpdate(HWND owner);

// Procedure of dialog 249; the creation parameter is the caption (code page
// 932). Ends with 1 when every file arrived and matched, 3 otherwise.
INT_PTR DownloadDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Registers dialog 249's template.
void RegisterUpdateDialogTemplate();
