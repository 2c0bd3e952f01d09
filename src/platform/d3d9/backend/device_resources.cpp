// Resource creation and the copies between surfaces.
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "platform/d3d9/backend/adapter.h"
#include "platform/d3d9/backend/device.h"

namespace platform::d3d9 {
namespace {

// Creates the device's textures, buffers, surfaces and vertex declarations, and moves pixels
// between surfaces. The Create calls clear the out pointer first and then check their arguments,
// so a refused request leaves the caller with null. A surface's pixels are either in CPU memory,
// reached through pixels() and pitch(), or in a GL image reached through gl_, and the copy calls
// pick their route by asking cpu_backed() on each side. The copies validate first, then call
// flush_batch() before they touch pixels. After writing CPU memory that belongs to a texture, they
// mark the rectangle dirty and call texture_changed().
constexpr UINT kMaxTextureSize = 8192;

// Relies on the D3DPOOL values running upwards from DEFAULT (0) through MANAGED and SYSTEMMEM to
// SCRATCH (3), so one upper bound is enough.
bool valid_pool(D3DPOOL pool) { return pool <= D3DPOOL_SCRATCH; }

// Right and bottom are exclusive, as in other RECTs here: a 64x32 surface gives {0, 0, 64, 32}.
RECT whole(const surface_t& s) {
  return {0, 0, static_cast<LONG>(s.desc().Width), static_cast<LONG>(s.desc().Height)};
}

// Copies a rectangle of rows between memory of the same format.
void copy_rows(const format_info_t& info, const uint8_t* source, UINT source_pitch, uint8_t* destination,
               UINT destination_pitch, UINT width, UINT height) {
  // The bytes copied per row come from the width of the rectangle and not from either pitch, so a
  // narrow copy leaves the neighbouring pixels of the destination alone.
  const size_t row = row_pitch(info, width);
  const UINT rows = row_count(info, height);
  for (UINT y = 0; y < rows; ++y)
    std::memcpy(destination + static_cast<size_t>(y) * destination_pitch,
                source + static_cast<size_t>(y) * source_pitch, row);
}

// Byte offset of a pixel from the start of the surface's memory. Compressed formats store 4x4
// blocks and the pitch spans one row of blocks: with 16-byte blocks, x = 8 and y = 4 give one
// pitch plus 32 bytes. There x and y must be block corners, since the division drops any
// remainder; callers with compressed surfaces check block_aligned first.
size_t offset_of(const surface_t& s, LONG x, LONG y) {
  const format_info_t& info = s.info();
  if (is_compressed(info))
    return static_cast<size_t>(y / 4) * s.pitch() + static_cast<size_t>(x / 4) * info.block_bytes;
  return static_cast<size_t>(y) * s.pitch() + static_cast<size_t>(x) * (info.bits / 8);
}

// A compressed block can't be split, so edges must fall on multiples of 4. The right and bottom
// edges may also end at the surface's own edge, where the last block is partial: on a
// 10-pixel-wide surface, 8 to 10 passes and 4 to 6 does not.
bool block_aligned(const format_info_t& info, const RECT& r, const surface_t& s) {
  if (!is_compressed(info)) return true;
  return !(r.left & 3) && !(r.top & 3) && (!(r.right & 3) || r.right == static_cast<LONG>(s.desc().Width)) &&
         (!(r.bottom & 3) || r.bottom == static_cast<LONG>(s.desc().Height));
}

// Point-sampled stretch between memory of the same (uncompressed) format.
void stretch_rows(const format_info_t& info, const uint8_t* source, UINT source_pitch, const RECT& s,
                  uint8_t* destination, UINT destination_pitch, const RECT& d) {
  const size_t bpp = info.bits / 8;
  const LONG sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
  for (LONG y = 0; y < dh; ++y) {
    // Samples at the centre of each destination pixel: (2y + 1) / 2 scaled by sh / dh, in
    // integers. Shrinking 4 rows to 2 reads rows 1 and 3; growing 2 rows to 4 reads 0, 0, 1, 1.
    // The result stays below sh, so the read never leaves the source rectangle. The 64-bit product
    // prevents overflow, and an empty destination never reaches the division because the loop does
    // not run.
    const LONG sy = s.top + static_cast<LONG>((static_cast<int64_t>(y) * 2 + 1) * sh / (2 * dh));
    const uint8_t* src_row = source + static_cast<size_t>(sy) * source_pitch;
    uint8_t* dst_row = destination + static_cast<size_t>(d.top + y) * destination_pitch;
    for (LONG x = 0; x < dw; ++x) {
      const LONG sx = s.left + static_cast<LONG>((static_cast<int64_t>(x) * 2 + 1) * sw / (2 * dw));
      std::memcpy(dst_row + static_cast<size_t>(d.left + x) * bpp, src_row + static_cast<size_t>(sx) * bpp,
                  bpp);
    }
  }
}

}  // namespace

// Shared by the texture and cube texture calls. On success *info points to the format's
// description; for an unknown format it is null, so callers must test the result before using it.
HRESULT device_t::check_texture_format(D3DFORMAT format, DWORD usage, D3DPOOL pool,
                                       const format_info_t** info) {
  *info = find_format(format);
  if (!*info) return D3DERR_INVALIDCALL;
  // This test and the next tie depth formats and depth-stencil usage together: neither is accepted
  // without the other.
  if ((*info)->depth && !(usage & D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DEPTHSTENCIL) && !(*info)->depth) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_RENDERTARGET) && !(*info)->render_target) return D3DERR_INVALIDCALL;
  // Surfaces the GPU draws into exist only in the default pool.
  if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT)
    return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  // Support for compressed formats can only be asked of a live gl_; while it is null the format is
  // let through. The separate error code tells the caller that the format is valid but not offered
  // by this GL.
  if (is_compressed(**info) && gl_ && !gl_->has_s3tc()) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HRESULT device_t::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (shared || width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize ||
      !valid_pool(pool))
    return D3DERR_INVALIDCALL;
  const format_info_t* info;
  HRESULT hr = check_texture_format(format, usage, pool, &info);
  if (FAILED(hr)) return hr;
  const UINT full = full_level_count(width, height);
  // With automatic mipmaps the application sees a single level, so a request for 0 or 1 levels
  // becomes 1 and a larger one is refused.
  if (usage & D3DUSAGE_AUTOGENMIPMAP) {
    if (levels > 1 || pool == D3DPOOL_SYSTEMMEM || is_compressed(*info)) return D3DERR_INVALIDCALL;
    levels = 1;
  } else if (levels == 0 || levels > full) {
    // Zero asks for the whole chain, and too large a request is cut to it: if full is 9, then 0
    // and 12 both become 9 while 3 stays 3.
    levels = full;
  }
  // Reached only after the arguments pass, so a refused call does not break up the batch.
  flush_batch();
  auto* t = new (std::nothrow) texture_t(this, width, height, levels, usage, *info, pool);
  // The nothrow form of new returns null when memory runs out, which becomes an error code here
  // instead of an exception crossing the COM interface.
  if (!t) return E_OUTOFMEMORY;
  *texture = t;
  return D3D_OK;
}

