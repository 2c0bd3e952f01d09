/*
 * Loads, draws and fills textures, and carries default-pool ones across a device reset. A
 * D3DTexture record enters the shared list when constructed; the loaders search that list by path
 * and add a reference to a match instead of loading the file again. File loaders read the bytes
 * and hand them to the in-memory ones, which choose a supported format and record the real, used
 * and source sizes that Draw later turns into texture coordinates. Before a reset the pixels of
 * default-pool textures are copied to system memory, and afterwards Restore rebuilds the textures
 * from those copies.
 */
#include "framework/graphics/d3d_texture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/image_cache.h"
#include "framework/graphics/owned_text.h"
#include "platform/base/local_heap.h"
#include "platform/base/mbcs.h"
#include "platform/d3dx9/d3dx9.h"
#include "plib/file_load.h"

uint32_t TextureSizeDivisor = 1;
// The destructor of the texture it points to sets it back to null, so it does not outlive that
// texture.
D3DTexture* CursorTexture = nullptr;

namespace {

IDirect3DDevice9* current_device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// Default-pool textures keep a copy of their pixels across a device reset.
void lose_default_pool_textures() {
  // The pixels must be copied before the release, because default-pool memory does not survive the
  // reset. The record itself stays in the list with a null texture, which tells Restore to create
  // a new one.
  for (D3DTexture* texture : D3DTextureList()) {
    if (texture->pool != D3DPOOL_DEFAULT || !texture->texture) continue;
    texture->Backup();
    texture->texture->Release();
    texture->texture = nullptr;
  }
}

// Runs once the device is usable again. The first failure ends the pass and is returned, leaving
// later records as they are. Cube textures are left out because Restore handles only 2D ones;
// CreateCubeTex puts them in the managed pool, which Direct3D restores itself.
HRESULT restore_default_pool_textures() {
  HRESULT hr = D3D_OK;
  for (D3DTexture* texture : D3DTextureList()) {
    if (texture->pool != D3DPOOL_DEFAULT || (texture->flags & kD3DTextureCube)) continue;
    // Records that never held a texture (an image that failed to load) have
    // nothing to rebuild.
    if (!texture->texture && !texture->backup && texture->texture_width == 0) continue;
    hr = texture->Restore();
    if (FAILED(hr)) break;
  }
  return hr;
}

const bool kKindRegistered = RegisterDeviceResourceKind(
    {device_resource_rank::kTextures, device_resource_rank::kRestoreTextures, lose_default_pool_textures,
     restore_default_pool_textures, [] { DropAllRecords(D3DTextureList()); }});

// Windows file names compare case-blind; in CP932 text only single-byte
// characters fold, the trail byte of a double-byte character never does.
bool same_path(const char* a, const char* b) {
  // Folding a trail byte would make different characters equal: 0x41 and 0x61 are both valid trail
  // bytes, yet also the codes of 'A' and 'a'. Pairs are therefore compared exactly. The separators
  // '\' and '/' are not treated as equal either.
  for (;;) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (IsCp932LeadByte(ca) && a[1] != '\0') {
      // The first bytes are compared before b[1] is read, so the read cannot run past the end of
      // b.
      if (ca != cb || a[1] != b[1]) return false;
      a += 2;
      b += 2;
      continue;
    }
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
    if (ca != cb) return false;
    if (ca == '\0') return true;
    ++a;
    ++b;
  }
}

// The file-name part of a game path ('\' or '/' separated).
const char* file_name_part(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    // A trail byte can have the value 0x5C, the same as '\', so both bytes of a pair are stepped
    // over. Without this, a name holding such a character would be cut in its middle.
    if (IsCp932LeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') {
      ++p;
      continue;
    }
    if (*p == '\\' || *p == '/') name = p + 1;
  }
  return name;
}

