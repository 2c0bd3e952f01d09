// The device's resources: textures and their level surfaces, stand-alone
// surfaces, vertex and index buffers, vertex declarations and shaders.
//
// Pixels live in CPU memory for every surface except render targets and
// depth buffers of a GL device, whose pixels live in GL only; CPU pixels reach
// GL when a texture is next drawn with. A recording device keeps every
// surface in CPU memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/d3d9/backend/formats.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/vertex_layout.h"

namespace platform::d3d9 {

class device_t;
class gl_renderer_t;

// Tells the device of a resource that an object is about to go (device_frames.cpp).
void going(IUnknown* object);

// Reference counting shared by every object the device hands out.
template <typename Interface>
class com_object_t : public Interface {
 public:
  ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
      going(this);
      delete this;
    }
    return left;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

// Membership of the device's resource list, which Reset, eviction and the
// device's own end walk.
class resource_node_t {
 public:
  // Unlisted nodes (texture levels) are reached through their container.
  resource_node_t(device_t* device, D3DPOOL pool, bool listed = true);
  virtual ~resource_node_t();
  resource_node_t(const resource_node_t&) = delete;
  resource_node_t& operator=(const resource_node_t&) = delete;

  // After a Reset: default-pool contents are gone (recreated empty), managed
  // ones reach GL again from their CPU copy.
  virtual void on_reset() = 0;
  // EvictManagedResources: managed GL copies are dropped.
  virtual void on_evict() {}
  // The device is ending: GL objects go, later calls fail.
  virtual void on_device_gone() = 0;

  device_t* device() const { return device_; }
  D3DPOOL pool() const { return pool_; }
  HRESULT get_device(IDirect3DDevice9** out) const;

 private:
  friend class device_t;
  device_t* device_;
  D3DPOOL pool_;
  bool listed_;
  resource_node_t* prev_ = nullptr;
  resource_node_t* next_ = nullptr;
};

class texture_core_t;

// A GL image a surface's pixels are in: texture, image target (the 2-D target
// or a cube face) and level.
struct gl_image_t {
  uint32_t texture = 0;
  uint32_t target = 0;
  int32_t level = 0;
  bool operator==(const gl_image_t&) const = default;
};

enum class surface_kind_t : uint8_t {
  level,
  render_target,
  depth_stencil,
  offscreen,
  back_buffer,
  auto_depth
};

class surface_t final : public com_object_t<IDirect3DSurface9>, public resource_node_t {
 public:
  // A stand-alone surface (render target, depth-stencil, off-screen plain,
  // or the device's own back buffer and depth buffer).
  surface_t(device_t* device, surface_kind_t kind, const D3DSURFACE_DESC& desc, const format_info_t& info,
            bool lockable);
  // A level of a texture; lives as long as the texture.
  surface_t(texture_core_t* container, const D3DSURFACE_DESC& desc, const format_info_t& info, UINT level,
            UINT face);
  ~surface_t() override;

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  void on_reset() override;
  void on_device_gone() override;

  const D3DSURFACE_DESC& desc() const { return desc_; }
  const format_info_t& info() const { return *info_; }
  surface_kind_t kind() const { return kind_; }
  texture_core_t* container() const { return container_; }
  device_t* owner_device() const;
  bool locked() const { return locked_; }
  // Whether the pixels are in CPU memory (else in GL only).
  bool cpu_backed() const { return !memory_.empty(); }
  uint8_t* pixels() { return memory_.data(); }
  UINT pitch() const { return pitch_; }
  // The GL image of the pixels (creating the texture when needed); empty for
  // surfaces that never reach GL.
  gl_image_t gl_image();
  // Whether gl_image() has a texture to give without making one.
  bool has_gl_image() const { return container_ != nullptr || gl_texture_ != 0; }
  // Marks CPU pixels changed (rect in pixels; null: all).
  void mark_dirty(const RECT* rect);
  bool dirty() const { return dirty_.right > dirty_.left; }
  // Sends changed CPU pixels to GL.
  void upload(gl_renderer_t& gl);
  // Whether rect (or the whole surface) lies within the surface; fills *out.
  bool clip_rect(const RECT* rect, RECT* out) const;

