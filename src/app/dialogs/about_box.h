// The about box (dialog 105), opened from the menu.
#pragma once

#include <string>

#include "platform/dialog/dialog.h"

constexpr int IDC_ABOUT_TEXT = 1000;
constexpr int IDC_ABOUT_ICON = 1001;

// Where the signed-in player's name comes from (code page 932; null: nobody
// is signed in). The online account fills it in; unset, no name is shown.
using about_nickname_source_t = const char* (*)();
void SetAboutNicknameSource(about_nickname_source_t source);

// The about text: the product description, its version and copyright, and,
// when a player is signed in, a line with the name.
std::wstring GetVersionText();

// Ends with 0 on OK or Esc.
INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR ShowAboutBox(HWND owner);