// Copies level 0 of one texture into level 0 of another, unscaled.
HRESULT copy_level0(IDirect3DTexture9* destination, IDirect3DTexture9* source) {
  IDirect3DSurface9* to = nullptr;
  IDirect3DSurface9* from = nullptr;
  HRESULT hr = destination->GetSurfaceLevel(0, &to);
  if (SUCCEEDED(hr)) hr = source->GetSurfaceLevel(0, &from);
  if (SUCCEEDED(hr))
    hr = D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE, 0);
  // GetSurfaceLevel adds a reference to each surface, so both are given back on success and on
  // failure alike.
  if (from) from->Release();
  if (to) to->Release();
  return hr;
}

}  // namespace

// A function-local static is built on the first call, so the list is ready even for a caller that
// runs during static initialisation.
std::vector<D3DTexture*>& D3DTextureList() {
  static std::vector<D3DTexture*> list;
  return list;
}

D3DTexture::D3DTexture() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  D3DTextureList().push_back(this);
}

D3DTexture::~D3DTexture() {
  // The lock covers both the release and the removal, so a reset pass holding the same lock never
  // meets a half-destroyed record.
  critical_section_t::scoped_t lock(D3DResourceLock());
  ReleaseTexture();
  if (backup) backup->Release();
  backup = nullptr;
  std::vector<D3DTexture*>& list = D3DTextureList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (CursorTexture == this) CursorTexture = nullptr;
}

uint32_t D3DTexture::Release() {
  uint32_t count = --ref_count;
  if (count == 0) delete this;
  return count;
}

void D3DTexture::ReleaseTexture() {
  if (texture) texture->Release();
  texture = nullptr;
}

// Gives null for a cube texture as well as for a missing one; this check makes the cast valid.
// Load, ColorFill, Backup and D3D_SetRenderTarget go through it and so fail on cubes.
IDirect3DTexture9* D3DTexture::texture2d() const {
  if (!texture || (flags & kD3DTextureCube)) return nullptr;
  return static_cast<IDirect3DTexture9*>(texture);
}

HRESULT SetResourceName(D3DTexture* texture, const char* name) {
  return texture ? ReplaceOwnedText(texture->name, name) : E_INVALIDARG;
}

// Steps down to simpler formats until the adapter accepts one for the current back-buffer format.
// A8R8G8B8, for example, is followed by A4R4G4B4, X8R8G8B8 and R5G6B5, and a format not listed,
// such as DXT1, goes straight to X8R8G8B8. Each path ends at R5G6B5, so the loop finishes; if that
// is refused too, the last error is returned.
HRESULT ChooseTextureFormat(D3DFORMAT format, D3DRESOURCETYPE resource, D3DFORMAT* chosen) {
  *chosen = format;
  if (!g_D3DApp || !g_D3DApp->direct3d) return E_FAIL;
  for (;;) {
    HRESULT hr = g_D3DApp->direct3d->CheckDeviceFormat(
        g_D3DApp->adapter, D3DDEVTYPE_HAL, g_D3DApp->presentation.BackBufferFormat, 0, resource, *chosen);
    if (SUCCEEDED(hr)) return hr;
    switch (*chosen) {
      case D3DFMT_A8R8G8B8:
        *chosen = D3DFMT_A4R4G4B4;
        break;
      case D3DFMT_X8R8G8B8:
        *chosen = D3DFMT_R5G6B5;
        break;
      case D3DFMT_R5G6B5:
        return hr;
      default:
        *chosen = D3DFMT_X8R8G8B8;
        break;
    }
  }
}

