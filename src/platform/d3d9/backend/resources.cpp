/*
 * Implements the Direct3D 9 resources: surfaces, textures, buffers, vertex declarations and
 * shaders. Pixels and bytes mostly live in CPU memory with a dirty range, and a GL object is made
 * on first use; a lock and unlock widen the dirty range, and prepare uploads it before a draw.
 * Render targets and depth buffers of a GL device live in GL alone and are locked through a
 * temporary copy. Before content changes, the device's content_changing is called so that
 * held-back draws still see the old content. On reset, eviction or loss of the device the GL names
 * are dropped and zeroed, and surviving CPU memory fills new objects later.
 */
#include "platform/d3d9/backend/resources.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d9/backend/device.h"
#include "platform/d3d9/backend/gl_renderer.h"

namespace platform::d3d9 {

// ---------------------------------------------------------------------------
// resource_node_t

resource_node_t::resource_node_t(device_t* device, D3DPOOL pool, bool listed)
    : device_(device), pool_(pool), listed_(listed) {
  // An unlisted node is unknown to the device's list. Texture levels are made this way, and their
  // texture passes resets on to them.
  if (device_ && listed_) device_->link(this);
}

resource_node_t::~resource_node_t() {
  if (device_ && listed_) device_->unlink(this);
}

// On success the caller owns a new reference to the device and must release it. With no device,
// *out is null and the call fails.
HRESULT resource_node_t::get_device(IDirect3DDevice9** out) const {
  if (!out) return D3DERR_INVALIDCALL;
  *out = device_;
  if (!device_) return D3DERR_INVALIDCALL;
  device_->AddRef();
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// surface_t

namespace {

// The kinds of standalone surface whose pixels stay in GL when the device has a renderer.
// Offscreen surfaces and texture levels are not among them; a level decides by its usage flags
// instead.
bool gpu_kind(surface_kind_t kind) {
  return kind == surface_kind_t::render_target || kind == surface_kind_t::depth_stencil ||
         kind == surface_kind_t::back_buffer || kind == surface_kind_t::auto_depth;
}

// Byte offset of pixel (x, y) in memory of the given pitch.
size_t pixel_offset(const format_info_t& info, UINT pitch, LONG x, LONG y) {
  // Compressed formats are addressed by blocks of 4x4 pixels, with the pitch covering one row of
  // blocks. With 8-byte blocks and a pitch of 128, pixel (8, 4) lies at 1 * 128 + 2 * 8 = 144. At
  // 32 bits per pixel and a pitch of 256, pixel (3, 2) lies at 2 * 256 + 3 * 4 = 524.
  if (is_compressed(info))
    return static_cast<size_t>(y / 4) * pitch + static_cast<size_t>(x / 4) * info.block_bytes;
  return static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * (info.bits / 8);
}

}  // namespace

surface_t::surface_t(device_t* device, surface_kind_t kind, const D3DSURFACE_DESC& desc,
                     const format_info_t& info, bool lockable)
    : resource_node_t(device, desc.Pool), kind_(kind), desc_(desc), info_(&info), lockable_(lockable) {
  pitch_ = row_pitch(info, desc.Width);
  // Render targets and depth buffers of a GL device keep their pixels in GL.
  if (!(gpu_kind(kind) && device->gl())) allocate_memory();
}

// Makes one level of a texture. It is not listed with the device, and it reaches the device, the
// reference count and the GL texture through its container, which owns it.
surface_t::surface_t(texture_core_t* container, const D3DSURFACE_DESC& desc, const format_info_t& info,
                     UINT level, UINT face)
    : resource_node_t(container->device(), desc.Pool, false),
      kind_(surface_kind_t::level),
      container_(container),
      level_(level),
      face_(face),
      desc_(desc),
      info_(&info) {
  pitch_ = row_pitch(info, desc.Width);
  const bool gpu = (desc.Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && container->device() &&
                   container->device()->gl();
  // Empty memory_ is what later sends LockRect down the GL path, so a level that is a render
  // target or depth buffer must stay without it.
  if (!gpu) allocate_memory();
}

// gl_texture_ is set only for standalone surfaces. A level draws on its container's texture, which
// the container deletes.
surface_t::~surface_t() {
  device_t* device = owner_device();
  if (gl_texture_ && device && device->gl()) device->gl()->delete_texture(gl_texture_);
}

void surface_t::allocate_memory() { memory_.assign(surface_bytes(*info_, desc_.Width, desc_.Height), 0); }

device_t* surface_t::owner_device() const { return container_ ? container_->device() : device(); }

// A level has no count of its own in use: a reference to it is a reference to the texture, so
// holding a level keeps the whole texture alive.
ULONG surface_t::AddRef() {
  if (container_) return container_->self()->AddRef();
  return com_object_t<IDirect3DSurface9>::AddRef();
}

ULONG surface_t::Release() {
  // This may be the texture's last reference, which takes this surface with it, so no member may
  // be touched after the call.
  if (container_) return container_->self()->Release();
  return com_object_t<IDirect3DSurface9>::Release();
}

HRESULT surface_t::GetDevice(IDirect3DDevice9** device) {
  return container_ ? container_->get_device(device) : get_device(device);
}

HRESULT surface_t::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

// Checks rather than clips: a null rect gives the whole surface, and one that is empty, inverted
// or reaches outside is refused. On a 64x64 surface {0, 0, 65, 64} fails instead of being cut to
// 64.
bool surface_t::clip_rect(const RECT* rect, RECT* out) const {
  if (!rect) {
    *out = {0, 0, static_cast<LONG>(desc_.Width), static_cast<LONG>(desc_.Height)};
    return true;
  }
  if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(desc_.Width) ||
      rect->bottom > static_cast<LONG>(desc_.Height) || rect->left >= rect->right ||
      rect->top >= rect->bottom)
    return false;
  *out = *rect;
  return true;
}

// Names the GL texture, target and level that hold this surface's pixels, making the texture if
// there is none yet. The empty result means that there is no GL image, as without a renderer or
// for an offscreen surface.
gl_image_t surface_t::gl_image() {
  device_t* device = owner_device();
  if (!device || !device->gl()) return {};
  if (container_) {
    const uint32_t texture = container_->gl_texture();
    // Direct3D and GL number the cube faces in the same order, +X, -X, +Y, -Y, +Z, -Z, so the face
    // index can be added to the first target.
    return {texture, container_->cube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face_ : GL_TEXTURE_2D,
            static_cast<int32_t>(level_)};
  }
  if (kind_ == surface_kind_t::offscreen) return {};
  if (!gl_texture_) gl_texture_ = device->gl()->create_texture(false, *info_, desc_.Width, desc_.Height, 1);
  return {gl_texture_, GL_TEXTURE_2D, 0};
}

// Keeps a single rectangle around everything changed since the last upload: {0, 0, 8, 8} and then
// {32, 32, 40, 40} give {0, 0, 40, 40}. A null rect marks the whole surface.
void surface_t::mark_dirty(const RECT* rect) {
  RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(desc_.Width), static_cast<LONG>(desc_.Height)};
  if (dirty()) {
    dirty_.left = std::min(dirty_.left, r.left);
    dirty_.top = std::min(dirty_.top, r.top);
    dirty_.right = std::max(dirty_.right, r.right);
    dirty_.bottom = std::max(dirty_.bottom, r.bottom);
  } else {
    dirty_ = r;
  }
  // The texture's own flag has to be set too, since prepare skips all its surfaces while that flag
  // is clear.
  if (container_) container_->note_dirty();
}

void surface_t::upload(gl_renderer_t& gl) {
  if (!dirty() || memory_.empty()) {
    dirty_ = {};
    return;
  }
  RECT r = dirty_;
  // Compressed levels go up whole (their rows of blocks are not separable).
  if (is_compressed(*info_)) r = {0, 0, static_cast<LONG>(desc_.Width), static_cast<LONG>(desc_.Height)};
  gl.upload(gl_image(), *info_, r, memory_.data() + pixel_offset(*info_, pitch_, r.left, r.top), pitch_);
  dirty_ = {};
}

// Starts a lock on pixels that live in GL by reading the rectangle into gpu_copy_. Depth formats
// are refused.
HRESULT surface_t::lock_gpu(const RECT& rect, DWORD flags) {
  device_t* device = owner_device();
  if (!device || !device->gl() || info_->depth) return D3DERR_INVALIDCALL;
  // The copy has the size of the whole surface even for a small rectangle, so the usual pitch and
  // pixel offsets hold in it. With D3DLOCK_DISCARD nothing is read and the caller must write every
  // pixel it wants kept.
  gpu_copy_.resize(surface_bytes(*info_, desc_.Width, desc_.Height));
  if (!(flags & D3DLOCK_DISCARD)) {
    if (!device->gl()->read(gl_image(), *info_, rect,
                            gpu_copy_.data() + pixel_offset(*info_, pitch_, rect.left, rect.top), pitch_))
      return D3DERR_INVALIDCALL;
  }
  gpu_lock_ = true;
  return D3D_OK;
}

HRESULT surface_t::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  // Held-back draws see the pixels as they were; a read sees them drawn.
  if (device_t* device = owner_device()) device->content_changing();
  // A surface has one lock at a time; a second is refused until UnlockRect.
  if (!locked || locked_) return D3DERR_INVALIDCALL;
  RECT r;
  if (!clip_rect(rect, &r)) return D3DERR_INVALIDCALL;
  // A compressed rectangle must start on a block and end on one or at the surface's edge. On a
  // level 10 pixels wide, {8, 0, 10, 4} passes because 10 is the width, while {6, 0, 10, 4} fails.
  if (is_compressed(*info_) && rect &&
      ((r.left & 3) || (r.top & 3) || ((r.right & 3) && r.right != static_cast<LONG>(desc_.Width)) ||
       ((r.bottom & 3) && r.bottom != static_cast<LONG>(desc_.Height))))
    return D3DERR_INVALIDCALL;
  // Depth buffers and render targets made unlockable cannot be locked.
  if (info_->depth && memory_.empty()) return D3DERR_INVALIDCALL;
  if (!lockable_) return D3DERR_INVALIDCALL;
  device_t* device = owner_device();
  // Batched draws must reach GL before lock_gpu reads the pixels back.
  if (device) device->flush_batch();
  if (memory_.empty()) {
    HRESULT hr = lock_gpu(r, flags);
    if (FAILED(hr)) return hr;
  }
  locked_ = true;
  // UnlockRect takes no arguments, so the flags and the rectangle are kept for it to decide what
  // to write back.
  lock_flags_ = flags;
  lock_rect_ = r;
  locked->Pitch = static_cast<INT>(pitch_);
  // The pointer is to the rectangle's first pixel, not the surface's, while the pitch is still
  // that of a full row.
  locked->pBits = (gpu_lock_ ? gpu_copy_ : memory_).data() + pixel_offset(*info_, pitch_, r.left, r.top);
  return D3D_OK;
}

