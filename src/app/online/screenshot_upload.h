// The screenshot upload dialog (resource 251): shows the server's rules,
// takes a title and a spoiler flag, and posts the saved screenshot.
#pragma once

#include "platform/base/win_types.h"

constexpr int IDD_SCREENSHOT_UPLOAD = 251;

// Procedure of dialog 251; the creation parameter is the screenshot's path
// (a code page 932 text that must outlive the dialog).
INT_PTR ScreenshotUploadProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Runs dialog 251 for the screenshot at path, owned by owner.
INT_PTR RunScreenshotUpload(HWND owner, const char* path);
