/*
 * Draws the title screen through Direct3D 9. DrawTitle sets the states and viewport, walks the 16
 * layers drawing items in their plain look, with the effects placed before layer 8, and then puts
 * the hovered and pressed items on top. DrawTitleItem turns the item's animations into an offset,
 * scale, angle and colour, and sends shadow, picture and glow to DrawTitleQuad. Normal alpha
 * blending is the shared resting state: each step that changes the blend puts it back. The
 * animation clocks are moved only by AdvanceTitleAnimations; drawing just reads them.
 */
#include "system/title_draw.h"

#include <cmath>

#include "core/graphic/easing_table.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "system/title_balloon_services.h"
#include "system/title_data.h"
#include "system/title_effect_services.h"
#include "system/title_state.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// The shadow colour of the current run, taken from the first shadow drawn.
bool shadow_taken = false;
float shadow_colour[4] = {};

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// Alpha goes in the top byte, then red, green and blue: factors 1, 0, 0 with alpha 0.5 give
// 0x80FF0000.
uint32_t pack(float r, float g, float b, float a) {
  return uint32_t(TitleColourByte(a)) << 24 | uint32_t(TitleColourByte(r)) << 16 |
         uint32_t(TitleColourByte(g)) << 8 | TitleColourByte(b);
}

void blend(IDirect3DDevice9* d, DWORD source, DWORD destination) {
  d->SetRenderState(D3DRS_SRCBLEND, source);
  d->SetRenderState(D3DRS_DESTBLEND, destination);
}

void set_up_states(IDirect3DDevice9* d) {
  D3DMATRIX identity = {};
  identity._11 = identity._22 = identity._33 = identity._44 = 1;
  d->SetTransform(D3DTS_WORLD, &identity);
  // At scale 1 each texel lands on one pixel, so point sampling keeps the picture sharp; other
  // scales need smoothing.
  const DWORD filter = SceneScale == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  d->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  // Without depth testing, the order of the draw calls alone decides what lies on top.
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHAREF, 0);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  D3D_SetRenderTarget(nullptr);
}

void set_up_viewport(IDirect3DDevice9* d) {
  const D3DPRESENT_PARAMETERS& p = g_D3DApp->presentation;
  D3DVIEWPORT9 whole{0, 0, p.BackBufferWidth, p.BackBufferHeight, 0, 1};
  // Clear reaches only the current viewport, so the whole back buffer is selected first. This
  // blackens the borders around an inset scene before the viewport narrows to it.
  D3D_SetViewport(whole);
  if (SceneRect.left != 0 || SceneRect.top != 0) d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
  D3DVIEWPORT9 scene{DWORD(SceneRect.left),
                     DWORD(SceneRect.top),
                     DWORD(SceneRect.right - SceneRect.left),
                     DWORD(SceneRect.bottom - SceneRect.top),
                     0,
                     1};
  D3D_SetViewport(scene);
}

// The effects of passes 5 and 3 between layers 7 and 8.
void draw_effects(IDirect3DDevice9* d) {
  TitleEffectServices().SetUpEffectCamera();
  blend(d, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
  if (TitleEffectServices().EffectPassHasEffects(5) || TitleEffectServices().EffectPassHasEffects(3)) {
    D3DMATRIX world;
    // The world transform is saved around the passes so that the later layers are drawn with the
    // one set up for the title.
    d->GetTransform(D3DTS_WORLD, &world);
    TitleEffectServices().DrawEffectPass(5);
    TitleEffectServices().DrawEffectPass(3);
    d->SetTransform(D3DTS_WORLD, &world);
  }
  blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}

bool has_look(const TitleItem& item, int32_t look) { return item.pictures[size_t(look)] != nullptr; }

}  // namespace

uint8_t TitleColourByte(float factor) {
  if (factor >= 1) return 255;
  // Written as a negated test so that NaN also ends up as 0.
  if (!(factor > 0)) return 0;
  return static_cast<uint8_t>(std::trunc(factor * 255 + 0.5f));
}