HRESULT surface_t::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  // Draws held back so far must go out before the new pixels are uploaded or marked dirty.
  if (device_t* device = owner_device()) device->content_changing();
  locked_ = false;
  device_t* device = owner_device();
  if (gpu_lock_) {
    // Only the locked rectangle goes back to GL, at once, since there is no CPU memory from which
    // a later prepare could upload it. A read-only lock writes nothing back.
    if (!(lock_flags_ & D3DLOCK_READONLY) && device && device->gl())
      device->gl()->upload(gl_image(), *info_, lock_rect_,
                           gpu_copy_.data() + pixel_offset(*info_, pitch_, lock_rect_.left, lock_rect_.top),
                           pitch_);
    gpu_lock_ = false;
    return D3D_OK;
  }
  // CPU pixels are only marked here and go up in the texture's next prepare. A standalone CPU
  // surface has no texture to refresh.
  if (!(lock_flags_ & D3DLOCK_READONLY) && container_) {
    mark_dirty(&lock_rect_);
    container_->note_mipmaps_stale();
    if (device) device->texture_changed();
  }
  return D3D_OK;
}

void surface_t::on_reset() {
  // Default-pool pixels do not survive a reset: GL ones are made again,
  // CPU ones cleared.
  if (pool() != D3DPOOL_DEFAULT && kind_ != surface_kind_t::back_buffer &&
      kind_ != surface_kind_t::auto_depth)
    return;
  device_t* device = owner_device();
  if (gl_texture_ && device && device->gl()) {
    // With the name zeroed, gl_image makes a new texture the next time one is needed.
    device->gl()->delete_texture(gl_texture_);
    gl_texture_ = 0;
  }
  if (!memory_.empty() && !gpu_lock_) std::fill(memory_.begin(), memory_.end(), uint8_t{0});
  locked_ = false;
}

