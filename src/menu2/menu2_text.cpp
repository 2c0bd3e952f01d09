/*
 * Supplies the functions through which menu text is made, measured and drawn, by default on top of
 * D3DFont. One static engine holds them, and callers get it by reference, so replacing a function
 * affects every later call through it. Measuring and drawing pass the same draw flags and icon
 * sheet.
 */
#include "menu2/menu2_text.h"

#include <cmath>
#include <vector>

#include "framework/graphics/font/d3d_font.h"
#include "menu2/font.h"

namespace menu2 {

namespace {

text_engine_t DefaultEngine() {
  text_engine_t engine;
  engine.make_font = [](int32_t height, int32_t preset) { return MakeFont(height, preset, false); };
  engine.height = [](const D3DFont& font) {
    const D3DFont::SSharedObject* object = font.shared();
    return object ? static_cast<int32_t>(object->desc.log_font.lfHeight) : 0;
  };
  engine.extent = [](D3DFont& font, const char* text, const char* end) {
    SIZE size{0, 0};
    font.GetTextExtent(&size, text, end, font.draw_flags, font.icon_sheet);
    return size;
  };
  engine.drop = [](const D3DFont& font) {
    const D3DFont::SSharedObject* object = font.shared();
    if (!object) return 0.0f;
    // As D3DFont::Draw moves its origin.
    const float height = static_cast<float>(object->desc.log_font.lfHeight);
    // The shift is a fraction of the height, cut to whole pixels: height 24 and shift 0.1 add 2 to
    // the baseline offset.
    return static_cast<float>(object->baseline_offset + static_cast<int32_t>(height * object->desc.shift));
  };
  engine.draw = [](D3DFont& font, float x, float y, const float* offsets, int32_t count, const char* text,
                   const char* end, uint32_t extra_flags, D3DCOLOR color) {
    // Whole pixels go to the origin (icons are drawn there), the rest rides on
    // the offsets.
    const float ix = std::floor(x);
    const float iy = std::floor(y);
    thread_local std::vector<float> shifted;
    // Without offsets one pair is still passed, holding just the fraction: x = 10.75 draws at
    // origin 10 with offset 0.75.
    const int32_t n = count > 0 ? count : 1;
    shifted.resize(static_cast<size_t>(n) * 2);
    for (int32_t i = 0; i < n; ++i) {
      shifted[2 * i] = x - ix + (count > 0 ? offsets[2 * i] : 0.0f);
      shifted[2 * i + 1] = y - iy + (count > 0 ? offsets[2 * i + 1] : 0.0f);
    }
    const float scale[2] = {font.scale_x, font.scale_y};
    font.Draw(static_cast<int32_t>(ix), static_cast<int32_t>(iy), shifted.data(), n, text, end, scale,
              font.draw_flags | extra_flags, color, nullptr, nullptr, font.icon_sheet);
  };
  return engine;
}

}  // namespace

text_engine_t& TextEngine() {
  static text_engine_t engine = DefaultEngine();
  return engine;
}

// Assigns into the same object, so references from TextEngine() stay valid.
void ResetTextEngine() { TextEngine() = DefaultEngine(); }

}  // namespace menu2
