/*
 * Draws the message text into one render-target texture per window and shows it on screen through
 * three blended planes, with a back, a face and a click-wait mark. Text arrives through the
 * installed sink: Begin makes or selects the current window's texture, and glyphs are then written
 * twice, a grey copy in the upper half and a coloured one in the lower. Each frame
 * DrawMessageWindows puts backs, faces, buttons, text planes and the mark on screen in that order.
 * Fading comes from WindowFadeFraction, which the plane updates read afresh. Much of the code acts
 * on CurrentWindow(), so the current window must be chosen before a call.
 */
#include "script/message/message_window_draw.h"

#include <algorithm>
#include <cmath>

#include "app/app_globals.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_plane.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/sprite/sprite.h"
#include "platform/base/files.h"
#include "plib/clock.h"
#include "plib/log.h"
#include "plib/resource_path.h"
#include "script/message/auto_skip.h"
#include "script/message/message_window.h"
#include "script/message/message_window_view.h"
#include "script/message_window_services.h"
#include "script/scenario_draw_steps.h"
#include "script/scenario_state.h"
#include "script/text/text_layout.h"

namespace {

// The kinds of the window planes' update routine.
enum plane_kind_t : intptr_t { kShadow = 0, kMask = 1, kWord = 2, kGradientBack = 3, kImageBack = 5 };

int32_t screen_width() { return static_cast<int32_t>(PresentParameters.BackBufferWidth); }
int32_t screen_height() { return static_cast<int32_t>(PresentParameters.BackBufferHeight); }

// Compares addresses, so it needs a reference to the record in MessageWindows() itself; a copy of
// the upper window would count as 0.
int32_t window_index(const MessageWindow& window) { return &window == &MessageWindows()[1] ? 1 : 0; }

// Holds no state of its own: each call goes to whichever window is current at that moment.
// ClearText fills with opaque black, which leaves the screen unchanged under the blend factors of
// all three text planes.
class message_text_sink_t final : public glyph_sink_t {
 public:
  void DrawGlyphs(int32_t x, int32_t y, layout_font_t& font, D3DCOLOR colour, D3DCOLOR* colour_state,
                  std::string_view text) override {
    DrawMessageGlyphs(x, y, font, colour, colour_state, text.data(), text.size());
  }
  void ClearText() override {
    MessageWindow& window = CurrentWindow();
    if (window.text_texture) window.text_texture->ColorFill(nullptr, 0xff000000u);
  }
  bool Begin() override { return BeginMessageTextDraw(); }
};
message_text_sink_t text_sink;

// The file test for the mark sprite runs once per process; a file that appears later is not
// noticed.
bool mark_resource_checked = false;
bool mark_resource_exists = false;

D3DCOLOR faded(D3DCOLOR colour, double f) {
  const uint32_t alpha = (colour >> 24) * static_cast<uint32_t>(255 - static_cast<int32_t>(255 * f)) / 255;
  return (colour & 0x00ffffffu) | alpha << 24;
}

// Planes and texture go together because BeginMessageTextDraw makes the planes only when
// text_texture is null; a plane dropped alone would not be made again.
void release_text(MessageWindow& window) {
  window.shadow_plane.reset();
  window.mask_plane.reset();
  window.word_plane.reset();
  window.text_texture.reset();
}

// Passing 0 as the elapsed time is enough, since MessagePlaneUpdate takes the fade from the
// scenario state and ignores that argument.
void update_planes_of_both() {
  for (MessageWindow& window : MessageWindows()) {
    for (D3DPlane* plane : {window.shadow_plane.get(), window.mask_plane.get(), window.word_plane.get(),
                            window.back_plane.get()}) {
      if (plane && plane->update) plane->Update(0);
    }
  }
}

}  // namespace

// Serves as the origin of the text texture: its height, the planes' y and the distance between the
// two glyph copies all derive from it. If name_y or text_y changes while the texture exists, the
// coloured copy no longer lines up with the lower half the word plane was cut from.
int32_t TextTop(int32_t index) {
  const MessageWindow& window = MessageWindows()[index == 1 ? 1 : 0];
  return std::min(window.name_y, window.text_y);
}

