// The program's text drawing: a font described by a LOGFONT whose glyphs are
// rendered by GDI+ into glyph pages (an ASCII page packed once and a glyph
// cache of recycled cells on one or more pages) and drawn as textured quads. Texts carry an inline
// markup: "[RRGGBB]" colours, "{n}" icons of an icon sheet and "<angle:y>"
// transform tags.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/graphics/font/glyph_cell_index.h"
#include "platform/base/gdi_font_types.h"
#include "platform/base/win_rect.h"
#include "platform/d3d9/d3d9.h"
#include "plib/critical_section.h"

class D3DTexture;

// The description a font is made from (68 bytes).
struct D3DFontDesc {
  LOGFONTA log_font;
  float shift;    // vertical shift in units of the font height
  int32_t style;  // kD3DFontStyle* bits; bits 3 and up are draw flags
};
static_assert(sizeof(D3DFontDesc) == 68);

// Style bits of a description.
constexpr int32_t kD3DFontStyleNoAscii = 0x1;       // no ASCII page
constexpr int32_t kD3DFontStyleProportional = 0x2;  // per-glyph advance widths
constexpr int32_t kD3DFontStyleAuto = 0x4;          // bits 0 and 1 from the font's pitch

// Draw flags.
constexpr uint32_t kD3DFontIgnoreColors = 0x100;
constexpr uint32_t kD3DFontHideIcons = 0x200;
constexpr uint32_t kD3DFontIconsAtOffsets = 0x400;
constexpr uint32_t kD3DFontGreyIcons = 0x800;
constexpr uint32_t kD3DFontExtentCountsIcons = 0x10000;
constexpr uint32_t kD3DFontSoundMarks = 0x1000000;
constexpr uint32_t kD3DFontTransformTags = 0x2000000;

// Quality bytes of a LOGFONT.
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;

// An icon sheet: a texture divided into a grid of square cells.
struct D3DFont_UserIcon {
  D3DFont_UserIcon() = default;
  D3DFont_UserIcon(int32_t columns, int32_t rows, int32_t cell_size)
      : columns(columns), rows(rows), cell_size(cell_size) {}
  ~D3DFont_UserIcon();
  D3DFont_UserIcon(const D3DFont_UserIcon&) = delete;
  D3DFont_UserIcon& operator=(const D3DFont_UserIcon&) = delete;

  // Through the texture cache; the grid is the image's source size divided by
  // the cell size (1 x 1 when loading fails).
  static std::shared_ptr<D3DFont_UserIcon> FromFile(const char* name, int32_t cell_size);

  // Draws icon `icon` into `destination` {left, top, right, bottom}.
  HRESULT DrawIcon(const float* destination, int32_t icon, D3DCOLOR color) const;

  // Drops the texture reference.
  void ReleaseTexture();

  D3DTexture* texture = nullptr;  // one reference owned
  int32_t columns = 16;
  int32_t rows = 16;
  int32_t cell_size = 16;
};

class D3DFont {
 public:
  // One cell of the glyph cache.
  struct glyph_cell_t {
    int32_t age;
    int32_t code;  // the character's bytes as a little-endian 16-bit value
    RECT rect;     // on its cache page
    RECT ink;      // the part of `rect` whose texels have alpha (empty: none)
    float advance;
    int32_t page;  // index into the cache pages
  };

  // The glyph cache starts with one page and takes another, up to this many,
  // when every cell holds a character, so that the characters of a frame
  // with many distinct ones stay resident instead of being rendered again.
  static constexpr int32_t kMaxCachePages = 8;

  // The glyph pages, tables and metrics shared by fonts of equal description.
  struct SSharedObject {
    SSharedObject();
    ~SSharedObject();
    SSharedObject(const SSharedObject&) = delete;
    SSharedObject& operator=(const SSharedObject&) = delete;

    D3DTexture* ascii_page = nullptr;      // null when the font has none
    std::vector<D3DTexture*> cache_pages;  // one reference each; empty: no cache
    D3DFontDesc desc{};                    // normalised; style reduced to bits 0-1
    int32_t tallest = 0;
    int32_t page_size = 0;
    int32_t baseline_offset = 0;
    int32_t hint = 0;      // GDI+ text rendering hint: 1 or 4
    int32_t contrast = 0;  // percent; 0 = none
    RECT ascii[95]{};      // characters 32-126; right - left = width + 2
    RECT ascii_ink[95]{};  // the part of each whose texels have alpha (empty: none)
    int32_t cell_width = 0;
    int32_t cell_height = 0;
    int32_t cells_per_page = 0;
    std::vector<glyph_cell_t> cells;  // page after page
    glyph_cell_index_t cell_index;    // code -> cell, for the lookup

    bool proportional() const { return (desc.style & kD3DFontStyleProportional) != 0; }

