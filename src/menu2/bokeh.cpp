/*
 * Softens and darkens a screen rectangle by copying it from the back buffer into a texture and
 * blending that texture back nine times at small offsets. A draw clamps the rectangle, makes sure
 * the shared texture is large enough, captures, builds the vertices and draws them under temporary
 * device states. The texture and its size bookkeeping live in one shared_t, held by the blur
 * objects and found by new ones through a weak pointer. A device reset drops the texture, and the
 * next draw allocates it again.
 */
#include "menu2/bokeh.h"

#include <algorithm>
#include <cmath>

#include "core/graphic/graphic_device.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "menu2/appearance.h"
#include "menu2/render_guards.h"

namespace menu2 {

namespace {

// The offsets are multiplied by SceneScale and the alpha by the strength. The top byte of rgb must
// be zero, because the computed alpha is ORed into it.
struct tap_t {
  float dx, dy;  // in units of the screen scale
  D3DCOLOR rgb;
  int alpha;
};
// Tap 0 is the darkened opaque copy; eight shifted white copies go over it.
constexpr tap_t kTaps[9] = {
    {0, 0, 0xB2B2B2u, 255},         {-1.25f, -1.25f, 0xFFFFFFu, 63}, {1.25f, -1.25f, 0xFFFFFFu, 63},
    {-1.25f, 1.25f, 0xFFFFFFu, 63}, {1.25f, 1.25f, 0xFFFFFFu, 63},   {0, -2.5f, 0xFFFFFFu, 31},
    {0, 2.5f, 0xFFFFFFu, 31},       {-2.5f, 0, 0xFFFFFFu, 31},       {2.5f, 0, 0xFFFFFFu, 31},
};

std::weak_ptr<bokeh_t::shared_t>& shared_slot() {
  // Weak, so the slot does not keep the texture alive: when the last blur object goes, lock()
  // yields null and the next object starts a new shared state.
  static std::weak_ptr<bokeh_t::shared_t> slot;
  return slot;
}

void on_device_reset(bool, bool, void* context) { static_cast<bokeh_t::shared_t*>(context)->Invalidate(); }

// Releases a surface at scope end.
struct surface_ref_t {
  IDirect3DSurface9* p = nullptr;
  ~surface_ref_t() {
    if (p) p->Release();
  }
};

}  // namespace

bokeh_t::shared_t::shared_t() { AddDeviceResetHandler(on_device_reset, this); }
// Must use the same function and pointer as the registration, or a later reset would call into a
// destroyed object.
bokeh_t::shared_t::~shared_t() { RemoveDeviceResetHandler(on_device_reset, this); }

void bokeh_t::shared_t::Invalidate() {
  // Direct3D 9 cannot reset a device while default-pool textures like this one are still held.
  texture.reset();
  reallocate = true;
  needed_width = needed_height = 0;
}

bokeh_t::bokeh_t() {
  shared_ = shared_slot().lock();
  if (!shared_) {
    shared_ = std::make_shared<shared_t>();
    shared_slot() = shared_;
  }
}

bokeh_t::~bokeh_t() = default;

bool bokeh_t::apply(std::shared_ptr<CVirtual>& holder, const RECT& rect, float strength) {
  // A null holder and a holder with some other CVirtual both give null here; in the second case
  // the old object is replaced.
  auto* blur = dynamic_cast<bokeh_t*>(holder.get());
  if (!blur) {
    auto made = std::make_shared<bokeh_t>();
    blur = made.get();
    holder = std::move(made);
  }
  return blur->draw(rect, strength);
}

bool bokeh_t::draw(const RECT& rect, float strength) {
  IDirect3DDevice9* device = plovik::graphic::device();
  if (!device) return false;
  surface_ref_t back;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back.p)) || !back.p) return false;
  D3DSURFACE_DESC desc{};
  if (FAILED(back.p->GetDesc(&desc))) return false;
  const LONG w = static_cast<LONG>(desc.Width);
  const LONG h = static_cast<LONG>(desc.Height);
  const RECT clamped{std::clamp(rect.left, 0, w), std::clamp(rect.top, 0, h), std::clamp(rect.right, 0, w),
                     std::clamp(rect.bottom, 0, h)};
  const int32_t hw = (clamped.right - clamped.left) / 2;
  const int32_t hh = (clamped.bottom - clamped.top) / 2;
  // A reversed rectangle, one narrower or lower than two pixels, or one wholly off screen ends
  // here.
  if (hw < 1 || hh < 1) return false;

  shared_t& s = *shared_;
  if (!s.reallocate) {
    // Every size failed before: wait for a device reset.
    if (!s.texture) return false;
    // The needed size grows to the largest half size asked for since the last allocation, so users
    // with different windows settle on one texture instead of remaking it in turn.
    s.needed_width = std::max(s.needed_width, hw);
    s.needed_height = std::max(s.needed_height, hh);
    if (s.texture->texture_width < s.needed_width || s.texture->texture_height < s.needed_height)
      s.reallocate = true;
  }
  if (s.reallocate) {
    s.texture.reset();
    // Cleared before trying, so that total failure leaves no texture and no request, the state
    // that the check above takes as a reason to wait.
    s.reallocate = false;
    s.needed_width = hw;
    s.needed_height = hh;
    // Half sizes of 600 by 300 give a 1024 square. If creation fails, the side is halved down to
    // 32 until one succeeds.
    int32_t g = 512;
    while (g < std::max(hw, hh)) g *= 2;
    for (; g >= 32 && !s.texture; g /= 2) {
      D3DTexture* made = nullptr;
      if (SUCCEEDED(CreateD3DTexture(&made, static_cast<UINT>(g), static_cast<UINT>(g), D3DUSAGE_RENDERTARGET,
                                     D3DFMT_UNKNOWN, D3DPOOL_DEFAULT)) &&
          made) {
        SetResourceName(made, "Bokeh");
        s.texture = std::shared_ptr<D3DTexture>(made, [](D3DTexture* t) { t->Release(); });
      }
    }
    if (!s.texture) return false;
  }
  IDirect3DTexture9* texture = s.texture->texture2d();
  if (!texture) return false;

  static const bool scissor = [device] {
    D3DCAPS9 caps{};
    return SUCCEEDED(device->GetDeviceCaps(&caps)) && (caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST) != 0;
  }();
  const double scale = SceneScale;
  // Copies move by up to 2.5 times the scale, so the margin of 4 covers them. With scissoring the
  // source grows by it and the overhang is cut off; without, the source shrinks so that the
  // shifted copies stay inside the rectangle. At scale 1.1 the values are 5 and -5.
  const int32_t d =
      scissor ? static_cast<int32_t>(std::ceil(4 * scale)) : static_cast<int32_t>(std::floor(-4 * scale));

  // Capture.
  const RECT source{std::clamp(rect.left - d, 0, w), std::clamp(rect.top - d, 0, h),
                    std::clamp(rect.right + d, 0, w), std::clamp(rect.bottom + d, 0, h)};
  const int32_t tw = s.texture->texture_width;
  const int32_t th = s.texture->texture_height;
  // A source that fits is copied pixel for pixel; a larger one is squeezed. At scale 1 with
  // scissoring, a window 800 wide away from the edges has a source of 808, reduced to 512 in a 512
  // texture.
  const RECT destination{0, 0, std::min<LONG>(source.right - source.left, tw),
                         std::min<LONG>(source.bottom - source.top, th)};
  if (destination.right <= 0 || destination.bottom <= 0) return false;
  surface_ref_t level0;
  if (FAILED(texture->GetSurfaceLevel(0, &level0.p)) || !level0.p) return false;
  if (FAILED(device->StretchRect(back.p, &source, level0.p, &destination, D3DTEXF_LINEAR))) return false;

  // Nine copies of the quad, two triangles each.
  const float l = source.left - 0.5f, t = source.top - 0.5f, r = source.right - 0.5f,
              b = source.bottom - 0.5f;
  // Limits sampling to the part just filled: 308 columns in a 512 texture give u1 of about 0.6.
  const float u1 = static_cast<float>(destination.right) / tw,
              v1 = static_cast<float>(destination.bottom) / th;
  textured_vertex_t vertices[9 * 6];
  for (int i = 0; i < 9; ++i) {
    const tap_t& tap = kTaps[i];
    // At strength 0.5 the base copy gets alpha 127 and no longer hides the sharp picture, while
    // the 63 copies get 31.
    const int alpha = std::clamp(static_cast<int>(strength * tap.alpha), 0, 255);
    const D3DCOLOR color = static_cast<D3DCOLOR>(alpha) << 24 | tap.rgb;
    const float dx = static_cast<float>(tap.dx * scale), dy = static_cast<float>(tap.dy * scale);
    const textured_vertex_t tl{l + dx, t + dy, 0, 1, color, 0, 0}, tr{r + dx, t + dy, 0, 1, color, u1, 0},
        br{r + dx, b + dy, 0, 1, color, u1, v1}, bl{l + dx, b + dy, 0, 1, color, 0, v1};
    textured_vertex_t* v = vertices + i * 6;
    v[0] = tl, v[1] = tr, v[2] = br, v[3] = br, v[4] = bl, v[5] = tl;
  }

  filter_guard_t filter(D3DTEXF_LINEAR);
  sampler_state_guard_t address_u(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  sampler_state_guard_t address_v(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  render_state_guard_t cull(D3DRS_CULLMODE, D3DCULL_NONE);
  render_state_guard_t lighting(D3DRS_LIGHTING, FALSE);
  render_state_guard_t z_enable(D3DRS_ZENABLE, FALSE);
  render_state_guard_t z_write(D3DRS_ZWRITEENABLE, FALSE);
  render_state_guard_t z_func(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  render_state_guard_t src_blend(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  render_state_guard_t dest_blend(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  render_state_guard_t blend_op(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  render_state_guard_t alpha_blend(D3DRS_ALPHABLENDENABLE, TRUE);
  render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, FALSE);
  render_state_guard_t scissor_test(D3DRS_SCISSORTESTENABLE, scissor ? TRUE : FALSE);
  fvf_guard_t fvf(kTexturedFvf);
  texture_guard_t bound(static_cast<IDirect3DBaseTexture9*>(texture));
  HRESULT hr;
  if (scissor) {
    scissor_guard_t keep;
    // The limit is the requested rectangle, not the enlarged source.
    device->SetScissorRect(&clamped);
    hr = device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 18, vertices, sizeof(textured_vertex_t));
  } else {
    hr = device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 18, vertices, sizeof(textured_vertex_t));
  }
  return SUCCEEDED(hr);
}

}  // namespace menu2