void surface_t::on_device_gone() {
  device_t* device = owner_device();
  if (gl_texture_ && device && device->gl()) device->gl()->delete_texture(gl_texture_);
  // Zeroing the name keeps the destructor, which may run much later, from deleting the texture a
  // second time.
  gl_texture_ = 0;
}

// ---------------------------------------------------------------------------
// textures

texture_core_t::texture_core_t(device_t* device, IDirect3DBaseTexture9* self, bool cube, UINT width,
                               UINT height, UINT levels, DWORD usage, const format_info_t& info, D3DPOOL pool)
    : resource_node_t(device, pool), self_(self), cube_(cube), levels_(levels), usage_(usage), info_(&info) {
  build_levels(width, height);
}

texture_core_t::~texture_core_t() {
  // The surfaces' destructors ask this object for its device, so they are destroyed first, while
  // it is still whole.
  surfaces_.clear();
  if (gl_ && device() && device()->gl()) device()->gl()->delete_texture(gl_);
}

// Fills surfaces_ face by face, the levels of a face together. In a cube of 3 levels, face 2 level
// 1 is entry 2 * 3 + 1 = 7.
void texture_core_t::build_levels(UINT width, UINT height) {
  const UINT faces = cube_ ? 6 : 1;
  surfaces_.reserve(faces * levels_);
  for (UINT face = 0; face < faces; ++face) {
    for (UINT level = 0; level < levels_; ++level) {
      D3DSURFACE_DESC desc{};
      desc.Format = info_->format;
      desc.Type = D3DRTYPE_SURFACE;
      desc.Usage = usage_;
      desc.Pool = pool();
      desc.Width = level_size(width, level);
      desc.Height = level_size(height, level);
      surfaces_.push_back(std::make_unique<surface_t>(this, desc, *info_, level, face));
    }
  }
}

