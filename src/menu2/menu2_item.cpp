// Grid menu items: construction, the default item drawing (aligned text with
// an optional outline and a cached layout) and the default tooltip.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/graphics/font/d3d_font.h"
#include "menu2/menu2.h"
#include "menu2/menu2_text.h"
#include "menu2/widgets.h"
#include "platform/base/mbcs.h"

namespace menu2 {

namespace {

// Alpha stays as it is. The mask drops the bit that each colour channel would shift into the one
// below it, so 0xFF804020 becomes 0xFF402010.
D3DCOLOR HalveRgb(D3DCOLOR c) { return (c & 0xFF000000u) | ((c >> 1) & 0x007F7F7Fu); }

bool IsRegexSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// When [text, end) ends in the full-width mark (two bytes) followed only by
// white space, the copy gets the half-width mark in its place; true then.
bool ReplaceFinalMark(std::string& copy, char lead, char trail, char half) {
  size_t end = copy.size();
  while (end > 0 && IsRegexSpace(copy[end - 1])) --end;
  if (end < 2 || copy[end - 2] != lead || copy[end - 1] != trail) return false;
  // The mark must start a character, not be the tail of another one.
  size_t i = 0;
  // Walked from the start, because a CP932 trail byte can have the same value as a lead byte. For
  // 0x83 0x81 0x41 the walk steps from 0 to 2, past the supposed mark at 1, and nothing is
  // replaced.
  while (i < end - 2)
    i += IsCp932LeadByte(static_cast<unsigned char>(copy[i])) && i + 1 < copy.size() ? 2 : 1;
  if (i != end - 2) return false;
  // White space after the mark stays in the copy, so it is still measured.
  copy.replace(end - 2, 2, 1, half);
  return true;
}

// The eight outline directions, scaled for the font height last asked for.
const float* OutlineOffsets(float font_height) {
  static const float kUnit[16] = {-0.92f, -0.38f, 0.92f, -0.38f, -0.92f, 0.38f, 0.92f, 0.38f,
                                  -0.38f, -0.92f, 0.38f, -0.92f, -0.38f, 0.92f, 0.38f, 0.92f};
  thread_local float scaled[16];
  // NaN differs from every height, so a thread's first call fills the table. The next call with
  // another height overwrites what the returned pointer shows.
  thread_local float scaled_for = std::nanf("");
  if (font_height != scaled_for) {
    // Height 24 gives the unit offsets and 48 doubles them; zero or a negative height gives no
    // spread.
    const float s = std::max(font_height / 24.0f, 0.0f);
    for (int i = 0; i < 16; ++i) scaled[i] = kUnit[i] * s;
    scaled_for = font_height;
  }
  return scaled;
}

}  // namespace

CMenu2Item::CMenu2Item(uint32_t flags_, std::string text_, D3DCOLOR color, any::CAny value_)
    : text(std::move(text_)),
      colors{color, color, HalveRgb(color)},
      flags(flags_),
      value(std::move(value_)) {}

// The layout cache is left out, so the copy measures for itself when it is first drawn.
CMenu2Item::CMenu2Item(const CMenu2Item& other)
    : text(other.text),
      balloon_text(other.balloon_text),
      colors{other.colors[0], other.colors[1], other.colors[2]},
      outline_color(other.outline_color),
      flags(other.flags),
      value(other.value),
      change_count(other.change_count) {}

// The cache moves along with the change count it is keyed to, so it still matches and no new
// measuring is needed.
CMenu2Item::CMenu2Item(CMenu2Item&& other) noexcept
    : text(std::move(other.text)),
      balloon_text(std::move(other.balloon_text)),
      colors{other.colors[0], other.colors[1], other.colors[2]},
      outline_color(other.outline_color),
      flags(other.flags),
      value(std::move(other.value)),
      change_count(other.change_count),
      layout(std::move(other.layout)) {}

CMenu2Item& CMenu2Item::operator=(const CMenu2Item& other) {
  if (this == &other) return *this;
  // Copying first means that an exception while copying leaves this item untouched; the move after
  // it cannot throw.
  CMenu2Item copy(other);
  return *this = std::move(copy);
}

CMenu2Item& CMenu2Item::operator=(CMenu2Item&& other) noexcept {
  // The other item's count is not taken over. If it happened to equal the count in the kept cache,
  // the old offsets would be used for the new text.
  if (this == &other) return *this;
  text = std::move(other.text);
  balloon_text = std::move(other.balloon_text);
  std::copy(std::begin(other.colors), std::end(other.colors), colors);
  outline_color = other.outline_color;
  flags = other.flags;
  value = std::move(other.value);
  // The cache stays, keyed to an older count, so the next draw remeasures.
  Touch();
  return *this;
}

CMenu2Item::~CMenu2Item() = default;

// Needed after any change that affects the measured text, as the cache sees such changes only
// through this count. A count that wraps to 0 goes on to 1.
void CMenu2Item::Touch() {
  ++change_count;
  if (change_count == 0) change_count = 1;
}

// States outside the range use the nearest colour: -1 gives the first and 7 the third.
D3DCOLOR CMenu2Item::ColorFor(int32_t state) const { return colors[std::clamp(state, 0, 2)]; }

void CMenu2Item::SetColor(D3DCOLOR color) {
  colors[0] = colors[1] = color;
  colors[2] = HalveRgb(color);
  Touch();
}

void CMenu2Item::CDefaultDraw(const CMenu2&, const SDrawParam& p) {
  if (!p.item) return;
  const CMenu2Item& item = *p.item;
  DrawText(p, item, item.ColorFor(p.state), item.outline_color, nullptr, item.text.c_str(), item.text.size());
}

const CMenu2Item::SLayoutCache* CMenu2Item::DrawText(const SDrawParam& p, const CMenu2Item& item,
                                                     D3DCOLOR color, D3DCOLOR outline_color,
                                                     const D3DXVECTOR2* offset, const char* text,
                                                     size_t length) {
  const uint32_t align = item.flags & kItemAlignMask;
  SLayoutCache* cache = nullptr;
  // Plain top alignment has both offsets at zero, so it needs neither measuring nor a cache.
  if (align != kItemAlignTop) {
    if (!item.layout) item.layout = std::make_unique<SLayoutCache>();
    cache = item.layout.get();
  }
  // A null text only fetches the cache, possibly not yet measured, and draws nothing. Calls that
  // pass a text get null back, except that a null text with plain top alignment also yields null.
  if (!text) return cache;
  if (length == 0 || (color >> 24) == 0 || !p.font) return nullptr;
  text_engine_t& engine = TextEngine();
  const char* end = text + length;

  float x_offset = 0.0f;
  float y_offset = 0.0f;
  if (cache) {
    // The key has no text in it: a different text with the same count, font and cell size reuses
    // the old offsets.
    if (cache->change_count != item.change_count || cache->font != p.font || cache->cell_width != p.width ||
        cache->cell_height != p.height) {
      cache->change_count = item.change_count;
      cache->font = p.font;
      cache->cell_width = p.width;
      cache->cell_height = p.height;
      SIZE size;
      // Only the measuring uses the shortened copy; the full text is drawn. With 24-pixel
      // characters and 12-pixel half-width ones, four characters and a mark measure 108 instead of
      // 120, so in a 200-pixel cell the centred text starts at 46, not 40.
      if (item.flags & kItemHalfWidthFinalMark) {
        std::string copy(text, length);
        // "、" then "。", each replaced by its half-width form.
        ReplaceFinalMark(copy, '\x81', '\x41', '\xA4');
        ReplaceFinalMark(copy, '\x81', '\x42', '\xA1');
        size = engine.extent(*p.font, copy.data(), copy.data() + copy.size());
      } else {
        size = engine.extent(*p.font, text, end);
      }
      const float tw = static_cast<float>(size.cx);
      const float th = static_cast<float>(size.cy);
      // Centre wins when both flags are set. Text wider than the cell gets a negative offset and
      // sticks out on the left.
      cache->x_offset = (align & kItemAlignCenter)  ? (p.width - tw) * 0.5f
                        : (align & kItemAlignRight) ? p.width - tw
                                                    : 0.0f;
      // The line box the font really draws is placed, wherever its face
      // preset shifts it: a shifted line would run out of a tight cell.
      const float drop = engine.drop ? engine.drop(*p.font) : 0.0f;
      // For a cell 40 high, text 24 high and a drop of 3, bottom alignment gives 13 and the middle
      // gives 5.
      cache->y_offset = (align & kItemAlignTop)      ? 0.0f
                        : (align & kItemAlignBottom) ? p.height - th - drop
                                                     : (p.height - th) * 0.5f - drop;
    }
    x_offset = cache->x_offset;
    y_offset = cache->y_offset;
  }
  // The half pixel makes the default engine's floor pick the nearest whole pixel: 10.7 becomes
  // 11.2, so the origin is 11.
  const float x = p.x + x_offset + (offset ? offset->x : 0.0f) + 0.5f;
  const float y = p.y + y_offset + (offset ? offset->y : 0.0f) + 0.5f;

  // Zero means no outline. Black therefore needs a non-zero top byte, as in 0xFF000000; that byte
  // has no other effect.
  if (outline_color != 0) {
    const double a = static_cast<double>(color >> 24);
    // The outline fades faster than the text, since its eight copies overlap: text alpha 255 gives
    // 90, and 128 gives only 14.
    const double outline = a * std::pow(a / 255.0, std::pow(8.0, 0.25)) * std::pow(8.0, -0.5);
    const auto outline_alpha = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(outline), 0, 255));
    if (outline_alpha != 0) {
      const float* offsets = OutlineOffsets(static_cast<float>(engine.height(*p.font)));
      engine.draw(*p.font, x, y, offsets, 8, text, end, 0x900u,
                  (outline_color & 0x00FFFFFFu) | (outline_alpha << 24));
    }
  }
  // The text goes last so that it covers the outline copies.
  engine.draw(*p.font, x, y, nullptr, 0, text, end, 0, color);
  return nullptr;
}

unsigned CMenu2Item::CDefaultBalloon(const CMenu2&, const SBalloonParam& p) {
  if (!p.item || p.item->balloon_text.empty()) return 0;
  // The anchor is the middle of the cell across, and half its height down but at most 16 pixels: a
  // height of 20 gives 10, and 60 gives 16.
  const float ax = p.x + p.width * 0.5f;
  const float ay = p.y + std::min(p.height * 0.5f, 16.0f);
  const int32_t id = GetRootWidgets().RequestTextBalloon(p.item->balloon_text.c_str(), ax, ay);
  return static_cast<unsigned>(id);
}

}  // namespace menu2
