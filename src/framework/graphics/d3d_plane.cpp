/*
 * Implements the 2-D plane: a small vertex strip with a texture, or an off-screen surface, placed
 * by origin, scale, rotation and position. The untouched source vertices stay in memory; Transform
 * writes the placed result to the vertex buffer and to a second memory copy, and drawing uses one
 * or the other. Changes are marked in flags and applied at the next draw. The constructor enters
 * each plane in a shared list, which the update and draw passes walk and which the device owner
 * uses around a reset and at teardown.
 */
#include "framework/graphics/d3d_plane.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/owned_text.h"
#include "platform/base/local_heap.h"
#include "platform/d3dx9/d3dx9.h"
#include "plib/file_load.h"
#include "plib/prefetch.h"
#include "plib/log.h"

D3DPlane* CursorSurfacePlane = nullptr;

namespace {

IDirect3DDevice9* current_device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// Only the two vertex layouts known here have a stride; 0 tells CreateVB to refuse the format.
UINT stride_of(DWORD fvf) {
  if (fvf == kPlaneFvf1) return sizeof(plane_vertex1_t);
  if (fvf == kPlaneFvf2) return sizeof(plane_vertex2_t);
  return 0;
}

void release(IDirect3DSurface9*& surface) {
  if (surface) surface->Release();
  surface = nullptr;
}

HRESULT restore_plane_surfaces() {
  HRESULT hr = D3D_OK;
  for (D3DPlane* plane : D3DPlaneList()) {
    // Planes without a system-memory copy have nothing to restore from and are skipped, so they do
    // not count as failures.
    if (!(plane->flags & kPlaneHasSurface) || !plane->surface_copy) continue;
    hr = plane->RestoreSurface();
    if (FAILED(hr)) break;
  }
  return hr;
}

const bool kKindRegistered =
    RegisterDeviceResourceKind({device_resource_rank::kPlanes, device_resource_rank::kRestorePlanes,
                                [] {
                                  // Only the default-pool surface goes; its system-memory copy
                                  // stays and is what restore_plane_surfaces fills the new surface
                                  // from after the reset.
                                  for (D3DPlane* plane : D3DPlaneList()) plane->ReleaseDefaultSurface();
                                },
                                restore_plane_surfaces, [] { DropAllRecords(D3DPlaneList()); }});

}  // namespace

std::vector<D3DPlane*>& D3DPlaneList() {
  static std::vector<D3DPlane*> list;
  return list;
}

HRESULT SetResourceName(D3DPlane* plane, const char* name) {
  return plane ? ReplaceOwnedText(plane->name, name) : E_INVALIDARG;
}

D3DPlane::D3DPlane() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  D3DPlaneList().push_back(this);
}

D3DPlane::~D3DPlane() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  ReleaseSurfaces();
  if (texture) texture->Release();
  texture = nullptr;
  if (vertex_buffer) vertex_buffer->Release();
  vertex_buffer = nullptr;
  std::vector<D3DPlane*>& list = D3DPlaneList();
  // Leaving the list under the lock keeps the update, draw and reset walks from meeting a dead
  // plane.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // The global pointer is cleared even when the plane dies through the teardown of the list, so it
  // does not dangle.
  if (CursorSurfacePlane == this) CursorSurfacePlane = nullptr;
}

uint32_t D3DPlane::Release() {
  uint32_t count = --ref_count;
  if (count == 0) delete this;
  return count;
}

void D3DPlane::ReleaseSurfaces() {
  release(surface);
  release(surface_copy);
}

void D3DPlane::ReleaseDefaultSurface() {
  if (surface && surface_pool == D3DPOOL_DEFAULT) release(surface);
}

// Drops the buffer and both memory copies but leaves format, stride and vertex count as they were;
// the missing buffer is what GetVertices, Transform and the draw methods test.
HRESULT D3DPlane::ReleaseVB() {
  if (vertex_buffer) vertex_buffer->Release();
  vertex_buffer = nullptr;
  vertices.reset();
  placed_heap_.reset();
  flags &= ~kPlaneHasVertexBuffer;
  return S_OK;
}

