// The draw of the whole scenario scene: backdrop, the entries in priority
// order with their rule transitions and mosaics, the effect passes, the
// overlays and the curtain bars.
#include <algorithm>
#include <cmath>

#include "app/frame/process.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_effect.h"
#include "framework/graphics/d3d_texture.h"
#include "plib/log.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"
#include "script/scene/scene_steps.h"

namespace {

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// Edges in reversed order give a size of 0 instead of wrapping round to a huge unsigned number.
void set_viewport(IDirect3DDevice9* d, LONG left, LONG top, LONG right, LONG bottom) {
  D3DVIEWPORT9 viewport{static_cast<DWORD>(std::max<LONG>(0, left)),
                        static_cast<DWORD>(std::max<LONG>(0, top)),
                        static_cast<DWORD>(std::max<LONG>(0, right - left)),
                        static_cast<DWORD>(std::max<LONG>(0, bottom - top)),
                        0.0f,
                        1.0f};
  d->SetViewport(&viewport);
}

// The presentation's size: no surface is fetched for it every frame.
void back_buffer_size(UINT& width, UINT& height) {
  // Reads g_D3DApp without a check: DrawScene calls this only after device() has returned a
  // device, which implies the application exists.
  width = g_D3DApp->presentation.BackBufferWidth;
  height = g_D3DApp->presentation.BackBufferHeight;
}

// The first process on the stack that may draw, other than "Script" and "SystemMenu", supplies the
// backdrop, and the search ends there. When there is none, the scene's rectangle is filled with
// the scenario's background colour.
void draw_backdrop(IDirect3DDevice9* d, float scale, UINT width, UINT height) {
  for (CProcess* process : CProcess::Stack()) {
    if (!process->IsDrawEnabled()) continue;
    if (process->GetName() == "Script" || process->GetName() == "SystemMenu") continue;
    process->Draw();
    // The process may have set a viewport of its own, so the full one is put back for the entries.
    set_viewport(d, 0, 0, static_cast<LONG>(width), static_cast<LONG>(height));
    return;
  }
  // Clear without rectangles fills just the viewport, so narrowing it first keeps the colour
  // inside the scene and off the bars around it.
  set_viewport(d, static_cast<LONG>(static_cast<float>(SceneRect.left) * scale),
               static_cast<LONG>(static_cast<float>(SceneRect.top) * scale),
               static_cast<LONG>(static_cast<float>(SceneRect.right) * scale),
               static_cast<LONG>(static_cast<float>(SceneRect.bottom) * scale));
  d->Clear(0, nullptr, D3DCLEAR_TARGET, Scenario().background_colour, 1.0f, 0);
  set_viewport(d, 0, 0, static_cast<LONG>(width), static_cast<LONG>(height));
}

// Set after the backdrop, whose process may leave other states behind. Depth testing is off, so
// the order of drawing alone decides what covers what.
void scene_states(IDirect3DDevice9* d) {
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Texture times vertex colour, for colour and alpha alike, so an object's colour tints it and
  // its alpha fades it.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// The second texture coordinates of a layer's quad cover the rule picture,
// cropped to keep its shape on a screen that is not 16:9.
void set_rule_uv(CLayer* layer, const D3DTexture* rule) {
  // The loop below writes through plane_vertex2_t, so the vertices must first have the layout with
  // second coordinates; anything but S_OK leaves the quad alone.
  if (layer->RemakeVB_TVertex2() != S_OK || !layer->vertices) return;
  // A texture may be larger than the picture in it, so the coordinates stop at the used part: 1280
  // used of 2048 gives 0.625.
  float u1 = rule->texture_width ? static_cast<float>(rule->used_width) / rule->texture_width : 1.0f;
  float v1 = rule->texture_height ? static_cast<float>(rule->used_height) / rule->texture_height : 1.0f;
  float u0 = 0.0f, v0 = 0.0f;
  const float a = SceneRect.bottom > SceneRect.top ? static_cast<float>(SceneRect.right - SceneRect.left) /
                                                         static_cast<float>(SceneRect.bottom - SceneRect.top)
                                                   : 16.0f / 9.0f;
  const float wide = 16.0f / 9.0f;
  if (a < wide) {
    const float crop = (1.0f - a / wide) * 0.5f / a;
    v0 += crop * v1;
    v1 -= crop * v1;
  } else if (a > wide) {
    const float crop = (a / wide - 1.0f) * 0.5f;
    u0 += crop * u1;
    u1 -= crop * u1;
  }
  auto* v = reinterpret_cast<plane_vertex2_t*>(layer->vertices.get());
  for (UINT i = 0; i < layer->vertex_count && i < 4; ++i) {
    // Bit 0 of the index picks the right column and bit 1 the bottom row, so the corners run top
    // left, top right, bottom left, bottom right.
    v[i].u2 = (i & 1) ? u1 : u0;
    v[i].v2 = (i & 2) ? v1 : v0;
  }
  RebuildLayerVertices(layer);
}

// A mosaic layer: the screen under it, copied small into its texture and
// drawn large with point filtering; white where there is nothing to copy.
void draw_mosaic(IDirect3DDevice9* d, CLayer* layer) {
  D3DTexture* target = layer->mosaic_texture ? layer->mosaic_texture : layer->texture;
  bool copied = false;
  if (target && target->texture2d()) {
    IDirect3DSurface9 *screen = nullptr, *into = nullptr;
    // The surfaces are fetched in turn, so a failure of the first leaves the second null. The
    // releases below check each one on its own.
    if (SUCCEEDED(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &screen)) &&
        SUCCEEDED(target->texture2d()->GetSurfaceLevel(0, &into))) {
      D3DSURFACE_DESC from{}, to{};
      screen->GetDesc(&from);
      into->GetDesc(&to);
      // The layer's rectangle on the screen, from its origin and scale. With x = 100, an origin of
      // 40, a scale of 2 and a width of 50, it runs from 20 to 120.
      RECT source{static_cast<LONG>(layer->x - layer->origin_x * layer->scale_x),
                  static_cast<LONG>(layer->y - layer->origin_y * layer->scale_y), 0, 0};
      source.right = source.left + static_cast<LONG>(static_cast<float>(layer->width) * layer->scale_x);
      source.bottom = source.top + static_cast<LONG>(static_cast<float>(layer->height) * layer->scale_y);
      // Left and top are clamped first because they are the lower limits for right and bottom. A
      // layer wholly off the screen ends up with an empty rectangle, which the test below catches.
      source.left = std::clamp<LONG>(source.left, 0, static_cast<LONG>(from.Width));
      source.top = std::clamp<LONG>(source.top, 0, static_cast<LONG>(from.Height));
      source.right = std::clamp<LONG>(source.right, source.left, static_cast<LONG>(from.Width));
      source.bottom = std::clamp<LONG>(source.bottom, source.top, static_cast<LONG>(from.Height));
      const RECT dest{0, 0,
                      static_cast<LONG>(std::min<UINT>(to.Width, static_cast<UINT>(target->used_width))),
                      static_cast<LONG>(std::min<UINT>(to.Height, static_cast<UINT>(target->used_height)))};
      // Point filtering takes single screen pixels instead of blending them, which gives the
      // blocks their flat colours.
      copied = source.right > source.left && source.bottom > source.top && dest.right > 0 &&
               dest.bottom > 0 && SUCCEEDED(d->StretchRect(screen, &source, into, &dest, D3DTEXF_POINT));
    }
    if (screen) screen->Release();
    if (into) into->Release();
  }
  if (!copied) {
    const float rect[4] = {layer->bounds[0], layer->bounds[1], layer->bounds[2] + 1, layer->bounds[3] + 1};
    D3D_ColorFill(rect, 0xFFFFFFFFu);
    return;
  }
  // The texture and filter are swapped for this one draw and then put back, so the layer keeps its
  // own texture and later draws keep their filter.
  D3DTexture* own = layer->texture;
  const DWORD filter = layer->sampler_filter;
  if (layer->mosaic_texture) layer->texture = layer->mosaic_texture;
  layer->sampler_filter = D3DTEXF_POINT;
  layer->Draw(true);
  layer->texture = own;
  layer->sampler_filter = filter;
}

// The reduced texture of a mosaic layer with a rule picture and no texture of its own.
void make_mosaic_texture(CLayer* layer) {
  const float s = static_cast<float>(SceneScale);
  const float block = static_cast<float>(layer->mosaic) * s;
  // One texel stands for one block, with at least one each way. A layer of 1280 by 720 with blocks
  // of 8 at scale 1 gets 160 by 90.
  const UINT w = std::max<UINT>(1, static_cast<UINT>(static_cast<float>(layer->width) / block));
  const UINT h = std::max<UINT>(1, static_cast<UINT>(static_cast<float>(layer->height) / block));
  D3DTexture* made = nullptr;
  // On failure mosaic_texture stays null and draw_mosaic fills the layer with white; the next draw
  // under a rule tries again.
  if (FAILED(CreateD3DTexture(&made, w, h, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT))) return;
  layer->mosaic_texture = made;
  // The quad keeps its screen size and shows the whole small texture.
  if (layer->vertices) {
    for (UINT i = 0; i < layer->vertex_count; ++i) {
      auto* v = reinterpret_cast<plane_vertex1_t*>(layer->vertices.get() + size_t{i} * layer->stride);
      // Any coordinate above 0 is taken as the far edge and moved to the end of the used part: 160
      // texels in a texture 256 wide give 0.625. Stepping by the layer's stride keeps this right
      // for vertices longer than plane_vertex1_t.
      v->u = v->u > 0 ? static_cast<float>(w) / static_cast<float>(made->texture_width) : 0.0f;
      v->v = v->v > 0 ? static_cast<float>(h) / static_cast<float>(made->texture_height) : 0.0f;
    }
    RebuildLayerVertices(layer);
  }
}

// Holds the device in the rule transition's state for one entry: the constructor sets up stage 1
// with either the shader or an alpha test, and the destructor undoes it. The entry has to be drawn
// while this object lives. `shader` and `hard` are never both true, and both are false when there
// is no shader and the smoothness is negative.
struct rule_scope_t {
  IDirect3DDevice9* d;
  SceneEntry& entry;
  bool shader = false;
  bool hard = false;
  D3DCOLOR saved_colour = 0;

