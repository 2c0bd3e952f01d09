/*
 * Implements a small part of GDI in memory: contexts, fonts and 32-bit bitmaps are heap objects
 * whose addresses serve as handles, and two sets of live addresses tell which handles were made
 * here. Text goes from the context's selected font through dc_font, which sizes it on first use,
 * to the font engine, whose coverage callback blends into the selected bitmap. Measuring works
 * with a context alone, while ExtTextOutW needs a bitmap selected first. Colour and background
 * calls on contexts made elsewhere go to the registered foreign calls. The sets and cached sizes
 * are shared without a lock, so the calls belong on one thread.
 */
#include "platform/gdiplus/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/base/text_codec.h"
#include "platform/gdiplus/backend/font_engine.h"
#include "platform/gdiplus/backend/foreign_dc.h"

struct HDC__ {
  // Font and bitmap are borrowed: releasing the context does not free them, DeleteObject does.
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;
  COLORREF text = 0;
  COLORREF background = 0xFFFFFF;
  int mode = OPAQUE;
};

// A font (its LOGFONT, sized on first use) or a 32-bit DIB section.
struct HGDIOBJ__ {
  enum class kind_t { font, bitmap } kind = kind_t::font;
  LOGFONTA log_font{};
  // Empty until dc_font needs it. The LOGFONT is not changed after creation, so the cached size
  // never goes stale.
  std::optional<platform::gdiplus::sized_font_t> sized;
  LONG width = 0, height = 0;
  bool top_down = false;
  // Must not be resized after creation, because CreateDIBSection has given its address to the
  // caller.
  std::vector<uint32_t> pixels;
};

namespace {

// Handles made here. Other layers hand out device contexts of their own
// (painting); those count as contexts without a selected font.
std::unordered_set<const HDC__*> live_dcs;
std::unordered_set<const HGDIOBJ__*> live_fonts;  // fonts and bitmaps

// Looks the address up without reading through it, so a context from another layer can be tested
// too.
bool known(HDC dc) { return dc && live_dcs.count(dc) != 0; }
bool known_object(HGDIOBJ object) { return object && live_fonts.count(object) != 0; }

platform::gdiplus::foreign_dc_calls_t& foreign_calls() {
  // Built on first use, so another layer may register during static initialisation. Until then
  // every call is null.
  static platform::gdiplus::foreign_dc_calls_t calls;
  return calls;
}

// The font a DC without a selected font uses.
LOGFONTA default_log_font() {
  LOGFONTA lf{};
  lf.lfHeight = -16;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  return lf;
}

bool fill_text_metrics(const LOGFONTA& lf, const platform::gdiplus::sized_font_t& font, TEXTMETRICA* tm) {
  *tm = {};
  // Ascent and descent are rounded apart and then added, so the height is always their exact sum:
  // 13.6 and 2.6 give 14 + 3 = 17, where rounding 16.2 would give 16. GetTextExtentPoint32W rounds
  // the same way, so both report one height.
  tm->tmAscent = static_cast<LONG>(std::lround(font.ascent));
  tm->tmDescent = static_cast<LONG>(std::lround(font.descent));
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  // What the cell has beyond the em: a height of 17 with an em of 16 leaves 1. A face whose cell
  // is smaller than its em gets 0.
  tm->tmInternalLeading = tm->tmHeight - static_cast<LONG>(std::lround(font.em));
  if (tm->tmInternalLeading < 0) tm->tmInternalLeading = 0;
  float x = platform::gdiplus::glyph_advance(font, U'x', true);
  // The advance of "x" serves as the average width; a face without one takes half the em, so 8 at
  // an em of 16.
  tm->tmAveCharWidth = static_cast<LONG>(std::lround(x > 0.0f ? x : font.em / 2.0f));
  tm->tmMaxCharWidth = font.max_advance;
  tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  tm->tmDigitizedAspectX = 96;
  tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = lf.lfItalic;
  tm->tmUnderlined = lf.lfUnderline;
  tm->tmStruckOut = lf.lfStrikeOut;
  // The low bit set means variable pitch.
  tm->tmPitchAndFamily = static_cast<BYTE>(TMPF_VECTOR | TMPF_TRUETYPE |
                                           (font.fixed_pitch ? FF_MODERN : (FF_SWISS | TMPF_FIXED_PITCH)));
  // Echoes the charset that was asked for; nothing is read from the face.
  tm->tmCharSet = lf.lfCharSet;
  return true;
}

// The result refers either to the font object or to the caller's `fallback`, so `fallback` must
// live as long as the result is used. Contexts from other layers get the default font.
const LOGFONTA& selected(HDC dc, LOGFONTA* fallback) {
  if (known(dc) && dc->font) return dc->font->log_font;
  *fallback = default_log_font();
  return *fallback;
}

}  // namespace

