// The launcher: the modal dialog shown after the settings are read and
// before the main window exists, with the news page and the environment
// page, whose start button waits until every archive's index is read.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"

constexpr UINT_PTR kLauncherStartTimer = 2;

// The page shown: 0 news, 1 environment.
extern int32_t LauncherPageIndex;

// The start-up step: IDOK starts the game, IDCANCEL ends the program. With
// no display to show it on, it starts by itself once the data is read.
INT_PTR RunLauncher();
// The modal dialog itself, without an owner.
INT_PTR ShowLauncherDialog();

INT_PTR LauncherProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Page 0 (news) or 1 (environment) inside the tab control.
HWND CreateLauncherPage(HWND tab, int32_t index, LPARAM init);
// Ends the launcher with a result (the environment page after starting an update).
void EndLauncher(INT_PTR result);

// What the start button waits for: ArchivesReady unless a test puts its own
// probe here (null puts it back).
void SetArchivesReadyProbe(bool (*probe)());

// Texts (code page 932).
const char* LauncherLoadingText();
const char* LauncherStartText();
const char* LauncherNoModeText();
