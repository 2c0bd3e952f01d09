/*
 * Keeps the two message windows, their fonts and a small font cache. Other code reaches a window
 * through CurrentWindow, which follows the scenario state, and fonts are shared references, so one
 * may serve a window and the cache at once. Every font is made by a replaceable maker, which by
 * default wraps a D3DFont and returns null on failure. Callers trim the cache themselves, since
 * adding a font does not.
 */
#include "script/message/message_window.h"

#include <cstring>

#include "app/app_globals.h"
#include "app/settings/message_font.h"
#include "framework/graphics/d3d_plane.h"
#include "framework/graphics/d3d_texture.h"
#include "plib/clock.h"
#include "script/scenario_state.h"

namespace {

// A D3DFont holding one reference.
class d3d_layout_font_t final : public layout_font_t {
 public:
  // Takes over the caller's reference, which the destructor gives back; the font must not be null.
  d3d_layout_font_t(const MessageFontDesc& desc, D3DFont* font) : layout_font_t(desc), font_(font) {}
  ~d3d_layout_font_t() override { ReleaseD3DFont(font_); }

  // Measures by start and end pointers, so the view needs no terminating zero.
  int32_t TextWidth(std::string_view text) override {
    SIZE size{};
    font_->GetTextExtent(&size, text.data(), text.data() + text.size(), font_->draw_flags, font_->icon_sheet);
    return size.cx;
  }
  // Without shared data the metrics fall back to 0, and the font counts as not proportional.
  int32_t CellHeight() const override { return font_->shared() ? font_->shared()->cell_height : 0; }
  int32_t BaselineOffset() const override { return font_->shared() ? font_->shared()->baseline_offset : 0; }
  bool Proportional() const override { return font_->shared() && font_->shared()->proportional(); }
  void Draw(int32_t x, int32_t y, std::string_view text, D3DCOLOR colour, D3DCOLOR* pending,
            D3DCOLOR* current, uint32_t flags) override {
    const float offsets[2] = {0.0f, 0.0f};
    const float scale[2] = {font_->scale_x, font_->scale_y};
    font_->Draw(x, y, offsets, 1, text.data(), text.data() + text.size(), scale, flags | font_->draw_flags,
                colour, pending, current, font_->icon_sheet);
  }

 private:
  D3DFont* font_;
};

font_ref_t make_d3d_font(const MessageFontDesc& desc) {
  D3DFont* font = nullptr;
  if (FAILED(CreateD3DFont(&font, desc, 0))) {
    // A failed creation may still have left a font behind, which has to be released here.
    if (font) ReleaseD3DFont(font);
    return nullptr;
  }
  return std::make_shared<d3d_layout_font_t>(desc, font);
}

font_maker_t font_maker = make_d3d_font;
double (*cache_clock)() = GetMonotonicTime;

// The last_use time comes from cache_clock and decides which entry is dropped first.
struct cached_font_t {
  font_ref_t font;
  double last_use;
};
std::vector<cached_font_t>& font_cache() {
  static std::vector<cached_font_t> cache;
  return cache;
}

// SameFont leaves out shift and style, so both are compared here. The order of arguments matters:
// only the first one's zero height is filled in.
bool same_description(const MessageFontDesc& a, const MessageFontDesc& b) {
  return a.shift == b.shift && a.style == b.style && SameFont(a, b);
}

}  // namespace

void plane_releaser_t::operator()(D3DPlane* plane) const {
  if (plane) plane->Release();
}

void texture_releaser_t::operator()(D3DTexture* texture) const {
  if (texture) texture->Release();
}

// Null puts the D3D maker back; fonts already made stay as they are.
void SetMessageFontMaker(font_maker_t maker) { font_maker = maker ? maker : make_d3d_font; }

font_ref_t MakeMessageFont(const MessageFontDesc& desc) { return font_maker(desc); }

void SetFontCacheClock(double (*now)()) { cache_clock = now ? now : GetMonotonicTime; }

// Cut to a whole number: a font height of 24 gives 26.
int32_t LineHeight() { return static_cast<int32_t>(1.1 * MessageFontHeight); }

MessageFontDesc WindowFontDesc() {
  MessageFontDesc desc = MessageFontRecord;
  desc.log_font.lfHeight = LineHeight();
  return desc;
}

MessageWindow::MessageWindow() : font_desc(MessageFontRecord) {}

// Built on the first call, which is also when each window copies MessageFontRecord.
std::array<MessageWindow, 2>& MessageWindows() {
  static std::array<MessageWindow, 2> windows;
  return windows;
}

