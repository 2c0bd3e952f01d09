// GDI+ start-up and the caches the font code keeps on the main thread: GDI+
// fonts by LOGFONT, the scratch bitmap, outline metrics and fixed-pitch
// widths.
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/font/d3d_font_detail.h"
#include "platform/gdiplus/gdi.h"
#include "plib/clock.h"
#include "plib/log.h"

namespace d3d_font_detail {
namespace {

// Callers ask by LOGFONT or by size; a hit hands back what is stored, and a miss builds it through
// GDI or GDI+ and stores it. The caches own the handles, so callers borrow the pointers and must
// not delete them. Initialize has to run before GDI+ objects are asked for, and Shutdown frees the
// brushes and caches before it ends the GDI+ session. The lock covers start-up and shutdown, while
// the cache functions take no lock and so belong to one thread.
struct log_font_hash_t {
  size_t operator()(const LOGFONTA& lf) const { return LogFontHash(lf); }
};
struct log_font_equal_t {
  bool operator()(const LOGFONTA& a, const LOGFONTA& b) const { return SameLogFont(a, b); }
};

struct cached_font_t {
  GpFont* font = nullptr;
  double last_use = 0.0;
};

struct gdiplus_state_t {
  critical_section_t lock;
  // Zero means GDI+ is not running; Initialize and Shutdown both decide by it.
  ULONG_PTR token = 0;
  GpBrush* white = nullptr;
  GpBrush* black = nullptr;
};
// The function-local static is built on first use, so it does not depend on the order in which
// globals are constructed.
gdiplus_state_t& gdiplus_state() {
  static gdiplus_state_t state;
  return state;
}

// Main-thread caches.
std::unordered_map<LOGFONTA, cached_font_t, log_font_hash_t, log_font_equal_t> font_cache;
GpBitmap* scratch = nullptr;
GpGraphics* scratch_graphics = nullptr;
// The size allocated, which can be larger than the size last asked for.
int32_t scratch_width = 0, scratch_height = 0;
std::unordered_map<LOGFONTA, int32_t, log_font_hash_t, log_font_equal_t> fixed_widths;

// An empty buffer marks the slot as unused, and log_font counts only while the buffer is filled.
struct metrics_slot_t {
  LOGFONTA log_font{};
  std::vector<uint8_t> buffer;
};
metrics_slot_t metric_slots[2];
int32_t newest_slot = 0;

GpStringFormat* range_format = nullptr;

constexpr size_t kFontCacheLimit = 32;

// To GDI a positive lfHeight is a cell height and a negative one a character height. Taking the
// negative form makes 16 and -16 share one cache entry.
LOGFONTA character_height(const LOGFONTA& log_font) {
  LOGFONTA lf = log_font;
  if (lf.lfHeight > 0) lf.lfHeight = -lf.lfHeight;
  return lf;
}

// The graphics object draws on the bitmap, so it goes first. Zeroing the size makes the next
// request allocate again.
void drop_scratch() {
  if (scratch_graphics) GdipDeleteGraphics(scratch_graphics);
  if (scratch) GdipDisposeImage(scratch);
  scratch_graphics = nullptr;
  scratch = nullptr;
  scratch_width = scratch_height = 0;
}

}  // namespace

// A later call may evict and delete the returned font, so fetch it again rather than keep it. A
// failed creation returns null and stores nothing, so the next call tries again.
GpFont* CachedGdiplusFont(const LOGFONTA& log_font) {
  const LOGFONTA key = character_height(log_font);
  // The test runs before the insertion, so the map can reach 33 entries; the next call then
  // removes the one unused for longest.
  if (font_cache.size() > kFontCacheLimit) {
    auto oldest = font_cache.begin();
    for (auto it = font_cache.begin(); it != font_cache.end(); ++it)
      if (it->second.last_use < oldest->second.last_use) oldest = it;
    GdipDeleteFont(oldest->second.font);
    font_cache.erase(oldest);
  }
  auto it = font_cache.find(key);
  if (it == font_cache.end()) {
    HWND window = g_D3DApp ? g_D3DApp->main_window : nullptr;
    HDC dc = GetDC(window);
    GpFont* font = nullptr;
    GpStatus status = GdipCreateFontFromLogfontA(dc, &key, &font);
    ReleaseDC(window, dc);
    if (status != Ok) return nullptr;
    it = font_cache.emplace(key, cached_font_t{font, 0.0}).first;
  }
  it->second.last_use = GetMonotonicTime();
  return it->second.font;
}

size_t GdiplusFontCacheSize() { return font_cache.size(); }

// The result points into a slot. A miss overwrites the older of the two slots, so a pointer
// survives one further miss and is lost at the second.
const OUTLINETEXTMETRICA* OutlineMetrics(const LOGFONTA& log_font) {
  const LOGFONTA key = character_height(log_font);
  for (int i = 0; i < 2; ++i) {
    const metrics_slot_t& slot = metric_slots[(newest_slot + i) % 2];
    if (!slot.buffer.empty() && SameLogFont(slot.log_font, key))
      return reinterpret_cast<const OUTLINETEXTMETRICA*>(slot.buffer.data());
  }
  HWND window = g_D3DApp ? g_D3DApp->main_window : nullptr;
  HDC dc = GetDC(window);
  HFONT font = CreateFontIndirectA(&key);
  const OUTLINETEXTMETRICA* result = nullptr;
  if (dc && font) {
    HGDIOBJ previous = SelectObject(dc, font);
    // With no buffer the call returns the size needed, or zero for a font without outlines, which
    // leaves the result null and the slots untouched.
    const UINT size = GetOutlineTextMetricsA(dc, 0, nullptr);
    if (size >= sizeof(OUTLINETEXTMETRICA)) {
      newest_slot = 1 - newest_slot;
      metrics_slot_t& slot = metric_slots[newest_slot];
      // 4-byte words keep the record aligned.
      slot.buffer.assign((size + 3) & ~3u, 0);
      if (GetOutlineTextMetricsA(dc, size, reinterpret_cast<OUTLINETEXTMETRICA*>(slot.buffer.data())) != 0) {
        slot.log_font = key;
        result = reinterpret_cast<const OUTLINETEXTMETRICA*>(slot.buffer.data());
      } else {
        // Emptying the slot keeps its old log_font from matching a buffer that was never filled.
        slot.buffer.clear();
      }
    }
    // GDI cannot properly delete a font that is still selected into a device context, so the
    // previous one goes back first.
    if (previous) SelectObject(dc, previous);
  }
  if (font) DeleteObject(font);
  if (dc) ReleaseDC(window, dc);
  return result;
}

// Returns 0 for a proportional font and also on failure. Both answers are stored, so neither is
// worked out again until the caches are dropped.
int32_t FixedPitchWidth(const LOGFONTA& log_font) {
  auto it = fixed_widths.find(log_font);
  if (it != fixed_widths.end()) return it->second;
  int32_t width = 0;
  HWND window = g_D3DApp ? g_D3DApp->main_window : nullptr;
  HDC dc = GetDC(window);
  HFONT font = CreateFontIndirectA(&log_font);
  if (dc && font) {
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICA tm{};
    // One unit of difference still counts as fixed pitch: maximum 9 and average 8 give 8, while 16
    // and 8 give 0.
    if (GetTextMetricsA(dc, &tm) && std::abs(tm.tmMaxCharWidth - tm.tmAveCharWidth) <= 1)
      width = tm.tmAveCharWidth;
    if (previous) SelectObject(dc, previous);
  }
  if (font) DeleteObject(font);
  if (dc) ReleaseDC(window, dc);
  fixed_widths.emplace(log_font, width);
  return width;
}

// The one bitmap is shared by its users and keeps earlier drawing, so a caller must fill its area
// before drawing.
GpBitmap* ScratchBitmap(int32_t width, int32_t height, GpGraphics** graphics) {
  if (!scratch || scratch_width < width || scratch_height < height) {
    drop_scratch();
    // Slack and a minimum of 256 save reallocations: width 301 is rounded to 304 and becomes 336,
    // while 100 becomes 256.
    const int32_t w = std::max(((width + 3) & ~3) + 32, 256);
    const int32_t h = std::max(height + 32, 256);
    if (GdipCreateBitmapFromScan0(w, h, 0, PixelFormat16bppRGB565, nullptr, &scratch) != Ok) {
      scratch = nullptr;
      return nullptr;
    }
    if (GdipGetImageGraphicsContext(scratch, &scratch_graphics) != Ok) {
      drop_scratch();
      return nullptr;
    }
    GdipSetPageUnit(scratch_graphics, UnitPixel);
    GdipSetPageScale(scratch_graphics, 1.0f);
    scratch_width = w;
    scratch_height = h;
  }
  *graphics = scratch_graphics;
  return scratch;
}

GpStringFormat* CharacterRangeFormat() {
  if (!range_format && GdipCreateStringFormat(0, 0x400, &range_format) == Ok) {
    // The range covers the first character, so text is measured one character at a time.
    const CharacterRange range{0, 1};
    GdipSetStringFormatMeasurableCharacterRanges(range_format, 1, &range);
  }
  return range_format;
}

GpBrush* WhiteBrush() { return gdiplus_state().white; }
GpBrush* BlackBrush() { return gdiplus_state().black; }

void DropGdiplusCaches() {
  for (auto& entry : font_cache) GdipDeleteFont(entry.second.font);
  font_cache.clear();
  drop_scratch();
  if (range_format) GdipDeleteStringFormat(range_format);
  range_format = nullptr;
  fixed_widths.clear();
  for (metrics_slot_t& slot : metric_slots) slot.buffer.clear();
}

}  // namespace d3d_font_detail

