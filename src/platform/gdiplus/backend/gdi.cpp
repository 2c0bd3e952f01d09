#include "platform/gdiplus/gdi.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <unordered_set>

#include "platform/base/text_codec.h"
#include "platform/gdiplus/font_engine.h"

struct HDC__ {
  HFONT font = nullptr;
};
struct HGDIOBJ__ {
  LOGFONTA log_font;
};

namespace {

// Handles made here. Other layers hand out device contexts of their own
// (painting); those count as contexts without a selected font.
std::unordered_set<const HDC__*> live_dcs;
std::unordered_set<const HGDIOBJ__*> live_fonts;

bool known(HDC dc) { return dc && live_dcs.count(dc) != 0; }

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
  tm->tmAscent = static_cast<LONG>(std::lround(font.ascent));
  tm->tmDescent = static_cast<LONG>(std::lround(font.descent));
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = tm->tmHeight - static_cast<LONG>(std::lround(font.em));
  if (tm->tmInternalLeading < 0) tm->tmInternalLeading = 0;
  float x = platform::gdiplus::glyph_advance(font, U'x', true);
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
  tm->tmCharSet = lf.lfCharSet;
  return true;
}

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
  if (!known(dc)) return 0;
  live_dcs.erase(dc);
  delete dc;
  return 1;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!known(dc) || !object || !live_fonts.count(object)) return nullptr;
  HGDIOBJ previous = dc->font;
  dc->font = object;
  return previous;
}

HFONT CreateFontIndirectA(const LOGFONTA* log_font) {
  if (!log_font) return nullptr;
  HFONT font = new HGDIOBJ__{*log_font};
  live_fonts.insert(font);
  return font;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!object || !live_fonts.count(object)) return FALSE;
  // A font still selected into a context leaves it.
  for (const HDC__* dc : live_dcs)
    if (dc->font == object) const_cast<HDC__*>(dc)->font = nullptr;
  live_fonts.erase(object);
  delete object;
  return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  if (!dc || !metrics) return FALSE;
  LOGFONTA fallback;
  const LOGFONTA& lf = selected(dc, &fallback);
  platform::gdiplus::sized_font_t font;
  if (!platform::gdiplus::make_sized_font(lf, &font)) return FALSE;
  return fill_text_metrics(lf, font, metrics) ? TRUE : FALSE;
}

UINT GetOutlineTextMetricsA(HDC dc, UINT size, OUTLINETEXTMETRICA* metrics) {
  if (!dc) return 0;
  LOGFONTA fallback;
  const LOGFONTA& lf = selected(dc, &fallback);
  platform::gdiplus::sized_font_t font;
  if (!platform::gdiplus::make_sized_font(lf, &font)) return 0;
  std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  // Family, face, style and full name follow the record.
  const std::string names[4] = {face, face, lf.lfWeight >= 600 ? "Bold" : "Regular", face};
  UINT needed = sizeof(OUTLINETEXTMETRICA);
  for (const std::string& name : names) needed += static_cast<UINT>(name.size() + 1);
  if (!metrics || size < needed) return needed;
  std::memset(metrics, 0, needed);
  metrics->otmSize = needed;
  fill_text_metrics(lf, font, &metrics->otmTextMetrics);
  metrics->otmEMSquare = 2048;
  metrics->otmAscent = metrics->otmTextMetrics.tmAscent;
  metrics->otmDescent = -metrics->otmTextMetrics.tmDescent;
  metrics->otmMacAscent = metrics->otmAscent;
  metrics->otmMacDescent = metrics->otmDescent;
  metrics->otmfsSelection = (lf.lfItalic ? 1u : 0u) | (lf.lfWeight >= 600 ? 0x20u : 0u);
  metrics->otmPanoseNumber.bProportion = font.fixed_pitch ? 9 : 3;
  char* out = reinterpret_cast<char*>(metrics);
  UINT offset = sizeof(OUTLINETEXTMETRICA);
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
  std::set<std::string> seen;
  FONTENUMPROCA proc;
  LPARAM user;
  int result = 1;
  bool stopped = false;
};

void visit_family(void* context, const std::string& utf8_name, bool japanese) {
  auto* state = static_cast<enum_state_t*>(context);
  if (state->stopped) return;
  if (!state->wanted.empty() && utf8_name != state->wanted) return;
  if (state->charset == SHIFTJIS_CHARSET && !japanese) return;
  std::string name = platform::utf8_to_cp932(utf8_name);
  if (name.empty() || name.size() >= LF_FACESIZE || !state->seen.insert(name).second) return;
  LOGFONTA lf{};
  lf.lfHeight = -16;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet =
      state->charset == DEFAULT_CHARSET ? (japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET) : state->charset;
  std::memcpy(lf.lfFaceName, name.data(), name.size());
  TEXTMETRICA tm{};
  platform::gdiplus::sized_font_t font;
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
  platform::gdiplus::for_each_installed_family(visit_family, &state);
  return state.result;
}