// Example with L = 30, a 1280 wide back buffer and SceneRect.top = 0: P is trunc(43.5) = 43 and
// text_x is (1280 - 840) / 2 = 220. The upper window's bottom is 21 + 172 - 15 + 90 = 268, so
// text_y is 81, name_y 38 and mark_y 210. A window record index other than 1 means the lower
// window.
void ApplyDefaultWindowAnchors(int32_t index) {
  MessageWindow& window = MessageWindows()[index == 1 ? 1 : 0];
  const int32_t L = LineHeight();
  const int32_t P = static_cast<int32_t>(1.45 * L);
  const int32_t width = screen_width() > 0 ? screen_width() : 1280;
  const int32_t bottom = index == 1 ? SceneRect.top + P / 2 + 4 * P - L / 2 + 3 * L : SceneRect.bottom;
  window.left = SceneRect.left;
  window.bottom = bottom;
  window.text_x = (width - 28 * L) / 2;
  window.name_x = window.text_x;
  window.text_y = bottom - 4 * P - L / 2;
  window.name_y = window.text_y - P;
  window.mark_x = (width + 28 * L) / 2 + L;
  window.mark_y = window.text_y + 3 * P;
}

// Returns true with the text texture left as the render target and the states set for drawing
// glyphs. False means there is no device, the size is zero or a resource could not be made; the
// target is then untouched and a later call tries again.
bool BeginMessageTextDraw() {
  MessageWindow& window = CurrentWindow();
  const int32_t index = window_index(window);
  // A text_y of 0 stands for a frame that has not been set up. The anchors have to exist before
  // TextTop is read, because the texture height depends on it.
  if (window.text_y == 0 && !MessageWindowServices().SetUpMessageWindowFrame())
    ApplyDefaultWindowAnchors(index);
  if (!g_D3DApp || !g_D3DApp->device) return false;
  const int32_t top = TextTop(index);
  if (!window.text_texture) {
    UINT width = static_cast<UINT>(SceneRect.right - SceneRect.left);
    // Twice the height from the text top to the screen bottom, one half for each glyph copy: with
    // a 720 high screen and a top of 490 the texture is 460 high and the coloured half starts at
    // 230.
    UINT height = static_cast<UINT>(2 * (screen_height() - top));
    if (height == 0 || width == 0) return false;
    const D3DCAPS9& caps = g_D3DApp->caps;
    // The loops stop at the first power of two above the size, so 1280 becomes 2048 and an exact
    // 1024 also becomes 2048.
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
      UINT w = 1, h = 1;
      while (w <= width) w <<= 1;
      while (h <= height) h <<= 1;
      width = w;
      height = h;
    }
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) width = height = std::max(width, height);
    D3DTexture* texture = nullptr;
    // The first format has no alpha channel, and none is needed: the text planes blend by colour
    // alone. If it is refused, the format is left to the library.
    if (FAILED(CreateD3DTexture(&texture, width, height, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5,
                                D3DPOOL_DEFAULT)) &&
        FAILED(CreateD3DTexture(&texture, width, height, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN,
                                D3DPOOL_DEFAULT))) {
      return false;
    }
    window.text_texture.reset(texture);
    texture->ColorFill(nullptr, 0xff000000u);
    SetResourceName(texture, index == 1 ? "UpperMSG" : "MSG");

    const char* base = index == 1 ? "UpperMSG" : "MSG";
    const LONG view_height = screen_height() - top;
    const RECT upper = {0, 0, screen_width(), view_height};
    const RECT lower = {0, view_height, screen_width(), 2 * view_height};
    // One row per plane. Shadow and mask share the grey upper half and multiply the screen by one
    // minus the source colour, which darkens it under the glyphs; the shadow sits 2 pixels right
    // and down. The word plane then adds the coloured lower half on top of the darkened area.
    struct plane_spec_t {
      plane_ref_t* slot;
      const RECT* source;
      intptr_t kind;
      const char* suffix;
      float x, y;
      DWORD source_blend, destination_blend;
    };
    const float left = static_cast<float>(SceneRect.left);
    const plane_spec_t specs[] = {
        {&window.shadow_plane, &upper, kShadow, " SHADOW", left + 2, static_cast<float>(top + 2),
         D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
        {&window.mask_plane, &upper, kMask, " MASK", left, static_cast<float>(top), D3DBLEND_ZERO,
         D3DBLEND_INVSRCCOLOR},
        {&window.word_plane, &lower, kWord, " WORD", left, static_cast<float>(top), D3DBLEND_ONE,
         D3DBLEND_ONE},
    };
    for (const plane_spec_t& spec : specs) {
      D3DPlane* plane = nullptr;
      if (FAILED(CreateD3DPlaneFromTexture(texture, &plane, spec.source))) {
        // A partly built set is dropped whole, texture included; otherwise the next call would
        // find a texture and skip making the planes.
        if (plane) plane->Release();
        release_text(window);
        return false;
      }
      spec.slot->reset(plane);
      plane->update = MessagePlaneUpdate;
      // The kind travels inside the pointer value itself and MessagePlaneUpdate casts it back, so
      // there is nothing to free and the pointer must not be dereferenced.
      plane->update_context = reinterpret_cast<void*>(spec.kind);
      plane->x = spec.x;
      plane->y = spec.y;
      SetResourceName(plane, (std::string(base) + spec.suffix).c_str());
      plane->Update(0);
      plane->source_blend = spec.source_blend;
      plane->destination_blend = spec.destination_blend;
    }
  }
  IDirect3DDevice9* device = g_D3DApp->device;
  D3D_SetRenderTarget(window.text_texture.get());
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  return true;
}