// Returns the GL texture, making it on the first call, or 0 without a device or renderer. A new
// texture has none of the CPU pixels yet; they are marked dirty here and uploaded by prepare.
uint32_t texture_core_t::gl_texture() {
  if (gl_ || !device() || !device()->gl()) return gl_;
  const surface_t* top = level0();
  // Textures that make their own mipmaps hold the full chain in GL.
  const UINT gl_levels =
      (usage_ & D3DUSAGE_AUTOGENMIPMAP) ? full_level_count(top->desc().Width, top->desc().Height) : levels_;
  // gl_ must be set before the loop below: the fill calls gl_image, which comes back to this
  // method and has to find the texture already made.
  gl_ = device()->gl()->create_texture(cube_, *info_, top->desc().Width, top->desc().Height, gl_levels);
  // A new GL texture starts at base level 0, so prepare sees any other lod_ as a difference and
  // applies it again.
  gl_lod_ = 0;
  // CPU pixels reach the new texture at the next draw; GL-only levels start
  // black.
  for (auto& surface : surfaces_) {
    if (surface->cpu_backed())
      surface->mark_dirty(nullptr);
    else if (!info_->depth)
      device()->gl()->fill(
          surface->gl_image(), *info_,
          {0, 0, static_cast<LONG>(surface->desc().Width), static_cast<LONG>(surface->desc().Height)}, 0);
  }
  return gl_;
}

