/*
 * Turns a LOGFONTA into a sized font, then measures and draws single characters with it.
 * make_sized_font asks the one shared engine to resolve the face through fontconfig and load it
 * through FreeType; glyph_advance and render_glyph then pick that face or a fallback for each
 * character and set its size before loading the glyph. Faces are cached and shared between sizes,
 * so a face's current size holds only until the next call that sets it. The engine is built on
 * first use, after the early fontconfig load has been waited for.
 */
#include "platform/gdiplus/backend/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/report.h"
#include "platform/base/text_codec.h"
#include "platform/gdiplus/early_fonts.h"
#include "platform/gdiplus/gdi.h"

namespace platform::gdiplus {

// One loaded face, shared by the sized fonts that resolve to it. The engine owns the record and
// nothing evicts it, so plain pointers to it stay valid for the engine's life. Ascent and descent
// are in font units, both counted as positive distances from the baseline.
struct resolved_face_t {
  FT_Face face = nullptr;
  bool fixed_pitch = false;
  bool has_bold = false;
  bool has_italic = false;
  std::string file;
  float ascent_units = 0.0f;  // the face's cell above and below the baseline
  float descent_units = 0.0f;
};

namespace {

// Game face names (UTF-8 of their CP932 bytes) that name faces of another
// maker's system, with the installed family standing in for each.
struct face_substitute_t {
  std::string_view name;
  const char* family;
};
// Consulted only when the requested family is not installed, so a real installation of a listed
// font takes precedence. Names are compared exactly, including case and full-width letters.
constexpr face_substitute_t kSubstitutes[] = {
    {"ＭＳ ゴシック", "IPAGothic"},    {"BIZ UDゴシック", "IPAGothic"},   {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"メイリオ", "IPAPGothic"},        {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"ＭＳ UI Gothic", "IPAPGothic"},  {"BIZ UDPゴシック", "IPAPGothic"}, {"MS Gothic", "IPAGothic"},
    {"MS PGothic", "IPAPGothic"},      {"MS Mincho", "IPAMincho"},        {"MS PMincho", "IPAPMincho"},
    {"Meiryo", "IPAPGothic"},          {"Meiryo UI", "IPAPGothic"},
};

// How many faces the current configuration lists.
int listed_faces() {
  // A pattern with no properties matches every font, and the null configuration passed below means
  // fontconfig's current one.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  const int count = set != nullptr ? set->nfont : 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return count;
}

}  // namespace

// Succeeds once the configuration lists at least one face. The system folders are added only when
// it lists none, so a working configuration is left as it is.
bool ensure_usable_fonts() {
  wait_for_early_font_configuration();
  if (FcInit() != FcTrue) {
    platform::Report("fonts: fontconfig cannot start; no text can be drawn");
    return false;
  }
  if (listed_faces() > 0) return true;
  platform::Report("fonts: the font configuration lists no font; the system's font folders are used");
  std::vector<std::string> folders{"/usr/share/fonts", "/usr/local/share/fonts"};
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0')
    folders.push_back(std::string(data) + "/fonts");
  else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    folders.push_back(std::string(home) + "/.local/share/fonts");
  // The result of each call is not checked because a folder may well not exist; the second count
  // decides whether anything was gained.
  for (const std::string& folder : folders)
    FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(folder.c_str()));
  const int found = listed_faces();
  if (found > 0) {
    platform::Report("fonts: %d faces found in the system's font folders", found);
    return true;
  }
  platform::Report("fonts: no font is installed; no text can be drawn");
  return false;
}

namespace {

// Owns the FreeType library and the caches. faces_by_file holds the records; faces_by_key and
// fallback_by_code only point into it, and also store null so that a failed search is not
// repeated.
struct engine_t {
  FT_Library library = nullptr;
  bool fontconfig = false;
  std::map<std::string, std::unique_ptr<resolved_face_t>> faces_by_file;
  std::map<std::string, resolved_face_t*> faces_by_key;
  std::unordered_map<char32_t, resolved_face_t*> fallback_by_code;
  // The last size each face was set to, so repeated loads skip the call.
  std::unordered_map<FT_Face, FT_F26Dot6> face_size;