// Coordinates are relative to the texture's upper half. A nonzero *colour_out takes the place of
// `colour` as the starting colour, and on return it holds the colour the markup ended with, so
// passing the same variable to successive pieces carries a colour change across them.
void DrawMessageGlyphs(int32_t x, int32_t y, layout_font_t& font, D3DCOLOR colour, D3DCOLOR* colour_out,
                       const char* text, size_t bytes) {
  MessageWindow& window = CurrentWindow();
  const int32_t index = window_index(window);
  if (window.text_y == 0 && !MessageWindowServices().SetUpMessageWindowFrame())
    ApplyDefaultWindowAnchors(index);
  if (!g_D3DApp || !g_D3DApp->device) return;
  IDirect3DDevice9* device = g_D3DApp->device;
  DWORD alpha_ref = 0;
  device->GetRenderState(D3DRS_ALPHAREF, &alpha_ref);
  // The caller's alpha reference is read first and put back at the end, because it is device state
  // shared with other drawing.
  device->SetRenderState(D3DRS_ALPHAREF, 1);
  const std::string_view piece(text, bytes);
  // The grey copy gets null colour states so that the markup advances the colour only once, in the
  // second draw. Its 0xc0 grey makes the shadow and mask planes keep 63/255 of the screen colour,
  // about a quarter, under a solid glyph.
  font.Draw(x, y, piece, 0xffc0c0c0u, nullptr, nullptr, kD3DFontIgnoreColors | kD3DFontHideIcons);
  D3DCOLOR pending = colour_out && *colour_out ? *colour_out : 0;
  D3DCOLOR current = colour;
  font.Draw(x, y + screen_height() - TextTop(index), piece, pending ? pending : colour, &pending, &current,
            0);
  if (colour_out) *colour_out = current;
  device->SetRenderState(D3DRS_ALPHAREF, alpha_ref);
}

// Recomputes a plane from the current fade and leaves x and y alone. An unknown kind returns
// false, which DrawMessageWindows logs as a failed update.
bool MessagePlaneUpdate(D3DPlane* plane, double, void* kind_value) {
  const intptr_t kind = reinterpret_cast<intptr_t>(kind_value);
  const double f = WindowFadeFraction();
  const int32_t b = static_cast<int32_t>(255 * f);
  switch (kind) {
    case kShadow:
    case kMask:
    case kWord: {
      // While fading, the shadow's origin moves one way and the mask's and word's the other. The
      // fade goes into the grey level, not alpha, because these blend factors ignore alpha and
      // black has no effect on the screen. At f = 0.5 the origins are -2 and +2 and the colour is
      // 0xff808080.
      const float shift = static_cast<float>(4 * f) * (kind == kShadow ? -1.0f : 1.0f);
      plane->origin_x = shift;
      plane->origin_y = shift;
      plane->color = 0xff000000u | static_cast<uint32_t>(255 - b) * 0x010101u;
      plane->flags |= kPlaneMoved | kPlaneColorChanged;
      return true;
    }
    case kGradientBack:
      BuildWindowBackPlane(faded(WndColor, f));
      return true;
    case kImageBack:
      plane->color = faded(WndColor, f);
      plane->flags |= kPlaneColorChanged;
      return true;
    default:
      return false;
  }
}

// Recolours the backs that exist without rebuilding them. Both windows use one fraction, taken
// from the current window.
void ApplyMessageWindowAlpha() {
  const double f = WindowFadeFraction();
  for (MessageWindow& window : MessageWindows()) {
    if (!window.back_plane) continue;
    window.back_plane->color = faded(WndColor, f);
    window.back_plane->flags |= kPlaneColorChanged;
  }
}

