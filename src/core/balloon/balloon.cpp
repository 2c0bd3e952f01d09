/*
 * Creates the balloons, keeps them listed and draws them through the Direct3D device. CreateFramed
 * and CreateText load the frame image, settle the content size and leave the box arithmetic to the
 * layout functions. DrawAll walks a snapshot of the global list and calls Draw, which marks the
 * balloon, asks its callback, then draws frame, tail and content at a box moved into the scene.
 * Constructor and destructor keep the list and the snapshot in step with the living balloons.
 * ClearDrawnFlags must run between two frames, because DrawAll passes over a balloon whose drawn
 * bit is still set.
 */
#include "core/balloon/balloon.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "core/graphic/state_keepers.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/font/d3d_font.h"
#include "framework/graphics/font/font_presets.h"
#include "platform/base/mbcs.h"
#include "plib/resource_path.h"

using namespace plovik::balloon;
using plovik::graphic::render_state_keeper_t;

namespace {

constexpr WORD kThreadCodePage = 3;  // CP_THREAD_ACP: code page 932 here
constexpr D3DCOLOR kTitleColor = 0xFF40C0FFu;
constexpr D3DCOLOR kTextColor = 0xFF000000u;
constexpr D3DCOLOR kTextSoftColor = 0x3F000000u;
constexpr D3DCOLOR kShadowColor = 0xFF000000u;

// Built on first use, so a balloon constructed during static initialisation already finds a usable
// list.
CBalloon::list_t& balloon_list() {
  static CBalloon::list_t list;
  return list;
}

// The balloons DrawAll is walking, kept so that a balloon destroyed by a
// callback during the walk is passed over instead of drawn after it is freed.
// Reused from frame to frame so the walk allocates nothing once warm.
struct draw_walk_t {
  std::vector<CBalloon*> pending;
  bool active = false;
};
draw_walk_t& draw_walk() {
  static draw_walk_t walk;
  return walk;
}

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

std::unique_ptr<char[]> copy_text(const char* text) {
  if (!text) return nullptr;
  const size_t size = std::strlen(text) + 1;
  auto copy = std::make_unique<char[]>(size);
  std::memcpy(copy.get(), text, size);
  return copy;
}

}  // namespace

CBalloon::CBalloon() { balloon_list().push_back(this); }

// The balloon leaves the list and a running walk before the destroy callback is called, so a
// callback that looks through List() no longer finds it. By then frame, icon, font, title and text
// are gone too; the callback can only use the plain fields.
CBalloon::~CBalloon() {
  if (frame) frame->Release();
  if (icon) icon->Release();
  if (font) ReleaseD3DFont(font);
  frame = icon = nullptr;
  font = nullptr;
  title.reset();
  text.reset();
  balloon_list().remove(this);
  draw_walk_t& walk = draw_walk();
  if (walk.active)
    std::replace(walk.pending.begin(), walk.pending.end(), this, static_cast<CBalloon*>(nullptr));
  if (callback) callback(this, kCallbackDestroy, nullptr, user_data);
}

const CBalloon::list_t& CBalloon::List() { return balloon_list(); }

void CBalloon::ClearDrawnFlags() {
  for (CBalloon* balloon : balloon_list()) balloon->flags &= ~kBalloonDrawn;
}

// The copy is made before the old title is freed, so passing the balloon's own title works. The
// box is not sized again here.
void CBalloon::SetTitle(const char* new_title) { title = copy_text(new_title); }

bool CBalloon::LoadFrame(uint32_t size_divisor) {
  const char* path = GetResourcePath(RESOURCE_FOLDER::PICTURE, "balloon");
  if (!path) return false;
  D3DTexture* loaded = nullptr;
  // A divisor of 0 falls back to the global setting, which is how CreateFramed loads its image.
  if (FAILED(LoadD3DTexture(path, &loaded, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1,
                            size_divisor ? size_divisor : TextureSizeDivisor)) ||
      !loaded)
    return false;
  frame = loaded;
  return true;
}

cell_size_t CBalloon::Cell() const {
  return frame ? CellSizeOf(frame->texture_width, frame->texture_height) : cell_size_t{};
}

void CBalloon::PlaceOnAnchor(SIZE size) {
  box = PlaceBox(size, anchor_x, anchor_y, line_height, Cell(), no_tail != 0, flags);
}

