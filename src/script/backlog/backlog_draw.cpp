// The backlog window's drawing: the dimmed scene, the slots' texts in a
// cached plane rendered again only when the view moves, the highlight, the
// buttons and scroll bar cut from "frame4", and the voice marks.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_plane.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/sprite/sprite.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "script/backlog/backlog.h"
#include "script/backlog/backlog_window.h"
#include "script/message/speaker_names.h"
#include "script/scenario_draw_steps.h"

namespace {

// Opening brackets and the full-width space (CP932) that a line may begin
// with instead of the indent.
constexpr const char* kLineOpeners[] = {"\x81\x40", "\x81\x65", "\x81\x67", "\x81\x71",
                                        "\x81\x73", "\x81\x75", "\x81\x77", "\x81\x79",
                                        "\x81\x6b", "\x81\x69", "\x81\x6d", "\x81\x6f"};
constexpr const char kIndent[] = "\x81\x40";
constexpr const char kNote[] = "\x81\xf4";  // the musical note

// Keeps the picture between frames. The flag beside it stops a failed load from being tried again
// on each frame; ReleaseBacklogPictures clears both.
texture_ref_t frame_picture;
bool frame_picture_tried = false;
bool voice_sprite_checked = false;
bool voice_sprite_exists = false;

bool device_ready() { return g_D3DApp && g_D3DApp->device; }

// A quad over a rectangle in one vertex colour.
D3DPlane* make_quad(float left, float top, float right, float bottom, D3DCOLOR colour) {
  // Direct3D 9 puts pixel centres at whole coordinates, so half a pixel is taken off each corner
  // to make the quad cover exactly the pixels asked for. The corners run top-left, top-right,
  // bottom-left, bottom-right, the order a triangle strip needs.
  const plane_vertex1_t vertices[4] = {{left - 0.5f, top - 0.5f, 0, 1, colour, 0, 0},
                                       {right - 0.5f, top - 0.5f, 0, 1, colour, 0, 0},
                                       {left - 0.5f, bottom - 0.5f, 0, 1, colour, 0, 0},
                                       {right - 0.5f, bottom - 0.5f, 0, 1, colour, 0, 0}};
  auto* plane = new D3DPlane();
  if (FAILED(plane->CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, vertices, 4, 0, D3DPOOL_MANAGED))) {
    plane->Release();
    return nullptr;
  }
  return plane;
}

// Updates the plane only when the value differs from `last`, the caller's record of what was set
// before. A caller forces an update by putting a value there that no alpha has, such as -1.
void set_alpha(D3DPlane* plane, double& last, double alpha) {
  if (!plane || last == alpha) return;
  last = alpha;
  // Clamped before the cast, since converting a negative double to an unsigned integer is
  // undefined.
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0.0, 255.0));
  plane->color = (plane->color & 0x00ffffffu) | a << 24;
  plane->flags |= kPlaneAlphaChanged;
  plane->Update(0);
}

}  // namespace

D3DTexture* LoadBacklogPicture() {
  // The device is tested before the flag is set, so a call that comes too early does not use up
  // the one attempt.
  if (!frame_picture_tried && device_ready()) {
    frame_picture_tried = true;
    const char* path = GetResourcePath(RESOURCE_FOLDER::PICTURE, "frame4");
    D3DTexture* texture = nullptr;
    if (path && SUCCEEDED(LoadD3DTexture(path, &texture, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED))) {
      frame_picture.reset(texture);
      // LayOut measures the buttons and the scroll bar from this size, so it must be known before
      // the geometry is read.
      SetBacklogPictureSize(texture->used_width, texture->used_height);
    } else if (texture) {
      texture->Release();
    }
  }
  return frame_picture.get();
}

namespace {

bool opens_line(std::string_view line) {
  // The openers are two bytes long, so a shorter line cannot begin with one and must not be read
  // at index 1.
  if (line.size() < 2) return false;
  for (const char* opener : kLineOpeners)
    if (line[0] == opener[0] && line[1] == opener[1]) return true;
  return false;
}

// A line as the backlog shows it, into `out` (reused, so that a view change
// allocates nothing for its lines): the indent unless it opens with a blank
// or a bracket, and of a ruby group "{base/reading}" only its base; the
// font's own codes stay.
void shown_line(std::string_view line, std::string& out) {
  out.clear();
  if (!opens_line(line)) out += kIndent;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '{') {
      const size_t close = line.find('}', i);
      const size_t slash = line.find('/', i);
      // A group counts only when its slash comes before the closing brace: "{ab/cd}e" becomes
      // "abe", while "{ab}e" is copied whole. Setting i to the brace lets the loop's own increment
      // step past it.
      if (close != std::string_view::npos && slash != std::string_view::npos && slash < close) {
        out.append(line.substr(i + 1, slash - i - 1));
        i = close;
        continue;
      }
    }
    out += line[i];
  }
}