HRESULT device_t::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DCubeTexture9** texture, HANDLE* shared) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (shared || edge == 0 || edge > kMaxTextureSize || !valid_pool(pool)) return D3DERR_INVALIDCALL;
  const format_info_t* info;
  HRESULT hr = check_texture_format(format, usage, pool, &info);
  if (FAILED(hr)) return hr;
  // check_texture_format accepts a depth format when the usage matches, so cube textures need this
  // refusal of their own.
  if (info->depth) return D3DERR_INVALIDCALL;
  const UINT full = full_level_count(edge, edge);
  if (usage & D3DUSAGE_AUTOGENMIPMAP) {
    // The level rules are the same as in CreateTexture, and both must change together.
    if (levels > 1 || pool == D3DPOOL_SYSTEMMEM || is_compressed(*info)) return D3DERR_INVALIDCALL;
    levels = 1;
  } else if (levels == 0 || levels > full) {
    levels = full;
  }
  flush_batch();
  auto* t = new (std::nothrow) cube_texture_t(this, edge, levels, usage, *info, pool);
  if (!t) return E_OUTOFMEMORY;
  *texture = t;
  return D3D_OK;
}

HRESULT device_t::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer, HANDLE* shared) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (shared || length == 0 || !valid_pool(pool) || (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
    return D3DERR_INVALIDCALL;
  // An FVF of zero means the buffer's layout is not fixed here, so there is no size to check.
  // Otherwise the buffer must hold at least one vertex: with a stride of 24, a length of 20 is
  // refused and 24 is accepted.
  if (fvf) {
    const vertex_layout_t* layout = fvf_layout(fvf);
    if (!layout || length < layout->fvf_stride) return D3DERR_INVALIDCALL;
  }
  auto* b = new (std::nothrow) vertex_buffer_t(this, length, usage, fvf, pool);
  if (!b) return E_OUTOFMEMORY;
  *buffer = b;
  return D3D_OK;
}

HRESULT device_t::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** buffer, HANDLE* shared) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // Indices are 16 or 32 bits wide, and no other format is accepted.
  if (shared || length == 0 || !valid_pool(pool) || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) ||
      (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
    return D3DERR_INVALIDCALL;
  auto* b = new (std::nothrow) index_buffer_t(this, length, usage, format, pool);
  if (!b) return E_OUTOFMEMORY;
  *buffer = b;
  return D3D_OK;
}