 private:
  void allocate_memory();
  HRESULT lock_gpu(const RECT& rect, DWORD flags);

  surface_kind_t kind_;
  texture_core_t* container_ = nullptr;
  UINT level_ = 0;
  UINT face_ = 0;
  D3DSURFACE_DESC desc_;
  const format_info_t* info_;
  bool lockable_ = true;
  std::vector<uint8_t> memory_;
  UINT pitch_ = 0;
  uint32_t gl_texture_ = 0;  // stand-alone GL-backed surfaces own a texture
  bool locked_ = false;
  bool gpu_lock_ = false;  // the lock's pixels are gpu_copy_, read from GL
  // A GL-backed surface's pixels while it is locked; kept between locks, so
  // reading back a frame (a pixel of the back buffer, say) neither allocates
  // nor clears a surface-sized block each time.
  std::vector<uint8_t> gpu_copy_;
  DWORD lock_flags_ = 0;
  RECT lock_rect_{};
  RECT dirty_{};
};

// What 2-D and cube textures share: their levels and their GL texture.
class texture_core_t : public resource_node_t {
 public:
  texture_core_t(device_t* device, IDirect3DBaseTexture9* self, bool cube, UINT width, UINT height,
                 UINT levels, DWORD usage, const format_info_t& info, D3DPOOL pool);
  ~texture_core_t() override;

  void on_reset() override;
  void on_evict() override;
  void on_device_gone() override;

  IDirect3DBaseTexture9* self() const { return self_; }
  bool cube() const { return cube_; }
  UINT levels() const { return levels_; }
  DWORD usage() const { return usage_; }
  const format_info_t& info() const { return *info_; }
  surface_t* surface(UINT face, UINT level) const { return surfaces_[face * levels_ + level].get(); }
  surface_t* level0() const { return surfaces_[0].get(); }
  // The GL texture, made on first use.
  uint32_t gl_texture();
  // Sends changed levels to GL before a draw.
  void prepare(gl_renderer_t& gl);
  void note_dirty() { dirty_ = true; }
  void note_mipmaps_stale() { mipmaps_stale_ = true; }
  void generate_mipmaps();
  DWORD lod() const { return lod_; }
  DWORD set_lod(DWORD lod);
  D3DTEXTUREFILTERTYPE autogen_filter = D3DTEXF_LINEAR;

 protected:
  void build_levels(UINT width, UINT height);

 private:
  IDirect3DBaseTexture9* self_;
  bool cube_;
  UINT levels_;
  DWORD usage_;
  const format_info_t* info_;
  std::vector<std::unique_ptr<surface_t>> surfaces_;
  uint32_t gl_ = 0;
  bool dirty_ = false;
  bool mipmaps_stale_ = false;
  DWORD lod_ = 0;
  DWORD gl_lod_ = 0;
};

class texture_t final : public com_object_t<IDirect3DTexture9>, public texture_core_t {
 public:
  texture_t(device_t* device, UINT width, UINT height, UINT levels, DWORD usage, const format_info_t& info,
            D3DPOOL pool);

  HRESULT GetDevice(IDirect3DDevice9** device) override { return get_device(device); }
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD SetLOD(DWORD lod) override { return set_lod(lod); }
  DWORD GetLOD() override { return lod(); }
  DWORD GetLevelCount() override;
  HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override;
  D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return autogen_filter; }
  void GenerateMipSubLevels() override { generate_mipmaps(); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  HRESULT AddDirtyRect(const RECT* rect) override;
};

class cube_texture_t final : public com_object_t<IDirect3DCubeTexture9>, public texture_core_t {
 public:
  cube_texture_t(device_t* device, UINT edge, UINT levels, DWORD usage, const format_info_t& info,
                 D3DPOOL pool);

  HRESULT GetDevice(IDirect3DDevice9** device) override { return get_device(device); }
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
  DWORD SetLOD(DWORD lod) override { return set_lod(lod); }
  DWORD GetLOD() override { return lod(); }
  DWORD GetLevelCount() override;
  HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override;
  D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return autogen_filter; }
  void GenerateMipSubLevels() override { generate_mipmaps(); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
  HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                   DWORD flags) override;
  HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
  HRESULT AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect) override;
};

