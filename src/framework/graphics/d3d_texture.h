// The framework's texture: a reference-counted record around one Direct3D
// texture, registered in the program-wide texture list that is also the named
// cache through which file textures are shared by path.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/win_rect.h"
#include "platform/d3d9/d3d9.h"

// Flag bits of a texture record.
constexpr uint32_t kD3DTextureEmpty = 1u << 0;  // made by Create(size), not from an image
constexpr uint32_t kD3DTextureCube = 1u << 1;

// LoadD3DTexture flag bit: always make a new record, never share.
constexpr uint32_t kLoadTextureNoShare = 1u << 0;

// Screen-space vertex of the texture quads: FVF XYZRHW | DIFFUSE | TEX1.
struct d3d_tl_vertex_t {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kD3DTlVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The texture-size setting: the loaders' size divisor when a caller passes none.
extern uint32_t TextureSizeDivisor;

class D3DTexture {
 public:
  D3DTexture();
  ~D3DTexture();
  D3DTexture(const D3DTexture&) = delete;
  D3DTexture& operator=(const D3DTexture&) = delete;

  // Drops one reference; at 0 the record is destroyed and leaves the list.
  // Returns the new count.
  uint32_t Release();

  // An empty texture; format 0 is the back-buffer format.
  HRESULT Create(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  // From image bytes in any format the image reader knows, with `mip_levels`
  // levels, each side divided by `size_divisor` (0 counts as 1); `name` is for
  // logs.
  HRESULT Create(const void* bytes, UINT size, D3DFORMAT format, D3DPOOL pool, const char* name,
                 uint32_t mip_levels = 1, uint32_t size_divisor = TextureSizeDivisor);
  // From an image file. S_OK also when the image cannot be decoded: the record
  // then holds no Direct3D texture but keeps its path and stays findable.
  HRESULT Create(const char* path, D3DFORMAT format, D3DPOOL pool, uint32_t mip_levels = 1,
                 uint32_t size_divisor = TextureSizeDivisor);
  // A cube texture in the image's own format, or in `image_format` when that
  // is not 0 (the format of the file a cached image stands for).
  HRESULT CreateCubeTex(const void* bytes, UINT size, uint32_t mip_levels = 1,
                        uint32_t size_divisor = TextureSizeDivisor, D3DFORMAT image_format = D3DFMT_UNKNOWN);
  HRESULT CreateCubeTex(const char* path, uint32_t mip_levels = 1,
                        uint32_t size_divisor = TextureSizeDivisor);

  // The first texture whose path equals `path` ignoring case (and whose format
  // is `format` when that is not 0); empty textures are passed over when asked.
  // No reference is added.
  static D3DTexture* Find(const char* path, bool skip_empty, D3DFORMAT format);

  // Loads image bytes into level 0 (the whole level, or `destination`).
  HRESULT Load(const void* bytes, UINT size, const RECT* destination);
  // Loads an image file into level 0 at (x, y), at its own size.
  HRESULT Load(const char* path, int x, int y);
  // Fills level 0, or a rectangle of it clamped to the texture.
  HRESULT ColorFill(const RECT* rect, D3DCOLOR color);

  // Sets stage 0's texture and draws four vertices as a triangle strip.
  static HRESULT DrawPrimitive(D3DTexture* texture, DWORD fvf, const void* vertices, UINT stride);
  // A screen-space quad over `destination` {left, top, right, bottom}, showing
  // `source` (image pixels; null: the whole texture), tinted, turned by
  // `angle` radians about its centre.
  HRESULT Draw(const float* destination, const float* source, D3DCOLOR color, float angle);
  // Integer rectangles; a null source is the used area.
  HRESULT DrawRect(const int32_t* destination, const int32_t* source, D3DCOLOR color, float angle);

  // Device reset steps for default-pool textures.
  HRESULT Backup();
  HRESULT Restore();

  IDirect3DTexture9* texture2d() const;
  const char* log_name(const char* missing) const { return name ? name.get() : missing; }

  // Holders take references by incrementing the count directly.
  uint32_t ref_count = 1;
  uint32_t flags = 0;
  std::unique_ptr<char[]> path;
  std::unique_ptr<char[]> name;
  IDirect3DBaseTexture9* texture = nullptr;
  IDirect3DTexture9* backup = nullptr;
  DWORD usage = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  DWORD load_filter = 0;
  int32_t texture_width = 0, texture_height = 0;
  int32_t used_width = 0, used_height = 0;
  int32_t source_width = 0, source_height = 0;

 private:
  void ReleaseTexture();
};

// Every live texture in creation order; changed and walked only under the
// Direct3D resource lock.
std::vector<D3DTexture*>& D3DTextureList();

// Replaces the owned name by a copy (null clears it).
HRESULT SetResourceName(D3DTexture* texture, const char* name);

// Factories: a new record (count 1), released again on failure (out is null).
HRESULT CreateD3DTexture(D3DTexture** out, UINT width, UINT height, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool);
HRESULT CreateD3DTextureFromMemory(const void* bytes, UINT size, D3DTexture** out, D3DFORMAT format,
                                   uint32_t mip_levels = 1, uint32_t size_divisor = TextureSizeDivisor);
// The cached load: unless `flags` has kLoadTextureNoShare, a texture already
// loaded from the same path (any letter case) is shared with one more reference.
// A new texture gets `mip_levels` levels and sides divided by `size_divisor`;
// a shared one keeps its own.
HRESULT LoadD3DTexture(const char* path, D3DTexture** out, uint32_t flags, D3DFORMAT format, D3DPOOL pool,
                       uint32_t mip_levels = 1, uint32_t size_divisor = TextureSizeDivisor);
HRESULT LoadD3DCubeTexture(const char* path, D3DTexture** out, uint32_t mip_levels = 1,
                           uint32_t size_divisor = TextureSizeDivisor);

// Device helpers taking a texture: set on a stage, or made the render target
// (null: the back buffer).
HRESULT D3D_SetTexture(DWORD stage, D3DTexture* texture);
HRESULT D3D_SetRenderTarget(D3DTexture* texture);

// The software cursor's texture (set by the cursor code) and its drawing.
extern D3DTexture* CursorTexture;
HRESULT DrawCursorTexture(float x, float y, float angle);

// The format the loaders use for `format`: itself when the device takes it for
// `resource`, else the fallback chain A8R8G8B8 -> A4R4G4B4, X8R8G8B8 ->
// R5G6B5 -> none, others -> X8R8G8B8. Returns the last check's result.
HRESULT ChooseTextureFormat(D3DFORMAT format, D3DRESOURCETYPE resource, D3DFORMAT* chosen);