// Copies the source vertices, makes the buffer and ends with a full Transform that fills it. The
// old vertices are freed first, so source must not point into this plane's own copy. The new copy
// and its format are stored only once the buffer exists; after an earlier failure the plane has no
// vertices.
HRESULT D3DPlane::CreateVB(D3DPRIMITIVETYPE type, DWORD new_fvf, const void* source, UINT count, DWORD usage,
                           D3DPOOL pool) {
  ReleaseVB();
  const UINT new_stride = stride_of(new_fvf);
  if (new_stride == 0) {
    LogPrintf("%s: invalid fvf format.", "D3DPlane::CreateVB");
    LogD3DError("D3DPlane::CreateVB", E_INVALIDARG, name.get(), "no name");
    return E_INVALIDARG;
  }
  const size_t bytes = size_t{count} * new_stride;
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[bytes ? bytes : 1]);
  if (!copy) {
    LogD3DError("D3DPlane::CreateVB", E_OUTOFMEMORY, name.get(), "no name");
    return E_OUTOFMEMORY;
  }
  if (bytes) std::memcpy(copy.get(), source, bytes);
  // Small planes keep their placed vertices inside the object; larger ones need a heap block. It
  // has to be ready before the closing Transform, which writes the placed vertices there.
  if (bytes > kPlacedBytes) {
    placed_heap_.reset(new (std::nothrow) uint8_t[bytes]);
    if (!placed_heap_) {
      LogD3DError("D3DPlane::CreateVB", E_OUTOFMEMORY, name.get(), "no name");
      return E_OUTOFMEMORY;
    }
  }
  IDirect3DDevice9* device = current_device();
  HRESULT hr = device ? device->CreateVertexBuffer(static_cast<UINT>(bytes), usage, new_fvf, pool,
                                                   &vertex_buffer, nullptr)
                      : E_FAIL;
  if (FAILED(hr)) {
    vertex_buffer = nullptr;
    LogD3DError("D3DPlane::CreateVB", hr, name.get(), "no name");
    return hr;
  }
  vertices = std::move(copy);
  flags |= kPlaneHasVertexBuffer;
  primitive_type = type;
  fvf = new_fvf;
  stride = new_stride;
  vertex_count = count;
  return Transform(true);
}

// Widens the vertices to the format with two texture coordinate pairs, the second starting as a
// copy of the first. Already wide planes succeed unchanged. Usage and pool are read from the old
// buffer because CreateVB releases it.
HRESULT D3DPlane::RemakeVB_TVertex2() {
  if (fvf == kPlaneFvf2) return S_OK;
  if (!vertices || fvf != kPlaneFvf1) return E_FAIL;
  DWORD usage = 0;
  D3DPOOL pool = D3DPOOL_SYSTEMMEM;
  D3DVERTEXBUFFER_DESC desc{};
  if (vertex_buffer && SUCCEEDED(vertex_buffer->GetDesc(&desc))) {
    usage = desc.Usage;
    pool = desc.Pool;
  }
  // A separate array is needed, since CreateVB frees the plane's own vertices before it copies the
  // source.
  std::vector<plane_vertex2_t> wide(vertex_count);
  const auto* narrow = reinterpret_cast<const plane_vertex1_t*>(vertices.get());
  for (UINT i = 0; i < vertex_count; ++i) {
    const plane_vertex1_t& s = narrow[i];
    wide[i] = {s.x, s.y, s.z, s.rhw, s.color, s.u, s.v, s.u, s.v};
  }
  return CreateVB(primitive_type, kPlaneFvf2, wide.data(), vertex_count, usage, pool);
}

// Returns 0 on success and 1 when there is no buffer, in which case the outputs are left alone.
// The pointer leads to the source vertices, not the placed ones, and is valid until the next
// ReleaseVB or CreateVB.
int D3DPlane::GetVertices(const void** out, UINT* count) const {
  if (!vertex_buffer) return 1;
  *out = vertices.get();
  *count = vertex_count;
  return 0;
}