  rule_scope_t(IDirect3DDevice9* device, SceneEntry& e, D3DCOLOR colour) : d(device), entry(e) {
    CLayer* layer = e.layer;
    if (layer && layer->mosaic >= 2 && !layer->mosaic_texture && !layer->texture) make_mosaic_texture(layer);
    // Done once after Script_trans sets a rule, not on every frame.
    if (layer && layer->rule_uv_pending) {
      set_rule_uv(layer, e.rule_texture);
      layer->rule_uv_pending = false;
    }
    if (e.rule_effect && e.rule_effect->effect && e.rule_technique) {
      ID3DXEffect* effect = e.rule_effect->effect;
      effect->SetTechnique(e.rule_technique);
      // If Begin fails, `shader` stays false and the alpha test below can take over.
      if (SUCCEEDED(e.rule_effect->Begin())) {
        effect->BeginPass(0);
        effect->SetFloat("Smooth", e.rule_smooth);
        // A parameter changed inside a pass reaches the device only through CommitChanges.
        effect->CommitChanges();
        shader = true;
      }
    }
    // Without a shader the rule becomes a hard edge: the object's alpha sets the threshold, and a
    // pixel is either shown whole or not at all. At alpha 64 the reference is 191, so only pixels
    // whose alpha is at least 191 appear; at 255 it is 0 and everything shows.
    if (!shader && e.rule_smooth >= 0) {
      hard = true;
      const DWORD alpha = colour >> 24;
      d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
      // At alpha 0 the reference would be 256, which the device reads as 0
      // (everything shown): held at 255 instead.
      const DWORD reference = static_cast<DWORD>((1.0f - static_cast<float>(alpha) / 255.0f) * 256.0f);
      d->SetRenderState(D3DRS_ALPHAREF, std::min<DWORD>(reference, 255));
      d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
      // Pixels that pass replace what is under them. DrawScene hands `!hard` to draw_entry so that
      // the object's own blend factors do not undo this.
      d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
      d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
      // Colour passes through from stage 0 unchanged, while the rule's alpha is multiplied in for
      // the test.
      d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
      d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      // The fade is already in the reference, so the object is drawn opaque; leaving its alpha in
      // would count the fade twice.
      saved_colour = set_colour(colour | 0xFF000000u);
    } else {
      // The shader reads stage 1's coordinates, which reach it only while the stage is enabled.
      d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
      d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    }
    d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    // Stage 1 reads the second set of coordinates, the one set_rule_uv fills in.
    d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    const HRESULT hr = D3D_SetTexture(1, e.rule_texture);
    if (FAILED(hr)) LogPrintf("%s: %s", "D3D_SetTexture", DXGetErrorStringA(hr));
  }
  ~rule_scope_t() {
    if (shader) {
      // The pass has to end before the effect does, the reverse of how they were begun.
      entry.rule_effect->effect->EndPass();
      entry.rule_effect->End();
    } else {
      d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
      if (hard) set_colour(saved_colour);
    }
    // Turns stage 1 off again, or the rule would also cut into the entries drawn after this one.
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    D3D_SetTexture(1, nullptr);
  }
  rule_scope_t(const rule_scope_t&) = delete;
  rule_scope_t& operator=(const rule_scope_t&) = delete;