// Builds the back of the current window as a six-vertex strip: 32 pixels above the text top it is
// fully transparent, it reaches `colour` at the text top and stays so to the bottom. The
// half-pixel offsets line the edges up with Direct3D 9 pixel centres.
void BuildWindowBackPlane(D3DCOLOR colour) {
  MessageWindow& window = CurrentWindow();
  const int32_t index = window_index(window);
  const float top = static_cast<float>(TextTop(index));
  const int32_t L = LineHeight();
  const int32_t P = static_cast<int32_t>(1.45 * L);
  const float bottom =
      static_cast<float>(index == 1 ? SceneRect.top + P / 2 + 4 * P - L / 2 + 3 * L : SceneRect.bottom);
  const float left = static_cast<float>(SceneRect.left) - 0.5f;
  const float right = static_cast<float>(SceneRect.right) - 0.5f;
  const D3DCOLOR clear = colour & 0x00ffffffu;
  const plane_vertex1_t vertices[6] = {
      {left, top - 32 - 0.5f, 0, 1, clear, 0, 0}, {right, top - 32 - 0.5f, 0, 1, clear, 0, 0},
      {left, top - 0.5f, 0, 1, colour, 0, 0},     {right, top - 0.5f, 0, 1, colour, 0, 0},
      {left, bottom - 0.5f, 0, 1, colour, 0, 0},  {right, bottom - 0.5f, 0, 1, colour, 0, 0},
  };
  // The strip is remade only when its colour or place changed: a window at
  // rest costs no vertex buffer per frame.
  struct built_t {
    const D3DPlane* plane;
    D3DCOLOR colour;
    float top, bottom, left, right;
  };
  // One entry per window, kept between calls. The plane's address is part of the key, so a back
  // that was released and made anew is normally built again.
  static built_t built[2] = {};
  const built_t now = {window.back_plane.get(), colour, top, bottom, left, right};
  built_t& last = built[index];
  if (window.back_plane && window.back_plane->vertex_buffer && last.plane == now.plane &&
      last.colour == colour && last.top == top && last.bottom == bottom && last.left == left &&
      last.right == right) {
    return;
  }
  if (!window.back_plane) {
    window.back_plane.reset(new D3DPlane());
    // From here on the plane's own update calls this function again through MessagePlaneUpdate,
    // which is why the unchanged case has to return early.
    window.back_plane->update = MessagePlaneUpdate;
    window.back_plane->update_context = reinterpret_cast<void*>(kGradientBack);
  }
  const bool made = SUCCEEDED(
      window.back_plane->CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, vertices, 6, 0, D3DPOOL_MANAGED));
  // A failed build clears the entry, so the next call tries again instead of taking the strip as
  // current.
  last = made ? built_t{window.back_plane.get(), colour, top, bottom, left, right} : built_t{};
}

// Returns false only when the sprite cannot be created; a hidden mark or an absent sprite file
// counts as success.
bool CreateClickWaitMark() {
  ScenarioRunState& state = Scenario();
  // Bit 0 stops PlaceClickWaitMark from calling here again, and bit 1 lets it draw the glyph mark.
  // Both stay set on each early return and are cleared only once a sprite exists.
  state.mark_flags = 3;
  if (!state.windows_shown || state.mark_hidden) return true;
  if (!mark_resource_checked) {
    mark_resource_checked = true;
    const char* path = GetResourcePath(RESOURCE_FOLDER::SPRITE, "nelu");
    mark_resource_exists = path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
  }
  if (!mark_resource_exists) return true;
  ISprite* sprite = CreateSprite("nelu", 1);
  if (!sprite) return false;
  // The old sprite is deleted only after the new one has been made, so a failure leaves the
  // present mark in place.
  delete state.mark_sprite;
  state.mark_sprite = sprite;
  const MessageWindow& window = CurrentWindow();
  sprite->flags |= kSpriteDrawnByList;
  sprite->x = static_cast<float>(window.mark_x);
  sprite->y = static_cast<float>(window.mark_y);
  sprite->scale_x = sprite->scale_y = sprite->scale_z = static_cast<float>(SceneScale);
  sprite->texture_filter = SceneScale == 1.0 ? 1 : 2;
  state.mark_flags = 0;
  return true;
}