HRESULT D3DTexture::Create(UINT width, UINT height, DWORD new_usage, D3DFORMAT new_format, D3DPOOL new_pool) {
  IDirect3DDevice9* device = current_device();
  if (!device) return E_FAIL;
  // The old texture goes first, so a failure below leaves the record without one. The in-memory
  // loader differs: it replaces the texture only once the new one exists.
  ReleaseTexture();
  flags = kD3DTextureEmpty;
  if (new_format == D3DFMT_UNKNOWN) new_format = g_D3DApp->presentation.BackBufferFormat;
  IDirect3DTexture9* made = nullptr;
  HRESULT hr = D3DXCreateTexture(device, width, height, 1, new_usage, new_format, new_pool, &made);
  if (FAILED(hr)) {
    LogD3DError("D3DTexture::Create", hr);
    return hr;
  }
  texture = made;
  D3DSURFACE_DESC desc{};
  // D3DX may adjust the size and format to what the device supports, so the real values are read
  // back. On a device limited to powers of two, a request for 640 pixels can give texture_width
  // 1024 while used_width stays 640.
  made->GetLevelDesc(0, &desc);
  texture_width = static_cast<int32_t>(desc.Width);
  texture_height = static_cast<int32_t>(desc.Height);
  used_width = source_width = static_cast<int32_t>(width);
  used_height = source_height = static_cast<int32_t>(height);
  usage = new_usage;
  format = desc.Format;
  pool = new_pool;
  return hr;
}

HRESULT D3DTexture::Create(const void* bytes, UINT size, D3DFORMAT requested, D3DPOOL new_pool,
                           const char* log_name, uint32_t mip_levels, uint32_t size_divisor) {
  IDirect3DDevice9* device = current_device();
  if (!device) return E_FAIL;
  const char* shown = log_name ? log_name : "(NULL)";
  D3DXIMAGE_INFO info{};
  HRESULT hr = D3DXGetImageInfoFromFileInMemory(bytes, size, &info);
  D3DFORMAT chosen = requested;
  if (SUCCEEDED(hr)) hr = ChooseTextureFormat(requested ? requested : info.Format, D3DRTYPE_TEXTURE, &chosen);
  IDirect3DTexture9* made = nullptr;
  const uint32_t divisor = std::max<uint32_t>(size_divisor, 1);
  // Undivided images are copied pixel for pixel, so any padding D3DX adds stays outside the
  // picture. Divided ones have to be resampled to fit the smaller texture.
  const DWORD filter = divisor >= 2 ? D3DX_FILTER_LINEAR : D3DX_FILTER_NONE;
  if (SUCCEEDED(hr)) {
    // The lower limit of 1 matters for small images: 2 pixels divided by 4 gives 0, which D3DX
    // takes as a request for the file's own size.
    hr = D3DXCreateTextureFromFileInMemoryEx(device, bytes, size, std::max<UINT>(info.Width / divisor, 1),
                                             std::max<UINT>(info.Height / divisor, 1), mip_levels, 0, chosen,
                                             new_pool, filter, D3DX_DEFAULT, 0, nullptr, nullptr, &made);
  }
  if (FAILED(hr)) {
    LogD3DError("D3DTexture::Create(memory)", hr, shown, shown);
    return hr;
  }
  ReleaseTexture();
  texture = made;
  D3DSURFACE_DESC desc{};
  made->GetLevelDesc(0, &desc);
  texture_width = static_cast<int32_t>(desc.Width);
  texture_height = static_cast<int32_t>(desc.Height);
  // The smaller value fits both cases. A 100-pixel image copied unscaled into a 128-pixel texture
  // uses 100; a 256-pixel image halved to 128 fills all 128. source_width keeps the undivided
  // size, 100 or 256, so Draw can accept coordinates in pixels of the original image.
  used_width = std::min(texture_width, static_cast<int32_t>(info.Width));
  used_height = std::min(texture_height, static_cast<int32_t>(info.Height));
  source_width = static_cast<int32_t>(info.Width);
  source_height = static_cast<int32_t>(info.Height);
  usage = 0;
  format = desc.Format;
  pool = new_pool;
  load_filter = filter;
  return hr;
}