  // The object's colour for this draw; the old one.
  D3DCOLOR set_colour(D3DCOLOR colour) {
    // A model has no colour to change here: the call does nothing and returns 0.
    D3DCOLOR old = 0;
    if (entry.layer) {
      old = entry.layer->color;
      entry.layer->color = colour;
      // Tells the layer that its colour no longer matches its vertices; without it the new value
      // could go unused.
      entry.layer->flags |= kPlaneColorChanged;
    } else if (entry.sprite) {
      old = entry.sprite->color;
      entry.sprite->color = colour;
    }
    return old;
  }
};

// The alpha of this value drives the hard rule's threshold. A model gives white with its opacity
// as alpha, so 0.5 becomes 0x7FFFFFFF; an entry without an object counts as opaque white.
D3DCOLOR colour_of(const SceneEntry& entry) {
  if (entry.layer) return entry.layer->color;
  if (entry.sprite) return entry.sprite->color;
  if (entry.model && entry.model->model)
    return static_cast<D3DCOLOR>(static_cast<int32_t>(entry.model->model->opacity * 255.0f)) << 24 | 0xFFFFFF;
  return 0xFFFFFFFFu;
}

// `own_blend`: the object's blend factors; a hard rule keeps its own.
void draw_entry(IDirect3DDevice9* d, SceneEntry& entry, bool own_blend) {
  if (entry.layer) {
    if (entry.layer->mosaic >= 2)
      draw_mosaic(d, entry.layer);
    else
      entry.layer->Draw(own_blend);
  } else if (entry.sprite) {
    entry.sprite->Draw(own_blend);
  } else if (entry.model && entry.model->model) {
    // The model's draw may set transforms of its own, so all three are saved and put back for the
    // entries that follow.
    D3DMATRIX projection, view, world;
    d->GetTransform(D3DTS_PROJECTION, &projection);
    d->GetTransform(D3DTS_VIEW, &view);
    d->GetTransform(D3DTS_WORLD, &world);
    entry.model->model->Draw();
    // DrawScene reads this in skip mode to tell which models have yet to appear.
    entry.model->drawn = true;
    d->SetTransform(D3DTS_PROJECTION, &projection);
    d->SetTransform(D3DTS_VIEW, &view);
    d->SetTransform(D3DTS_WORLD, &world);
  }
}

void fill_bar(float left, float top, float right, float bottom, D3DCOLOR colour) {
  if (right <= left || bottom <= top) return;
  const float rect[4] = {left, top, right, bottom};
  D3D_ColorFill(rect, colour);
}

// Fades and slides black bars over the margins beside the scene. Opening, f reaches 1 at a time of
// 0.5; closing runs the same course backwards, from 1 down to 0.
void draw_curtain(IDirect3DDevice9* d, UINT width, UINT height) {
  const double time = Scenario().curtain_time;
  const bool closing = SceneState().curtain_closing;
  if (time == 0 && !closing) return;
  double f = 2.0 * time;
  if (closing) f = 1.0 - f;
  f = std::clamp(f, 0.0, 1.0);
  const D3DCOLOR colour = static_cast<D3DCOLOR>(static_cast<uint32_t>(255.0 * f) << 24);
  // DrawScene leaves additive blending on, under which black bars would change nothing.
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // The bars reach full width when f is 0.5 and only darken after that. At a time of 0.125, f is
  // 0.25, the alpha is 63 and g is 0.5, so a margin of 160 is half covered, by 80.
  const float g = static_cast<float>(std::min(2.0 * f, 1.0));
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  if (SceneRect.left >= 1) {
    fill_bar(0, 0, g * static_cast<float>(SceneRect.left), h, colour);
    // Grows inwards from the right edge: with w = 1600, a scene ending at 1440 and g = 0.5, it
    // covers 1520 to 1600.
    fill_bar(w - g * (w - static_cast<float>(SceneRect.right)), 0, w, h, colour);
  } else if (SceneRect.top >= 1) {
    fill_bar(0, 0, w, g * static_cast<float>(SceneRect.top), colour);
    fill_bar(0, h - g * (h - static_cast<float>(SceneRect.bottom)), w, h, colour);
  }
}

}  // namespace