// Within a run of neighbouring animations of one kind, the first active one that matches the look
// wins and the rest are skipped. A different kind ends the run, so with kinds 1, 1, 2, 1 all
// active, the first, third and fourth apply, and the fourth replaces the first one's offset.
title_look_t EvaluateTitleLook(const TitleItem& item, int32_t look) {
  title_look_t out;
  float rotation = 0;
  // Looks 0 and 1 share flag bit 1; look 2 uses bit 2.
  const int32_t bit = look == 2 ? 2 : 1;
  int32_t skipped_kind = 0;  // the kind of the run just applied
  for (const TitleAnimation& a : item.animations) {
    if (a.kind == skipped_kind) continue;
    skipped_kind = 0;
    // A duration of 0 marks a finished animation; skipping it also avoids the division by zero
    // below.
    if (a.duration == 0 || !(a.flags & bit)) continue;
    // The elapsed part of the animation, held inside its duration.
    const double e = std::min(std::max(double(a.elapsed) - a.start, 0.0), double(a.duration));
    // With start 1, duration 2 and elapsed 2, e is 1 and t is 0.5. Before the start t stays 0, so
    // the animation's first state already shows during the delay.
    double t = e / a.duration;
    // Reversing a rotation turns it the other way; the other kinds run from their end back to
    // their beginning.
    if (a.reverse) t = a.kind == 3 ? -t : 1 - t;
    const float f = plovik::Ease(a.easing, t);
    switch (a.kind) {
      case 1:
        out.offset_x = a.value[0] * f;
        out.offset_y = a.value[1] * f;
        break;
      case 2:
        // Blends from 1 towards the target: a target of 3 with f = 0.5 gives a scale of 2. The
        // colour case works the same way.
        out.scale_x = (a.value[0] - 1) * f + 1;
        out.scale_y = (a.value[1] - 1) * f + 1;
        break;
      case 3:
        // Counted in turns. The added 1 is one full turn and doesn't change the picture: 0.25 at f
        // = 1 gives 1.25 turns, which looks like a quarter turn.
        rotation = f * a.value[0] + 1;
        break;
      case 4:
        for (int k = 0; k < 4; ++k) out.colour[k] = (a.value[k] - 1) * f + 1;
        break;
      default:
        break;
    }
    skipped_kind = a.kind;
  }
  out.angle = rotation != 0 ? rotation * kTwoPi : 0;
  return out;
}

void AdvanceTitleAnimations(TitleState& state, double step) {
  state.hover_time += step;
  for (const auto& item : state.items) {
    for (TitleAnimation& a : item->animations) {
      if (a.duration == 0) continue;
      a.elapsed = static_cast<float>(a.elapsed + step);
      // The elapsed time includes the delay, so start 1 and duration 2 end at 3. Once finished,
      // the animation no longer affects the item, and a following one of the same kind can take
      // over.
      if (a.elapsed >= a.start + a.duration) a.duration = 0;
    }
  }
}

void BeginTitleDrawRun() { shadow_taken = false; }

