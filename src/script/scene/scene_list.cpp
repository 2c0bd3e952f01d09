// The scene list: lookup, removal and the creation of layers, captures,
// sprites and models.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/owned_text.h"
#include "plib/log.h"
#include "script/scene/scene.h"
#include "script/scene/scene_steps.h"

namespace {

// Folds only ASCII A to Z and leaves other bytes alone, so matching does not depend on the locale
// and the bytes of multi-byte names must agree exactly.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The length test comes first: it keeps both indexes in range and makes this a whole-name match,
// where begins_with also accepts longer names.
bool same_name(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// An empty prefix matches every name; a name shorter than the prefix never matches.
bool begins_with(const std::string& a, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (a.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (lower(a[i]) != lower(prefix[i])) return false;
  return true;
}

// Makes a missing name the same as an empty one. Creators need this before RemoveSceneObjects,
// where null means the whole scene and an empty name only the unnamed entries.
const char* or_empty(const char* text) { return text ? text : ""; }

// Without a device nothing can be made; tools that run the scripts headless
// get a quiet failure rather than a log line per command.
bool have_device() { return g_D3DApp && g_D3DApp->device; }

// A screen-space strip of w x h pixels at depth 0.1, corners moved by half a
// pixel, showing texture coordinates 0..u, 0..v.
HRESULT make_layer_quad(CLayer* layer, float w, float h, float u, float v, D3DCOLOR colour) {
  // Strip order is top left, top right, bottom left, bottom right. Direct3D 9 puts pixel centres
  // on whole coordinates, so the half-pixel shift lines texels up with pixels: a width of 800 runs
  // from -0.5 to 799.5.
  const plane_vertex1_t quad[4] = {
      {-0.5f, -0.5f, 0.1f, 1.0f, colour, 0.0f, 0.0f},
      {w - 0.5f, -0.5f, 0.1f, 1.0f, colour, u, 0.0f},
      {-0.5f, h - 0.5f, 0.1f, 1.0f, colour, 0.0f, v},
      {w - 0.5f, h - 0.5f, 0.1f, 1.0f, colour, u, v},
  };
  // The integer size drops a fraction that the quad keeps: 67 pixels at scale 1.5 give a quad of
  // 100.5 but a width of 100.
  layer->width = static_cast<int32_t>(w);
  layer->height = static_cast<int32_t>(h);
  return layer->CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, quad, 4, 0, D3DPOOL_SYSTEMMEM);
}

// The resting position has to follow, because a shake computes its place from base_x and base_y
// and would otherwise throw the layer to the old spot.
void place(CLayer* layer, float x, float y) {
  layer->x = x;
  layer->y = y;
  layer->shake.base_x = x;
  layer->shake.base_y = y;
  layer->flags |= kPlaneMoved;
}

// The list owns the entry from here. It stores pointers, so the returned address stays good when
// the vector grows or is sorted, until the entry is removed.
SceneEntry* append(std::unique_ptr<SceneEntry> entry) {
  SceneList().push_back(std::move(entry));
  return SceneList().back().get();
}

// A layer sharing the texture, quad and looks of `source`, with no steps.
HRESULT copy_layer(CLayer* layer, const CLayer& source) {
  const void* vertices = nullptr;
  UINT count = 0;
  if (source.GetVertices(&vertices, &count) != 0) return E_FAIL;
  HRESULT hr = layer->CreateVB(source.primitive_type, source.fvf, vertices, count, 0, D3DPOOL_SYSTEMMEM);
  if (FAILED(hr)) return hr;
  // The texture is shared, not duplicated; the source layer keeps its own hold on it and may be
  // removed first.
  layer->AttachTexture(source.texture);
  layer->width = source.width;
  layer->height = source.height;
  layer->origin_x = source.origin_x;
  layer->origin_y = source.origin_y;
  layer->x = source.x;
  layer->y = source.y;
  layer->scale_x = source.scale_x;
  layer->scale_y = source.scale_y;
  layer->rotation = source.rotation;
  layer->color = source.color;
  layer->source_blend = source.source_blend;
  layer->destination_blend = source.destination_blend;
  layer->sampler_filter = source.sampler_filter;
  layer->shake = source.shake;
  layer->scroll_x = source.scroll_x;
  layer->scroll_y = source.scroll_y;
  layer->repeat_x = source.repeat_x;
  layer->repeat_y = source.repeat_y;
  layer->flags |= kPlaneMoved;
  return S_OK;
}

// `source` clipped to `limit` (both from 0); false when nothing is left.
bool clip(RECT& rect, LONG width, LONG height) {
  // Left and top are settled first, since they are the lower bounds for right and bottom. A
  // reversed rectangle thus collapses to an empty one; -10..50 against a width of 40 becomes
  // 0..40.
  rect.left = std::clamp<LONG>(rect.left, 0, width);
  rect.top = std::clamp<LONG>(rect.top, 0, height);
  rect.right = std::clamp<LONG>(rect.right, rect.left, width);
  rect.bottom = std::clamp<LONG>(rect.bottom, rect.top, height);
  return rect.right > rect.left && rect.bottom > rect.top;
}

// Owns one reference to a surface and gives it back on every way out of a function. Copying is
// forbidden because two owners would release the same reference twice.
struct surface_ref_t {
  IDirect3DSurface9* surface = nullptr;
  surface_ref_t() = default;
  surface_ref_t(const surface_ref_t&) = delete;
  surface_ref_t& operator=(const surface_ref_t&) = delete;
  ~surface_ref_t() { reset(); }
  void reset() {
    if (surface) surface->Release();
    surface = nullptr;
  }
  D3DSURFACE_DESC desc() const {
    // Without a surface the description stays zero, so clip finds nothing left and stretch does no
    // work.
    D3DSURFACE_DESC d{};
    if (surface) surface->GetDesc(&d);
    return d;
  }
};

HRESULT level0(D3DTexture* texture, surface_ref_t& out) {
  IDirect3DTexture9* texture2d = texture ? texture->texture2d() : nullptr;
  if (!texture2d) return E_FAIL;
  // GetSurfaceLevel adds a reference, which `out` then owns. The pointer is overwritten, so `out`
  // must come in empty.
  return texture2d->GetSurfaceLevel(0, &out.surface);
}

HRESULT back_buffer(surface_ref_t& out) {
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!device) return E_FAIL;
  // This also adds a reference. It must be short-lived: a Direct3D 9 device cannot be reset while
  // a back buffer is still held.
  return device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &out.surface);
}