// Always starts from the source vertices, so repeated moves do not build up rounding errors. With
// full set, everything is rewritten, as a new buffer requires; otherwise only what the flags mark
// is changed and the rest of the buffer keeps its earlier values.
HRESULT D3DPlane::Transform(bool full) {
  if (!vertex_buffer || !vertices) return E_FAIL;
  D3DXMATRIX m, step;
  // D3DX multiplies row vectors, so steps apply in the order written: origin to zero, flip, scale,
  // turn, then move into place. Scaling and rotation therefore happen around the origin point.
  D3DXMatrixTranslation(&m, -origin_x, -origin_y, 0.0f);
  // A negative scale is done as a half turn about the other axis plus a scale by its absolute
  // value, which mirrors the plane on screen.
  if (scale_x < 0.0f) m *= *D3DXMatrixRotationY(&step, D3DX_PI);
  if (scale_y < 0.0f) m *= *D3DXMatrixRotationX(&step, D3DX_PI);
  m *= *D3DXMatrixScaling(&step, std::fabs(scale_x), std::fabs(scale_y), 1.0f);
  m *= *D3DXMatrixRotationZ(&step, rotation);
  m *= *D3DXMatrixTranslation(&step, x, y, z);

  bounds[0] = bounds[1] = FLT_MAX;
  bounds[2] = bounds[3] = -FLT_MAX;
  void* locked = nullptr;
  HRESULT hr = vertex_buffer->Lock(0, 0, &locked, 0);
  if (FAILED(hr)) {
    LogD3DError("D3DPlane::Transform", hr, name.get(), "no name");
    return hr;
  }
  const bool moved = full || (flags & kPlaneMoved);
  // The quads start at -0.5, so with this flag the vertices are moved to whole numbers for the
  // matrix and back after it. At scale 2 with no offset, a right edge of 99.5 becomes 100, then
  // 200, then 199.5; without the shift it would be 199.
  const float shift = (flags & kPlanePixelCentres) ? 0.5f : 0.0f;
  for (UINT i = 0; i < vertex_count; ++i) {
    // Both formats begin with the same {x, y, z, rhw, colour, u, v} fields.
    const auto* s = reinterpret_cast<const plane_vertex1_t*>(vertices.get() + size_t{i} * stride);
    auto* d = reinterpret_cast<plane_vertex1_t*>(static_cast<uint8_t*>(locked) + size_t{i} * stride);
    // Copies from rhw to the end of the vertex, which covers the second coordinate pair of the
    // wide format as well; x, y and z come from the matrix below.
    if (full) std::memcpy(&d->rhw, &s->rhw, stride - offsetof(plane_vertex1_t, rhw));
    if (moved) {
      const D3DXVECTOR2 point(s->x + shift, s->y + shift);
      D3DXVECTOR4 out;
      D3DXVec2Transform(&out, &point, &m);
      d->x = out.x - shift;
      d->y = out.y - shift;
      // Depth is held within 0 to 1. The source vertex's own z is not used, because
      // D3DXVec2Transform takes z as 0.
      d->z = out.z > 0.0f ? (out.z < 1.0f ? out.z : 1.0f) : 0.0f;
    }
    if (flags & kPlaneColorChanged) d->color = color;
    // Takes alpha from the plane colour and the rest from the source vertex: colour 0x80FF0000
    // over 0xFFFFFFFF gives 0x80FFFFFF. It runs after the full colour change and wins when both
    // flags are set.
    if (flags & kPlaneAlphaChanged) d->color = (color & 0xFF000000u) | (s->color & 0x00FFFFFFu);
    bounds[0] = std::min(bounds[0], d->x);
    bounds[1] = std::min(bounds[1], d->y);
    bounds[2] = std::max(bounds[2], d->x);
    bounds[3] = std::max(bounds[3], d->y);
  }
  // The copy for DrawFromMemory must be taken before Unlock, after which the locked pointer is no
  // longer valid.
  std::memcpy(placed(), locked, size_t{vertex_count} * stride);
  vertex_buffer->Unlock();
  flags &= ~(kPlaneMoved | kPlaneColorChanged | kPlaneAlphaChanged);
  return S_OK;
}