void DrawTitleQuad(D3DTexture* texture, const float destination[4], const RECT& source, uint32_t colour,
                   float scale_x, float scale_y, float angle) {
  // Without a texture of known size the coordinates span the whole range and `source` is ignored.
  float u[2] = {0, 1}, v[2] = {0, 1};
  if (texture && texture->texture_width > 0 && texture->texture_height > 0) {
    u[0] = float(source.left) / texture->texture_width;
    u[1] = float(source.right) / texture->texture_width;
    v[0] = float(source.top) / texture->texture_height;
    v[1] = float(source.bottom) / texture->texture_height;
  }
  d3d_tl_vertex_t vertices[4];
  // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
  // with pixels.
  const float left = destination[0] - 0.5f, top = destination[1] - 0.5f;
  const float right = destination[2] - 0.5f, bottom = destination[3] - 0.5f;
  if (scale_x == 1 && scale_y == 1 && angle == 0) {
    const float xs[4] = {left, right, left, right}, ys[4] = {top, top, bottom, bottom};
    // The corners go top left, top right, bottom left, bottom right: k & 1 picks the right side
    // and k >> 1 the bottom.
    for (int k = 0; k < 4; ++k) vertices[k] = {xs[k], ys[k], 0, 1, colour, u[k & 1], v[k >> 1]};
  } else {
    // Half extents around the centre, so scaling grows the quad evenly on both sides. As y points
    // down, a positive angle turns clockwise on screen.
    const float hx = (destination[2] - destination[0]) / 2 * scale_x;
    const float hy = (destination[3] - destination[1]) / 2 * scale_y;
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    const float c = std::cos(angle), s = std::sin(angle);
    const float dx[4] = {-hx, hx, -hx, hx}, dy[4] = {-hy, -hy, hy, hy};
    for (int k = 0; k < 4; ++k)
      vertices[k] = {
          cx + dx[k] * c - dy[k] * s, cy + dx[k] * s + dy[k] * c, 0, 1, colour, u[k & 1], v[k >> 1]};
  }
  D3DTexture::DrawPrimitive(texture, kD3DTlVertexFvf, vertices, sizeof(d3d_tl_vertex_t));
}