HRESULT device_t::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                     D3DMULTISAMPLE_TYPE multisample, DWORD, BOOL lockable,
                                     IDirect3DSurface9** surface, HANDLE* shared) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (shared || width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize ||
      multisample != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  const format_info_t* info = find_format(format);
  // The format must be one that can be drawn into; depth formats have their own call below.
  if (!info || !info->render_target) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc{
      format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, multisample, 0, width, height};
  *surface = new surface_t(this, surface_kind_t::render_target, desc, *info, lockable != FALSE);
  return D3D_OK;
}

HRESULT device_t::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE multisample, DWORD, BOOL,
                                            IDirect3DSurface9** surface, HANDLE* shared) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (shared || width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize ||
      multisample != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  const format_info_t* info = find_format(format);
  if (!info || !info->depth) return D3DERR_INVALIDCALL;
  // The surface is created as not lockable, and the unnamed quality and discard arguments have no
  // effect.
  D3DSURFACE_DESC desc{
      format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, multisample, 0, width, height};
  *surface = new surface_t(this, surface_kind_t::depth_stencil, desc, *info, false);
  return D3D_OK;
}

HRESULT device_t::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** surface, HANDLE* shared) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // Plain surfaces may be in the default, system memory or scratch pool, but not the managed one.
  if (shared || width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize ||
      pool == D3DPOOL_MANAGED || !valid_pool(pool))
    return D3DERR_INVALIDCALL;
  const format_info_t* info = find_format(format);
  if (!info || info->depth) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height};
  *surface = new surface_t(this, surface_kind_t::offscreen, desc, *info, true);
  return D3D_OK;
}