HDC GetDC(HWND) {
  HDC dc = new HDC__;
  live_dcs.insert(dc);
  return dc;
}

int ReleaseDC(HWND, HDC dc) {
  // A second release of the same handle finds it gone from the set and returns 0 instead of
  // deleting twice.
  if (!known(dc)) return 0;
  live_dcs.erase(dc);
  delete dc;
  return 1;
}

HDC CreateCompatibleDC(HDC) { return GetDC(nullptr); }

BOOL DeleteDC(HDC dc) { return ReleaseDC(nullptr, dc) ? TRUE : FALSE; }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!known(dc) || !known_object(object)) return nullptr;
  // The object's kind picks the slot, so a font and a bitmap are selected independently. The first
  // selection of a kind returns null, as a new context holds no stock object.
  HGDIOBJ& slot = object->kind == HGDIOBJ__::kind_t::font ? dc->font : dc->bitmap;
  HGDIOBJ previous = slot;
  slot = object;
  return previous;
}

HFONT CreateFontIndirectA(const LOGFONTA* log_font) {
  if (!log_font) return nullptr;
  HFONT font = new HGDIOBJ__;
  font->log_font = *log_font;
  live_fonts.insert(font);
  return font;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared before the checks, so a refused request leaves the caller with null.
  if (bits) *bits = nullptr;
  if (!info || !bits || section || usage != DIB_RGB_COLORS) return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  constexpr LONG kMaxSide = 32768;
  // The height range also keeps std::abs below defined, since the most negative LONG has no
  // positive counterpart.
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biBitCount != 32 || header.biCompression != BI_RGB ||
      header.biPlanes != 1 || header.biWidth <= 0 || header.biWidth > kMaxSide || header.biHeight == 0 ||
      header.biHeight < -kMaxSide || header.biHeight > kMaxSide)
    return nullptr;
  HBITMAP bitmap = new HGDIOBJ__;
  bitmap->kind = HGDIOBJ__::kind_t::bitmap;
  bitmap->width = header.biWidth;
  bitmap->height = std::abs(header.biHeight);
  // A negative height means the first row in memory is the top one; a positive height stores the
  // bottom row first.
  bitmap->top_down = header.biHeight < 0;
  bitmap->pixels.assign(static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height), 0);
  // Bitmaps share the set with fonts, which is how SelectObject and DeleteObject recognise them.
  live_fonts.insert(bitmap);
  *bits = bitmap->pixels.data();
  return bitmap;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!known_object(object)) return FALSE;
  // A font still selected into a context leaves it; a selected bitmap stays.
  for (const HDC__* dc : live_dcs) {
    if (dc->bitmap == object) return FALSE;
    // Without this the context would keep a dangling pointer; with null, dc_font falls back to the
    // default font. The cast is allowed because GetDC creates the contexts as non-const objects.
    if (dc->font == object) const_cast<HDC__*>(dc)->font = nullptr;
  }
  live_fonts.erase(object);
  delete object;
  return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  if (known(dc)) return std::exchange(dc->text, color);
  const auto call = foreign_calls().set_text_color;
  // 0 is returned for a null context or when nothing is registered, which a caller cannot tell
  // from black.
  return dc && call ? call(dc, color) : 0;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  if (known(dc)) return std::exchange(dc->background, color);
  const auto call = foreign_calls().set_bk_color;
  return dc && call ? call(dc, color) : 0;
}