// Draws the text twice: first a dark shadow two pixels down and right, with the colour codes
// ignored so that it stays one colour, then the text itself over it.
void draw_text(layout_font_t& font, int32_t x, int32_t y, std::string_view text, D3DCOLOR colour) {
  font.Draw(x + 2, y + 2, text, 0xFF101010u, nullptr, nullptr, kD3DFontIgnoreColors);
  D3DCOLOR pending = 0, current = colour;
  font.Draw(x, y, text, colour, &pending, &current, 0);
}

// The slots' texts, offset so that the scene's top-left is (dx, dy).
void draw_slots(const BacklogWindow& w, const backlog_geometry_t& g, int32_t dx, int32_t dy) {
  const font_ref_t fallback = CurrentWindow().font;
  const int32_t text_x = g.TextX() - dx;
  static std::string line;
  for (int32_t slot = 0; slot < kBacklogSlots; ++slot) {
    const BacklogEntry* entry = w.slots[slot];
    if (!entry) continue;
    const int32_t y = g.SlotY(slot) - dy;
    font_ref_t font = FindFont(entry->font);
    // An entry whose font cannot be found is drawn in the current window's font; when that is
    // missing too, the slot stays empty.
    if (!font) font = fallback;
    if (!font) continue;
    if (!entry->name.empty()) {
      const speaker_name_t* record = FindSpeakerName(entry->name.c_str());
      const std::string shown = record ? FormatSpeakerName(*record, entry->name) : entry->name;
      // The name record's indent is counted in units of g.line: an indent of 2 with a line of 24
      // moves the name 48 pixels right. A name without a record is not moved.
      draw_text(*font, text_x + (record ? record->indent : 0) * g.line, y, shown, 0xFFFFFFFFu);
    }
    int32_t line_y = y + static_cast<int32_t>(4 * g.scale) + g.Pitch();
    // A message box's entry keeps its rows in one line, "\n" after each.
    for (const std::string& lines : entry->lines) {
      // The test for start == 0 gives an empty line one pass, so it still takes up a row. "a\n\nb"
      // makes three rows, the middle one blank, while the newline that ends "a\n" adds no row.
      for (size_t start = 0; start < lines.size() || start == 0;) {
        const size_t end = std::min(lines.find('\n', start), lines.size());
        shown_line(std::string_view(lines).substr(start, end - start), line);
        // Starts one line height left of the name, so that the indent or the opening bracket hangs
        // outside the text's edge.
        draw_text(*font, text_x - g.line, line_y, line, 0xFFFFFFFFu);
        // The cell height plus 0.45 of a line, cut to whole pixels: a line of 24 adds 10.
        line_y += font->CellHeight() + static_cast<int32_t>((1.45 - 1) * g.line);
        start = end + 1;
        if (start >= lines.size()) break;
      }
    }
  }
}

void draw_piece(D3DTexture* texture, const RECT& at, float u0, float v0, float u1, float v1) {
  const float destination[4] = {static_cast<float>(at.left), static_cast<float>(at.top),
                                static_cast<float>(at.right), static_cast<float>(at.bottom)};
  const float source[4] = {u0, v0, u1, v1};
  texture->Draw(destination, source, 0xFFFFFFFFu, 0);
}