// Stretches `from` (clipped to its surface) into `to` (clipped likewise).
HRESULT stretch(surface_ref_t& from, RECT from_rect, surface_ref_t& to, RECT to_rect,
                D3DTEXTUREFILTERTYPE filter) {
  // Each rectangle is clipped on its own, so trimming one changes the stretch ratio and does not
  // trim the other. If either ends up empty, nothing is copied and the call still succeeds.
  const D3DSURFACE_DESC a = from.desc(), b = to.desc();
  if (!clip(from_rect, static_cast<LONG>(a.Width), static_cast<LONG>(a.Height)) ||
      !clip(to_rect, static_cast<LONG>(b.Width), static_cast<LONG>(b.Height)))
    return S_OK;
  return g_D3DApp->device->StretchRect(from.surface, &from_rect, to.surface, &to_rect, filter);
}

}  // namespace

std::vector<std::unique_ptr<SceneEntry>>& SceneList() {
  // Built on first use. Entries own their rule resources but not the layer, sprite or model, so
  // erasing one without FreeSceneEntryObjects would leak the object.
  static std::vector<std::unique_ptr<SceneEntry>> list;
  return list;
}

// Matches by prefix and takes the first hit in list order: "bg" finds "BG_sky". A null or empty
// name yields the first entry of any kind, or null for an empty list.
SceneEntry* FindSceneObject(const char* name) {
  const char* prefix = or_empty(name);
  for (const auto& entry : SceneList())
    if (begins_with(entry->name, prefix)) return entry.get();
  return nullptr;
}

// Unlike FindSceneObject this needs the full name, in either case, and passes over sprites and
// models of the same name. FindSprite and FindModel work alike.
CLayer* FindLayer(const char* name) {
  for (const auto& entry : SceneList())
    if (entry->layer && same_name(entry->name, or_empty(name))) return entry->layer;
  return nullptr;
}

CSprite* FindSprite(const char* name) {
  for (const auto& entry : SceneList())
    if (entry->sprite && same_name(entry->name, or_empty(name))) return entry->sprite;
  return nullptr;
}

