/*
 * Converts points between a window and the picture drawn scaled inside it. One shared record holds
 * the window, the rectangle shown and the picture's own size, and each new setting replaces the
 * last. Points pass through unchanged for other windows, or when the picture fills its own size at
 * the origin.
 */
#include "platform/win32/presented_picture.h"

namespace platform::win32 {
namespace {

struct presented_t {
  HWND window = nullptr;
  RECT shown{};
  int width = 0, height = 0;
};
presented_t g_picture;  // main thread only, as the window calls

bool scaled(HWND window) {
  const presented_t& p = g_picture;
  if (window == nullptr || window != p.window || p.width <= 0 || p.height <= 0) return false;
  return p.shown.left != 0 || p.shown.top != 0 || p.shown.right - p.shown.left != p.width ||
         p.shown.bottom - p.shown.top != p.height;
}

}  // namespace

void SetPresentedPicture(HWND window, const RECT& shown, int width, int height) {
  g_picture = {window, shown, width, height};
}

// With a 640 wide picture shown from x 240 at width 1440, window x 960 becomes (960 - 240) * 640 /
// 1440 = 320. Points outside the picture are not clamped.
POINT PictureFromWindow(HWND window, POINT point) {
  if (!scaled(window)) return point;
  const presented_t& p = g_picture;
  const LONG w = p.shown.right - p.shown.left, h = p.shown.bottom - p.shown.top;
  if (w <= 0 || h <= 0) return point;
  return {static_cast<LONG>((static_cast<int64_t>(point.x) - p.shown.left) * p.width / w),
          static_cast<LONG>((static_cast<int64_t>(point.y) - p.shown.top) * p.height / h)};
}

// The reverse: 240 + 320 * 1440 / 640 = 960. scaled() has already ruled out a zero divisor.
POINT WindowFromPicture(HWND window, POINT point) {
  if (!scaled(window)) return point;
  const presented_t& p = g_picture;
  const LONG w = p.shown.right - p.shown.left, h = p.shown.bottom - p.shown.top;
  return {static_cast<LONG>(p.shown.left + static_cast<int64_t>(point.x) * w / p.width),
          static_cast<LONG>(p.shown.top + static_cast<int64_t>(point.y) * h / p.height)};
}

HWND ScaledPictureWindow() { return scaled(g_picture.window) ? g_picture.window : nullptr; }

}  // namespace platform::win32