// Draws back to front: clear, backdrop, entries, effects, overlays, curtain. Without a device it
// does nothing. `scale` affects only the rectangle of the plain backdrop.
void DrawScene(float scale) {
  IDirect3DDevice9* d = device();
  if (!d) return;
  UINT width = 0, height = 0;
  back_buffer_size(width, height);
  set_viewport(d, 0, 0, static_cast<LONG>(width), static_cast<LONG>(height));
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  draw_backdrop(d, scale, width, height);
  scene_states(d);

  if (Scenario().skip_mode && SceneModelKit()) {
    const auto& list = SceneList();
    // One model that has not been drawn yet is enough to advance the kit. draw_entry marks it as
    // drawn, so the same model does not cause this again next frame.
    if (std::any_of(list.begin(), list.end(), [](const auto& e) { return e->model && !e->model->drawn; }))
      SceneModelKit()->Advance(1.0, 1.0);
  }

  // Has to come before the loop: with depth testing off, a later entry simply covers an earlier
  // one.
  SortSceneList();
  for (const auto& held : SceneList()) {
    SceneEntry& entry = *held;
    if (entry.sprite && !entry.sprite->visible) continue;
    if (entry.rule_texture) {
      // Lives to the end of this block, so its destructor restores the device right after the
      // entry is drawn. The colour is read before the constructor may replace it.
      rule_scope_t rule(d, entry, colour_of(entry));
      draw_entry(d, entry, !rule.hard);
    } else {
      draw_entry(d, entry, true);
    }
  }

  // Additive blending is in force when the effect hook is called; draw_curtain sets its own
  // factors afterwards.
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  if (SceneHooks().draw_effects) SceneHooks().draw_effects();
  if (SceneHooks().draw_overlays) SceneHooks().draw_overlays();
  draw_curtain(d, width, height);
}