  engine_t() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
    // The wait comes before FcInit so that this thread does not load the configuration alongside
    // the worker. The flag ends up true only when fontconfig started and has a face to offer;
    // otherwise the searches below yield null.
    wait_for_early_font_configuration();
    fontconfig = FcInit() == FcTrue && ensure_usable_fonts();
  }
  // Faces are not closed one by one: FT_Done_FreeType also destroys those still open in the
  // library.
  ~engine_t() {
    faces_by_file.clear();
    if (library) FT_Done_FreeType(library);
  }

  // The index is part of the key because one collection file can hold several faces: index 1 of
  // a.ttc is stored as "a.ttc#1". A failed load returns null and is not cached here.
  resolved_face_t* load(const std::string& file, int index, bool fixed_pitch) {
    std::string key = file + "#" + std::to_string(index);
    auto it = faces_by_file.find(key);
    if (it != faces_by_file.end()) return it->second.get();
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, file.c_str(), index, &face) != 0) return nullptr;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    auto resolved = std::make_unique<resolved_face_t>();
    resolved->face = face;
    resolved->fixed_pitch = fixed_pitch || FT_IS_FIXED_WIDTH(face);
    resolved->has_bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    resolved->has_italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    resolved->file = file;
    // The system's cell is the OS/2 table's Windows ascent and descent.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Version 0xFFFF is FreeType's mark for a missing OS/2 table. Without usable Windows metrics
    // the face's general ascender and descender serve; the latter is normally negative below the
    // baseline, hence the sign change.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      resolved->ascent_units = os2->usWinAscent;
      resolved->descent_units = os2->usWinDescent;
    } else {
      resolved->ascent_units = face->ascender;
      resolved->descent_units = -face->descender;
    }
    resolved_face_t* raw = resolved.get();
    faces_by_file.emplace(std::move(key), std::move(resolved));
    return raw;
  }

  // fontconfig's best match for a pattern, loaded.
  resolved_face_t* match(FcPattern* pattern) {
    if (!fontconfig) return nullptr;
    // FcFontMatch expects both substitutions to have been applied: the first brings in the
    // configuration's rules and aliases, the second fills in properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    resolved_face_t* face = nullptr;
    if (found) {
      FcChar8* file = nullptr;
      int index = 0, spacing = FC_PROPORTIONAL;
      FcPatternGetInteger(found, FC_INDEX, 0, &index);
      FcPatternGetInteger(found, FC_SPACING, 0, &spacing);
      // The file string belongs to the found pattern, so load must copy it before the pattern is
      // destroyed. Spacing of FC_DUAL or more (dual, mono, charcell) counts as fixed pitch.
      if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
        face = load(reinterpret_cast<const char*>(file), index, spacing >= FC_DUAL);
      FcPatternDestroy(found);
    }
    return face;
  }

  // Lists rather than matches, because a match returns the nearest font even when the family is
  // absent.
  bool family_exists(const std::string& family) {
    if (!fontconfig || family.empty()) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    bool found = set && set->nfont > 0;
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
  }

  // Chooses a face by name, weight, slant and character set; height plays no part, so different
  // sizes share the result. The key uses the undecoded name bytes: a regular upright "MS Gothic"
  // with the Shift-JIS set becomes "MS Gothic|rnj".
  resolved_face_t* resolve(const LOGFONTA& log_font) {
    // strnlen stops at LF_FACESIZE because a name that fills the array has no terminator.
    std::string_view raw(log_font.lfFaceName, strnlen(log_font.lfFaceName, LF_FACESIZE));
    bool bold = log_font.lfWeight >= 600;
    bool italic = log_font.lfItalic != 0;
    std::string key(raw);
    key += bold ? "|b" : "|r";
    key += italic ? "i" : "n";
    key += log_font.lfCharSet == SHIFTJIS_CHARSET ? "j" : "a";
    auto it = faces_by_key.find(key);
    if (it != faces_by_key.end()) return it->second;

    std::string name = platform::cp932_to_utf8(raw);
    std::string family;
    if (family_exists(name)) {
      family = name;
    } else {
      // The order is an installed family, a listed substitute, a default for an empty name, and
      // last the unknown name itself, which leaves the choice of a near font to fontconfig.
      for (const auto& substitute : kSubstitutes)
        if (substitute.name == name) family = substitute.family;
      if (family.empty() && name.empty())
        family = log_font.lfCharSet == SHIFTJIS_CHARSET ? "IPAPGothic" : "sans-serif";
      if (family.empty()) family = name;
    }
    resolved_face_t* face = nullptr;
    if (fontconfig) {
      FcPattern* pattern = FcPatternCreate();
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
      if (log_font.lfCharSet == SHIFTJIS_CHARSET)
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
      FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
      FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
      face = match(pattern);
      FcPatternDestroy(pattern);
    }
    faces_by_key.emplace(std::move(key), face);
    return face;
  }

  // A face that has `code`, for characters the chosen face lacks.
  resolved_face_t* fallback(char32_t code) {
    auto it = fallback_by_code.find(code);
    if (it != fallback_by_code.end()) return it->second;
    resolved_face_t* face = nullptr;
    if (fontconfig) {
      FcPattern* pattern = FcPatternCreate();
      FcCharSet* charset = FcCharSetCreate();
      FcCharSetAddChar(charset, code);
      FcPatternAddCharSet(pattern, FC_CHARSET, charset);
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("IPAPGothic"));
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
      face = match(pattern);
      FcCharSetDestroy(charset);
      FcPatternDestroy(pattern);
      // The match is only the best available and may still lack the character, so the glyph index
      // is checked before the face is accepted.
      if (face && FT_Get_Char_Index(face->face, code) == 0) face = nullptr;
    }
    fallback_by_code.emplace(code, face);
    return face;
  }

  void set_size(FT_Face face, float em) {
    // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: an em of 16 becomes
    // 1024. A width of 0 means the same as the height. The size is remembered only on success, so
    // a failed call is tried again.
    FT_F26Dot6 size = static_cast<FT_F26Dot6>(std::lround(em * 64.0f));
    auto& last = face_size[face];
    if (last == size) return;
    if (FT_Set_Char_Size(face, 0, size, 72, 72) == 0) last = size;
  }
};