// Any value other than 1 selects window 0, so the index stays in range.
MessageWindow& CurrentWindow() { return MessageWindows()[Scenario().current_window == 1 ? 1 : 0]; }

void ReleaseResources(MessageWindow& window) {
  window.font.reset();
  window.ruby_font.reset();
  window.name_font.reset();
  window.back_plane.reset();
  window.face_plane.reset();
  window.shadow_plane.reset();
  window.mask_plane.reset();
  window.word_plane.reset();
  window.text_texture.reset();
}

// Leaves the window without a font; EnsureWindowFont or the next text flush makes one. The -1
// values mark a position or line count not yet set.
void ResetState(MessageWindow& window) {
  ReleaseResources(window);
  window.frame_name.clear();
  window.second_frame_name.clear();
  window.name.clear();
  window.pending_texts.clear();
  window.mark_x = window.mark_y = window.name_x = window.name_y = 0;
  window.text_x = window.text_y = window.left = window.bottom = 0;
  window.stored_x = window.stored_y = -1;
  window.centre_name = false;
  window.face_shown = window.face_mode = 0;
  window.font_desc = WindowFontDesc();
  window.text_colour = 0xFFFFFFFFu;
  window.line_count = -1;
  window.follow_default_font = true;
  window.visibility = 0;
}

void EnsureWindowFont() {
  MessageWindow& window = CurrentWindow();
  if (!window.font) window.font = MakeMessageFont(WindowFontDesc());
}

void OnMessageFontChanged() {
  MessageWindow& window = CurrentWindow();
  if (window.font) {
    // Moving the font out leaves the window empty, so EnsureWindowFont really makes a new one; if
    // that fails, the old font returns. A window without a font gets none here.
    font_ref_t old = std::move(window.font);
    EnsureWindowFont();
    if (!window.font) window.font = std::move(old);
  }
  if (window.follow_default_font) window.font_desc = window.font ? window.font->desc() : MessageFontRecord;
  if (window.font_desc.log_font.lfHeight == 0) window.font_desc.log_font.lfHeight = LineHeight();
}

// A zero height in desc means the current window's font height, or 0 without a font. A zero in
// font_desc is taken literally.
bool SameFont(const MessageFontDesc& desc, const MessageFontDesc& font_desc) {
  LONG height = desc.log_font.lfHeight;
  if (height == 0) {
    const MessageWindow& window = CurrentWindow();
    height = window.font ? window.font->desc().log_font.lfHeight : 0;
  }
  const LOGFONTA& a = desc.log_font;
  const LOGFONTA& b = font_desc.log_font;
  return height == b.lfHeight && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
         a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut &&
         std::strncmp(a.lfFaceName, b.lfFaceName, sizeof(a.lfFaceName)) == 0;
}

// Null can mean that the window has no font, that its font already matches, or that making one
// failed.
font_ref_t CreateFontIfNew(const MessageFontDesc& desc) {
  const MessageWindow& window = CurrentWindow();
  if (!window.font || same_description(desc, window.font->desc())) return nullptr;
  return MakeMessageFont(desc);
}

// A cache hit renews the entry's time; the window's own font is the fallback and is not added to
// the cache.
font_ref_t FindFont(const MessageFontDesc& desc) {
  for (cached_font_t& entry : font_cache()) {
    if (same_description(desc, entry.font->desc())) {
      entry.last_use = cache_clock();
      return entry.font;
    }
  }
  const MessageWindow& window = CurrentWindow();
  if (window.font && same_description(desc, window.font->desc())) return window.font;
  return nullptr;
}

// Adds nothing while the current window has no font, as CreateFontIfNew then returns null.
void CacheFont(const MessageFontDesc& desc) {
  if (FindFont(desc)) return;
  if (font_ref_t font = CreateFontIfNew(desc)) font_cache().push_back({std::move(font), cache_clock()});
}

// Leaves at most four entries, so one more can be added: seven entries lose the three used longest
// ago. On equal times the earlier entry goes. Erasing drops only the cache's reference, so a font
// still held elsewhere lives on.
void TrimFontCache() {
  std::vector<cached_font_t>& cache = font_cache();
  while (cache.size() >= 5) {
    size_t oldest = 0;
    for (size_t i = 1; i < cache.size(); ++i) {
      if (cache[i].last_use < cache[oldest].last_use) oldest = i;
    }
    cache.erase(cache.begin() + static_cast<std::ptrdiff_t>(oldest));
  }
}

void ClearFontCache() { font_cache().clear(); }

size_t FontCacheSize() { return font_cache().size(); }