// Brings the GL texture up to date for a draw. The order matters: making the texture can mark
// levels dirty, the upload must come before mipmaps are derived from it, and the base level needs
// a texture to be set on.
void texture_core_t::prepare(gl_renderer_t& gl) {
  gl_texture();
  if (dirty_) {
    for (auto& surface : surfaces_) surface->upload(gl);
    dirty_ = false;
  }
  if (mipmaps_stale_ && (usage_ & D3DUSAGE_AUTOGENMIPMAP)) generate_mipmaps();
  // gl_lod_ remembers what GL was last told, which saves a call on draws where the level of detail
  // has not moved.
  if (gl_lod_ != lod_) {
    gl.set_base_level(gl_, cube_, lod_);
    gl_lod_ = lod_;
  }
}

// Has GL derive the smaller levels from the top one. For a texture without D3DUSAGE_AUTOGENMIPMAP
// it only clears the stale flag.
void texture_core_t::generate_mipmaps() {
  if (device()) device()->content_changing();
  mipmaps_stale_ = false;
  if (!(usage_ & D3DUSAGE_AUTOGENMIPMAP) || !device() || !device()->gl()) return;
  // Batched draws may still sample the old mipmaps or render into the top level, so they are made
  // first.
  device()->flush_batch();
  // From prepare nothing is dirty any more at this point; on a direct call pixels may still be
  // waiting, and the mipmaps have to include them.
  if (dirty_) {
    dirty_ = false;
    for (auto& surface : surfaces_) surface->upload(*device()->gl());
  }
  device()->gl()->generate_mipmaps(gl_texture(), cube_);
}

// Returns the previous value whether or not the new one is taken.
DWORD texture_core_t::set_lod(DWORD lod) {
  DWORD old = lod_;
  // Only managed textures have a level of detail; the next draw applies it.
  if (pool() == D3DPOOL_MANAGED && lod != lod_) {
    if (device()) device()->content_changing();
    // A value past the last level is held to it: with 4 levels, 9 becomes 3. This relies on
    // levels_ being at least 1, as 0 - 1 would wrap to a huge number.
    lod_ = std::min(lod, levels_ - 1);
    if (device()) device()->texture_changed();
  }
  return old;
}

// System-memory and scratch textures pass through a reset untouched. Managed ones lose only their
// GL texture and are uploaded again from CPU memory; default-pool ones have their pixels cleared
// as well.
void texture_core_t::on_reset() {
  if (pool() == D3DPOOL_SYSTEMMEM || pool() == D3DPOOL_SCRATCH) return;
  if (gl_ && device()->gl()) {
    device()->gl()->delete_texture(gl_);
    gl_ = 0;
  }
  for (auto& surface : surfaces_) {
    if (pool() == D3DPOOL_DEFAULT) surface->on_reset();
    // The whole level is marked, as the next GL texture starts with none of its pixels.
    if (surface->cpu_backed()) surface->mark_dirty(nullptr);
  }
  mipmaps_stale_ = true;
}

// Frees the GL copy of a managed texture. Its pixels remain in CPU memory, and marking every level
// whole makes the next prepare send them to a new texture.
void texture_core_t::on_evict() {
  if (pool() != D3DPOOL_MANAGED || !gl_ || !device()->gl()) return;
  device()->gl()->delete_texture(gl_);
  gl_ = 0;
  for (auto& surface : surfaces_) surface->mark_dirty(nullptr);
}

void texture_core_t::on_device_gone() {
  if (gl_ && device()->gl()) device()->gl()->delete_texture(gl_);
  gl_ = 0;
}

// Finds the shared core behind a texture interface, or null for a null pointer or another type
// such as a volume texture. The texture must be one of this backend's own, since the casts trust
// GetType.
texture_core_t* texture_core(IDirect3DBaseTexture9* texture) {
  if (!texture) return nullptr;
  switch (texture->GetType()) {
    case D3DRTYPE_TEXTURE:
      // The interface and the core are separate bases of texture_t, at different addresses.
      // Casting down to the full class and then up lets the compiler adjust the pointer.
      return static_cast<texture_t*>(static_cast<IDirect3DTexture9*>(texture));
    case D3DRTYPE_CUBETEXTURE:
      return static_cast<cube_texture_t*>(static_cast<IDirect3DCubeTexture9*>(texture));
    default:
      return nullptr;
  }
}

