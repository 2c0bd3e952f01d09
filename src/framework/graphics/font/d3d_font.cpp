// Font objects: creation through shared glyph objects, the font list and the
// final release.
#include "framework/graphics/font/d3d_font.h"

#include <strings.h>

#include <algorithm>
#include <new>
#include <unordered_map>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/font/d3d_font_detail.h"
#include "framework/graphics/font/font_presets.h"
#include "plib/log.h"

HRESULT BuildGlyphObject(D3DFont::SSharedObject* object, int32_t page_size);
void ReleaseFontIconSheets();

namespace {

// The function-local static is constructed on first use, so a font constructed during static
// initialisation still finds a live list.
std::vector<D3DFont*>& font_list() {
  static std::vector<D3DFont*> list;
  return list;
}
// Weak entries let a later Create find a glyph object without keeping it alive; the fonts' shared
// pointers alone decide its lifetime.
std::vector<std::weak_ptr<D3DFont::SSharedObject>>& glyph_objects() {
  static std::vector<std::weak_ptr<D3DFont::SSharedObject>> list;
  return list;
}
// The default preset's ascent by height.
std::unordered_map<int32_t, int32_t> default_ascents;

// Page size is left out here because Create accepts any page at least as large as the one
// requested.
bool same_glyph_object(const D3DFont::SSharedObject& a, const D3DFont::SSharedObject& b) {
  return a.desc.style == b.desc.style && a.desc.shift == b.desc.shift &&
         d3d_font_detail::SameLogFont(a.desc.log_font, b.desc.log_font) &&
         a.baseline_offset == b.baseline_offset && a.hint == b.hint && a.contrast == b.contrast;
}

}  // namespace

critical_section_t& D3DFontLock() {
  static critical_section_t lock;
  return lock;
}

const std::vector<D3DFont*>& D3DFontList() { return font_list(); }

D3DFont::D3DFont() {
  critical_section_t::scoped_t guard(D3DFontLock());
  font_list().push_back(this);
}

D3DFont::~D3DFont() {
  // A font deleted without its final release still leaves the list.
  critical_section_t::scoped_t guard(D3DFontLock());
  auto& list = font_list();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The new object first serves as a search key: its quality, hint, contrast and baseline offset
// must be settled before the comparison. On a match it is discarded unbuilt and the font shares
// the existing glyphs.
HRESULT D3DFont::Create(const D3DFontDesc& desc, int32_t page_size, uint32_t flags) {
  auto object = std::make_shared<SSharedObject>();
  object->desc = desc;
  LOGFONTA& lf = object->desc.log_font;
  if (lf.lfQuality == NONANTIALIASED_QUALITY) {
    object->hint = 1;
    object->contrast = 0;
  } else {
    // Every quality other than non-antialiased collapses to one value, so descriptions differing
    // only in that byte share glyphs.
    lf.lfQuality = ANTIALIASED_QUALITY;
    object->hint = 4;
    object->contrast = d3d_font_detail::ContrastFor(lf);
  }
  object->baseline_offset = BaselineOffset(object->desc);
  // Draw flags stay on the font, so fonts sharing one glyph object can still draw differently.
  draw_flags = flags;
  {
    critical_section_t::scoped_t guard(D3DFontLock());
    auto& objects = glyph_objects();
    bool expired = false;
    std::shared_ptr<SSharedObject> found;
    for (const auto& weak : objects) {
      std::shared_ptr<SSharedObject> alive = weak.lock();
      if (!alive) {
        expired = true;
        continue;
      }
      // The first match wins, but the loop runs on so that expired entries further down are
      // noticed too.
      if (!found && same_glyph_object(*alive, *object) && alive->page_size >= page_size) found = alive;
    }
    if (expired)
      objects.erase(std::remove_if(objects.begin(), objects.end(), [](const auto& w) { return w.expired(); }),
                    objects.end());
    if (found) {
      glyph = std::move(found);
      return S_OK;
    }
  }
  // The font lock is not held while the glyphs are built. The object is listed only after success,
  // so a failed build is never shared.
  HRESULT hr = BuildGlyphObject(object.get(), page_size);
  if (FAILED(hr)) {
    LogD3DError("D3DFont::Create", hr);
    return hr;
  }
  critical_section_t::scoped_t guard(D3DFontLock());
  glyph_objects().push_back(object);
  glyph = std::move(object);
  return hr;
}

void D3DFont::Release() {
  {
    critical_section_t::scoped_t guard(D3DFontLock());
    icon_sheet.reset();
    auto& list = font_list();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  // Dropping the last reference destroys the glyph object and leaves an expired weak entry, which
  // a later Create sweeps out.
  glyph.reset();
}

void D3DFont::ReleaseAll() {
  critical_section_t::scoped_t guard(D3DFontLock());
  // Each final release takes the font out of the list.
  while (!font_list().empty()) {
    // Other holders may own references, so the front font is released until it leaves the list.
    // The final release takes the font lock again on this thread, so the lock has to be
    // re-entrant.
    D3DFont* font = font_list().front();
    while (!font_list().empty() && font_list().front() == font) ReleaseD3DFont(font);
  }
  ReleaseFontIconSheets();
}

// The result is the default face's ascent minus this face's at the same height: ascents of 20 and
// 17 give 3. Zero height, no presets or the default face itself give 0.
int32_t D3DFont::BaselineOffset(const D3DFontDesc& desc) {
  const LOGFONTA& lf = desc.log_font;
  if (lf.lfHeight == 0) return 0;
  const D3DFontDesc* presets = CurrentFontPresets();
  if (!presets || strncasecmp(lf.lfFaceName, presets[0].log_font.lfFaceName, LF_FACESIZE) == 0) return 0;
  const int32_t height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  auto it = default_ascents.find(height);
  if (it == default_ascents.end()) {
    LOGFONTA reference = presets[0].log_font;
    reference.lfHeight = height;
    reference.lfWidth = std::max(height / 2, 1);
    const OUTLINETEXTMETRICA* metrics = d3d_font_detail::OutlineMetrics(reference);
    // A failed measurement is stored as 0, so that height is not measured again and yields no
    // offset.
    it = default_ascents.emplace(height, metrics ? metrics->otmTextMetrics.tmAscent : 0).first;
  }
  if (it->second == 0) return 0;
  const OUTLINETEXTMETRICA* own = d3d_font_detail::OutlineMetrics(lf);
  return it->second - (own ? own->otmTextMetrics.tmAscent : 0);
}

void ReleaseD3DFont(D3DFont* font) {
  if (!font) return;
  if (--font->ref_count > 0) return;
  // Release unlists the font first, so the destructor's own erase then finds nothing to remove.
  font->Release();
  delete font;
}

void AddRefD3DFont(D3DFont* font) {
  if (font) ++font->ref_count;
}

HRESULT CreateD3DFont(D3DFont** font, const D3DFontDesc& desc, int32_t page_size) {
  *font = nullptr;
  // Normalising works on a copy because it may rewrite the description, and it also adjusts the
  // draw flags and page size passed on to Create.
  D3DFontDesc normal = desc;
  uint32_t draw_flags = 0;
  d3d_font_detail::NormaliseDesc(&normal, &draw_flags, &page_size);
  D3DFont* made = new (std::nothrow) D3DFont;
  if (!made) return E_OUTOFMEMORY;
  *font = made;
  return made->Create(normal, page_size, draw_flags);
}

HRESULT CreateD3DFont(D3DFont** font, const LOGFONTA& log_font, int32_t style, int32_t page_size) {
  D3DFontDesc desc{log_font, 0.0f, style};
  return CreateD3DFont(font, desc, page_size);
}