int SetBkMode(HDC dc, int mode) {
  if (known(dc)) {
    // An unknown mode leaves the stored one alone and returns 0, which is neither valid mode.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return std::exchange(dc->mode, mode);
  }
  const auto call = foreign_calls().set_bk_mode;
  return dc && call ? call(dc, mode) : 0;
}

namespace {

// The selected font at its size, made once per font object.
const platform::gdiplus::sized_font_t* dc_font(HDC dc) {
  // Reads through the handle, so callers must have checked it with known() first.
  if (dc->font) {
    if (!dc->font->sized) {
      platform::gdiplus::sized_font_t font;
      // A failure is not stored, so the next call tries this font again.
      if (!platform::gdiplus::make_sized_font(dc->font->log_font, &font)) return nullptr;
      dc->font->sized = font;
    }
    return &*dc->font->sized;
  }
  static platform::gdiplus::sized_font_t fallback;
  // Sized once for the whole process, and here a failure is remembered too.
  static const bool made = platform::gdiplus::make_sized_font(default_log_font(), &fallback);
  return made ? &fallback : nullptr;
}

uint32_t pixel_of(COLORREF color) {
  // COLORREF keeps red in the low byte and the pixels keep it in the third, so red and blue trade
  // places: 0x00112233 becomes 0x00332211.
  return (color & 0xFFu) << 16 | (color & 0xFF00u) | (color >> 16 & 0xFFu);
}

struct text_target_t {
  HGDIOBJ__* bitmap;
  // Must lie inside the bitmap, since plot_text tests against this rectangle alone before writing.
  RECT clip;
  uint32_t color;  // 0x00RRGGBB
};

uint32_t& pixel_at(HGDIOBJ__* bitmap, int x, int y) {
  // In a bottom-up bitmap of height 10, y = 0 is stored in row 9. Neither coordinate is checked
  // here.
  const LONG row = bitmap->top_down ? y : bitmap->height - 1 - y;
  return bitmap
      ->pixels[static_cast<size_t>(row) * static_cast<size_t>(bitmap->width) + static_cast<size_t>(x)];
}

// Blends the text colour over the pixel by the glyph's coverage.
void plot_text(void* context, int x, int y, int coverage) {
  auto* t = static_cast<text_target_t*>(context);
  if (x < t->clip.left || y < t->clip.top || x >= t->clip.right || y >= t->clip.bottom || coverage <= 0)
    return;
  uint32_t& p = pixel_at(t->bitmap, x, y);
  const int a = std::min(coverage, 255);
  // The alpha byte becomes 0xFF on each touched pixel, whatever it held before.
  uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    const int under = static_cast<int>((p >> shift) & 0xFF),
              over = static_cast<int>((t->color >> shift) & 0xFF);
    // Weighted mean, rounded down: 200 over 100 at coverage 128 gives (25600 + 12700) / 255 = 150.
    // Coverage 255 yields the text colour exactly.
    out |= static_cast<uint32_t>((over * a + under * (255 - a)) / 255) << shift;
  }
  p = out;
}

RECT intersect(const RECT& a, const RECT& b) {
  // Rectangles that do not meet give right <= left or bottom <= top, which the fill loops and the
  // clip test treat as empty.
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

}  // namespace