HRESULT D3DTexture::CreateCubeTex(const void* bytes, UINT size, uint32_t mip_levels, uint32_t size_divisor,
                                  D3DFORMAT image_format) {
  IDirect3DDevice9* device = current_device();
  if (!device) return E_FAIL;
  D3DXIMAGE_INFO info{};
  HRESULT hr = D3DXGetImageInfoFromFileInMemory(bytes, size, &info);
  // A format handed in with the bytes wins over the one in their header, because the bytes may
  // stand for a file stored in another format.
  const D3DFORMAT wanted = image_format ? image_format : info.Format;
  D3DFORMAT chosen = wanted;
  if (SUCCEEDED(hr)) hr = ChooseTextureFormat(wanted, D3DRTYPE_CUBETEXTURE, &chosen);
  IDirect3DCubeTexture9* made = nullptr;
  const uint32_t divisor = std::max<uint32_t>(size_divisor, 1);
  const DWORD filter = divisor >= 2 ? D3DX_FILTER_LINEAR : D3DX_FILTER_NONE;
  if (SUCCEEDED(hr)) {
    // A cube face is square, so one edge length taken from the width is enough.
    hr = D3DXCreateCubeTextureFromFileInMemoryEx(device, bytes, size, std::max<UINT>(info.Width / divisor, 1),
                                                 mip_levels, 0, chosen, D3DPOOL_MANAGED, filter, D3DX_DEFAULT,
                                                 0, nullptr, nullptr, &made);
  }
  if (FAILED(hr)) {
    LogD3DError("D3DTexture::CreateCubeTex(memory)", hr);
    return hr;
  }
  ReleaseTexture();
  texture = made;
  // From here on texture2d returns null for this record, which keeps the 2D-only operations away
  // from the cube.
  flags |= kD3DTextureCube;
  D3DSURFACE_DESC desc{};
  made->GetLevelDesc(0, &desc);
  texture_width = static_cast<int32_t>(desc.Width);
  texture_height = static_cast<int32_t>(desc.Height);
  used_width = std::min(texture_width, static_cast<int32_t>(info.Width));
  used_height = std::min(texture_height, static_cast<int32_t>(info.Height));
  source_width = static_cast<int32_t>(info.Width);
  source_height = static_cast<int32_t>(info.Height);
  usage = 0;
  format = desc.Format;
  pool = D3DPOOL_MANAGED;
  load_filter = filter;
  return hr;
}

namespace {

// The shared body of the two file loaders. `create` gets the bytes and the
// format of the file they stand for (0 for the file itself: read it there).
template <typename CreateFromBytes>
HRESULT create_from_file(D3DTexture& record, const char* path, const char* operation,
                         CreateFromBytes create) {
  if (!current_device()) return E_FAIL;
  // A null path gives empty bytes and so takes the same error path as a file that cannot be read.
  // Up to this point the record is unchanged.
  image_bytes_t bytes = path ? LoadImageBytes(path, ImageCacheActive()) : image_bytes_t();
  if (!bytes) {
    LogD3DError(operation, E_FAIL, path, "(NULL)");
    return E_FAIL;
  }
  if (record.texture) record.texture->Release();
  record.texture = nullptr;
  if (FAILED(ReplaceOwnedText(record.path, path))) {
    LogD3DError(operation, E_OUTOFMEMORY, path, "(NULL)");
    return E_OUTOFMEMORY;
  }
  // Once the bytes are read and the path is stored, the result is S_OK even when `create` fails;
  // the record then keeps its path but holds no texture. A name that is already set is kept,
  // otherwise the file name becomes the name.
  if (SUCCEEDED(create(bytes.data(), bytes.size(), bytes.source_format())) && !record.name)
    ReplaceOwnedText(record.name, file_name_part(path));
  return S_OK;
}

}  // namespace

HRESULT D3DTexture::Create(const char* file, D3DFORMAT requested, D3DPOOL new_pool, uint32_t mip_levels,
                           uint32_t size_divisor) {
  return create_from_file(*this, file, "D3DTexture::Create(file)",
                          [&](const void* bytes, DWORD size, D3DFORMAT image_format) {
                            // The caller's format comes first, then that of the file behind the
                            // bytes. If both are 0, the in-memory Create takes the format from the
                            // image header.
                            return Create(bytes, size, requested ? requested : image_format, new_pool, file,
                                          mip_levels, size_divisor);
                          });
}