// Copies pixels without scaling or format conversion, from a CPU-backed source to a destination of
// either kind. UpdateTexture calls this for each level, so the checks here also guard
// whole-texture updates.
HRESULT device_t::UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect,
                                IDirect3DSurface9* destination, const POINT* destination_point) {
  record(call_t::update_surface);
  if (!source || !destination || source == destination) return D3DERR_INVALIDCALL;
  auto* src = static_cast<surface_t*>(source);
  auto* dst = static_cast<surface_t*>(destination);
  // The source is always a CPU copy. A destination that is a CPU copy of
  // no texture (a plain surface, a cursor's picture) is read by no draw:
  // a copy from it into anything drawn is a call of its own.
  if (!dst->cpu_backed() || dst->container()) content_changing();
  if (src->info().format != dst->info().format || src->info().depth || !src->cpu_backed() || src->locked() ||
      dst->locked())
    return D3DERR_INVALIDCALL;
  RECT s;
  if (!src->clip_rect(source_rect, &s) || !block_aligned(src->info(), s, *src)) return D3DERR_INVALIDCALL;
  const POINT p = destination_point ? *destination_point : POINT{0, 0};
  // The destination rectangle takes its size from the source: (8, 8)-(24, 16) copied to the point
  // (32, 0) covers (32, 0)-(48, 8).
  const RECT d{p.x, p.y, p.x + (s.right - s.left), p.y + (s.bottom - s.top)};
  RECT checked;
  if (!dst->clip_rect(&d, &checked) || !block_aligned(dst->info(), d, *dst)) return D3DERR_INVALIDCALL;
  flush_batch();
  // Points at the first pixel or block of the rectangle, not at the start of the surface. Both
  // routes below step from it by the source's full pitch.
  const uint8_t* from = src->pixels() + offset_of(*src, s.left, s.top);
  if (dst->cpu_backed()) {
    copy_rows(src->info(), from, src->pitch(), dst->pixels() + offset_of(*dst, d.left, d.top), dst->pitch(),
              static_cast<UINT>(s.right - s.left), static_cast<UINT>(s.bottom - s.top));
    // A plain surface has no container, so there is no texture to refresh. For a texture level,
    // the GL copy and any generated mipmaps are now out of date.
    if (dst->container()) {
      dst->mark_dirty(&d);
      dst->container()->note_mipmaps_stale();
      texture_changed();
    }
  } else if (gl_) {
    gl_->upload(dst->gl_image(), dst->info(), d, from, src->pitch());
  }
  return D3D_OK;
}

// Updates the destination from the source levels of matching size, face by face, through
// UpdateSurface.
HRESULT device_t::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) {
  record(call_t::update_texture);
  content_changing();
  texture_core_t* src = texture_core(source);
  texture_core_t* dst = texture_core(destination);
  if (!src || !dst || src == dst || src->cube() != dst->cube() || src->info().format != dst->info().format)
    return D3DERR_INVALIDCALL;
  // The source level matching the destination's top level, then level by
  // level while both have one.
  UINT first = 0;
  // A 256x256 source with a 64x64 destination skips 256 and 128 and starts at level 2. Testing
  // face 0 is enough, since the faces of a cube share their sizes.
  while (first < src->levels() && (src->surface(0, first)->desc().Width != dst->level0()->desc().Width ||
                                   src->surface(0, first)->desc().Height != dst->level0()->desc().Height))
    ++first;
  // No source level has the size of the destination's top level, so nothing can be matched.
  if (first == src->levels()) return D3DERR_INVALIDCALL;
  const UINT faces = src->cube() ? 6 : 1;
  // With 9 source levels, first = 2 and 4 destination levels, min(7, 4) copies 4 levels.
  const UINT levels = std::min(src->levels() - first, dst->levels());
  for (UINT face = 0; face < faces; ++face) {
    for (UINT level = 0; level < levels; ++level) {
      HRESULT hr =
          UpdateSurface(src->surface(face, first + level), nullptr, dst->surface(face, level), nullptr);
      // Stops at the first failure, for instance a locked level; levels copied before it keep
      // their new pixels.
      if (FAILED(hr)) return hr;
    }
  }
  // UpdateSurface notes stale mipmaps only for CPU-backed destinations, so this call is what
  // covers a texture whose levels are in GL.
  if (dst->usage() & D3DUSAGE_AUTOGENMIPMAP) dst->note_mipmaps_stale();
  return D3D_OK;
}

HRESULT device_t::GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* destination) {
  // A read sees every draw before it.
  content_changing();
  if (!render_target || !destination) return D3DERR_INVALIDCALL;
  auto* src = static_cast<surface_t*>(render_target);
  auto* dst = static_cast<surface_t*>(destination);
  const D3DSURFACE_DESC &s = src->desc(), &d = dst->desc();
  // The read neither scales nor converts, so size and format must match exactly, and the
  // destination must be an unlocked surface in system memory.
  if (!(s.Usage & D3DUSAGE_RENDERTARGET) || s.Width != d.Width || s.Height != d.Height ||
      s.Format != d.Format || !dst->cpu_backed() || dst->locked() || d.Pool != D3DPOOL_SYSTEMMEM)
    return D3DERR_INVALIDCALL;
  flush_batch();
  if (src->cpu_backed()) {
    // One copy for the whole surface works only while both sides use the same pitch; size and
    // format were matched above.
    std::memcpy(dst->pixels(), src->pixels(), surface_bytes(src->info(), s.Width, s.Height));
  } else if (!gl_ || !gl_->read(src->gl_image(), src->info(), whole(*src), dst->pixels(), dst->pitch())) {
    return D3DERR_INVALIDCALL;
  }
  if (dst->container()) {
    // Null stands for the whole surface, as every pixel was replaced.
    dst->mark_dirty(nullptr);
    texture_changed();
  }
  return D3D_OK;
}

