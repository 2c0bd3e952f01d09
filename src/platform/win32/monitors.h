// Monitors: which one a rectangle lies on, and its full and work areas in
// screen coordinates.
#pragma once

#include "platform/base/win_rect.h"
#include "platform/base/win_types.h"

struct HMONITOR__;
using HMONITOR = HMONITOR__*;

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};

// The monitor with the largest overlap; without overlap, as `flags` says
// (the nearest by distance for MONITOR_DEFAULTTONEAREST). Null when no
// display is known.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);

namespace platform::win32 {

// Tests describe the monitors themselves; an empty list goes back to the
// displays SDL reports.
void SetMonitorsForTesting(const RECT* monitors, int count);

}  // namespace platform::win32