// Runs after the text planes, because the glyph form is drawn directly at this point of the frame.
// Hiding deletes the sprite; as its creation left the flags at 0, it is made again when the mark
// may show.
void PlaceClickWaitMark() {
  ScenarioRunState& state = Scenario();
  if (!state.windows_shown || state.mark_hidden) {
    delete state.mark_sprite;
    state.mark_sprite = nullptr;
  } else if (!state.mark_sprite && !(state.mark_flags & 1)) {
    CreateClickWaitMark();
  }
  if (!state.windows_shown) return;
  MessageWindow& window = CurrentWindow();
  const int32_t L = LineHeight();
  int32_t x = window.mark_x;
  int32_t y = window.mark_y;
  if (state.mark_follows_text && !IsSkipping()) {
    int32_t end_x = 0, end_y = 0;
    GetTextEndPosition(&end_x, &end_y);
    // The text end is relative to the texture, so the word plane's position is added: a plane at
    // (0, 490) and an end of (300, 60) give (300, 550). With L = 30 a sprite is then raised by
    // trunc(10.5) = 10.
    x = (window.word_plane ? static_cast<int32_t>(window.word_plane->x) : SceneRect.left) + end_x;
    y = (window.word_plane ? static_cast<int32_t>(window.word_plane->y) : SceneRect.top) + end_y;
    if (state.mark_sprite) y -= static_cast<int32_t>(0.35 * L);
  }
  if (window.face_shown && window.face_mode) x -= 3 * L;
  if (state.mark_sprite) {
    state.mark_sprite->x = static_cast<float>(x);
    state.mark_sprite->y = static_cast<float>(y);
    state.mark_sprite->depth = 1;
  } else if ((state.mark_flags & 2) && window.font) {
    const double t = GetMonotonicTime() * 1000;
    // The absolute sine repeats every 333 * pi ms, about 1046 ms, so the glyph moves down by at
    // most 4 pixels at scale 1 and returns roughly once a second.
    const int32_t bob = static_cast<int32_t>(std::fabs(std::sin(t / 333)) * 4 * SceneScale);
    static const std::string mark = "\x81\xa5";  // "▼"
    DrawMessageGlyphs(x - L / 2, y - L + bob, *window.font, 0xffffffffu, nullptr, mark.data(), mark.size());
  }
}

