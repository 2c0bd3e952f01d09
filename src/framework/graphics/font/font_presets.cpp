/*
 * Builds a fixed table of font descriptions once, on first use, and remembers which group of it is
 * the default. Lookups end in FontPresetGroup, which hands out pointers into that one table, so
 * callers need not copy or free them. The current group starts unset; asking for it runs an
 * installed-font check unless a caller has already set a valid group.
 */
#include "framework/graphics/font/font_presets.h"

#include <cstring>

#include "platform/gdiplus/gdi.h"

const char kFaceArial[] = "Arial";
const char kFaceBizUdGothic[] = "BIZ UD\x83\x53\x83\x56\x83\x62\x83\x4e";
const char kFaceMsGothic[] = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";
const char kFaceMeiryo[] = "\x83\x81\x83\x43\x83\x8a\x83\x49";
const char kFaceMsPMincho[] = "\x82\x6c\x82\x72 \x82\x6f\x96\xbe\x92\xa9";

LOGFONTA MakeLogFont(LONG weight, BYTE charset, BYTE quality, const char* face) {
  LOGFONTA lf{};
  lf.lfWeight = weight;
  lf.lfCharSet = charset;
  lf.lfQuality = quality;
  if (face) {
    // One byte less than the array is copied, so the zeroed lf keeps a terminator: a 40-byte name
    // gives 31 bytes and a final 0.
    size_t length = strnlen(face, LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, face, length);
  }
  return lf;
}

namespace {

struct preset_table_t {
  D3DFontDesc entries[kFontPresetGroupCount][kFontPresetsPerGroup];
};

struct group_row_t {
  const char* face;         // entries 0 and 1
  const char* second_face;  // entries 2 and 3
  BYTE charset;
  int32_t style;
};

const preset_table_t& preset_table() {
  static const preset_table_t table = [] {
    const group_row_t rows[kFontPresetGroupCount] = {
        {kFaceArial, kFaceArial, ANSI_CHARSET, 0},
        {kFaceBizUdGothic, kFaceMsGothic, SHIFTJIS_CHARSET, 0},
        {kFaceMsGothic, kFaceMsGothic, SHIFTJIS_CHARSET, 0},
        {kFaceMeiryo, kFaceMeiryo, SHIFTJIS_CHARSET, kD3DFontStyleNoAscii | kD3DFontStyleProportional},
        {kFaceMsPMincho, kFaceMsPMincho, SHIFTJIS_CHARSET, kD3DFontStyleNoAscii | kD3DFontStyleProportional},
    };
    constexpr LONG kWeights[kFontPresetsPerGroup] = {FW_NORMAL, FW_BOLD, FW_NORMAL, FW_BOLD};
    constexpr BYTE kQualities[kFontPresetsPerGroup] = {ANTIALIASED_QUALITY, ANTIALIASED_QUALITY,
                                                       NONANTIALIASED_QUALITY, NONANTIALIASED_QUALITY};
    preset_table_t built{};
    for (int g = 0; g < kFontPresetGroupCount; ++g) {
      for (int e = 0; e < kFontPresetsPerGroup; ++e) {
        // Entries 0 and 1 are antialiased, 2 and 3 are not, so in group 1 the antialiased pair
        // uses kFaceBizUdGothic and the other pair kFaceMsGothic.
        const char* face = e < 2 ? rows[g].face : rows[g].second_face;
        built.entries[g][e].log_font = MakeLogFont(kWeights[e], rows[g].charset, kQualities[e], face);
        built.entries[g][e].shift = 0.0f;
        built.entries[g][e].style = rows[g].style;
      }
    }
    return built;
  }();
  return table;
}

int32_t current_group = -1;

int note_found(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM user) {
  *reinterpret_cast<bool*>(user) = true;
  // Zero ends the enumeration, since one match is enough.
  return 0;
}

}  // namespace

const D3DFontDesc* FontPresetGroup(int32_t group) {
  if (group < 0 || group >= kFontPresetGroupCount) return nullptr;
  return preset_table().entries[group];
}

int32_t SelectDefaultFontPresetGroup() {
  bool found = false;
  if (HDC dc = GetDC(nullptr)) {
    // DEFAULT_CHARSET matches the face in whatever charset it offers. Without a screen DC, found
    // stays false and the MS Gothic group is chosen.
    LOGFONTA lf = MakeLogFont(0, DEFAULT_CHARSET, 0, kFaceBizUdGothic);
    EnumFontFamiliesExA(dc, &lf, note_found, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
  }
  current_group = found ? kFontPresetUdGothic : kFontPresetMsGothic;
  return current_group;
}

int32_t CurrentFontPresetGroup() {
  if (current_group < 0) SelectDefaultFontPresetGroup();
  return current_group;
}

void SetCurrentFontPresetGroup(int32_t group) {
  // Out-of-range groups are ignored, so current_group is -1 or a valid index and
  // CurrentFontPresets never returns null.
  if (group >= 0 && group < kFontPresetGroupCount) current_group = group;
}

const D3DFontDesc* CurrentFontPresets() { return FontPresetGroup(CurrentFontPresetGroup()); }