HRESULT D3DTexture::CreateCubeTex(const char* file, uint32_t mip_levels, uint32_t size_divisor) {
  return create_from_file(*this, file, "D3DTexture::CreateCubeTex(file)",
                          [&](const void* bytes, DWORD size, D3DFORMAT image_format) {
                            return CreateCubeTex(bytes, size, mip_levels, size_divisor, image_format);
                          });
}

// Returns the first match in creation order without adding a reference; cached_load does that. The
// format is compared with the one the texture really got, and D3DFMT_UNKNOWN matches every format.
D3DTexture* D3DTexture::Find(const char* path, bool skip_empty, D3DFORMAT format) {
  if (!path) return nullptr;
  critical_section_t::scoped_t lock(D3DResourceLock());
  for (D3DTexture* texture : D3DTextureList()) {
    if (!texture->path || !same_path(texture->path.get(), path)) continue;
    if (format != D3DFMT_UNKNOWN && texture->format != format) continue;
    if (skip_empty && (texture->flags & kD3DTextureEmpty)) continue;
    return texture;
  }
  return nullptr;
}

HRESULT D3DTexture::Load(const void* bytes, UINT size, const RECT* destination) {
  IDirect3DTexture9* level_owner = texture2d();
  if (!level_owner) {
    LogD3DError("D3DTexture::Load", E_FAIL, name.get(), "no name");
    return E_FAIL;
  }
  IDirect3DSurface9* surface = nullptr;
  HRESULT hr = level_owner->GetSurfaceLevel(0, &surface);
  if (SUCCEEDED(hr)) {
    // Without a filter the image is written unscaled, and only into level 0. A null destination
    // stands for the whole surface.
    hr = D3DXLoadSurfaceFromFileInMemory(surface, nullptr, destination, bytes, size, nullptr,
                                         D3DX_FILTER_NONE, 0, nullptr);
    surface->Release();
  }
  if (FAILED(hr)) LogD3DError("D3DTexture::Load", hr, name.get(), "no name");
  return hr;
}

HRESULT D3DTexture::Load(const char* file, int x, int y) {
  DWORD size = 0;
  local_block_t<> bytes(file ? static_cast<uint8_t*>(LoadFile(file, &size)) : nullptr);
  if (!bytes) {
    LogD3DError("D3DTexture::Load", E_FAIL, file, "(NULL)");
    return E_FAIL;
  }
  D3DXIMAGE_INFO info{};
  HRESULT hr = D3DXGetImageInfoFromFileInMemory(bytes.get(), size, &info);
  if (FAILED(hr)) {
    LogD3DError("D3DTexture::Load", hr, file, "(NULL)");
    return hr;
  }
  // The rectangle has exactly the image's size, so the unfiltered load has nothing to scale: a
  // 32x16 image at (10, 20) gives {10, 20, 42, 36}.
  RECT rect{x, y, x + static_cast<LONG>(info.Width), y + static_cast<LONG>(info.Height)};
  return Load(bytes.get(), size, &rect);
}

HRESULT D3DTexture::ColorFill(const RECT* rect, D3DCOLOR color) {
  IDirect3DDevice9* device = current_device();
  IDirect3DTexture9* level_owner = texture2d();
  if (!device || !level_owner) return E_FAIL;
  // The rectangle is cut to the texture before it reaches Direct3D: {-5, -5, 10, 10} on a 64x64
  // texture becomes {0, 0, 10, 10}. One that lies wholly outside or is empty counts as done. A
  // null rectangle fills the whole level.
  RECT clamped{};
  if (rect) {
    clamped = *rect;
    clamped.left = std::max<LONG>(clamped.left, 0);
    clamped.top = std::max<LONG>(clamped.top, 0);
    clamped.right = std::min<LONG>(clamped.right, texture_width);
    clamped.bottom = std::min<LONG>(clamped.bottom, texture_height);
    if (clamped.right <= clamped.left || clamped.bottom <= clamped.top) return S_OK;
  }
  IDirect3DSurface9* surface = nullptr;
  HRESULT hr = level_owner->GetSurfaceLevel(0, &surface);
  if (SUCCEEDED(hr)) {
    hr = device->ColorFill(surface, rect ? &clamped : nullptr, color);
    surface->Release();
  }
  if (FAILED(hr)) LogD3DError("D3DTexture::ColorFill", hr, name.get(), "no name");
  return hr;
}