CBalloon* CBalloon::CreateFramed(int32_t anchor_x, int32_t anchor_y, int32_t content_width,
                                 int32_t content_height, callback_t callback, void* user_data,
                                 uint32_t flags) {
  auto balloon = std::make_unique<CBalloon>();
  if (!balloon->LoadFrame()) return nullptr;
  balloon->anchor_x = anchor_x;
  balloon->anchor_y = anchor_y;
  balloon->flags = flags;
  // Has to be set before SetSize: PlaceBox adds the line height when the box goes below the
  // anchor.
  balloon->line_height = 1;
  balloon->SetSize(content_width, content_height);
  balloon->text_threshold = 0.0;
  balloon->callback = callback;
  balloon->user_data = user_data;
  // The callback is already stored at this point, so when it refuses the creation the destructor
  // still calls it with kCallbackDestroy. A failed LoadFrame above returns before it is stored and
  // makes no call.
  if (callback && callback(balloon.get(), kCallbackCreated, nullptr, user_data) != 0) return nullptr;
  return balloon.release();
}

CBalloon* CBalloon::CreateText(int32_t anchor_x, int32_t anchor_y, const char* text, uint32_t size_divisor) {
  auto balloon = std::make_unique<CBalloon>();
  if (!balloon->LoadFrame(size_divisor)) return nullptr;
  if (!text) text = "";

  // The default face in bold at the message-font height.
  if (const D3DFontDesc* presets = CurrentFontPresets()) {
    D3DFontDesc desc = presets[0];
    desc.log_font.lfHeight = MessageFontHeight;
    desc.log_font.lfWeight = 700;
    D3DFont* made = nullptr;
    if (SUCCEEDED(CreateD3DFont(&made, desc, 0))) {
      balloon->font = made;
    } else if (made) {
      // The balloon never took this font, so its destructor would not release it.
      ReleaseD3DFont(made);
    }
  }

  const text_lines_t lines = CountTextLines(text);
  balloon->content_width = lines.longest;
  balloon->content_height = lines.count;
  if (*text) balloon->text = copy_text(text);
  balloon->anchor_x = anchor_x;
  balloon->anchor_y = anchor_y;
  balloon->flags = 0;

  SIZE extent{0, 0};
  // Without a font the extent stays zero: the line height is 0, the box is two cells wide and
  // high, and DrawContent draws no text.
  if (balloon->font) {
    std::string measured;
    StripForMeasure(text, &measured);
    // The stripped text has its lines joined, and its first `longest` bytes stand for the widest
    // line: "ab/cdef" becomes "abcdef" with a longest line of 4, so "abcd" is measured. The min
    // keeps the end pointer inside the string.
    const size_t bytes = std::min(measured.size(), static_cast<size_t>(std::max(lines.longest, 0)));
    D3DFont* font = balloon->font;
    font->GetTextExtent(&extent, measured.data(), measured.data() + bytes, font->draw_flags,
                        font->icon_sheet);
    if (font->shared() && font->shared()->proportional()) extent.cy = font->shared()->desc.log_font.lfHeight;
  }
  // A fifth of the height is added as line spacing and the fraction dropped: a height of 24 gives
  // 28.8, stored as 28.
  balloon->line_height = static_cast<int32_t>(std::trunc(extent.cy * 1.2));
  balloon->PlaceOnAnchor(TextBoxSize(balloon->Cell(), extent.cx, balloon->line_height, lines.count,
                                     balloon->icon != nullptr, balloon->title != nullptr));
  balloon->text_threshold = 0.0;
  return balloon.release();
}

void CBalloon::SetSize(int32_t width, int32_t height) {
  content_width = width;
  content_height = height;
  PlaceOnAnchor(FramedBoxSize(Cell(), width, height, flags));
}

void CBalloon::DrawFrame(const RECT& shown) {
  const cell_size_t cell = Cell();
  for (const frame_quad_t& part : FrameParts(shown, cell))
    frame->DrawRect(part.destination.data(), part.source.data(), frame_color, 0.0f);
  if (!no_tail) {
    const frame_quad_t tail = TailPart(shown, cell, anchor_x, anchor_y, flags, nullptr);
    frame->DrawRect(tail.destination.data(), tail.source.data(), frame_color, 0.0f);
  }
}

void CBalloon::DrawTextPieces(int32_t x, int32_t* y) {
  // The pieces are cut in a scratch copy reused between draws.
  static std::string scratch;
  scratch.assign(text.get());
  char* p = scratch.data();
  char* const end = p + scratch.size();
  // Each round finds the next separator, overwrites it with a terminator and draws the piece
  // before it. Steps go by whole characters of the code page, so a two-byte character is not
  // split. An empty piece is not drawn and leaves y where it is.
  while (p < end) {
    char* stop = p;
    while (stop < end && *stop != '\n' && (slash_is_text || *stop != '/')) {
      stop += CharNextExA(kThreadCodePage, stop, 0) - stop;
    }
    if (stop > end) stop = end;
    *stop = '\0';
    if (stop > p) {
      // Each piece is drawn twice at the same place, opaque black and then black at about a
      // quarter alpha, which darkens the soft edges of the glyphs.
      for (D3DCOLOR color : {kTextColor, kTextSoftColor}) {
        font->default_color = color;
        font->pending_color = 0;
        D3DFont::DrawText(font, x, *y, p);
      }
      *y += line_height;
    }
    p = stop + 1;
  }
}