texture_t::texture_t(device_t* device, UINT width, UINT height, UINT levels, DWORD usage,
                     const format_info_t& info, D3DPOOL pool)
    : texture_core_t(device, this, false, width, height, levels, usage, info, pool) {}

DWORD texture_t::GetLevelCount() { return levels(); }

HRESULT texture_t::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) {
  if (filter == D3DTEXF_NONE) return D3DERR_INVALIDCALL;
  autogen_filter = filter;
  return D3D_OK;
}

HRESULT texture_t::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= levels() || !desc) return D3DERR_INVALIDCALL;
  *desc = surface(0, level)->desc();
  return D3D_OK;
}

// Clears *out before the level is checked, so a failed call leaves null there.
HRESULT texture_t::GetSurfaceLevel(UINT level, IDirect3DSurface9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (level >= levels()) return D3DERR_INVALIDCALL;
  *out = surface(0, level);
  // The level shares the texture's count, so the reference the caller receives is taken on the
  // texture.
  AddRef();
  return D3D_OK;
}

HRESULT texture_t::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level >= levels()) return D3DERR_INVALIDCALL;
  return surface(0, level)->LockRect(locked, rect, flags);
}

HRESULT texture_t::UnlockRect(UINT level) {
  if (level >= levels()) return D3DERR_INVALIDCALL;
  return surface(0, level)->UnlockRect();
}

// Marks part of the top level for upload again; the other levels are not touched. If the top
// level's pixels live in GL there is nothing to upload, and the call still succeeds.
HRESULT texture_t::AddDirtyRect(const RECT* rect) {
  if (device()) device()->content_changing();
  RECT r;
  if (!level0()->clip_rect(rect, &r)) return D3DERR_INVALIDCALL;
  if (level0()->cpu_backed()) {
    level0()->mark_dirty(&r);
    if (device()) device()->texture_changed();
  }
  return D3D_OK;
}

cube_texture_t::cube_texture_t(device_t* device, UINT edge, UINT levels, DWORD usage,
                               const format_info_t& info, D3DPOOL pool)
    : texture_core_t(device, this, true, edge, edge, levels, usage, info, pool) {}

DWORD cube_texture_t::GetLevelCount() { return levels(); }

HRESULT cube_texture_t::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) {
  if (filter == D3DTEXF_NONE) return D3DERR_INVALIDCALL;
  autogen_filter = filter;
  return D3D_OK;
}

HRESULT cube_texture_t::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= levels() || !desc) return D3DERR_INVALIDCALL;
  *desc = surface(0, level)->desc();
  return D3D_OK;
}

// Works as texture_t::GetSurfaceLevel does, with a face as well. Faces run from 0 to 5, and a
// larger value is refused before it can index past the surfaces.
HRESULT cube_texture_t::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (level >= levels() || face > D3DCUBEMAP_FACE_NEGATIVE_Z) return D3DERR_INVALIDCALL;
  *out = surface(face, level);
  AddRef();
  return D3D_OK;
}

HRESULT cube_texture_t::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                 DWORD flags) {
  if (level >= levels() || face > D3DCUBEMAP_FACE_NEGATIVE_Z) return D3DERR_INVALIDCALL;
  return surface(face, level)->LockRect(locked, rect, flags);
}

HRESULT cube_texture_t::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
  if (level >= levels() || face > D3DCUBEMAP_FACE_NEGATIVE_Z) return D3DERR_INVALIDCALL;
  return surface(face, level)->UnlockRect();
}