// Each stage runs through both windows before the next begins, with the current window second so
// that it lies on top. With window 1 current the order is 0, then 1.
void DrawMessageWindows() {
  ScenarioRunState& state = Scenario();
  if (!g_D3DApp || !g_D3DApp->device) return;
  IDirect3DDevice9* device = g_D3DApp->device;
  const double f = WindowFadeFraction();
  const int32_t current = state.current_window == 1 ? 1 : 0;
  bool drawn[2] = {false, false};
  for (int32_t pass = 0; pass < 2; ++pass) {
    const int32_t index = pass == 0 ? 1 - current : current;
    MessageWindow& window = MessageWindows()[index];
    // A window takes part only after BeginMessageTextDraw has made its texture; outside dual mode
    // it also needs at least one line.
    if (!(state.dual_windows || window.line_count > 0) || !window.text_texture) continue;
    if (!window.frame_name.empty() && window.frame_name[0] == '*') {
      window.back_plane.reset();
    } else if (MessageWindowServices().DrawWindowFrame(index, f)) {
      window.back_plane.reset();
    } else if (!window.back_plane) {
      // Reached only while there is no back plane, so the image is not loaded every frame. A
      // changed frame_name therefore shows up here only after the old plane has been released.
      const char* name = window.frame_name.empty() ? "MsgBack.png" : window.frame_name.c_str();
      const char* path = GetResourcePath(RESOURCE_FOLDER::SPRITE, name);
      D3DPlane* plane = nullptr;
      if (path && SUCCEEDED(LoadD3DPlane(path, &plane, true, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED))) {
        window.back_plane.reset(plane);
        plane->update = MessagePlaneUpdate;
        plane->update_context = reinterpret_cast<void*>(kImageBack);
        plane->scale_x = plane->scale_y = static_cast<float>(SceneScale);
        // A stored coordinate of 0 or more wins, each axis on its own. Otherwise the image stands
        // on the window's bottom edge: bottom 720, height 200 and scale 1 give y = 520.
        plane->x = static_cast<float>(window.stored_x >= 0 ? window.stored_x : window.left);
        plane->y = static_cast<float>(window.stored_y >= 0 ? window.stored_y
                                                           : window.bottom - plane->height * SceneScale);
        plane->flags |= kPlaneMoved;
      } else {
        if (plane) plane->Release();
        // BuildWindowBackPlane works on the current window, so this one is made current for the
        // call and the former choice is put back at once. The fraction f was taken earlier and is
        // not affected by the switch.
        state.current_window = index;
        BuildWindowBackPlane(faded(WndColor, f));
        state.current_window = current;
      }
    }
    if (window.back_plane) {
      window.back_plane->color = faded(WndColor, f);
      window.back_plane->flags |= kPlaneColorChanged;
      window.back_plane->Update(0);
      window.back_plane->Draw(true);
    }
    // Set even for a window without a back, since its face and text are still drawn.
    drawn[index] = true;
  }
  for (int32_t pass = 0; pass < 2; ++pass) {
    const int32_t index = pass == 0 ? 1 - current : current;
    if (drawn[index]) DrawWindowFace(MessageWindows()[index]);
  }
  if (drawn[0] || drawn[1]) MessageWindowServices().DrawWindowButtons(f);
  // A custom text position moves the text planes for this frame only.
  const bool moved = state.text_pos_x != kNoTextPosition && state.text_pos_y != kNoTextPosition;
  const int32_t quarter = static_cast<int32_t>(0.25 * SceneScale);
  const float moved_x =
      static_cast<float>(static_cast<int32_t>(state.text_pos_x * SceneScale + SceneRect.left) - quarter);
  // Scenario coordinates are scaled to the screen and raised by 4/9 of a line. For y = 100, scale
  // 1.5, SceneRect.top = 0 and a line height of 45 this is 150 - 0 - 20 = 130.
  const float moved_y = static_cast<float>(
      static_cast<int32_t>(state.text_pos_y * SceneScale + SceneRect.top) - quarter - 4 * LineHeight() / 9);
  // During a fade the origins move by fractions of a pixel, which linear filtering smooths; at
  // rest point filtering keeps the glyphs sharp.
  const DWORD filter = state.window_fade_time > 0 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  for (int32_t pass = 0; pass < 2; ++pass) {
    const int32_t index = pass == 0 ? 1 - current : current;
    if (!drawn[index]) continue;
    MessageWindow& window = MessageWindows()[index];
    for (D3DPlane* plane : {window.shadow_plane.get(), window.mask_plane.get(), window.word_plane.get()}) {
      if (!plane) continue;
      // The update runs first because it overwrites the colour that is dimmed and saved below. A
      // failure is only logged and the plane is still drawn.
      if (plane->update && !plane->update(plane, 0, plane->update_context)) {
        LogD3DError("D3DPlane::Update", E_FAIL, plane->log_name("no name"), "no name");
      }
      const D3DCOLOR colour = plane->color;
      if (plane == window.word_plane.get() && index != current) {
        // Halves each colour channel of the window that is not current; the mask removes the bits
        // shifted in from the neighbouring channel. White 0xffffffff becomes 0xff7f7f7f. Shadow
        // and mask keep their strength, so the dimmed text keeps its dark edge.
        plane->color = (colour & 0xff000000u) | ((colour >> 1) & 0x007f7f7fu);
        plane->flags |= kPlaneColorChanged;
      }
      plane->sampler_filter = filter;
      const float x = plane->x, y = plane->y;
      if (moved) {
        const float shadow = plane == window.shadow_plane.get() ? 2.0f : 0.0f;
        plane->x = moved_x + shadow;
        plane->y = moved_y + shadow;
        plane->flags |= kPlaneMoved;
      }
      plane->Draw(true);
      // Colour and position are put back after the draw. The plane update does not reset x and y,
      // so without this the text would stay moved after the custom position is cleared.
      plane->color = colour;
      plane->flags |= kPlaneColorChanged;
      if (moved) {
        plane->x = x;
        plane->y = y;
        plane->flags |= kPlaneMoved;
      }
    }
    // Called on every draw of a shown window, not once per page.
    if (window.visibility == 2) MessageWindowServices().BacklogRecordPage();
  }
  // The text planes use blend factors of their own, so ordinary alpha blending is set again before
  // the mark may be drawn as a glyph.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  PlaceClickWaitMark();
}

// Has to run before text is laid out for drawing; until then UpdateMessagePlanes does nothing. The
// sink has static storage, so the pointer handed over stays valid.
void InstallMessageWindowDrawing() {
  SetMessageGlyphSink(&text_sink);
  SetMessagePlaneUpdater(update_planes_of_both);
}