void CBalloon::DrawContent(const RECT& shown) {
  const cell_size_t cell = Cell();
  const POINT origin = TextOrigin(shown, cell, icon != nullptr);
  int32_t y = origin.y;
  if (title && font) {
    DrawShadowedText(origin.x, y, title.get(), kTitleColor);
    // The text starts one line lower only when a title was really drawn; with no font, neither
    // appears.
    y += line_height;
  }
  if (text && font) DrawTextPieces(origin.x, &y);
  if (icon) {
    const RECT r = IconRect(shown, cell);
    const float destination[4] = {static_cast<float>(r.left), static_cast<float>(r.top),
                                  static_cast<float>(r.right), static_cast<float>(r.bottom)};
    const float source[4] = {0.0f, 0.0f, static_cast<float>(icon->used_width),
                             static_cast<float>(icon->used_height)};
    icon->Draw(destination, source, 0xFFFFFFFFu, 0.0f);
  }
}

int CBalloon::Draw() {
  // Set before the callback runs, so a balloon that the callback draws itself, or one drawn
  // without a device, also counts as drawn for this frame.
  flags |= kBalloonDrawn;
  if (callback && callback(this, kCallbackDraw, nullptr, user_data) != 0) return 1;
  IDirect3DDevice9* d = device();
  if (!d) return 1;

  // The content pass below switches addressing to clamp, so wrap has to be set again on every draw
  // for the frame parts.
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

  // The box moves into the scene for this draw only; the stored box stays.
  const RECT shown = (flags & kBalloonUnclamped) ? box : KeepInside(box, SceneRect);
  if (!(flags & kBalloonNoFrame) && frame) DrawFrame(shown);

  {
    const render_state_keeper_t z(D3DRS_ZENABLE, FALSE), z_write(D3DRS_ZWRITEENABLE, FALSE),
        alpha_test(D3DRS_ALPHATESTENABLE, TRUE), alpha_func(D3DRS_ALPHAFUNC, D3DCMP_GREATER),
        alpha_ref(D3DRS_ALPHAREF, 0);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    if (text_threshold >= 0.0) DrawContent(shown);
  }

  if (callback) {
    POINT origin = TextOrigin(shown, Cell(), icon != nullptr);
    callback(this, kCallbackDrawn, &origin, user_data);
  }
  return 1;
}

void CBalloon::DrawShadowedText(int32_t x, int32_t y, const char* line, D3DCOLOR color) {
  if (!font || !line) return;
  auto draw = [this, line](int32_t at_x, int32_t at_y, D3DCOLOR c) {
    font->default_color = c;
    font->pending_color = 0;
    D3DFont::DrawText(font, at_x, at_y, line);
  };
  // Black text gets no shadow, since the shadow has the same colour.
  if (color != kShadowColor) draw(x + 1, y + 1, kShadowColor);
  draw(x, y, color);
  // An alpha below 4 would become 0 when quartered, so the faint pass is skipped. For the title
  // colour 0xFF40C0FF the pass uses 0x3F40C0FF.
  if (color >= 0x04000000u) draw(x, y, QuarterAlpha(color));
}

void CBalloon::DrawAll() {
  list_t& list = balloon_list();
  IDirect3DDevice9* d = device();
  draw_walk_t& walk = draw_walk();
  // A callback that asks for DrawAll from inside DrawAll gets nothing.
  if (list.empty() || !d || walk.active) return;
  const render_state_keeper_t z(D3DRS_ZENABLE, FALSE), z_write(D3DRS_ZWRITEENABLE, TRUE),
      z_func(D3DRS_ZFUNC, D3DCMP_LESSEQUAL), alpha_test(D3DRS_ALPHATESTENABLE, TRUE),
      alpha_func(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL), alpha_ref(D3DRS_ALPHAREF, 1);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);

  // Callbacks may create or destroy balloons, which would disturb a walk of the list itself. One
  // created during the walk is not in the snapshot and waits for the next DrawAll.
  walk.pending.assign(list.begin(), list.end());
  walk.active = true;
  for (size_t i = 0; i < walk.pending.size(); ++i) {
    CBalloon* balloon = walk.pending[i];
    // The flags are read when the balloon's turn comes, so one hidden or drawn by an earlier
    // callback is passed over.
    if (balloon && !(balloon->flags & (kBalloonDrawn | kBalloonHidden))) balloon->Draw();
  }
  walk.active = false;
  walk.pending.clear();
}