BOOL GetTextExtentPoint32W(HDC dc, const wchar_t* text, int count, SIZE* size) {
  if (!known(dc) || !size || count < 0 || (count > 0 && !text)) return FALSE;
  const platform::gdiplus::sized_font_t* font = dc_font(dc);
  if (!font) return FALSE;
  float width = 0.0f;
  // Adds the same grid-fitted advances that move the pen in ExtTextOutW, so the measured width
  // matches the drawn run. An empty string has width 0 but still the full height.
  for (int i = 0; i < count; ++i)
    width += platform::gdiplus::glyph_advance(*font, static_cast<char32_t>(text[i]), true);
  size->cx = static_cast<LONG>(width + 0.5f);
  size->cy = static_cast<LONG>(std::lround(font->ascent) + std::lround(font->descent));
  return TRUE;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const wchar_t* text, UINT count,
                 const INT* dx) {
  // Caller-supplied spacing (`dx`) is refused rather than ignored.
  if (!known(dc) || !dc->bitmap || dx || (count > 0 && !text)) return FALSE;
  if ((options & (ETO_OPAQUE | ETO_CLIPPED)) && !rect) return FALSE;
  HGDIOBJ__* bitmap = dc->bitmap;
  RECT clip = {0, 0, bitmap->width, bitmap->height};
  // Filled before any text and even for a count of 0, so a call without text can paint a plain
  // rectangle.
  if (options & ETO_OPAQUE) {
    const RECT fill = intersect(clip, *rect);
    const uint32_t background = pixel_of(dc->background);
    for (LONG row = fill.top; row < fill.bottom; ++row)
      for (LONG column = fill.left; column < fill.right; ++column) {
        uint32_t& p = pixel_at(bitmap, column, row);
        p = 0xFF000000u | background;
      }
  }
  // Only this flag narrows the text; with ETO_OPAQUE alone, glyphs may run past the filled
  // rectangle.
  if (options & ETO_CLIPPED) clip = intersect(clip, *rect);
  // Returning before the font lookup lets a pure fill succeed when no face can be found.
  if (count == 0) return TRUE;
  const platform::gdiplus::sized_font_t* font = dc_font(dc);
  if (!font) return FALSE;
  text_target_t target{bitmap, clip, pixel_of(dc->text)};
  float pen = static_cast<float>(x);
  // `y` is the top of the character cell, so the baseline lies one ascent lower: y = 10 with an
  // ascent of 13.6 gives 23.6.
  const float baseline = static_cast<float>(y) + font->ascent;
  for (UINT i = 0; i < count; ++i) {
    const auto code = static_cast<char32_t>(text[i]);
    // The result is not checked, so a character that cannot be drawn does not end the run.
    platform::gdiplus::render_glyph(*font, code, false, pen, baseline, plot_text, &target);
    pen += platform::gdiplus::glyph_advance(*font, code, true);
  }
  return TRUE;
}

namespace platform::gdiplus {

// Replaces the whole table, so members left null in `calls` switch those calls off.
void SetForeignDcCalls(const foreign_dc_calls_t& calls) { foreign_calls() = calls; }

}  // namespace platform::gdiplus

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  if (!dc || !metrics) return FALSE;
  LOGFONTA fallback;
  const LOGFONTA& lf = selected(dc, &fallback);
  platform::gdiplus::sized_font_t font;
  // Sized here rather than through dc_font, which would read through a context that may belong to
  // another layer.
  if (!platform::gdiplus::make_sized_font(lf, &font)) return FALSE;
  return fill_text_metrics(lf, font, metrics) ? TRUE : FALSE;
}

