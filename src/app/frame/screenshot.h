// Saving the scene as a picture file: the scene rectangle of the back buffer,
// in the format of the "CaptureFormat" setting, into the "ss" folder of the
// user folder or a path the caller gives.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

#include "platform/base/win_types.h"

// Wide characters of the path buffer SaveScreenshot fills.
constexpr size_t kScreenshotPathChars = 32768;

// ".bmp", ".jpg", ".png", ".dds" or ".dib" for formats 0, 1, 3, 4 and 6; "."
// for any other.
const wchar_t* CaptureExtension(DWORD format);

// "\YYMMDD_hhmmss" (two-digit year) appended to `folder`, without extension.
std::wstring ScreenshotPathFor(const wchar_t* folder, const std::tm& local_time);

// Saves the scene rectangle of render target 0 in the D3DX file format of the
// "CaptureFormat" setting (AppSettings), which also picks the extension. A buffer holding a path saves
// there (the extension of the format added when the path has none); an empty
// buffer or null saves under a new time-stamped name in "ss", and an empty
// buffer receives the full path. The folder is made when missing. False, with
// a logged reason, when anything fails; the file is replaced only once
// complete.
bool SaveScreenshot(wchar_t* path);

// The folder screenshots are saved in ("ss" of the user folder), made when
// missing, as the system's own path that the desktop can open; empty, with a
// logged reason, when there is no user folder or it cannot be made.
std::wstring ScreenshotFolder();
