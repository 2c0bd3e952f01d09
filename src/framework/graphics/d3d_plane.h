// A textured quad (or small triangle strip) drawn in screen space with
// pre-transformed vertices, moved, scaled, mirrored, turned and tinted by its
// own values. Every plane registers in the program-wide plane list that the
// frame updates and draws.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/win_palette.h"
#include "platform/base/win_rect.h"
#include "platform/d3d9/d3d9.h"

class D3DTexture;
class D3DPlane;

// Flag bits of a plane.
constexpr uint32_t kPlaneHasTexture = 1u << 0;
constexpr uint32_t kPlaneHasSurface = 1u << 1;
constexpr uint32_t kPlaneHasVertexBuffer = 1u << 2;
constexpr uint32_t kPlaneMoved = 1u << 16;         // position, origin, scale or rotation changed
constexpr uint32_t kPlaneColorChanged = 1u << 17;  // write the colour into every vertex
constexpr uint32_t kPlaneAlphaChanged = 1u << 18;  // write only the colour's alpha
constexpr uint32_t kPlaneUpdatePending = 1u << 19;
constexpr uint32_t kPlaneDrawnByDrawAll = 1u << 20;
constexpr uint32_t kPlaneTextureQuad = 1u << 21;
constexpr uint32_t kPlaneMirrored = 1u << 22;  // also a path-flag bit of LoadTexture
constexpr uint32_t kPlanePixelCentres = 1u << 23;

// The two vertex formats a plane takes.
constexpr DWORD kPlaneFvf1 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 324, 28 bytes
constexpr DWORD kPlaneFvf2 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;  // 580, 36 bytes
struct plane_vertex1_t {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
struct plane_vertex2_t {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v, u2, v2;
};

// Per-frame callback; false is logged as a failed update.
using plane_update_t = bool (*)(D3DPlane* plane, double elapsed, void* context);

class D3DPlane {
 public:
  D3DPlane();
  virtual ~D3DPlane();
  D3DPlane(const D3DPlane&) = delete;
  D3DPlane& operator=(const D3DPlane&) = delete;

  // Drops one reference; at 0 the plane is destroyed. Returns the new count.
  uint32_t Release();

  HRESULT CreateVB(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, UINT count, DWORD usage,
                   D3DPOOL pool);
  HRESULT ReleaseVB();
  HRESULT RemakeVB_TVertex2();
  // The system-memory vertices: 0, or 1 when there is no vertex buffer.
  int GetVertices(const void** vertices, UINT* count) const;
  HRESULT Transform(bool full);
  HRESULT AttachTexture(D3DTexture* texture);
  HRESULT CreateTexture(UINT width, UINT height, D3DFORMAT format);
  HRESULT LoadTexture(const char* path, uint32_t path_flags, D3DFORMAT format, D3DPOOL pool);
  HRESULT CreateSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, const char* log_name);
  HRESULT LoadSurface(const char* path, D3DFORMAT format, D3DPOOL pool);
  HRESULT RestoreSurface();
  HRESULT Draw(bool with_blend_states);
  HRESULT Update(double elapsed);

  // The frame's passes over the plane list.
  static void UpdateAll(double elapsed);
  static void DrawAll();

  // Releases the default-pool surface before a device reset (the copy stays).
  void ReleaseDefaultSurface();

  const char* log_name(const char* missing) const { return name ? name.get() : missing; }

  uint32_t ref_count = 1;
  uint32_t flags = 0;
  std::unique_ptr<char[]> name;
  IDirect3DSurface9* surface = nullptr;
  IDirect3DSurface9* surface_copy = nullptr;
  D3DPRIMITIVETYPE primitive_type = D3DPT_POINTLIST;
  UINT stride = 0;
  DWORD fvf = 0;
  std::unique_ptr<uint8_t[]> vertices;
  IDirect3DVertexBuffer9* vertex_buffer = nullptr;
  UINT vertex_count = 0;
  D3DTexture* texture = nullptr;
  D3DPOOL surface_pool = D3DPOOL_DEFAULT;
  plane_update_t update = nullptr;
  void* update_context = nullptr;
  float bounds[4] = {};  // min x, min y, max x, max y
  float x = 0.0f, y = 0.0f, z = 0.0f;
  int32_t width = 0, height = 0;
  float origin_x = 0.0f, origin_y = 0.0f;
  float scale_x = 1.0f, scale_y = 1.0f;
  float rotation = 0.0f;
  D3DCOLOR color = 0xFFFFFFFFu;
  DWORD sampler_filter = 0;
  DWORD source_blend = D3DBLEND_SRCALPHA;
  DWORD destination_blend = D3DBLEND_INVSRCALPHA;

 private:
  // What Transform last wrote into the vertex buffer, for the list's pass,
  // which draws from memory: kept among the fields that pass reads (a quad
  // in place, a longer strip on the heap) rather than behind the buffer.
  static constexpr size_t kPlacedBytes = 4 * sizeof(plane_vertex2_t);
  alignas(16) uint8_t placed_[kPlacedBytes] = {};
  std::unique_ptr<uint8_t[]> placed_heap_;
  uint8_t* placed() { return placed_heap_ ? placed_heap_.get() : placed_; }
  // Asks the cache for the fields the list's pass reads.
  void PrefetchDrawn() const;

 public:
  // Last: the list's pass never reads it.
  PALETTEENTRY palette[256] = {};

 private:
  // The moves, filter and blend a draw applies first.
  void PrepareDraw(IDirect3DDevice9* device, bool with_blend_states);
  // Draw(true) with the vertices passed from memory (the list's pass).
  HRESULT DrawFromMemory(IDirect3DDevice9* device);
  // A 4-vertex strip over width x height pixels of a texture of the given size.
  HRESULT MakeQuad(int32_t quad_width, int32_t quad_height, int32_t full_width, int32_t full_height);
  void ReleaseSurfaces();
};

// Every live plane in creation order; changed and walked only under the
// Direct3D resource lock.
std::vector<D3DPlane*>& D3DPlaneList();

HRESULT SetResourceName(D3DPlane* plane, const char* name);

// Factories. A failed creation step leaves the new plane in `*out` for the
// caller to release.
HRESULT CreateD3DPlane(UINT width, UINT height, D3DPlane** out, D3DFORMAT format);
// `as_texture`: LoadTexture, else LoadSurface.
HRESULT LoadD3DPlane(const char* path, D3DPlane** out, bool as_texture, uint32_t path_flags, D3DFORMAT format,
                     D3DPOOL pool);
HRESULT CreateD3DPlaneFromTexture(D3DTexture* texture, D3DPlane** out, const RECT* source);
// The software cursor's plane slot (owned by the cursor code).
extern D3DPlane* CursorSurfacePlane;
HRESULT CreateCursorSurfacePlane(UINT width, UINT height, D3DFORMAT format);