CL2DModel* FindModel(const char* name) {
  for (const auto& entry : SceneList())
    if (entry->model && same_name(entry->name, or_empty(name))) return entry->model;
  return nullptr;
}

// Expects a layer that is not null: entries of sprites and models hold null in this field and
// would match.
SceneEntry* FindSceneEntryOfLayer(const CLayer* layer) {
  for (const auto& entry : SceneList())
    if (entry->layer == layer) return entry.get();
  return nullptr;
}

void RemoveSceneEntry(SceneEntry* entry) {
  auto& list = SceneList();
  // The pointer is only compared, never followed, until it is found in the list, so an entry that
  // is already gone is ignored.
  auto it = std::find_if(list.begin(), list.end(), [entry](const auto& e) { return e.get() == entry; });
  if (it == list.end()) return;
  FreeSceneEntryObjects(**it);
  list.erase(it);
}

// Null clears the scene, "name" removes all entries of that name, and "*name" removes all entries
// except those of that name.
void RemoveSceneObjects(const char* name) {
  auto& list = SceneList();
  const bool all = !name;
  const bool keep_one = name && name[0] == '*';
  // A copy: the name may be an entry's own, which goes with it.
  const std::string match = all ? std::string() : keep_one ? name + 1 : name;
  auto doomed = [&](const std::unique_ptr<SceneEntry>& entry) {
    if (all) return true;
    // With "*BG" keep_one is true, so "BG" compares true and stays while "FADE" compares false and
    // goes; without the star the outcome is reversed.
    return same_name(entry->name, match.c_str()) != keep_one;
  };
  // Objects are freed in a first pass, before the entries vanish. The test reads only names, which
  // freeing leaves alone, so both passes pick the same entries.
  for (auto& entry : list)
    if (doomed(entry)) FreeSceneEntryObjects(*entry);
  std::erase_if(list, doomed);
}

HRESULT CreateColourLayer(const char* name, D3DCOLOR colour, int32_t priority, int32_t width,
                          int32_t height) {
  // The old holder of the name goes even when creation then fails, for instance without a device.
  RemoveSceneObjects(or_empty(name));
  if (!have_device()) return E_FAIL;
  auto* layer = new CLayer;
  const float s = static_cast<float>(SceneScale);
  const HRESULT hr = make_layer_quad(layer, static_cast<float>(width) * s, static_cast<float>(height) * s,
                                     1.0f, 1.0f, colour);
  // Until an entry takes the layer over, its reference belongs to this function and has to be
  // released on failure.
  if (FAILED(hr)) {
    layer->Release();
    return hr;
  }
  layer->color = colour;
  SetResourceName(layer, or_empty(name));
  place(layer, static_cast<float>(SceneRect.left), static_cast<float>(SceneRect.top));
  append(std::make_unique<SceneEntry>(kSceneLayer, or_empty(name), layer, priority));
  return S_OK;
}

HRESULT LoadLayerImage(const char* file, int32_t priority, float repeat_x, float repeat_y, int32_t kind,
                       const char* name) {
  // Removal precedes the lookup of a "#" source, so a layer cannot be copied onto its own name.
  RemoveSceneObjects(or_empty(name));
  if (!have_device()) return E_FAIL;
  file = or_empty(file);
  auto* layer = new CLayer;
  HRESULT hr = S_OK;
  if (file[0] == '#') {
    const CLayer* source = FindLayer(file + 1);
    if (!source) {
      LogPrintf("%s: no layer \"%s\" to copy.", "LoadLayerImage", file + 1);
      hr = E_FAIL;
    } else {
      hr = copy_layer(layer, *source);
    }
  } else {
    D3DTexture* texture = nullptr;
    hr = LoadD3DTexture(file, &texture, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED);
    // A load may report success and still carry no Direct3D texture; that counts as a failure too.
    if (SUCCEEDED(hr) && !texture->texture) hr = E_FAIL;
    if (FAILED(hr)) {
      LogPrintf("%s: %s cannot be loaded.", "LoadLayerImage", file);
    } else {
      const float s = kind == kSceneFixedLayer ? 1.0f : static_cast<float>(SceneScale);
      const float w = static_cast<float>(texture->used_width), h = static_cast<float>(texture->used_height);
      // Coordinates reach only the used part of the texture, times the repeats. A 256-pixel image
      // filling a 256-pixel texture, repeated twice at scale 1.5, gets u = 2 and a quad 768 pixels
      // wide.
      const float u = texture->texture_width ? w / static_cast<float>(texture->texture_width) * repeat_x : 0;
      const float v =
          texture->texture_height ? h / static_cast<float>(texture->texture_height) * repeat_y : 0;
      hr = make_layer_quad(layer, w * repeat_x * s, h * repeat_y * s, u, v, 0xFFFFFFFFu);
      layer->AttachTexture(texture);
      layer->repeat_x = repeat_x;
      layer->repeat_y = repeat_y;
      layer->origin_x = w / 2;
      layer->origin_y = h / 2;
      // The halving is done in integers to keep the position on whole pixels: a used width of 101
      // gives an origin of 50.5 but an offset of 50.
      place(layer, static_cast<float>(SceneRect.left + texture->used_width / 2),
            static_cast<float>(SceneRect.top + texture->used_height / 2));
    }
    // Drops the loader's reference. The layer holds its own after AttachTexture, and when that was
    // not reached this frees the texture.
    if (texture) texture->Release();
  }
  if (FAILED(hr)) {
    layer->Release();
    return hr;
  }
  SetResourceName(layer, or_empty(name));
  append(std::make_unique<SceneEntry>(kind, or_empty(name), layer, priority));
  return S_OK;
}