// The cube form of texture_t::AddDirtyRect: only the top level of the given face is marked.
HRESULT cube_texture_t::AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect) {
  if (device()) device()->content_changing();
  if (face > D3DCUBEMAP_FACE_NEGATIVE_Z) return D3DERR_INVALIDCALL;
  surface_t* top = surface(face, 0);
  RECT r;
  if (!top->clip_rect(rect, &r)) return D3DERR_INVALIDCALL;
  if (top->cpu_backed()) {
    top->mark_dirty(&r);
    if (device()) device()->texture_changed();
  }
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// buffers

buffer_core_t::buffer_core_t(device_t* device, UINT length, DWORD usage, D3DPOOL pool)
    : resource_node_t(device, pool), memory_(length, 0), usage_(usage) {}

buffer_core_t::~buffer_core_t() {
  if (gl_ && device() && device()->gl()) device()->gl()->delete_buffer(gl_);
}

// Hands out a pointer into memory_ itself. A writing lock is either recorded as a change now or,
// when comparing_, left for unlock to judge.
HRESULT buffer_core_t::lock(UINT offset, UINT size, void** data, DWORD flags) {
  if (!data) return D3DERR_INVALIDCALL;
  std::unique_lock<std::mutex> guard(mutex_);
  *data = nullptr;
  if (locked_ || offset > memory_.size()) return D3DERR_INVALIDCALL;
  // A size of 0 means everything from offset to the end.
  if (size == 0) size = static_cast<UINT>(memory_.size()) - offset;
  // The sum is made in size_t because 32 bits could wrap: offset 16 with size 0xFFFFFFF8 would
  // come out as 8 and pass.
  if (size_t{offset} + size > memory_.size()) return D3DERR_INVALIDCALL;
  locked_ = true;
  lock_begin_ = offset;
  lock_end_ = size_t{offset} + size;
  const bool writing = !(flags & D3DLOCK_READONLY);
  // Where frames are reused, a small write is compared when unlocked: the
  // same bytes written again (a plane transformed anew where nothing moved)
  // leave the frame as it was. A larger one counts as a change at once.
  comparing_ = writing && size <= kComparedBytes && device() && device()->listing_frames();
  if (comparing_) {
    before_.assign(memory_.begin() + offset, memory_.begin() + offset + size);
  } else if (writing) {
    // Draws held back are made first, with the bytes they saw.
    guard.unlock();
    // The mutex is let go for this call because the held-back draws may prepare this very buffer,
    // which takes the same mutex. locked_ is already set, so another lock is refused meanwhile.
    if (device()) device()->content_changing();
    guard.lock();
    mark_written();
  }
  *data = memory_.data() + offset;
  return D3D_OK;
}

// Widens the dirty range to take in the locked one: 0 to 16 and then 64 to 80 give 0 to 80. An
// empty range has begin equal to end and is replaced. The caller holds the mutex.
void buffer_core_t::mark_written() {
  if (dirty_end_ > dirty_begin_) {
    dirty_begin_ = std::min(dirty_begin_, lock_begin_);
    dirty_end_ = std::max(dirty_end_, lock_end_);
  } else {
    dirty_begin_ = lock_begin_;
    dirty_end_ = lock_end_;
  }
}

HRESULT buffer_core_t::unlock() {
  std::unique_lock<std::mutex> guard(mutex_);
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // Read-only locks changed nothing, and larger writes were already marked in lock.
  if (!comparing_) return D3D_OK;
  uint8_t* written = memory_.data() + lock_begin_;
  if (std::memcmp(written, before_.data(), before_.size()) == 0) return D3D_OK;
  // Draws held back from before the lock are made with the bytes they saw.
  std::swap_ranges(written, written + before_.size(), before_.begin());
  guard.unlock();
  // At this point memory_ holds the old bytes again and before_ the new ones. If 1 2 3 was
  // overwritten with 1 9 3, the held-back draws upload 1 2 3, and the second swap puts 1 9 3 back.
  // As in lock, the mutex is free during the call.
  if (device()) device()->content_changing();
  guard.lock();
  std::swap_ranges(written, written + before_.size(), before_.begin());
  mark_written();
  return D3D_OK;
}

// Returns the GL buffer for a draw, uploading only the dirty range.
uint32_t buffer_core_t::prepare(gl_renderer_t& gl) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!gl_) {
    // An empty buffer still gets one byte of GL storage, so that a size of 0 is never asked for.
    gl_ = gl.create_buffer(std::max<size_t>(memory_.size(), 1));
    dirty_begin_ = 0;
    // A new GL buffer holds nothing, so the whole memory counts as dirty, whatever was marked
    // before. That is why the methods that drop the buffer need only zero gl_.
    dirty_end_ = memory_.size();
  }
  if (dirty_end_ > dirty_begin_) {
    gl.upload_buffer(gl_, dirty_begin_, dirty_end_ - dirty_begin_, memory_.data() + dirty_begin_);
    dirty_begin_ = dirty_end_ = 0;
  }
  return gl_;
}