// Gives the plane its own reference to the texture and drops any surfaces; null just detaches.
HRESULT D3DPlane::AttachTexture(D3DTexture* new_texture) {
  ReleaseSurfaces();
  flags &= ~kPlaneHasSurface;
  // Counting the new texture before releasing the old one keeps it alive when both are the same.
  if (new_texture) ++new_texture->ref_count;
  if (texture) texture->Release();
  texture = new_texture;
  if (texture)
    flags |= kPlaneHasTexture;
  else
    flags &= ~kPlaneHasTexture;
  return S_OK;
}

// Builds a four-vertex strip the size of the used part of the texture. A 100-wide image in a
// 128-wide texture spans x from -0.5 to 99.5 and u from 0 to 0.78125. The half-pixel offset lines
// texels up with Direct3D 9 pixel centres. A full size of 0 gives coordinate 0 instead of a
// division by zero.
HRESULT D3DPlane::MakeQuad(int32_t quad_width, int32_t quad_height, int32_t full_width, int32_t full_height) {
  const float w = static_cast<float>(quad_width), h = static_cast<float>(quad_height);
  const float u1 = full_width ? w / full_width : 0.0f, v1 = full_height ? h / full_height : 0.0f;
  float left_u = 0.0f, right_u = u1;
  if (flags & kPlaneMirrored) std::swap(left_u, right_u);
  const plane_vertex1_t quad[4] = {
      {-0.5f, -0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, left_u, 0.0f},
      {w - 0.5f, -0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, right_u, 0.0f},
      {-0.5f, h - 0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, left_u, v1},
      {w - 0.5f, h - 0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, right_u, v1},
  };
  return CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, quad, 4, 0, D3DPOOL_SYSTEMMEM);
}

HRESULT D3DPlane::CreateTexture(UINT new_width, UINT new_height, D3DFORMAT format) {
  AttachTexture(nullptr);
  ReleaseVB();
  D3DTexture* made = nullptr;
  HRESULT hr = CreateD3DTexture(&made, new_width, new_height, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT);
  if (SUCCEEDED(hr)) {
    // The reference from the creation call is taken over as it is, unlike in AttachTexture, which
    // adds one.
    texture = made;
    flags |= kPlaneHasTexture;
    hr = MakeQuad(static_cast<int32_t>(new_width), static_cast<int32_t>(new_height), made->texture_width,
                  made->texture_height);
  }
  if (FAILED(hr)) {
    LogD3DError("D3DPlane::CreateTexture", hr);
    return hr;
  }
  flags |= kPlaneTextureQuad;
  width = static_cast<int32_t>(new_width);
  height = static_cast<int32_t>(new_height);
  return hr;
}

HRESULT D3DPlane::LoadTexture(const char* path, uint32_t path_flags, D3DFORMAT format, D3DPOOL pool) {
  AttachTexture(nullptr);
  ReleaseVB();
  D3DTexture* loaded = nullptr;
  HRESULT hr = path ? LoadD3DTexture(path, &loaded, path_flags, format, pool) : E_INVALIDARG;
  if (SUCCEEDED(hr)) {
    texture = loaded;
    flags |= kPlaneHasTexture;
    if (!name) ReplaceOwnedText(name, path);
    // The mirror flag has to be settled before MakeQuad, which reads it to swap the left and right
    // texture coordinates.
    if (path_flags & kPlaneMirrored)
      flags |= kPlaneMirrored;
    else
      flags &= ~kPlaneMirrored;
    hr = MakeQuad(loaded->used_width, loaded->used_height, loaded->texture_width, loaded->texture_height);
  }
  if (FAILED(hr)) {
    LogD3DError("D3DPlane::LoadTexture", hr, path, "(NULL)");
    return hr;
  }
  width = loaded->used_width;
  height = loaded->used_height;
  surface_pool = pool;
  return hr;
}