void draw_controls(const BacklogWindow& w, D3DCOLOR colour) {
  D3DTexture* texture = LoadBacklogPicture();
  if (!texture) return;
  const float W = static_cast<float>(texture->used_width), H = static_cast<float>(texture->used_height);
  (void)colour;
  // The lower half of the picture holds both buttons, up on the right and down on the left. One
  // pixel is left off each side of the source so that the neighbouring piece is not sampled at the
  // edge.
  if (w.up.shown) draw_piece(texture, w.up.hit, W / 2 + 1, H / 2 + 1, W - 1, H - 1);
  if (w.down.shown) draw_piece(texture, w.down.hit, 1, H / 2 + 1, W / 2 - 1, H - 1);
  if (!w.bar.shown) return;
  // The thumb is made of three pieces from the picture's upper left quarter: a cap, a single row
  // stretched over the body, and a second cap. With a picture 64 high, the caps are 15 pixels each
  // and the body 32. The body's top is ThumbTop, so the upper cap lies above that position.
  const int32_t top = w.bar.ThumbTop();
  const int32_t iw = texture->used_width / 2, ih = texture->used_height;
  const RECT body = {w.bar.thumb_at_zero.left, top, w.bar.thumb_at_zero.left + iw, top + ih / 2};
  const RECT cap_top = {body.left, top - (ih / 4 - 1), body.right, top};
  const RECT cap_bottom = {body.left, body.bottom, body.right, body.bottom + ih / 4 - 1};
  draw_piece(texture, cap_top, 0, 0, W / 2, H / 4 - 1);
  draw_piece(texture, body, 0, H / 4, W / 2, H / 4 + 1);
  draw_piece(texture, cap_bottom, 0, H / 4 + 1, W / 2, H / 2);
}

void draw_voice_marks(BacklogWindow& w, const Backlog& log, const backlog_geometry_t& g, double o) {
  // The file is looked for once, whether or not it is found; ReleaseBacklogPictures does not reset
  // this answer.
  if (!voice_sprite_checked) {
    voice_sprite_checked = true;
    const char* path = GetResourcePath(RESOURCE_FOLDER::SPRITE, "voice");
    voice_sprite_exists = path && FileExists(path);
  }
  const int32_t y_offset = g.Pitch();
  for (int32_t slot = 0; slot < kBacklogSlots; ++slot) {
    ISprite*& mark = w.voice_marks[slot];
    // SlotHasVoice is false for a window that is closing, so the marks vanish at once and do not
    // take part in the fade out.
    if (!log.SlotHasVoice(slot)) {
      delete mark;
      mark = nullptr;
      continue;
    }
    const int32_t y = g.SlotY(slot) + y_offset;
    if (!voice_sprite_exists) {
      // Without the sprite file a yellow note is drawn as text in its place.
      if (const font_ref_t& font = CurrentWindow().font)
        draw_text(*font, g.TextX() - 3 * g.line, y, kNote, 0xFFFFFF00u);
      continue;
    }
    // The sprite is made when the slot first needs it and kept for later frames. A failed creation
    // is tried again on the next frame.
    if (!mark) {
      mark = CreateSprite("voice", 1);
      if (!mark) continue;
      mark->SetAnimation("VOICE", kSpritePlaying | kSpriteLoop, 0);
    }
    mark->x = static_cast<float>(g.TextX() - g.line);
    mark->y = static_cast<float>(y);
    mark->scale_x = mark->scale_y = static_cast<float>(g.scale);
    mark->color = static_cast<uint32_t>(std::clamp(o * 255, 0.0, 255.0)) << 24 | 0xFFFFFFu;
    mark->Draw(true);
  }
}

}  // namespace