void DrawTitleItem(TitleState& state, const TitleItem& item, int32_t look, int32_t pulse) {
  IDirect3DDevice9* d = device();
  if (!d) return;
  // Falls back to the next lower look that has a picture; an item with none at or below the
  // requested look isn't drawn.
  int32_t shown = look;
  while (shown >= 0 && !has_look(item, shown)) --shown;
  if (shown < 0) return;
  D3DTexture* texture = item.pictures[size_t(shown)];
  const title_look_t l = EvaluateTitleLook(item, look);
  const float scale = static_cast<float>(SceneScale);
  float destination[4] = {
      item.destination.left + l.offset_x * scale, item.destination.top + l.offset_y * scale,
      item.destination.right + l.offset_x * scale, item.destination.bottom + l.offset_y * scale};

  if (item.flags & kTitleItemShadow) {
    // The first shadow of a run fixes the colour for all later ones, so shadows match even when
    // their items have different colour animations.
    if (!shadow_taken) {
      shadow_taken = true;
      for (int k = 0; k < 3; ++k) shadow_colour[k] = l.colour[k] * 0.625f;
      shadow_colour[3] = l.colour[3];
    }
    // Six scene units in whole pixels: scale 1.5 gives 9, and a scale too small for one pixel
    // gives no shadow.
    const float s = std::trunc(scale * 6);
    if (s != 0) {
      // Multiplies the picture behind by the shadow colour, so a factor of 0.625 leaves about five
      // eighths of its brightness.
      blend(d, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
      const uint32_t colour = pack(shadow_colour[0], shadow_colour[1], shadow_colour[2], shadow_colour[3]);
      // The two strips form an L that doesn't overlap, or the corner would darken twice. For an
      // item from 0 to 100 with s = 6, the right strip covers x 100 to 106, y 6 to 100, and the
      // bottom one x 6 to 106, y 100 to 106.
      const float right_strip[4] = {destination[2], destination[1] + s, destination[2] + s, destination[3]};
      const float bottom_strip[4] = {destination[0] + s, destination[3], destination[2] + s,
                                     destination[3] + s};
      const RECT none{};
      DrawTitleQuad(nullptr, right_strip, none, colour, l.scale_x, l.scale_y, l.angle);
      DrawTitleQuad(nullptr, bottom_strip, none, colour, l.scale_x, l.scale_y, l.angle);
      blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    }
  }

  float rgb[3] = {l.colour[0], l.colour[1], l.colour[2]};
  // Only the plain look is halved, so a dim item brightens when hovered or pressed.
  if ((item.flags & kTitleItemDim) && look == 0)
    for (float& c : rgb) c *= 0.5f;
  float drawn[4] = {destination[0], destination[1], destination[2], destination[3]};
  if (SceneScale != 1.0) {
    drawn[2] += 0.5f;
    drawn[3] += 0.5f;
  }
  DrawTitleQuad(texture, drawn, item.sources[size_t(look)], pack(rgb[0], rgb[1], rgb[2], l.colour[3]),
                l.scale_x, l.scale_y, l.angle);

  if ((item.flags & kTitleItemGlow) && look != 0) {
    blend(d, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    // A plain blue quad added over the picture, its strength set by the pulse and the item's
    // alpha: pulse 255 with all factors at 1 gives 0xFF00009F.
    const uint32_t glow =
        uint32_t(TitleColourByte(pulse / 255.0f * l.colour[3])) << 24 | TitleColourByte(0.625f * l.colour[2]);
    const RECT none{};
    DrawTitleQuad(nullptr, destination, none, glow, l.scale_x, l.scale_y, l.angle);
    blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  }

  if (look == 1 && item.name_index != -1) {
    const TitleData& data = Title();
    // A balloon appears only after the pointer has rested long enough and while none is up, so it
    // isn't created again each frame. The index is checked because the balloon list may be shorter
    // than the name list.
    if (!data.balloons.empty() && !TitleBalloonServices().BalloonExists() &&
        static_cast<int64_t>(std::trunc(state.hover_time * 1000)) >= TitleBalloonServices().BalloonTimeMs() &&
        static_cast<size_t>(item.name_index) < data.balloons.size()) {
      const std::string& text = data.balloons[size_t(item.name_index)];
      // A text starting with '*' suppresses the balloon.
      if (text.empty() || text[0] != '*')
        TitleBalloonServices().CreateBalloon(
            static_cast<int32_t>(std::trunc((destination[0] + destination[2]) / 2)),
            static_cast<int32_t>(std::trunc(destination[1])), text.c_str());
    }
  }
}

void DrawTitle(TitleState& state) {
  IDirect3DDevice9* d = device();
  if (!d) return;
  BeginTitleDrawRun();
  set_up_states(d);
  set_up_viewport(d);
  // An item leaves its layer only when it has a picture for the special look; otherwise it is
  // drawn there in look 0 like the rest.
  const bool hovered_look = state.Valid(state.hovered) && has_look(*state.items[size_t(state.hovered)], 1);
  const bool pressed_look = state.Valid(state.pressed) && has_look(*state.items[size_t(state.pressed)], 2);
  for (int32_t layer = 0; layer < 16; ++layer) {
    // Drawn before the items of layer 8, so effects cover layers 0 to 7 and lie under the rest.
    if (layer == 8) draw_effects(d);
    for (size_t i = 0; i < state.items.size(); ++i) {
      const TitleItem& item = *state.items[i];
      if (item.layer != layer) continue;
      if (hovered_look && int32_t(i) == state.hovered) continue;
      if (pressed_look && int32_t(i) == state.pressed) continue;
      DrawTitleItem(state, item, 0, 0);
    }
  }
  // An item both hovered and pressed is drawn once, in the pressed look.
  if (hovered_look && !(pressed_look && state.pressed == state.hovered)) {
    // Starts at 255, falls to 0 after about 0.52 seconds of hovering and repeats about every 1.05
    // seconds.
    const int32_t pulse = static_cast<int32_t>(std::trunc(std::fabs(std::cos(3 * state.hover_time)) * 255));
    DrawTitleItem(state, *state.items[size_t(state.hovered)], 1, pulse);
  }
  if (pressed_look) DrawTitleItem(state, *state.items[size_t(state.pressed)], 2, 255);
}