engine_t& engine() {
  static engine_t instance;
  return instance;
}

// The face that draws `code`: the font's own, else the fallback.
FT_Face face_for(const sized_font_t& font, char32_t code, FT_UInt* glyph) {
  FT_Face face = font.face->face;
  *glyph = FT_Get_Char_Index(face, code);
  // Glyph index 0 is the missing-glyph box, so it counts as not found.
  if (*glyph == 0) {
    if (resolved_face_t* other = engine().fallback(code)) {
      face = other->face;
      *glyph = FT_Get_Char_Index(face, code);
    }
  }
  if (*glyph == 0) return nullptr;
  // Needed on each lookup, since another sized font may have left the shared face at a different
  // size. The advance and the bold strength both depend on it.
  engine().set_size(face, font.em);
  return face;
}

// The emboldening strength of the system's synthetic bold, 26.6 pixels.
FT_Pos embolden_strength(FT_Face face) {
  // units_per_EM times y_scale is the em in 1/64 pixels, so the face must already be sized. A
  // 24-pixel em gives 1536 / 24 = 64, one full pixel.
  return FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
}

// mono takes precedence over grid_fit. Without either, hinting is off and outlines keep their
// unrounded shape.
FT_Int32 load_flags(bool grid_fit, bool mono) {
  if (mono) return FT_LOAD_TARGET_MONO;
  return grid_fit ? FT_LOAD_TARGET_NORMAL : FT_LOAD_NO_HINTING;
}

}  // namespace

// A negative lfHeight gives the em directly, a positive one gives the cell height, and zero leaves
// 16 pixels. For a face of 1000 units per em with a 1250-unit cell, a height of 20 gives 20 * 1000
// / 1250 = 16. On failure `out` is untouched.
bool make_sized_font(const LOGFONTA& log_font, sized_font_t* out) {
  resolved_face_t* face = engine().resolve(log_font);
  if (!face) return false;
  float cell_units = face->ascent_units + face->descent_units;
  float units = static_cast<float>(face->face->units_per_EM);
  float em = 16.0f;
  if (log_font.lfHeight < 0) {
    // Widened before negation because the lowest 32-bit value has no positive counterpart.
    em = static_cast<float>(-static_cast<int64_t>(log_font.lfHeight));
  } else if (log_font.lfHeight > 0 && cell_units > 0.0f) {
    em = static_cast<float>(log_font.lfHeight) * units / cell_units;
  }
  out->face = face;
  out->em = em;
  // Bold and italic are synthesised only when asked for and missing from the face itself, so a
  // real bold face is not thickened twice.
  out->bold = log_font.lfWeight >= 600 && !face->has_bold;
  out->italic = log_font.lfItalic != 0 && !face->has_italic;
  out->ascent = em * face->ascent_units / units;
  out->descent = em * face->descent_units / units;
  out->fixed_pitch = face->fixed_pitch;
  out->max_advance = static_cast<int32_t>(std::lround(em * face->face->max_advance_width / units));
  return true;
}