HRESULT D3DPlane::CreateSurface(UINT new_width, UINT new_height, D3DFORMAT format, D3DPOOL pool,
                                const char* log_name) {
  ReleaseSurfaces();
  IDirect3DDevice9* device = current_device();
  HRESULT hr =
      device ? device->CreateOffscreenPlainSurface(new_width, new_height, format, pool, &surface, nullptr)
             : E_FAIL;
  // UpdateSurface copies only from system memory to the default pool, and default-pool contents
  // are lost at a reset, so such a surface gets a twin of equal size and format as both upload
  // source and backup.
  if (SUCCEEDED(hr) && pool == D3DPOOL_DEFAULT) {
    hr = device->CreateOffscreenPlainSurface(new_width, new_height, format, D3DPOOL_SYSTEMMEM, &surface_copy,
                                             nullptr);
  }
  if (FAILED(hr)) {
    ReleaseSurfaces();
    LogD3DError("D3DPlane::CreateSurface", hr, log_name, "(NULL)");
    return hr;
  }
  flags |= kPlaneHasSurface;
  width = static_cast<int32_t>(new_width);
  height = static_cast<int32_t>(new_height);
  surface_pool = pool;
  return hr;
}

// Reads an image file into the plane's surface. An existing surface is reused at its own size and
// format; otherwise one is made to the image's size, in the requested format or, when that is 0,
// starting from the file's own.
HRESULT D3DPlane::LoadSurface(const char* path, D3DFORMAT format, D3DPOOL pool) {
  DWORD size = 0;
  local_block_t<> bytes(path ? static_cast<uint8_t*>(LoadFile(path, &size)) : nullptr);
  HRESULT hr = bytes ? S_OK : E_FAIL;
  IDirect3DDevice9* device = current_device();
  if (SUCCEEDED(hr) && !device) hr = E_FAIL;
  if (SUCCEEDED(hr) && !surface) {
    D3DXIMAGE_INFO info{};
    hr = D3DXGetImageInfoFromFileInMemory(bytes.get(), size, &info);
    D3DFORMAT chosen = format;
    if (SUCCEEDED(hr)) hr = ChooseTextureFormat(format ? format : info.Format, D3DRTYPE_SURFACE, &chosen);
    if (SUCCEEDED(hr))
      hr = CreateSurface(info.Width, info.Height, chosen, pool == D3DPOOL_MANAGED ? D3DPOOL_DEFAULT : pool,
                         path);
  }
  if (SUCCEEDED(hr)) {
    // With a twin present the image is decoded into it and then uploaded, which leaves the twin
    // ready for RestoreSurface.
    IDirect3DSurface9* target = surface_copy ? surface_copy : surface;
    hr = D3DXLoadSurfaceFromFileInMemory(target, palette, nullptr, bytes.get(), size, nullptr,
                                         D3DX_FILTER_NONE, 0, nullptr);
    if (SUCCEEDED(hr) && surface_copy) hr = device->UpdateSurface(surface_copy, nullptr, surface, nullptr);
  }
  if (FAILED(hr)) {
    ReleaseSurfaces();
    flags &= ~kPlaneHasSurface;
    LogD3DError("D3DPlane::LoadSurface", hr, path, "(NULL)");
    return hr;
  }
  if (!name) ReplaceOwnedText(name, path);
  return hr;
}

// Remakes a released default-pool surface from the description of its copy, then uploads the
// pixels again. If the surface still exists, only the upload is done.
HRESULT D3DPlane::RestoreSurface() {
  if (surface_pool != D3DPOOL_DEFAULT) return S_OK;
  if (!surface_copy) return E_FAIL;
  IDirect3DDevice9* device = current_device();
  HRESULT hr = device ? S_OK : E_FAIL;
  if (SUCCEEDED(hr) && !surface) {
    D3DSURFACE_DESC desc{};
    hr = surface_copy->GetDesc(&desc);
    if (SUCCEEDED(hr))
      hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_DEFAULT,
                                               &surface, nullptr);
  }
  if (SUCCEEDED(hr)) hr = device->UpdateSurface(surface_copy, nullptr, surface, nullptr);
  if (FAILED(hr)) LogD3DError("D3DPlane::RestoreSurface", hr, name.get(), "no name");
  return hr;
}

