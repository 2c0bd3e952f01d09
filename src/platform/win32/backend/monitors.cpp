/*
 * Works out which display a rectangle belongs to and what bounds a display has. Both calls take a
 * fresh list, so a handle is a position in that list plus one and holds no display data itself. A
 * list set for tests replaces SDL's displays; with neither that nor SDL video the list is empty
 * and both calls fail.
 */
#include "platform/win32/monitors.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

std::vector<RECT>& test_monitors() {
  static std::vector<RECT> list;
  return list;
}

std::vector<RECT> monitors() {
  if (!test_monitors().empty()) return test_monitors();
  std::vector<RECT> list;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return list;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) == 0) list.push_back({r.x, r.y, r.x + r.w, r.y + r.h});
  }
  return list;
}

// Each side is checked on its own because two negative sides would multiply to a positive area.
// {0,0,100,100} and {60,50,200,200} share 40 by 50, so 2000.
int64_t overlap(const RECT& a, const RECT& b) {
  const int64_t w = std::min(a.right, b.right) - static_cast<int64_t>(std::max(a.left, b.left));
  const int64_t h = std::min(a.bottom, b.bottom) - static_cast<int64_t>(std::max(a.top, b.top));
  return w > 0 && h > 0 ? w * h : 0;
}

// Squared gap between the nearest edges, enough for comparing; an axis on which the two overlap
// adds 0. Gaps of 3 and 4 give 25.
int64_t distance(const RECT& a, const RECT& b) {
  const int64_t dx =
      std::max<int64_t>({0, static_cast<int64_t>(b.left) - a.right, static_cast<int64_t>(a.left) - b.right});
  const int64_t dy =
      std::max<int64_t>({0, static_cast<int64_t>(b.top) - a.bottom, static_cast<int64_t>(a.top) - b.bottom});
  return dx * dx + dy * dy;
}

// Handles are 1-based display numbers.
HMONITOR handle(size_t index) { return reinterpret_cast<HMONITOR>(index + 1); }

}  // namespace

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
  const std::vector<RECT> list = monitors();
  if (list.empty() || !rect) return nullptr;
  size_t best = 0;
  int64_t best_overlap = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const int64_t o = overlap(*rect, list[i]);
    // Strictly greater, so on equal overlap the display listed first wins.
    if (o > best_overlap) {
      best_overlap = o;
      best = i;
    }
  }
  if (best_overlap > 0) return handle(best);
  // The flags matter only for a rectangle that touches no display.
  if (flags == MONITOR_DEFAULTTONULL) return nullptr;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return handle(0);
  for (size_t i = 1; i < list.size(); ++i)
    if (distance(*rect, list[i]) < distance(*rect, list[best])) best = i;
  return handle(best);
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info) {
  const std::vector<RECT> list = monitors();
  const auto index = reinterpret_cast<uintptr_t>(monitor);
  if (!info || index == 0 || index > list.size()) return FALSE;
  info->rcMonitor = list[index - 1];
  // The full bounds stand as the work area unless SDL reports usable bounds below.
  info->rcWork = list[index - 1];
  if (test_monitors().empty() && SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(static_cast<int>(index - 1), &usable) == 0)
      info->rcWork = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
  }
  info->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

namespace platform::win32 {

void SetMonitorsForTesting(const RECT* monitors, int count) {
  // A count of zero or less empties the list, which brings SDL's displays back.
  test_monitors().assign(monitors, monitors + std::max(0, count));
}

}  // namespace platform::win32