HRESULT CaptureLayer(const char* name, const char* source, float scale, int32_t priority) {
  if (!have_device()) return E_FAIL;
  surface_ref_t from;
  RECT from_rect{};
  if (source) {
    CLayer* layer = FindLayer(source);
    // An unknown source returns 1, which SUCCEEDED accepts, so callers have to compare with S_OK
    // to know that a layer was made.
    if (!layer) return 1;
    if (FAILED(level0(layer->texture, from))) return E_FAIL;
    from_rect = {0, 0, layer->width, layer->height};
  } else {
    const HRESULT hr = back_buffer(from);
    if (FAILED(hr)) return hr;
    const D3DSURFACE_DESC desc = from.desc();
    from_rect = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
  }
  const char* own_name = name ? name : "BG";
  // At least one pixel each way, since a small scale could round down to none. A 1280 x 720 source
  // at 0.25 gives 320 x 180.
  const UINT w = std::max<UINT>(1, static_cast<UINT>(static_cast<float>(from_rect.right) * scale));
  const UINT h = std::max<UINT>(1, static_cast<UINT>(static_cast<float>(from_rect.bottom) * scale));
  auto* layer = new CLayer;
  HRESULT hr = layer->CreateTexture(w, h, D3DFMT_UNKNOWN);
  surface_ref_t to;
  if (SUCCEEDED(hr)) hr = level0(layer->texture, to);
  if (SUCCEEDED(hr)) {
    hr = stretch(from, from_rect, to, RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)},
                 scale == 1.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR);
  }
  from.reset();
  if (FAILED(hr)) {
    LogD3DError("CaptureLayer", hr);
    layer->Release();
    return hr;
  }
  // The source is read before the old entries go: a capture may replace its own source.
  if (name)
    RemoveSceneObjects(name);
  else
    RemoveSceneObjects(nullptr);
  layer->captured = 1;
  SetResourceName(layer, own_name);
  SetResourceName(layer->texture, own_name);
  layer->origin_x = static_cast<float>(w) / 2;
  layer->origin_y = static_cast<float>(h) / 2;
  // The centre is rounded to a whole pixel, halves away from zero: edges 0 and 1281 give 641.
  place(layer, std::round(static_cast<float>(SceneRect.left + SceneRect.right) / 2),
        std::round(static_cast<float>(SceneRect.top + SceneRect.bottom) / 2));
  append(std::make_unique<SceneEntry>(kSceneLayer, own_name, layer, priority));
  return S_OK;
}

// Overwrites the layer's existing texture with the whole back buffer, squeezed into the layer's
// size. Name, place and steps stay as they are.
HRESULT RefreshLayerFromScreen(CLayer* layer) {
  if (!layer || !g_D3DApp || !g_D3DApp->device) return E_FAIL;
  surface_ref_t from, to;
  HRESULT hr = back_buffer(from);
  if (SUCCEEDED(hr)) hr = level0(layer->texture, to);
  if (FAILED(hr)) return hr;
  const D3DSURFACE_DESC desc = from.desc();
  return stretch(from, RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)}, to,
                 RECT{0, 0, layer->width, layer->height}, D3DTEXF_LINEAR);
}

