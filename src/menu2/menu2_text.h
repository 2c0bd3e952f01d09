// How the grid menu makes, measures and draws its fonts' texts. The defaults
// go to D3DFont; tests install fixed metrics so layouts come out exact.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/base/win_rect.h"
#include "platform/d3d9/d3d9.h"

class D3DFont;

namespace menu2 {

struct text_engine_t {
  // A font of the given height and face preset (not bold); null on failure.
  std::function<std::shared_ptr<D3DFont>(int32_t height, int32_t preset)> make_font;
  // The font's height in pixels (may be negative, as a LOGFONT's).
  std::function<int32_t(const D3DFont& font)> height;
  // Width of the longest line and total height of [text, end).
  std::function<SIZE(D3DFont& font, const char* text, const char* end)> extent;
  // How far below the position it is given the font draws its lines (its
  // face preset's baseline shift); null: none.
  std::function<float(const D3DFont& font)> drop;
  // Draws [text, end) at (x, y) plus each of `count` offset pairs (or once at
  // (x, y) when count is 0) in the colour, with the font's draw flags plus
  // `extra_flags`.
  std::function<void(D3DFont& font, float x, float y, const float* offsets, int32_t count, const char* text,
                     const char* end, uint32_t extra_flags, D3DCOLOR color)>
      draw;
};

// The engine in force, filled with the D3DFont defaults on first use.
text_engine_t& TextEngine();
// Puts the defaults back (tests).
void ResetTextEngine();

}  // namespace menu2