UINT GetOutlineTextMetricsA(HDC dc, UINT size, OUTLINETEXTMETRICA* metrics) {
  if (!dc) return 0;
  LOGFONTA fallback;
  const LOGFONTA& lf = selected(dc, &fallback);
  platform::gdiplus::sized_font_t font;
  if (!platform::gdiplus::make_sized_font(lf, &font)) return 0;
  // A face name may fill all LF_FACESIZE bytes without a terminator, hence the bounded length.
  std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  // Family, face, style and full name follow the record.
  const std::string names[4] = {face, face, lf.lfWeight >= 600 ? "Bold" : "Regular", face};
  UINT needed = sizeof(OUTLINETEXTMETRICA);
  // Each name takes its terminator along: "Arial" at normal weight adds 6 + 6 + 8 + 6 = 26 bytes
  // to the record.
  for (const std::string& name : names) needed += static_cast<UINT>(name.size() + 1);
  // Callers ask twice: once with null to learn the size, then with a buffer. One that is too small
  // gets the size again and is left untouched.
  if (!metrics || size < needed) return needed;
  std::memset(metrics, 0, needed);
  metrics->otmSize = needed;
  fill_text_metrics(lf, font, &metrics->otmTextMetrics);
  metrics->otmEMSquare = 2048;
  metrics->otmAscent = metrics->otmTextMetrics.tmAscent;
  // The outline record counts descent as negative, while TEXTMETRIC holds it as positive.
  metrics->otmDescent = -metrics->otmTextMetrics.tmDescent;
  metrics->otmMacAscent = metrics->otmAscent;
  metrics->otmMacDescent = metrics->otmDescent;
  metrics->otmfsSelection = (lf.lfItalic ? 1u : 0u) | (lf.lfWeight >= 600 ? 0x20u : 0u);
  metrics->otmPanoseNumber.bProportion = font.fixed_pitch ? 9 : 3;
  char* out = reinterpret_cast<char*>(metrics);
  UINT offset = sizeof(OUTLINETEXTMETRICA);
  // These fields hold byte offsets from the start of the record, not addresses.
  DWORD* fields[4] = {&metrics->otmpFamilyName, &metrics->otmpFaceName, &metrics->otmpStyleName,
                      &metrics->otmpFullName};
  for (int i = 0; i < 4; ++i) {
    *fields[i] = offset;
    std::memcpy(out + offset, names[i].c_str(), names[i].size() + 1);
    offset += static_cast<UINT>(names[i].size() + 1);
  }
  return needed;
}

namespace {

struct enum_state_t {
  std::string wanted;  // UTF-8; empty: all
  BYTE charset;
  // CP932 names already reported, so a family visited several times reaches the callback once.
  std::set<std::string> seen;
  FONTENUMPROCA proc;
  LPARAM user;
  // Returned as it is when no family matches and the callback never runs.
  int result = 1;
  bool stopped = false;
};

void visit_family(void* context, const std::string& utf8_name, bool japanese) {
  auto* state = static_cast<enum_state_t*>(context);
  // The visitor cannot end the walk, so once the callback has returned 0 the remaining visits do
  // nothing.
  if (state->stopped) return;
  if (!state->wanted.empty() && utf8_name != state->wanted) return;
  if (state->charset == SHIFTJIS_CHARSET && !japanese) return;
  std::string name = platform::utf8_to_cp932(utf8_name);
  // The name must leave room for its terminator in lfFaceName. The insert comes last, so only
  // usable names are recorded.
  if (name.empty() || name.size() >= LF_FACESIZE || !state->seen.insert(name).second) return;
  LOGFONTA lf{};
  lf.lfHeight = -16;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet =
      state->charset == DEFAULT_CHARSET ? (japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET) : state->charset;
  std::memcpy(lf.lfFaceName, name.data(), name.size());
  TEXTMETRICA tm{};
  platform::gdiplus::sized_font_t font;
  // A face that cannot be sized is still reported, with its metrics all zero.
  if (platform::gdiplus::make_sized_font(lf, &font)) fill_text_metrics(lf, font, &tm);
  state->result = state->proc(&lf, &tm, TRUETYPE_FONTTYPE, state->user);
  if (state->result == 0) state->stopped = true;
}

}  // namespace

int EnumFontFamiliesExA(HDC dc, const LOGFONTA* log_font, FONTENUMPROCA proc, LPARAM user, DWORD) {
  if (!dc || !log_font || !proc) return 0;
  enum_state_t state;
  state.wanted = platform::cp932_to_utf8(
      std::string_view(log_font->lfFaceName, strnlen(log_font->lfFaceName, LF_FACESIZE)));
  state.charset = log_font->lfCharSet;
  state.proc = proc;
  state.user = user;
  // A named family is looked up alone; only an empty name walks them all.
  platform::gdiplus::for_each_installed_family(visit_family, &state, state.wanted);
  return state.result;
}