CSprite* CreateSceneSprite(const char* name, const char* file) {
  RemoveSceneObjects(or_empty(name));
  if (!have_device()) return nullptr;
  file = or_empty(file);
  auto* sprite = new CSprite;
  bool made = false;
  if (file[0] == '#') {
    const CSprite* source = FindSprite(file + 1);
    if (source) {
      // Assigns only the ISprite part, so the copy starts with no steps, no shake and its own
      // name. The serial came along with it and is replaced next.
      static_cast<ISprite&>(*sprite) = *source;
      sprite->serial = NextSpriteSerial();
      made = true;
    } else {
      LogPrintf("%s: no sprite \"%s\" to copy.", "CreateSceneSprite", file + 1);
    }
  } else {
    made = sprite->Load(file, 1);
    if (!made) LogPrintf("%s: %s cannot be loaded.", "CreateSceneSprite", file);
  }
  if (!made) {
    delete sprite;
    return nullptr;
  }
  const float s = static_cast<float>(SceneScale);
  sprite->scale_x = sprite->scale_y = s;
  const bool whole = sprite->x == std::trunc(sprite->x) && sprite->y == std::trunc(sprite->y);
  // Point sampling is kept for the case where texels fall exactly on pixels; a turn, a scale or a
  // fractional position needs linear filtering.
  sprite->texture_filter = sprite->rotation == 0 && s == 1.0f && whole ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  sprite->name = or_empty(name);
  // Load or the copied sprite has set x and y by now, and they become the place a shake returns
  // to.
  sprite->baseX = sprite->shake.base_x = sprite->x;
  sprite->baseY = sprite->shake.base_y = sprite->y;
  append(std::make_unique<SceneEntry>(or_empty(name), sprite));
  return sprite;
}

// Needs no device check of its own. With no kit installed, no such source or a failed load, `made`
// stays null and one message covers them all.
CL2DModel* CreateSceneModel(int32_t kind, const char* name, const char* file, int32_t priority) {
  RemoveSceneObjects(or_empty(name));
  file = or_empty(file);
  std::unique_ptr<scene_model_t> made;
  if (file[0] == '#') {
    const CL2DModel* source = FindModel(file + 1);
    if (source && source->model) made = source->model->Clone();
  } else if (SceneModelKit()) {
    made = SceneModelKit()->Load(file, kind == kScenePlacedModel ? 1 : 3);
  }
  if (!made) {
    LogPrintf("%s: %s cannot be loaded.", "CreateSceneModel", file);
    return nullptr;
  }
  // Has to happen before the CL2DModel is built, because its constructor takes the resting
  // position from posX and posY.
  if (kind == kScenePlacedModel) {
    made->posX = static_cast<float>(SceneRect.left);
    made->posY = static_cast<float>(SceneRect.top);
  }
  auto* model = new CL2DModel(std::move(made));
  model->name = or_empty(name);
  model->shake.base_x = model->baseX;
  model->shake.base_y = model->baseY;
  append(std::make_unique<SceneEntry>(kind, or_empty(name), model, priority));
  return model;
}

// Draws the scene, freezes the picture in a layer named "FADE" and lets that fade out over
// whatever is shown next. Calling it again replaces a fade that is still running.
bool StartCrossFade(double time) {
  DrawScene(1.0f);
  if (CaptureLayer("FADE", nullptr, 1.0f, 199) != S_OK) return false;
  CLayer* layer = FindLayer("FADE");
  if (!layer) return false;
  std::vector<SceneStep> steps(2);
  // Step 4 takes alpha to 0 and step 10 removes the layer. Steps run in list order, so the removal
  // must come last.
  steps[0].SetupValue(4, 0.0f, time);  // alpha 0 is the same bits as 0.0f
  steps[1].SetupValue(10, 0.0f, 0.0);
  SetLayerSteps(layer, steps, 0);
  // The magnitude is added, so a time of -0.5 also counts as 0.5.
  SceneState().skipped_time += std::fabs(time);
  return true;
}

scene_state_t& SceneState() {
  static scene_state_t state;
  return state;
}

// Hooks may be unset; callers test each one before they use it.
scene_hooks_t& SceneHooks() {
  static scene_hooks_t hooks;
  return hooks;
}