// Four routes, chosen by where each side's pixels are: GL to GL is a blit, CPU to GL goes through
// a temporary texture, and a CPU destination is filled by stretch_rows, after a read back if the
// source is in GL.
HRESULT device_t::StretchRect(IDirect3DSurface9* source, const RECT* source_rect,
                              IDirect3DSurface9* destination, const RECT* destination_rect,
                              D3DTEXTUREFILTERTYPE filter) {
  record(call_t::stretch_rect, filter);
  if (!source || !destination || source == destination) return D3DERR_INVALIDCALL;
  auto* src = static_cast<surface_t*>(source);
  auto* dst = static_cast<surface_t*>(destination);
  // A copy between two GL surfaces is a call of the frame like a draw: a
  // frame that repeats it with the same pictures in the source makes the
  // same picture in the destination. Any other copy changes content the
  // frame's list does not hold.
  const bool between_gl = gl_ && !src->cpu_backed() && !dst->cpu_backed();
  // Held until the function returns, so its lifetime spans the whole copy. The lambda lets both
  // cases initialise one const object while the second also runs content_changing().
  const gl_hold_t held =
      between_gl ? frame_call(frame_op_t::stretch_rect, source, frame_blob_t{source_rect, sizeof(RECT)},
                              destination, frame_blob_t{destination_rect, sizeof(RECT)}, filter)
                 : [this] {
                     content_changing();
                     return gl_hold_t();
                   }();
  if (is_compressed(src->info()) || is_compressed(dst->info()) || src->locked() || dst->locked())
    return D3DERR_INVALIDCALL;
  // Depth can only be copied to depth, and colour to colour.
  if (src->info().depth != dst->info().depth) return D3DERR_INVALIDCALL;
  if (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR)
    return D3DERR_INVALIDCALL;
  // The destination is a render target or an off-screen surface of the
  // default pool.
  if (dst->pool() != D3DPOOL_DEFAULT ||
      (dst->kind() == surface_kind_t::level && !(dst->desc().Usage & D3DUSAGE_RENDERTARGET)))
    return D3DERR_INVALIDCALL;
  RECT s, d;
  if (!src->clip_rect(source_rect, &s) || !dst->clip_rect(destination_rect, &d)) return D3DERR_INVALIDCALL;
  if (between_gl) {
    // Comes before the test of gl_, so the copy is noted even when its execution is held back. gl_
    // must be tested again because between_gl was worked out before frame_call, and a null here
    // means it has changed since.
    note_frame_copy(src, dst, d);
    if (!gl_) return D3D_OK;  // held back with the rest of the frame
  }
  flush_batch();
  // D3DTEXF_NONE and D3DTEXF_POINT both end up as nearest sampling.
  const bool linear = filter == D3DTEXF_LINEAR;
  if (!dst->cpu_backed() && gl_) {
    if (!src->cpu_backed()) {
      // An empty optional means the copy was not taken over and the ordinary blit must run. A
      // value means it was dealt with, and the bool says whether it succeeded.
      if (const std::optional<bool> kept = capture_through_keep(src, s, dst, d, linear))
        return *kept ? D3D_OK : D3DERR_INVALIDCALL;
      return gl_->blit(src->gl_image(), src->info(), s, dst->gl_image(), dst->info(), d, linear)
                 ? D3D_OK
                 : D3DERR_INVALIDCALL;
    }
    // CPU pixels go through a scratch texture.
    const uint32_t scratch =
        gl_->create_texture(false, src->info(), src->desc().Width, src->desc().Height, 1);
    const gl_image_t image{scratch, 0x0DE1 /* GL_TEXTURE_2D */, 0};
    // The scratch texture has the source's full size although only s is uploaded, so the same
    // rectangle s serves for the blit without being shifted to the origin.
    gl_->upload(image, src->info(), s, src->pixels() + offset_of(*src, s.left, s.top), src->pitch());
    const bool ok = gl_->blit(image, src->info(), s, dst->gl_image(), dst->info(), d, linear);
    // Deleted before the result is looked at, so a failed blit does not leak the texture.
    gl_->delete_texture(scratch);
    return ok ? D3D_OK : D3DERR_INVALIDCALL;
  }
  // CPU destination: same format, point sampled.
  if (src->info().format != dst->info().format || src->info().depth) return D3DERR_INVALIDCALL;
  // Declared outside the branch that fills it because pixels may point into it until stretch_rows
  // is done.
  std::vector<uint8_t> scratch;
  const uint8_t* pixels = src->pixels();
  UINT pitch = src->pitch();
  if (!src->cpu_backed()) {
    if (!gl_) return D3DERR_INVALIDCALL;
    // The read back is packed by the format's own row size, so pitch must change together with
    // pixels.
    pitch = row_pitch(src->info(), src->desc().Width);
    scratch.resize(surface_bytes(src->info(), src->desc().Width, src->desc().Height));
    // Reads the whole source, not just s, so that s still indexes the buffer correctly.
    if (!gl_->read(src->gl_image(), src->info(), whole(*src), scratch.data(), pitch))
      return D3DERR_INVALIDCALL;
    pixels = scratch.data();
  }
  stretch_rows(src->info(), pixels, pitch, s, dst->pixels(), dst->pitch(), d);
  if (dst->container()) {
    dst->mark_dirty(&d);
    texture_changed();
  }
  return D3D_OK;
}