void Backlog::Draw() {
  if (!window) return;
  BacklogWindow& w = *window;
  // HandleInput runs fade_time down, so v falls to 0 in both directions and o is the opacity. With
  // a quarter of the fade left, an opening window has 0.75 and a closing one 0.25.
  const float v = static_cast<float>(w.fade_time / kBacklogFade);
  const double o = w.open ? 1.0 - v : v;
  // Comes before the device test, so a closed window goes away even when nothing can be drawn. `w`
  // refers to the destroyed object after the reset, hence the immediate return.
  if (!w.open && o <= 0) {
    window.reset();
    return;
  }
  if (!device_ready()) return;
  const backlog_geometry_t g = BacklogGeometry();
  if (!w.dim) {
    w.dim.reset(make_quad(0, 0, static_cast<float>(PresentParameters.BackBufferWidth),
                          static_cast<float>(PresentParameters.BackBufferHeight), 0x80000000u));
  }
  // Half black at full opacity: o = 0.5 gives an alpha of 64.
  set_alpha(w.dim.get(), w.dim_alpha, o * 128);

  const int32_t width = g.scene.right - g.scene.left, height = g.scene.bottom - g.scene.top;
  if (!w.text_plane && width > 0 && height > 0) {
    D3DTexture* texture = nullptr;
    D3DPlane* plane = nullptr;
    if (SUCCEEDED(CreateD3DTexture(&texture, static_cast<UINT>(width), static_cast<UINT>(height),
                                   D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT)) &&
        SUCCEEDED(CreateD3DPlaneFromTexture(texture, &plane, nullptr))) {
      SetResourceName(plane, "BACK MSG MESSAGE");
      plane->x = static_cast<float>(g.scene.left);
      plane->y = static_cast<float>(g.scene.top);
      plane->flags |= kPlaneMoved;
      w.text_plane.reset(plane);
    } else if (plane) {
      plane->Release();
    }
    // Drops the local reference whether or not the plane was made.
    if (texture) texture->Release();
  }
  IDirect3DDevice9* device = g_D3DApp->device;
  // Rebuilds the cached picture in three layers: a copy of the scene from the back buffer, the
  // dimming, then the texts. The copy has to come before the dim quad is drawn to the back buffer
  // further down, or the scene in it would be darkened twice.
  if (w.text_plane && !w.text_cached && w.text_plane->texture) {
    D3DTexture* target = w.text_plane->texture;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    if (SUCCEEDED(hr)) hr = target->texture2d() ? target->texture2d()->GetSurfaceLevel(0, &surface) : E_FAIL;
    const RECT destination = {0, 0, width, height};
    if (SUCCEEDED(hr)) hr = device->StretchRect(back, &g.scene, surface, &destination, D3DTEXF_POINT);
    if (surface) surface->Release();
    if (back) back->Release();
    // When the scene cannot be copied, the texts get a plain black ground.
    if (FAILED(hr)) target->ColorFill(nullptr, 0xFF000000u);
    if (SUCCEEDED(D3D_SetRenderTarget(target))) {
      // The plane holds the picture at its full dimming even in the middle of a fade, because the
      // whole plane is faded later. The -1 makes set_alpha write the value.
      double once = -1;
      set_alpha(w.dim.get(), once, 128);
      if (w.dim) w.dim->Draw(true);
      SetOverlayRenderStates();
      // The plane's own origin stands for the scene's corner, so the texts are moved by that
      // corner.
      draw_slots(w, g, g.scene.left, g.scene.top);
      D3D_SetRenderTarget(nullptr);
      // The quad was just set to 128 without w.dim_alpha knowing it. Forgetting the old value
      // makes set_alpha restore this frame's alpha, which would otherwise look unchanged.
      w.dim_alpha = -1;
      set_alpha(w.dim.get(), w.dim_alpha, o * 128);
      // Set only once the picture is drawn, so a failed render target is tried again next frame
      // and the direct drawing below serves until then.
      w.text_cached = true;
    }
  }
  if (w.dim) w.dim->Draw(true);
  if (w.text_plane && w.text_cached) {
    double unused = -1;
    set_alpha(w.text_plane.get(), unused, o * 255);
    w.text_plane->Draw(true);
  } else {
    // Without a cached picture the texts go straight to the screen at scene coordinates. They are
    // drawn fully opaque, so they do not follow the fade.
    SetOverlayRenderStates();
    draw_slots(w, g, 0, 0);
  }
  if (w.cursor >= 0) {
    // The quad has its position baked into its vertices, so a cursor move marks it dirty and a new
    // one is built here.
    if (!w.highlight || w.highlight_dirty) {
      const float top = static_cast<float>(g.scene.top + w.cursor * g.SlotHeight());
      w.highlight.reset(make_quad(static_cast<float>(g.scene.left), top, static_cast<float>(g.scene.right),
                                  top + static_cast<float>(g.SlotHeight()), 0xC00000A0u));
      if (w.highlight) {
        SetResourceName(w.highlight.get(), "BACK MSG HILIGHT");
        // Added to what is under it, so that the cursor's text stays bright.
        w.highlight->destination_blend = D3DBLEND_ONE;
      }
      // No alpha equals this value, so the next set_alpha is sure to write to the new quad.
      w.highlight_alpha = std::numeric_limits<double>::max();
      w.highlight_dirty = false;
    }
    set_alpha(w.highlight.get(), w.highlight_alpha, o * 192);
    if (w.highlight) w.highlight->Draw(true);
  }
  draw_controls(w, 0xFFFFFFFFu);
  draw_voice_marks(w, *this, g, o);
}

void ReleaseBacklogPictures() {
  frame_picture.reset();
  // Lets the next LoadBacklogPicture call read the file again.
  frame_picture_tried = false;
}