HRESULT D3DTexture::DrawPrimitive(D3DTexture* texture, DWORD fvf, const void* vertices, UINT stride) {
  IDirect3DDevice9* device = current_device();
  if (!device) return E_FAIL;
  HRESULT hr = device->SetTexture(0, texture ? texture->texture : nullptr);
  if (FAILED(hr)) {
    LogD3DError("D3D_SetTexture", hr);
    return hr;
  }
  hr = device->SetFVF(fvf);
  // Two strip triangles read exactly four vertices from memory. DrawPrimitiveUP leaves stream 0
  // unset, so code drawing from a vertex buffer afterwards has to set its stream again. A null
  // texture draws with stage 0 unbound.
  if (SUCCEEDED(hr)) hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, stride);
  if (FAILED(hr)) LogD3DError("D3DTexture::DrawPrimitive", hr);
  return hr;
}

HRESULT D3DTexture::Draw(const float* destination, const float* source, D3DCOLOR color, float angle) {
  float u_l = 0.0f, u_r = 1.0f, v_t = 0.0f, v_b = 1.0f;
  if (source) {
    // Turns a pixel of the source image into a texture coordinate. For a 256-pixel image halved
    // into a 128-pixel texture the factor is 1/128 * 128/256 = 1/256, so pixel 64 maps to 0.25.
    // When the used and source sizes agree it is simply 1/size: pixel 100 of a 128-pixel texture
    // maps to 0.78125.
    auto scale = [](int32_t used, int32_t full, int32_t size) {
      double factor = 1.0 / size;
      if (used != full && full != 0) factor = factor * used / full;
      return factor;
    };
    const double sx = scale(used_width, source_width, texture_width);
    const double sy = scale(used_height, source_height, texture_height);
    u_l = static_cast<float>(source[0] * sx);
    u_r = static_cast<float>(source[2] * sx);
    v_t = static_cast<float>(source[1] * sy);
    v_b = static_cast<float>(source[3] * sy);
  }
  // Direct3D 9 puts pixel centres at whole coordinates, while texel centres lie at halves. Moving
  // the quad by half a pixel lines them up; without it, an unscaled picture would blur under
  // linear filtering.
  const float left = destination[0] - 0.5f, top = destination[1] - 0.5f;
  const float right = destination[2] - 0.5f, bottom = destination[3] - 0.5f;
  d3d_tl_vertex_t v[4] = {
      {left, top, ScreenDepth, 1.0f, color, u_l, v_t},
      {right, top, ScreenDepth, 1.0f, color, u_r, v_t},
      {left, bottom, ScreenDepth, 1.0f, color, u_l, v_b},
      {right, bottom, ScreenDepth, 1.0f, color, u_r, v_b},
  };
  if (angle != 0.0f) {
    const float cx = (destination[0] + destination[2]) / 2, cy = (destination[1] + destination[3]) / 2;
    D3DXMATRIX to_centre, turn, back, m;
    D3DXMatrixTranslation(&to_centre, -cx, -cy, 0.0f);
    D3DXMatrixRotationZ(&turn, angle);
    D3DXMatrixTranslation(&back, cx, cy, 0.0f);
    // D3DX multiplies row vectors from the left, so the matrices apply in reading order: centre to
    // the origin, turn, move back. The angle is in radians and, as y grows downwards, a positive
    // one turns clockwise on screen.
    m = to_centre * turn * back;
    D3DXVECTOR2 points[4];
    for (int i = 0; i < 4; ++i) points[i] = D3DXVECTOR2(v[i].x, v[i].y);
    D3DXVec2TransformCoordArray(points, sizeof(D3DXVECTOR2), points, sizeof(D3DXVECTOR2), &m, 4);
    for (int i = 0; i < 4; ++i) {
      v[i].x = points[i].x;
      v[i].y = points[i].y;
    }
  }
  // DrawPrimitive binds this texture and logs a failed binding.
  return DrawPrimitive(this, kD3DTlVertexFvf, v, sizeof(d3d_tl_vertex_t));
}