// Default-pool bytes are cleared and managed ones kept; both lose their GL buffer and any open
// lock, so an unlock after the reset fails.
void buffer_core_t::on_reset() {
  if (pool() == D3DPOOL_SYSTEMMEM || pool() == D3DPOOL_SCRATCH) return;
  std::lock_guard<std::mutex> guard(mutex_);
  if (pool() == D3DPOOL_DEFAULT) std::fill(memory_.begin(), memory_.end(), uint8_t{0});
  if (gl_ && device()->gl()) device()->gl()->delete_buffer(gl_);
  gl_ = 0;
  locked_ = false;
}

// memory_ is the lasting copy of a managed buffer, so the GL one can go and prepare fills another.
void buffer_core_t::on_evict() {
  if (pool() != D3DPOOL_MANAGED) return;
  std::lock_guard<std::mutex> guard(mutex_);
  if (gl_ && device()->gl()) device()->gl()->delete_buffer(gl_);
  gl_ = 0;
}

void buffer_core_t::on_device_gone() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (gl_ && device()->gl()) device()->gl()->delete_buffer(gl_);
  gl_ = 0;
}

HRESULT vertex_buffer_t::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage(), pool(), length(), fvf_};
  return D3D_OK;
}

HRESULT index_buffer_t::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {format_, D3DRTYPE_INDEXBUFFER, usage(), pool(), length()};
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// declarations and shaders

vertex_declaration_t::vertex_declaration_t(device_t* device, const D3DVERTEXELEMENT9* elements, size_t count,
                                           const vertex_layout_t& layout)
    : resource_node_t(device, D3DPOOL_MANAGED), elements_(elements, elements + count), layout_(layout) {
  // count leaves out the end marker, so it is added here and elements_ holds one entry more than
  // was passed.
  elements_.push_back(D3DDECL_END());
}

vertex_declaration_t::~vertex_declaration_t() {
  // The device may still refer to this declaration by its address, so it is told before the object
  // goes.
  if (device()) device()->declaration_gone(this);
}

// The count includes the end marker: a declaration of 2 elements reports 3. With null elements
// only the count is given, so a caller can ask for it first and then pass an array of that size.
HRESULT vertex_declaration_t::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
  if (!count) return D3DERR_INVALIDCALL;
  *count = static_cast<UINT>(elements_.size());
  if (elements) std::memcpy(elements, elements_.data(), elements_.size() * sizeof(D3DVERTEXELEMENT9));
  return D3D_OK;
}

shader_core_t::shader_core_t(device_t* device, std::string source, uint32_t gl_shader, uint64_t id)
    : resource_node_t(device, D3DPOOL_MANAGED), source_(std::move(source)), gl_shader_(gl_shader), id_(id) {}

shader_core_t::~shader_core_t() {
  // Tells the device while the shader's members can still be read, since they are destroyed after
  // this body.
  if (device()) device()->shader_gone(this);
}

void shader_core_t::on_device_gone() {
  // The renderer is given the id along with the GL name, and the name is then zeroed so that it is
  // not deleted twice.
  if (gl_shader_ && device()->gl()) device()->gl()->delete_shader(gl_shader_, id_);
  gl_shader_ = 0;
}

}  // namespace platform::d3d9