void D3DPlane::PrepareDraw(IDirect3DDevice9* device, bool with_blend_states) {
  if (flags & (kPlaneMoved | kPlaneColorChanged | kPlaneAlphaChanged)) Transform(false);
  // A filter of 0 leaves the device's sampler state as the previous draw set it.
  if (sampler_filter != 0) {
    device->SetSamplerState(0, D3DSAMP_MINFILTER, sampler_filter);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, sampler_filter);
  }
  if (with_blend_states) {
    device->SetRenderState(D3DRS_SRCBLEND, source_blend);
    device->SetRenderState(D3DRS_DESTBLEND, destination_blend);
  }
}

HRESULT D3DPlane::Draw(bool with_blend_states) {
  IDirect3DDevice9* device = current_device();
  if (!device) return E_FAIL;
  // A plane that only holds a surface has nothing to draw as a strip.
  if (!vertex_buffer) return S_OK;
  PrepareDraw(device, with_blend_states);
  HRESULT hr = device->SetStreamSource(0, vertex_buffer, 0, stride);
  if (SUCCEEDED(hr)) hr = device->SetFVF(fvf);
  if (SUCCEEDED(hr)) hr = D3D_SetTexture(0, texture);
  // A strip or fan of n vertices holds n - 2 triangles, so a quad of 4 draws 2. The test for 3
  // also keeps the unsigned subtraction from wrapping.
  if (SUCCEEDED(hr) && vertex_count >= 3) hr = device->DrawPrimitive(primitive_type, 0, vertex_count - 2);
  if (FAILED(hr)) LogD3DError("D3DPlane::Draw", hr, name.get(), "no name");
  return hr;
}

// Draws the placed copy that Transform left in memory, so no vertex buffer is bound. The buffer is
// still tested, because its presence tells that the plane has vertices.
HRESULT D3DPlane::DrawFromMemory(IDirect3DDevice9* device) {
  if (!vertex_buffer) return S_OK;
  PrepareDraw(device, true);
  HRESULT hr = device->SetFVF(fvf);
  if (SUCCEEDED(hr)) hr = D3D_SetTexture(0, texture);
  if (SUCCEEDED(hr) && vertex_count >= 3)
    hr = device->DrawPrimitiveUP(primitive_type, vertex_count - 2, placed(), stride);
  if (FAILED(hr)) LogD3DError("D3DPlane::Draw", hr, name.get(), "no name");
  return hr;
}

HRESULT D3DPlane::Update(double elapsed) {
  if (!update || update(this, elapsed, update_context)) return S_OK;
  LogD3DError("D3DPlane::Update", E_FAIL, name.get(), "no name");
  return E_FAIL;
}

// Marks every plane that has a callback, then serves the marked ones one at a time, so each runs
// at most once per pass even though the list may change between calls.
void D3DPlane::UpdateAll(double elapsed) {
  critical_section_t::scoped_t lock(D3DResourceLock());
  std::vector<D3DPlane*>& list = D3DPlaneList();
  for (D3DPlane* plane : list) {
    if (plane->update) plane->flags |= kPlaneUpdatePending;
  }
  // Restart from the start after every call: a callback may create or destroy
  // planes, its own included.
  for (;;) {
    auto it = std::find_if(list.begin(), list.end(),
                           [](const D3DPlane* plane) { return (plane->flags & kPlaneUpdatePending) != 0; });
    if (it == list.end()) break;
    D3DPlane* plane = *it;
    // The mark is cleared before the callback, because the plane may no longer exist after it.
    plane->flags &= ~kPlaneUpdatePending;
    if (plane->update && !plane->update(plane, elapsed, plane->update_context)) {
      // The plane may be gone; its name is logged only while it is listed.
      const bool alive = std::find(list.begin(), list.end(), plane) != list.end();
      LogD3DError("D3DPlane::Update", E_FAIL, alive ? plane->name.get() : nullptr, "no name");
    }
  }
}