// The texture behind an interface pointer made by this layer.
texture_core_t* texture_core(IDirect3DBaseTexture9* texture);

// Vertex and index buffers keep a CPU copy; locks write into it and the
// changed range reaches GL before the next draw that reads the buffer. Locks
// may come from other threads (mesh skinning workers).
class buffer_core_t : public resource_node_t {
 public:
  buffer_core_t(device_t* device, UINT length, DWORD usage, D3DPOOL pool);
  ~buffer_core_t() override;

  HRESULT lock(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT unlock();
  void on_reset() override;
  void on_evict() override;
  void on_device_gone() override;

  UINT length() const { return static_cast<UINT>(memory_.size()); }
  DWORD usage() const { return usage_; }
  const uint8_t* data() const { return memory_.data(); }
  // The GL buffer with every change sent.
  uint32_t prepare(gl_renderer_t& gl);

 private:
  // Writes up to this size are compared with what the buffer held.
  static constexpr UINT kComparedBytes = 64 * 1024;
  void mark_written();  // the locked range goes to GL at the next draw

  std::vector<uint8_t> memory_;
  DWORD usage_;
  std::mutex mutex_;
  bool locked_ = false;
  bool comparing_ = false;
  size_t lock_begin_ = 0, lock_end_ = 0;
  std::vector<uint8_t> before_;  // the locked range as it was, when compared
  size_t dirty_begin_ = 0;
  size_t dirty_end_ = 0;
  uint32_t gl_ = 0;
};

class vertex_buffer_t final : public com_object_t<IDirect3DVertexBuffer9>, public buffer_core_t {
 public:
  vertex_buffer_t(device_t* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
      : buffer_core_t(device, length, usage, pool), fvf_(fvf) {}
  HRESULT GetDevice(IDirect3DDevice9** device) override { return get_device(device); }
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
    return lock(offset, size, data, flags);
  }
  HRESULT Unlock() override { return unlock(); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

 private:
  DWORD fvf_;
};

class index_buffer_t final : public com_object_t<IDirect3DIndexBuffer9>, public buffer_core_t {
 public:
  index_buffer_t(device_t* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : buffer_core_t(device, length, usage, pool), format_(format) {}
  HRESULT GetDevice(IDirect3DDevice9** device) override { return get_device(device); }
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
    return lock(offset, size, data, flags);
  }
  HRESULT Unlock() override { return unlock(); }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
  D3DFORMAT format() const { return format_; }

 private:
  D3DFORMAT format_;
};

class vertex_declaration_t final : public com_object_t<IDirect3DVertexDeclaration9>, public resource_node_t {
 public:
  vertex_declaration_t(device_t* device, const D3DVERTEXELEMENT9* elements, size_t count,
                       const vertex_layout_t& layout);
  ~vertex_declaration_t() override;
  HRESULT GetDevice(IDirect3DDevice9** device) override { return get_device(device); }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
  const vertex_layout_t& layout() const { return layout_; }
  void on_reset() override {}
  void on_device_gone() override {}

 private:
  std::vector<D3DVERTEXELEMENT9> elements_;  // with the end marker
  vertex_layout_t layout_;
};

// A GLSL shader of the game's own effects.
class shader_core_t : public resource_node_t {
 public:
  shader_core_t(device_t* device, std::string source, uint32_t gl_shader, uint64_t id);
  ~shader_core_t() override;
  uint32_t gl_shader() const { return gl_shader_; }
  uint64_t id() const { return id_; }
  const std::string& source() const { return source_; }
  void on_reset() override {}
  void on_device_gone() override;

 private:
  std::string source_;
  uint32_t gl_shader_;
  uint64_t id_;  // never reused: keys the program cache
};

class vertex_shader_t final : public com_object_t<IDirect3DVertexShader9>, public shader_core_t {
 public:
  using shader_core_t::shader_core_t;
  HRESULT GetDevice(IDirect3DDevice9** device) override { return get_device(device); }
};

class pixel_shader_t final : public com_object_t<IDirect3DPixelShader9>, public shader_core_t {
 public:
  using shader_core_t::shader_core_t;
  HRESULT GetDevice(IDirect3DDevice9** device) override { return get_device(device); }
};

}  // namespace platform::d3d9
