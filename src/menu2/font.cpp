/*
 * Turns a face preset into a font description and, on request, a live font. DescribeFont picks one
 * row of a static table and overwrites height, shift and style on a copy, so the table stays as
 * built. MakeFont passes that description to the font layer while holding D3DFontLock, and asks
 * for the antialiased rows whatever the preset.
 */
#include "menu2/font.h"

#include "framework/graphics/font/font_presets.h"

namespace menu2 {

namespace {

// Rows: 0 regular antialiased, 1 bold antialiased, 2 regular, 3 bold.
struct preset_table_t {
  D3DFontDesc rows[4];
};

preset_table_t MakeTable(const char* antialiased_face, const char* plain_face, BYTE charset, int32_t flags) {
  preset_table_t t{};
  for (int row = 0; row < 4; ++row) {
    const bool smooth = row < 2;
    const LONG weight = (row & 1) ? 700 : 400;
    t.rows[row].log_font =
        MakeLogFont(weight, charset, smooth ? 4 : 3, smooth ? antialiased_face : plain_face);
    t.rows[row].shift = 0.0f;
    t.rows[row].style = flags;
  }
  return t;
}

// Built once. Preset 1 follows the font layer's installed-family check, made
// once per run: with the UD Gothic family its antialiased rows use it.
const preset_table_t& Table(int32_t preset) {
  static const preset_table_t tables[5] = {
      MakeTable(kFaceArial, kFaceArial, 0, 0),
      MakeTable(kFaceMsGothic, kFaceMsGothic, 128, 0),
      MakeTable(kFaceMeiryo, kFaceMeiryo, 128, 3),
      MakeTable(kFaceMsPMincho, kFaceMsPMincho, 128, 3),
      MakeTable(kFaceBizUdGothic, kFaceMsGothic, 128, 0),
  };
  // Entry 4 is reached only here, since DescribeFont turns away presets above 3.
  if (preset == 1 && CurrentFontPresetGroup() == kFontPresetUdGothic) return tables[4];
  return tables[preset];
}

}  // namespace

bool DescribeFont(int32_t height, int32_t preset, bool bold, bool antialiased, float edge,
                  int32_t style_flags, D3DFontDesc* out) {
  if (preset < 0 || preset > 3) return false;
  // Bold with antialiasing gives row 1, regular without it gives row 2.
  const D3DFontDesc& row = Table(preset).rows[(antialiased ? 0 : 2) + (bold ? 1 : 0)];
  *out = row;
  out->log_font.lfHeight = height;
  // NaN marks an edge left to the preset, so an explicit 0 stays 0 even for preset 2.
  out->shift = std::isnan(edge) ? (preset == 2 ? 0.35f : row.shift) : edge;
  out->style = preset == 2 ? (row.style | style_flags) : style_flags;
  return true;
}

std::shared_ptr<D3DFont> MakeFont(int32_t height, int32_t preset, bool bold, float edge) {
  critical_section_t::scoped_t lock(D3DFontLock());
  D3DFontDesc desc;
  if (!DescribeFont(height, preset, bold, true, edge, 0, &desc)) return nullptr;
  // Null up front, so the failure path releases only a font that the call stored before failing.
  D3DFont* font = nullptr;
  if (FAILED(CreateD3DFont(&font, desc, 0))) {
    if (font) ReleaseD3DFont(font);
    return nullptr;
  }
  return std::shared_ptr<D3DFont>(font, D3DFontReleaser());
}

}  // namespace menu2