namespace GDIPLUS {

// Returns true only for the call that starts GDI+; false means either a failure or that it was
// already running.
bool Initialize() {
  auto& state = d3d_font_detail::gdiplus_state();
  critical_section_t::scoped_t guard(state.lock);
  if (state.token != 0) return false;
  GdiplusStartupInput input;
  GpStatus status = GdiplusStartup(&state.token, &input, nullptr);
  if (status != Ok) {
    state.token = 0;
    LogPrintf("%s: %s", "GDIPLUS::Initialize", GdiplusStatusName(status));
    return false;
  }
  GdipCreateSolidFill(0xFFFFFFFFu, &state.white);
  GdipCreateSolidFill(0xFF000000u, &state.black);
  return true;
}

void Shutdown() {
  auto& state = d3d_font_detail::gdiplus_state();
  critical_section_t::scoped_t guard(state.lock);
  if (state.white) GdipDeleteBrush(state.white);
  if (state.black) GdipDeleteBrush(state.black);
  state.white = state.black = nullptr;
  // The cached fonts, bitmap and string format are GDI+ objects, so they must be deleted while the
  // session is still up.
  d3d_font_detail::DropGdiplusCaches();
  if (state.token != 0) GdiplusShutdown(state.token);
  state.token = 0;
}

}  // namespace GDIPLUS