// Fills a rectangle with one colour: CPU memory is written pixel by pixel, a GL image through gl_.
// Depth, compressed and locked surfaces are refused.
HRESULT device_t::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) {
  record(call_t::color_fill, color);
  content_changing();
  if (!surface) return D3DERR_INVALIDCALL;
  auto* s = static_cast<surface_t*>(surface);
  if (s->info().depth || is_compressed(s->info()) || s->locked()) return D3DERR_INVALIDCALL;
  RECT r;
  if (!s->clip_rect(rect, &r)) return D3DERR_INVALIDCALL;
  flush_batch();
  if (s->cpu_backed()) {
    uint8_t pixel[16];
    // The colour is encoded once into the surface's own format, and size is then the step from
    // pixel to pixel. Zero means the format can't be encoded, and the call fails before any pixel
    // is written.
    const size_t size = encode_color(s->info(), color, pixel);
    if (!size) return D3DERR_INVALIDCALL;
    for (LONG y = r.top; y < r.bottom; ++y) {
      uint8_t* row = s->pixels() + offset_of(*s, r.left, y);
      for (LONG x = r.left; x < r.right; ++x, row += size) std::memcpy(row, pixel, size);
    }
    if (s->container()) {
      // Only the filled rectangle is marked, which leaves the rest of the level as it was.
      s->mark_dirty(&r);
      texture_changed();
    }
  } else if (gl_) {
    gl_->fill(s->gl_image(), s->info(), r, color);
  }
  return D3D_OK;
}

HRESULT device_t::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                          IDirect3DVertexDeclaration9** declaration) {
  if (!declaration) return D3DERR_INVALIDCALL;
  *declaration = nullptr;
  if (!elements) return D3DERR_INVALIDCALL;
  // Measures the element array, which carries no count of its own; zero or a negative result marks
  // it as unusable and must be caught before the cast to size_t.
  const int length = declaration_length(elements);
  if (length <= 0) return D3DERR_INVALIDCALL;
  vertex_layout_t layout;
  // The layout is worked out before the object is made, so a declaration that can't be turned into
  // a layout fails here and never reaches a draw.
  if (!layout_from_declaration(elements, static_cast<size_t>(length), &layout)) return D3DERR_INVALIDCALL;
  *declaration = new vertex_declaration_t(this, elements, static_cast<size_t>(length), layout);
  return D3D_OK;
}

}  // namespace platform::d3d9
