// The other-settings page (resource 145): balloons, automatic cursor
// movement and image, screen disguise, texture filters, scenario effects,
// image reuse, pausing while inactive and the battle options.
#pragma once

#include <cstdint>

#include "platform/dialog/dialog.h"

// The page's own message: refresh label 1004 or 1007.
constexpr UINT kMiscRefreshLabel = WM_USER + 24;

// The cursor image in force when the cursor table was loaded at start-up
// (taken on first use when start-up did not record it).
extern int32_t StartupCursorImage;
void RememberStartupCursorImage();

// "EnableImageCache"'s default: 1 with at least 1 GiB of physical memory.
int32_t ImageCacheDefault();

INT_PTR MiscPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