HRESULT D3DTexture::DrawRect(const int32_t* destination, const int32_t* source, D3DCOLOR color, float angle) {
  // Both rectangles are left, top, right, bottom, the order Draw expects, with right and bottom as
  // edges and not as sizes.
  const float d[4] = {static_cast<float>(destination[0]), static_cast<float>(destination[1]),
                      static_cast<float>(destination[2]), static_cast<float>(destination[3])};
  float s[4] = {0.0f, 0.0f, static_cast<float>(used_width), static_cast<float>(used_height)};
  if (source) {
    for (int i = 0; i < 4; ++i) s[i] = static_cast<float>(source[i]);
  }
  return Draw(d, s, color, angle);
}

// (x, y) is the top-left corner before turning; the angle turns the picture about its centre, not
// about that corner.
HRESULT DrawCursorTexture(float x, float y, float angle) {
  if (!CursorTexture) return E_FAIL;
  const float d[4] = {x, y, x + CursorTexture->used_width, y + CursorTexture->used_height};
  const float s[4] = {0.0f, 0.0f, static_cast<float>(CursorTexture->used_width),
                      static_cast<float>(CursorTexture->used_height)};
  return CursorTexture->Draw(d, s, 0xFFFFFFFFu, angle);
}

HRESULT D3DTexture::Backup() {
  IDirect3DDevice9* device = current_device();
  IDirect3DTexture9* level_owner = texture2d();
  if (!device || !level_owner) return E_FAIL;
  HRESULT hr = S_OK;
  // The system-memory texture is created on the first backup and reused by later ones, which only
  // refresh its pixels. It stays with the record until the destructor releases it.
  if (!backup) {
    hr = D3DXCreateTexture(device, texture_width, texture_height, 1, 0, format, D3DPOOL_SYSTEMMEM, &backup);
  }
  if (SUCCEEDED(hr)) hr = copy_level0(backup, level_owner);
  if (FAILED(hr)) LogD3DError("D3DTexture::Backup", hr, name.get(), "no name");
  return hr;
}

HRESULT D3DTexture::Restore() {
  IDirect3DDevice9* device = current_device();
  if (!device) return E_FAIL;
  HRESULT hr = S_OK;
  if (!texture) {
    IDirect3DTexture9* made = nullptr;
    // Uses the size, usage, format and pool recorded at creation, with a single level, the one
    // that Backup keeps.
    hr = D3DXCreateTexture(device, texture_width, texture_height, 1, usage, format, pool, &made);
    texture = made;
  }
  // Without a backup there are no pixels to bring back, so an opaque black fill is requested
  // instead.
  if (SUCCEEDED(hr)) hr = backup ? copy_level0(texture2d(), backup) : ColorFill(nullptr, 0xFF000000u);
  if (FAILED(hr)) LogD3DError("D3DTexture::Restore", hr, name.get(), "no name");
  return hr;
}

HRESULT CreateD3DTexture(D3DTexture** out, UINT width, UINT height, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool) {
  *out = nullptr;
  D3DTexture* record = new (std::nothrow) D3DTexture;
  if (!record) return E_OUTOFMEMORY;
  HRESULT hr = record->Create(width, height, usage, format, pool);
  if (FAILED(hr)) {
    // Dropping the only reference destroys the record and removes it from the list, and `*out`
    // stays null.
    record->Release();
    return hr;
  }
  *out = record;
  return hr;
}

