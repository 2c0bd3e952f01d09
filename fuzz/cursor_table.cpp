// Cursor table: "mainCursor.dat" bytes parsed, then the cursor built for
// every kind over a run of animation steps on a device side that only
// checks the rectangles it is given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/app_globals.h"
#include "app/cursor/cursor.h"

namespace {

HRESULT check(const RECT& r) {
  // A cell the layer hands out is never empty or inverted.
  if (r.right <= r.left || r.bottom <= r.top || r.left < 0 || r.top < 0) std::abort();
  return S_OK;
}

cursor_backend_t backend() {
  cursor_backend_t b{};
  b.device_exists = [] { return true; };
  b.has_source = [] { return true; };
  b.build_hardware = [](const RECT& r, int, int) { return check(r); };
  b.build_software = [](const RECT& r) { return check(r); };
  b.has_software = [] { return true; };
  b.pointer = [] { return POINT{5, 5}; };
  b.draw_software = [](int, int) {};
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCursorState();
  CursorBackend = backend();
  // The first byte picks the setting (negative values too) and the device path.
  AppSettings.CursorImage = size ? static_cast<int8_t>(data[0]) : 2;
  HWCursor = size && (data[0] & 1);
  LoadCursorTableFromBytes(data, size);
  for (int32_t kind : {0, 1, 2, 3, 4, 15, 16, -1, 1000}) {
    CursorKind = kind;
    for (double step : {0.0, 0.016, 0.5, 7.0, 1e9}) {
      UpdateMouseCursor(step);
      DrawSoftwareCursor();
    }
  }
  ResetCursorState();
  CursorBackend = cursor_backend_t{};
  return 0;
}