// Draws the flagged planes in list order, which is the order of their creation, with alpha
// blending on.
void D3DPlane::DrawAll() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  IDirect3DDevice9* device = current_device();
  if (!device) return;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // From the planes' vertices in memory rather than their buffers: planes in
  // a row that share texture, filter and blend then reach GL as one draw.
  // The planes lie apart on the heap: the ones a few places ahead are
  // fetched while this one is drawn.
  constexpr size_t kAhead = 4;
  const std::vector<D3DPlane*>& list = D3DPlaneList();
  for (size_t i = 0; i < list.size(); ++i) {
    // While plane 0 is drawn, plane 4 is fetched; the size test stops this for the last four.
    if (i + kAhead < list.size()) list[i + kAhead]->PrefetchDrawn();
    D3DPlane* plane = list[i];
    if (plane->flags & kPlaneDrawnByDrawAll) plane->DrawFromMemory(device);
  }
}

void D3DPlane::PrefetchDrawn() const {
  const auto* first = reinterpret_cast<const char*>(this);
  // The range runs from the start of the object to the end of its inline vertices; a heap block
  // for a larger plane is not covered.
  const auto* last = reinterpret_cast<const char*>(placed_) + kPlacedBytes;
  PrefetchRange(first, static_cast<size_t>(last - first));
}

HRESULT CreateD3DPlane(UINT width, UINT height, D3DPlane** out, D3DFORMAT format) {
  *out = new (std::nothrow) D3DPlane;
  if (!*out) return E_OUTOFMEMORY;
  // On failure the new plane stays in the output, so the caller has it to release.
  return (*out)->CreateTexture(width, height, format);
}

HRESULT LoadD3DPlane(const char* path, D3DPlane** out, bool as_texture, uint32_t path_flags, D3DFORMAT format,
                     D3DPOOL pool) {
  *out = new (std::nothrow) D3DPlane;
  if (!*out) return E_OUTOFMEMORY;
  return as_texture ? (*out)->LoadTexture(path, path_flags, format, pool)
                    : (*out)->LoadSurface(path, format, pool);
}

// Makes a plane over part of a texture, or all of it when source is null. A source from 32 to 96
// in a 128-wide texture gives a quad 64 wide with u from 0.25 to 0.75. The caller keeps its own
// texture reference, as AttachTexture adds another.
HRESULT CreateD3DPlaneFromTexture(D3DTexture* texture, D3DPlane** out, const RECT* source) {
  *out = new (std::nothrow) D3DPlane;
  if (!*out) return E_OUTOFMEMORY;
  if (!texture) return E_INVALIDARG;
  const float tw = static_cast<float>(texture->texture_width),
              th = static_cast<float>(texture->texture_height);
  const RECT r = source ? *source : RECT{0, 0, texture->texture_width, texture->texture_height};
  const float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
  const float u0 = tw ? r.left / tw : 0.0f, u1 = tw ? r.right / tw : 0.0f;
  const float v0 = th ? r.top / th : 0.0f, v1 = th ? r.bottom / th : 0.0f;
  const plane_vertex1_t quad[4] = {
      {-0.5f, -0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, u0, v0},
      {w - 0.5f, -0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, u1, v0},
      {-0.5f, h - 0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, u0, v1},
      {w - 0.5f, h - 0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, u1, v1},
  };
  // Direct3D restores managed buffers itself after a device reset, so this one needs no rebuild
  // here.
  HRESULT hr = (*out)->CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, quad, 4, 0, D3DPOOL_MANAGED);
  if (FAILED(hr)) return hr;
  return (*out)->AttachTexture(texture);
}

HRESULT CreateCursorSurfacePlane(UINT width, UINT height, D3DFORMAT format) {
  // Drops only this pointer's reference; a plane still held elsewhere lives on, but is no longer
  // the cursor plane once the next line replaces the pointer.
  if (CursorSurfacePlane) CursorSurfacePlane->Release();
  CursorSurfacePlane = new (std::nothrow) D3DPlane;
  if (!CursorSurfacePlane) return E_OUTOFMEMORY;
  return CursorSurfacePlane->CreateSurface(width, height, format, D3DPOOL_DEFAULT, nullptr);
}