HRESULT CreateD3DTextureFromMemory(const void* bytes, UINT size, D3DTexture** out, D3DFORMAT format,
                                   uint32_t mip_levels, uint32_t size_divisor) {
  *out = nullptr;
  D3DTexture* record = new (std::nothrow) D3DTexture;
  if (!record) return E_OUTOFMEMORY;
  // The managed pool lets Direct3D bring the texture back after a reset, so the backup and restore
  // passes skip it.
  HRESULT hr = record->Create(bytes, size, format, D3DPOOL_MANAGED, nullptr, mip_levels, size_divisor);
  if (FAILED(hr)) {
    record->Release();
    return hr;
  }
  *out = record;
  return hr;
}

namespace {

// The shared end of the two cached loaders. A record found in the list gains a reference, so every
// successful call is matched by one Release from the caller. Otherwise a new record is filled by
// `load` and dropped again if that fails.
template <typename Load>
HRESULT cached_load(D3DTexture** out, D3DTexture* found, Load load) {
  *out = nullptr;
  if (found) {
    ++found->ref_count;
    *out = found;
    return S_OK;
  }
  D3DTexture* record = new (std::nothrow) D3DTexture;
  if (!record) return E_OUTOFMEMORY;
  HRESULT hr = load(*record);
  if (FAILED(hr)) {
    record->Release();
    return hr;
  }
  *out = record;
  return hr;
}

}  // namespace

HRESULT LoadD3DTexture(const char* path, D3DTexture** out, uint32_t flags, D3DFORMAT format, D3DPOOL pool,
                       uint32_t mip_levels, uint32_t size_divisor) {
  // With kLoadTextureNoShare the search is skipped and the caller gets a record of its own.
  // Otherwise blank textures made by size alone are passed over, and a given format has to match.
  D3DTexture* found = (flags & kLoadTextureNoShare) ? nullptr : D3DTexture::Find(path, true, format);
  return cached_load(out, found, [&](D3DTexture& record) {
    return record.Create(path, format, pool, mip_levels, size_divisor);
  });
}

HRESULT LoadD3DCubeTexture(const char* path, D3DTexture** out, uint32_t mip_levels, uint32_t size_divisor) {
  return cached_load(out, D3DTexture::Find(path, true, D3DFMT_UNKNOWN), [&](D3DTexture& record) {
    return record.CreateCubeTex(path, mip_levels, size_divisor);
  });
}

HRESULT D3D_SetTexture(DWORD stage, D3DTexture* texture) {
  IDirect3DDevice9* device = current_device();
  if (!device) return E_FAIL;
  // The base pointer is bound, so this serves 2D and cube textures alike; a null record unbinds
  // the stage.
  HRESULT hr = device->SetTexture(stage, texture ? texture->texture : nullptr);
  if (FAILED(hr)) LogD3DError("D3D_SetTexture", hr);
  return hr;
}

HRESULT D3D_SetRenderTarget(D3DTexture* texture) {
  IDirect3DDevice9* device = current_device();
  if (!device) return E_FAIL;
  IDirect3DSurface9* surface = nullptr;
  HRESULT hr;
  if (texture) {
    IDirect3DTexture9* level_owner = texture->texture2d();
    hr = level_owner ? level_owner->GetSurfaceLevel(0, &surface) : E_FAIL;
  } else {
    // No texture means drawing goes back to the first back buffer of the device's own swap chain.
    hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
  }
  if (SUCCEEDED(hr)) hr = device->SetRenderTarget(0, surface);
  // The device keeps its own reference to the target, so the one obtained above is given back. A
  // back-buffer reference left over would make a later device reset fail.
  if (surface) surface->Release();
  // SetRenderTarget resets the viewport to cover the whole new target, so the application's copy
  // is read again to stay in step.
  if (SUCCEEDED(hr)) hr = device->GetViewport(&g_D3DApp->viewport);
  if (FAILED(hr)) LogD3DError("D3D_SetRenderTarget", hr);
  return hr;
}