    D3DTexture* cache_page() const { return cache_pages.empty() ? nullptr : cache_pages.front(); }
    D3DTexture* page_of(const glyph_cell_t& cell) const {
      return cache_pages[static_cast<size_t>(cell.page)];
    }
    bool resident(int32_t code) const { return cell_index.find(code) >= 0; }

    // The cell holding `code`, rendering it when absent into a free cell (a
    // new page when all are taken and the limit allows) or else the oldest
    // rendered one; null only when the font has no cache page.
    glyph_cell_t* FindOrRender(int32_t code);
    // Adds a cache page with its cells: S_OK, the page's creation failure, or
    // S_FALSE at the limit.
    HRESULT AddCachePage();
  };

  D3DFont();  // joins the font list
  ~D3DFont();
  D3DFont(const D3DFont&) = delete;
  D3DFont& operator=(const D3DFont&) = delete;

  // Finds or builds the glyph object.
  HRESULT Create(const D3DFontDesc& desc, int32_t page_size, uint32_t draw_flags);

  // Draws Shift-JIS text [text, end) at every {x, y} pair of `offsets` (a null
  // `end`: up to the terminating zero).
  // `scale` is two floats; `pending` (in/out) and `current` (out) may be null.
  HRESULT Draw(int32_t x, int32_t y, const float* offsets, int32_t offset_count, const char* text,
               const char* end, const float* scale, uint32_t draw_flags, D3DCOLOR default_color,
               D3DCOLOR* pending, D3DCOLOR* current, const std::shared_ptr<D3DFont_UserIcon>& icon_sheet);
  // The whole text at (x, y) with the font's own scale, flags, colours and sheet.
  static HRESULT DrawText(D3DFont* font, int32_t x, int32_t y, const char* text);

  // Width and height in pixels as the text would be drawn (scale not applied).
  SIZE* GetTextExtent(SIZE* size, const char* text, const char* end, uint32_t draw_flags,
                      const std::shared_ptr<D3DFont_UserIcon>& icon_sheet);
  // Copies [text, end) without markup into `destination` (at most as long as
  // the text plus the terminator) and returns it.
  static char* StripMarkup(char* destination, const char* text, const char* end);

  // The final release: leaves the font list and drops the glyph object.
  void Release();
  // Drops references of every listed font until each is released, and the
  // user icon sheet and blank sheets.
  static void ReleaseAll();

  // The font's icon sheet becomes the blank sheet of that cell size.
  void SetBlankIconSheet(int32_t cell_size);
  // The program-wide user icon sheet the scripts load.
  static bool LoadUserIcon(const char* name, int32_t columns, int32_t rows, int32_t cell_size);
  static void ReleaseUserIcon();
  static const char* GetUserIconInfo(int32_t* columns, int32_t* rows, int32_t* cell_size);
  static std::shared_ptr<D3DFont_UserIcon> UserIconSheet();

  // The shift that puts a face on the baseline of the default preset's face.
  static int32_t BaselineOffset(const D3DFontDesc& desc);

  SSharedObject* shared() const { return glyph.get(); }

  int32_t ref_count = 1;
  std::shared_ptr<SSharedObject> glyph;
  uint32_t draw_flags = 0;
  D3DCOLOR default_color = 0xFFFFFFFFu;
  D3DCOLOR pending_color = 0;
  D3DCOLOR current_color = 0xFFFFFFFFu;
  std::shared_ptr<D3DFont_UserIcon> icon_sheet;  // null: the user icon sheet
  float scale_x = 1.0f;
  float scale_y = 1.0f;
};

// Drops one reference; at 0 releases and deletes the font.
void ReleaseD3DFont(D3DFont* font);
// Adds one reference.
void AddRefD3DFont(D3DFont* font);
// The deleter of fonts held by std::shared_ptr.
struct D3DFontReleaser {
  void operator()(D3DFont* font) const { ReleaseD3DFont(font); }
};

// Normalises the description and makes a font; `*font` is set before creation
// and the caller releases it when the result is a failure. Page size 0 is
// chosen from the height.
HRESULT CreateD3DFont(D3DFont** font, const D3DFontDesc& desc, int32_t page_size);
HRESULT CreateD3DFont(D3DFont** font, const LOGFONTA& log_font, int32_t style, int32_t page_size);

// The font lock: the font list, the glyph objects' weak list and icon sheets.
critical_section_t& D3DFontLock();

// The live fonts (under the font lock).
const std::vector<D3DFont*>& D3DFontList();

namespace GDIPLUS {
// Starts GDI+ once: false when it is already running or fails to start.
bool Initialize();
// Drops the brushes, the GDI+ font cache and the scratch bitmap and stops GDI+.
void Shutdown();
}  // namespace GDIPLUS

const char* GdiplusStatusName(int32_t status);
