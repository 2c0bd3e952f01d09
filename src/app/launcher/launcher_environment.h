// The launcher's environment page: screen mode, colour depth and resolution,
// drawing switches, the network switches and the game pad. Every change is
// stored at once; the display values take effect when the device is made.
#pragma once

#include "app/dialogs/dialog_helpers.h"
#include "platform/base/win_types.h"

constexpr int IDC_ENV_RESET_RESOLUTION = 1072;
constexpr int IDC_ENV_BEST_RESOLUTION = 1073;
constexpr int IDC_ENV_STANDARD = 1074;
constexpr int IDC_ENV_CONNECT = 1084;
constexpr int IDC_ENV_AUTO_UPDATE = 1085;
constexpr int IDC_ENV_USER_LABEL = 1086;
constexpr int IDC_ENV_USER = 1087;
constexpr int IDC_ENV_PASSWORD_LABEL = 1088;
constexpr int IDC_ENV_PASSWORD = 1089;
constexpr int IDC_ENV_CLEAR = 1090;
constexpr int IDC_ENV_LOGIN_TEST = 1091;
constexpr int IDC_ENV_RESET_PAGE = 1092;

INT_PTR EnvironmentPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// The font of the resolution list while the page is open.
const PageFontHolder& EnvironmentListFont();

// What a click on the update box runs: CheckForUpdate unless a test puts
// its own here (null puts it back). 1 means an update was started.
void SetEnvironmentUpdateCheck(int (*check)(HWND owner));

// Sets the network boxes from the in-memory switches; the rest of the group
// follows "ConnectNetwork".
void RefreshNetworkGroup(HWND page);

// The question before the page's reset and its caption (code page 932).
const char* EnvironmentResetQuestion();
const char* EnvironmentResetCaption();