// Returns pixels, or 0 when no face has the character or the glyph fails to load. The grid-fitted
// advance is in 26.6 fixed point, the linear one in 16.16, hence the two divisors.
float glyph_advance(const sized_font_t& font, char32_t code, bool grid_fit) {
  FT_UInt glyph = 0;
  FT_Face face = face_for(font, code, &glyph);
  if (!face || FT_Load_Glyph(face, glyph, load_flags(grid_fit, false)) != 0) return 0.0f;
  float advance = grid_fit ? static_cast<float>(face->glyph->advance.x) / 64.0f
                           : static_cast<float>(face->glyph->linearHoriAdvance) / 65536.0f;
  if (font.bold) {
    float extra = static_cast<float>(embolden_strength(face)) / 64.0f;
    // The synthetic bold widens the glyph, so the pen moves further too. At an em of 16 the extra
    // is about 42/64 of a pixel, which rounds to 1 when grid-fitted.
    advance += grid_fit ? std::round(extra) : extra;
  }
  return advance;
}

// Passes each covered pixel to `plot` with a coverage of 1 to 255. A glyph with no ink, such as a
// space, makes no calls but still returns true; false means that no glyph could be found, loaded
// or rendered.
bool render_glyph(const sized_font_t& font, char32_t code, bool mono, float pen_x, float baseline_y,
                  coverage_plot_t plot, void* context) {
  FT_UInt glyph = 0;
  FT_Face face = face_for(font, code, &glyph);
  // Passing mono for both arguments hints monochrome glyphs and leaves smooth ones unhinted.
  // Embedded bitmaps are refused because the slant and bold below work on outlines.
  if (!face || FT_Load_Glyph(face, glyph, load_flags(mono, mono) | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (font.italic) FT_GlyphSlot_Oblique(slot);
    if (font.bold) {
      FT_Pos strength = embolden_strength(face);
      // Only the horizontal strength is set, so strokes grow wider while the glyph keeps its
      // height.
      FT_Outline_EmboldenXY(&slot->outline, strength, 0);
    }
  }
  if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  // The pen is rounded to a whole pixel, then moved by the bitmap's offset: a pen_x of 10.5 with a
  // left offset of 1 starts at column 12. bitmap_top counts upwards from the baseline while rows
  // run downwards, so it is subtracted.
  int origin_x = static_cast<int>(std::floor(pen_x + 0.5f)) + slot->bitmap_left;
  int origin_y = static_cast<int>(std::floor(baseline_y + 0.5f)) - slot->bitmap_top;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      int coverage = 0;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Monochrome rows hold eight pixels per byte, leftmost in the highest bit: column 10 is
        // byte 1, mask 0x20.
        coverage = (line[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
      } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        coverage = line[column];
      }
      if (coverage != 0)
        plot(context, origin_x + static_cast<int>(column), origin_y + static_cast<int>(row), coverage);
    }
  }
  return true;
}

// Calls `visit` for each name of each listed face; an empty family lists them all. A family with
// several faces is reported repeatedly, and localised names come separately, so a caller wanting
// unique names must filter. The string passed lasts only for the call.
void for_each_installed_family(void (*visit)(void* context, const std::string& utf8_name, bool japanese),
                               void* context, const std::string& family) {
  if (!engine().fontconfig) return;
  FcPattern* pattern = FcPatternCreate();
  if (!family.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_LANG, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcLangSet* langs = nullptr;
      // Only an exact "ja" entry counts; a face without language data is reported as not Japanese.
      bool japanese = FcPatternGetLangSet(set->fonts[i], FC_LANG, 0, &langs) == FcResultMatch &&
                      FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
      FcChar8* name = nullptr;
      for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n)
        visit(context, reinterpret_cast<const char*>(name), japanese);
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
}

// Goes through the same cached resolve as make_sized_font, so it names the file that drawing would
// use for the font's own glyphs, not for fallback ones. Empty when no face resolves.
std::string resolved_file(const LOGFONTA& log_font) {
  resolved_face_t* face = engine().resolve(log_font);
  return face ? face->file : std::string();
}

}  // namespace platform::gdiplus
