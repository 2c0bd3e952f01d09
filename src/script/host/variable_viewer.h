// The variable viewer: a modeless debugging window (dialog 114) beside the
// game listing the scenario's variables from "_variable.esc" with their
// current values, refreshed by WM_USER.
#pragma once

#include "platform/base/win_types.h"

constexpr int kVariableViewerDialog = 114;
constexpr int kVariableViewerList = 1002;

INT_PTR VariableViewerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Opens the viewer unless it is open; the scenario opens it only while the
// game runs in a window.
HWND OpenVariableViewer();
// The open viewer, or null.
HWND VariableViewerWindow();
// Sends the open viewer WM_USER.
void RefreshVariableViewer();
