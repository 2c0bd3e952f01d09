// A stand-in for the launcher dialog until the real one exists: it takes the
// screen settings the launcher would leave and offers start or cancel. Without
// a display it starts at once.
#pragma once

#include "platform/win_types.h"

// Result of the launcher: IDOK starts the game, IDCANCEL (2) ends it.
INT_PTR RunLauncherStub();

// Reads "ScreenWidth", "ScreenHeight" (1280 x 720 when absent or not
// positive) and "Fullscreen" into the configured size and the present
// parameters, as the launcher leaves them.
void LoadLauncherScreenSettings();

// The question of the stand-in, in code page 932.
const char* LauncherStubText();
const char* LauncherStubCaption();
