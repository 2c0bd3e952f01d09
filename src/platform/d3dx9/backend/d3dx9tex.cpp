/*
 * Moves images between files or memory and Direct3D 9 textures and surfaces, converting format and
 * size on the way. Loading decodes the image, adjusts size, level count and format to what the
 * device supports, creates the texture and fills it level by level. Pixel access to device
 * surfaces goes through surface_pixels_t, which is opened, read or written through a box, and
 * committed after a write. Saving opens the surfaces for reading and produces either a DDS file
 * with its levels and faces or a single encoded image. The path-based functions read or write
 * whole files around the same in-memory work.
 */
#include "platform/d3dx9/d3dx9tex.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/base/report.h"
#include "platform/d3dx9/backend/com_ref.h"
#include "platform/d3dx9/backend/dds_reader.h"
#include "platform/d3dx9/backend/file_io.h"
#include "platform/d3dx9/backend/image_codec.h"
#include "platform/d3dx9/backend/image_scaler.h"
#include "platform/d3dx9/backend/pixel_copy.h"
#include "platform/d3dx9/backend/pixel_format.h"

namespace {

using platform::d3dx9::com_ref_t;
using platform::d3dx9::decoded_image_t;
using platform::d3dx9::format_kind_t;
using platform::d3dx9::mutable_box_t;
using platform::d3dx9::pixel_box_t;
using platform::d3dx9::pixel_format_t;

// Returns the code it was given, so a caller can report and return in one statement.
HRESULT log_failure(const char* function, HRESULT hr, const char* reason) {
  platform::Report("%s: %s", function, reason);
  return hr;
}

// Right and bottom are exclusive, as usual for a RECT.
RECT whole(UINT width, UINT height) {
  return RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
}

// Each level halves the size, but never below 1: 256 at level 3 gives 32, and 4 at level 5 gives
// 1. The level test avoids a shift by 32 or more, which is undefined.
UINT level_size(UINT size, UINT level) {
  const UINT s = level < 32 ? size >> level : 0;
  return s ? s : 1;
}

// Counts the levels down to 1x1 along the longer side: 256x64 gives 9.
UINT full_chain(UINT width, UINT height) {
  UINT levels = 1;
  for (UINT size = std::max(width, height); size > 1; size >>= 1) ++levels;
  return levels;
}

// Rounds up and leaves powers of two alone: 100 becomes 128, 64 stays 64 and 0 becomes 1. The
// upper limit keeps the shift from reaching 0 and looping forever.
UINT next_power_of_two(UINT v) {
  UINT p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}

// These three values leave the choice of format to the library.
bool is_default_format(D3DFORMAT format) {
  return format == D3DFMT_UNKNOWN || format == static_cast<D3DFORMAT>(D3DX_DEFAULT) ||
         format == D3DFMT_FROM_FILE;
}

HRESULT decode(const char* function, const void* data, UINT size, decoded_image_t* image) {
  if (!data || size == 0) return D3DERR_INVALIDCALL;
  // Serves as the message when the decoder fails without setting its own.
  const char* error = "image data is damaged";
  if (!platform::d3dx9::DecodeImage(data, size, image, &error)) {
    return log_failure(function, D3DXERR_INVALIDDATA, error);
  }
  return S_OK;
}

// ---- Pixels of device surfaces ----

// A device surface's pixels in memory: locked directly, or through a
// system-memory copy for surfaces the device does not let lock.
class surface_pixels_t {
 public:
  surface_pixels_t() = default;
  // Two copies would both unlock the same surface.
  surface_pixels_t(const surface_pixels_t&) = delete;
  surface_pixels_t& operator=(const surface_pixels_t&) = delete;
  // Runs before the members are destroyed, so a staging surface still exists when it is unlocked.
  // This also ends a read, which needs no commit.
  ~surface_pixels_t() { unlock(); }

  // Locks the surface itself if possible and otherwise a system-memory copy of it. The surface is
  // borrowed without a reference and must outlive this object. Call it once, before any of the box
  // accessors.
  HRESULT open(IDirect3DSurface9* surface, bool write) {
    target_ = surface;
    HRESULT hr = surface->GetDesc(&desc_);
    if (FAILED(hr)) return hr;
    // The conversion code needs a description of the format, so formats without one are refused
    // before anything is locked.
    if (!platform::d3dx9::FindPixelFormat(desc_.Format)) return E_NOTIMPL;
    hr = surface->LockRect(&lock_, nullptr, write ? 0 : D3DLOCK_READONLY);
    if (SUCCEEDED(hr)) {
      locked_ = surface;
      return S_OK;
    }
    // If the fallback can't even begin, the error of the direct lock is the one reported.
    if (FAILED(surface->GetDevice(device_.out()))) return hr;
    // The copy has the same size and format, as the transfers in both directions require, and lies
    // in the pool that can be locked.
    const HRESULT staged = device_->CreateOffscreenPlainSurface(desc_.Width, desc_.Height, desc_.Format,
                                                                D3DPOOL_SYSTEMMEM, staging_.out(), nullptr);
    if (FAILED(staged)) return staged;
    // A render target's pixels are read back; a surface that cannot give
    // them is only written (the copy goes back by rectangle).
    const HRESULT read = device_->GetRenderTargetData(surface, staging_.get());
    if (FAILED(read) && !write) return read;
    // For a write whose read-back failed, the copy's contents are undefined outside the rectangle
    // the caller fills.
    hr = staging_->LockRect(&lock_, nullptr, 0);
    if (FAILED(hr)) return hr;
    locked_ = staging_.get();
    return S_OK;
  }

  const D3DSURFACE_DESC& desc() const { return desc_; }

  // The box points into the locked memory and is valid only until the unlock. The palette is
  // merely referenced as well.
  pixel_box_t box(const PALETTEENTRY* palette) const {
    return {desc_.Format,
            desc_.Width,
            desc_.Height,
            static_cast<size_t>(lock_.Pitch),
            static_cast<const uint8_t*>(lock_.pBits),
            palette};
  }

  mutable_box_t mutable_box() const {
    return {desc_.Format, desc_.Width, desc_.Height, static_cast<size_t>(lock_.Pitch),
            static_cast<uint8_t*>(lock_.pBits)};
  }

  // Ends a write: unlocks, and sends the changed rectangle of a copy back.
  HRESULT commit(RECT rect) {
    // UpdateSurface can't read from a locked surface, so the unlock comes first. For a surface
    // that was locked directly, the unlock already completes the write.
    unlock();
    if (!staging_) return S_OK;
    if (platform::d3dx9::IsCompressedFormat(desc_.Format)) {
      // Whole blocks only.
      rect.left &= ~3;
      rect.top &= ~3;
      // The right and bottom edges round up but stay within the surface, as small levels may be
      // narrower than a block. A span from 5 to 10 becomes 4 to 12, or 4 to 10 when the surface is
      // 10 wide.
      rect.right = std::min<LONG>((rect.right + 3) & ~3, static_cast<LONG>(desc_.Width));
      rect.bottom = std::min<LONG>((rect.bottom + 3) & ~3, static_cast<LONG>(desc_.Height));
    }
    // The rectangle keeps its place, so the target corner equals the source corner.
    const POINT point{rect.left, rect.top};
    return device_->UpdateSurface(staging_.get(), &rect, target_, &point);
  }

 private:
  void unlock() {
    // Clears locked_ before unlocking, which makes a second call harmless: commit unlocks, and the
    // destructor then finds nothing to do.
    if (locked_) std::exchange(locked_, nullptr)->UnlockRect();
  }

  // Borrowed, not counted.
  IDirect3DSurface9* target_ = nullptr;
  com_ref_t<IDirect3DDevice9> device_;
  // Null when the surface could be locked directly; commit uses this to tell the two cases apart.
  com_ref_t<IDirect3DSurface9> staging_;
  // Whichever surface holds the lock at present, the target or the staging copy, or null.
  IDirect3DSurface9* locked_ = nullptr;
  D3DSURFACE_DESC desc_ = {};
  D3DLOCKED_RECT lock_ = {};
};

// Pixels in memory into a rectangle of a device surface.
HRESULT load_box(IDirect3DSurface9* destination, const RECT* destination_rect, const pixel_box_t& source,
                 const RECT* source_rect, DWORD filter, D3DCOLOR color_key) {
  if (!destination || !source.bits) return D3DERR_INVALIDCALL;
  surface_pixels_t pixels;
  // Opened for writing, so a surface whose pixels can't be read back is still accepted.
  HRESULT hr = pixels.open(destination, true);
  if (FAILED(hr)) return hr;
  // A null rectangle stands for the full extent, on either side.
  const RECT dst_rect =
      destination_rect ? *destination_rect : whole(pixels.desc().Width, pixels.desc().Height);
  const RECT src_rect = source_rect ? *source_rect : whole(source.width, source.height);
  hr = platform::d3dx9::CopyPixels(source, src_rect, pixels.mutable_box(), dst_rect, filter, color_key);
  // Leaving without a commit means that a staging copy never reaches the device. The destructor
  // releases the lock.
  if (FAILED(hr)) return hr;
  return pixels.commit(dst_rect);
}

// ARGB pixels in memory as a box.
pixel_box_t argb_box(const std::vector<uint32_t>& pixels, UINT width, UINT height) {
  // The box only borrows the vector's memory, so the vector has to outlive it and keep its size.
  // Rows are packed with 4 bytes per pixel.
  return {D3DFMT_A8R8G8B8,
          width,
          height,
          static_cast<size_t>(width) * 4,
          reinterpret_cast<const uint8_t*>(pixels.data()),
          nullptr};
}

// ---- Texture requirements ----

// The formats to try, nearest first, for a format the device refuses.
std::vector<D3DFORMAT> format_candidates(D3DFORMAT format) {
  // The requested format comes first, so it is kept whenever the device accepts it. Repeated
  // entries further down only cost another query.
  std::vector<D3DFORMAT> list = {format};
  const pixel_format_t* info = platform::d3dx9::FindPixelFormat(format);
  auto add = [&](std::initializer_list<D3DFORMAT> formats) { list.insert(list.end(), formats); };
  // A format without a description gets just itself and the two general fallbacks at the end.
  if (info) {
    switch (info->kind) {
      case format_kind_t::rgb:
        // Formats with alpha are replaced by formats with alpha. Without alpha, the alpha-free
        // ones are tried first and A8R8G8B8 comes last.
        if (info->alpha) {
          add({D3DFMT_A8R8G8B8, D3DFMT_A2R10G10B10, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_A8B8G8R8,
               D3DFMT_A16B16G16R16});
        } else {
          add({D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A8R8G8B8});
        }
        break;
      case format_kind_t::luminance:
        // Tries a format with 16 bits per channel before dropping to 8 bits of luminance.
        if (format == D3DFMT_L16) add({D3DFMT_A16B16G16R16});
        if (info->alpha) {
          add({D3DFMT_A8L8, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4});
        } else {
          add({D3DFMT_L8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8});
        }
        break;
      case format_kind_t::alpha_only:
        add({D3DFMT_A8L8, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4});
        break;
      case format_kind_t::floating:
        // One- and two-channel formats first try the other precision with the same channel count,
        // then four channels. For R16F the first different candidate is R32F.
        if (format == D3DFMT_R16F || format == D3DFMT_R32F) add({D3DFMT_R32F, D3DFMT_R16F});
        if (format == D3DFMT_G16R16F || format == D3DFMT_G32R32F) add({D3DFMT_G32R32F, D3DFMT_G16R16F});
        add({D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F});
        break;
      case format_kind_t::palette:
      case format_kind_t::compressed:
        // Neither kind has a close relative to try, so both go to plain ARGB formats.
        add({D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4});
        break;
      case format_kind_t::bump:
        break;
    }
  }
  add({D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8});
  return list;
}

// Replaces the format with the first candidate the device supports for this usage and resource
// type. On failure it stays as it was.
HRESULT choose_format(IDirect3DDevice9* device, D3DFORMAT* format, DWORD usage, D3DRESOURCETYPE type) {
  com_ref_t<IDirect3D9> d3d;
  D3DDEVICE_CREATION_PARAMETERS creation;
  D3DDISPLAYMODE mode;
  // CheckDeviceFormat asks about a combination of adapter, device type and display format, which
  // these three calls provide.
  if (FAILED(device->GetDirect3D(d3d.out())) || FAILED(device->GetCreationParameters(&creation)) ||
      FAILED(device->GetDisplayMode(0, &mode))) {
    return D3DERR_INVALIDCALL;
  }
  // Other usage bits play no part in the query.
  const DWORD check_usage = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_AUTOGENMIPMAP);
  for (D3DFORMAT candidate : format_candidates(*format)) {
    // Testing for success in general also accepts the success code which says that the format
    // works but mipmaps can't be generated automatically.
    if (SUCCEEDED(d3d->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType, mode.Format,
                                         check_usage, type, candidate))) {
      *format = candidate;
      return S_OK;
    }
  }
  return D3DERR_NOTAVAILABLE;
}

// Turns the requested values into ones the device can create. Each pointer except the device may
// be null, in which case a default is used and nothing is returned for it. The results are stored
// only at the end, so a failure leaves the caller's values unchanged.
HRESULT check_requirements(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* levels, DWORD usage,
                           D3DFORMAT* format, D3DRESOURCETYPE type) {
  if (!device) return D3DERR_INVALIDCALL;
  D3DCAPS9 caps;
  HRESULT hr = device->GetDeviceCaps(&caps);
  if (FAILED(hr)) return hr;
  D3DFORMAT f = format && !is_default_format(*format) ? *format : D3DFMT_A8R8G8B8;
  // The candidate lists end in colour formats, which can't replace a depth format, so a
  // depth-stencil request keeps its format unchecked.
  if (!(usage & D3DUSAGE_DEPTHSTENCIL)) {
    hr = choose_format(device, &f, usage, type);
    if (FAILED(hr)) return hr;
  }
  UINT w = width ? *width : D3DX_DEFAULT;
  UINT h = height ? *height : D3DX_DEFAULT;
  const bool w_default = w == 0 || w == D3DX_DEFAULT;
  const bool h_default = h == 0 || h == D3DX_DEFAULT;
  // With both sides open the size is 256x256. With one side open it copies the other, so a width
  // of 512 alone gives 512x512.
  if (w_default && h_default) {
    w = h = 256;
  } else if (w_default) {
    w = h;
  } else if (h_default) {
    h = w;
  }
  UINT l = levels ? *levels : D3DX_DEFAULT;
  const bool cube = type == D3DRTYPE_CUBETEXTURE;
  // A device with the conditional capability accepts other sizes for textures with a single level.
  // The level count tested here is the requested one, so 0 or the default still means rounding:
  // 300x200 becomes 512x256, but stays as it is with 1 level.
  const bool pow2 = cube ? (caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP_POW2) != 0
                         : (caps.TextureCaps & D3DPTEXTURECAPS_POW2) &&
                               !((caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) && l == 1);
  if (pow2) {
    w = next_power_of_two(w);
    h = next_power_of_two(h);
  }
  // Comes after the rounding, so the larger side, already a power of two where that matters, is
  // used for both.
  if (cube || (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)) w = h = std::max(w, h);
  // Compressed formats store blocks of 4x4 pixels, so the top level is rounded up: 302 becomes
  // 304.
  if (platform::d3dx9::IsCompressedFormat(f)) {
    w = (w + 3) & ~3u;
    h = (h + 3) & ~3u;
  }
  // A reported maximum of 0 is treated as no limit.
  if (caps.MaxTextureWidth) w = std::min<UINT>(w, caps.MaxTextureWidth);
  if (caps.MaxTextureHeight) h = std::min<UINT>(h, caps.MaxTextureHeight);
  // The two limits may differ, so clamping can make a cube face oblong again; the smaller side
  // then wins.
  if (cube) w = h = std::min(w, h);
  // Has to follow all size changes, because the longest possible chain depends on the final size.
  // A request for 0, the default or too many levels gets the full chain.
  const UINT chain = full_chain(w, h);
  if (l == 0 || l == D3DX_DEFAULT || l > chain) l = chain;
  const DWORD mip_cap = cube ? D3DPTEXTURECAPS_MIPCUBEMAP : D3DPTEXTURECAPS_MIPMAP;
  if (!(caps.TextureCaps & mip_cap)) l = 1;
  if (width) *width = w;
  if (height) *height = h;
  if (levels) *levels = l;
  if (format) *format = f;
  return S_OK;
}

// ---- Filling textures from images ----

struct fill_t {
  // Settings shared by the levels of one load. This filter scales images from the file to the
  // texture's size; mip_filter below shrinks one level into the next.
  DWORD filter;
  DWORD mip_filter;
  // Zero turns colour keying off.
  D3DCOLOR color_key;
  UINT skip;  // file levels left out
};

// Fills `levels` levels of one face: levels the file holds are loaded (and
// scaled when sizes differ); the others are made from the level above.
template <typename SurfaceOf>
HRESULT fill_face(SurfaceOf surface_of, UINT levels, UINT width, UINT height, const decoded_image_t& image,
                  uint32_t face, const fill_t& fill) {
  // Stays empty as long as levels come from the file, which is how the first generated level is
  // recognized.
  std::vector<uint32_t> above;  // ARGB of the level above, once levels are being made
  const pixel_box_t* last_loaded = nullptr;
  for (UINT level = 0; level < levels; ++level) {
    com_ref_t<IDirect3DSurface9> surface;
    HRESULT hr = surface_of(level, surface.out());
    if (FAILED(hr)) return hr;
    const UINT w = level_size(width, level), h = level_size(height, level);
    // Texture level 0 corresponds to file level fill.skip, so with a skip of 1 it is loaded from
    // file level 1.
    if (const pixel_box_t* box = image.surface(face, fill.skip + level)) {
      hr = load_box(surface.get(), nullptr, *box, nullptr, fill.filter, fill.color_key);
      if (FAILED(hr)) return hr;
      last_loaded = box;
      continue;
    }
    // Without a loaded level there is nothing to shrink. This also guarantees that level is at
    // least 1 in the subtraction that follows.
    if (!last_loaded) return D3DXERR_INVALIDDATA;
    const UINT above_w = level_size(width, level - 1), above_h = level_size(height, level - 1);
    if (above.empty()) {
      // The last loaded level, as it went into the texture.
      std::vector<uint32_t> pixels;
      // Reads the decoded image, not the texture, so pixels already reduced to the texture's
      // format aren't used as the source.
      if (!platform::d3dx9::ReadArgb(*last_loaded, whole(last_loaded->width, last_loaded->height), &pixels)) {
        return E_NOTIMPL;
      }
      // load_box applied the key only on the way into the texture, so it is repeated on this copy.
      // A pixel must match all 32 bits and becomes transparent black.
      if (fill.color_key)
        std::replace(pixels.begin(), pixels.end(), static_cast<uint32_t>(fill.color_key), 0u);
      above.resize(static_cast<size_t>(above_w) * above_h);
      // Brings the file's image to the size that level has in the texture: a 100x100 image loaded
      // into a 128x128 level is enlarged to 128x128 before it is halved. The default filter is
      // replaced by a concrete one for the scaler.
      platform::d3dx9::ScaleArgb(pixels.data(), last_loaded->width, last_loaded->height, above.data(),
                                 above_w, above_h,
                                 fill.filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : fill.filter);
    }
    std::vector<uint32_t> next(static_cast<size_t>(w) * h);
    platform::d3dx9::ScaleArgb(above.data(), above_w, above_h, next.data(), w, h, fill.mip_filter);
    // The sizes already match, so only the format is converted. The key was dealt with in the
    // source pixels and is passed as 0.
    hr = load_box(surface.get(), nullptr, argb_box(next, w, h), nullptr, D3DX_FILTER_NONE, 0);
    if (FAILED(hr)) return hr;
    // The next level is made from these full ARGB pixels, so conversion losses in the stored
    // format don't add up from level to level.
    above.swap(next);
  }
  return S_OK;
}

// Splits the argument into the filter for generated levels and the number of top file levels to
// leave out, which is packed into its upper bits.
DWORD resolve_mip_filter(DWORD mip_filter, UINT* skip) {
  *skip = 0;
  // Must be tested before the bits are taken apart: the default has all bits set and would read as
  // a request to skip many levels.
  if (mip_filter == D3DX_DEFAULT) return D3DX_FILTER_BOX;
  *skip = (mip_filter >> D3DX_SKIP_DDS_MIP_LEVELS_SHIFT) & D3DX_SKIP_DDS_MIP_LEVELS_MASK;
  // Removes the skip count so that the rest can be used and validated as an ordinary filter.
  mip_filter &= ~(D3DX_SKIP_DDS_MIP_LEVELS_MASK << D3DX_SKIP_DDS_MIP_LEVELS_SHIFT);
  // "No filter" still has to give the smaller levels some pixels.
  if ((mip_filter & 0xFF) == D3DX_FILTER_NONE) mip_filter = (mip_filter & ~0xFFu) | D3DX_FILTER_POINT;
  return mip_filter;
}

// Looks only at the filter type in the low byte, which must lie between D3DX_FILTER_NONE and
// D3DX_FILTER_BOX; 0 is invalid. The flags above it are not examined.
bool valid_filter(DWORD filter) {
  if (filter == D3DX_DEFAULT) return true;
  const DWORD type = filter & 0xFF;
  return type >= D3DX_FILTER_NONE && type <= D3DX_FILTER_BOX;
}

// Three of the special values mean the file's size, while D3DX_DEFAULT rounds it up to a power of
// two, so 300 becomes 512. Other values are taken literally.
UINT resolve_size(UINT requested, UINT from_file) {
  if (requested == 0 || requested == D3DX_DEFAULT_NONPOW2 || requested == D3DX_FROM_FILE) return from_file;
  if (requested == D3DX_DEFAULT) return next_power_of_two(from_file);
  return requested;
}

// ---- Saving ----

HRESULT to_buffer(const std::vector<uint8_t>& bytes, ID3DXBuffer** buffer) {
  HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(bytes.size()), buffer);
  if (FAILED(hr)) return hr;
  // An empty vector may have a null data pointer, which memcpy must not be given.
  if (!bytes.empty()) std::memcpy((*buffer)->GetBufferPointer(), bytes.data(), bytes.size());
  return S_OK;
}

// The pixels of `rect` of a surface as stored in a DDS file: the surface's
// own bytes, or ARGB when the header cannot name its format.
HRESULT append_dds_pixels(const pixel_box_t& box, const RECT& rect, D3DFORMAT file_format,
                          std::vector<uint8_t>* out) {
  const UINT w = static_cast<UINT>(rect.right - rect.left), h = static_cast<UINT>(rect.bottom - rect.top);
  // The pixels are appended behind what is already there, so the header or earlier levels are
  // preserved.
  const size_t start = out->size();
  out->resize(start + platform::d3dx9::SurfaceBytes(file_format, w, h));
  // The data pointer is taken after the resize, which may have moved the vector's memory.
  mutable_box_t target = {file_format, w, h, platform::d3dx9::RowBytes(file_format, w), out->data() + start};
  return platform::d3dx9::CopyPixels(box, rect, target, whole(w, h), D3DX_FILTER_NONE, 0);
}

// Finds out by writing a trial header for a 1x1 image. A format the header can't express is saved
// as A8R8G8B8 instead.
D3DFORMAT dds_format_for(D3DFORMAT format) {
  std::vector<uint8_t> probe;
  return platform::d3dx9::WriteDdsHeader(format, 1, 1, 1, false, &probe) ? format : D3DFMT_A8R8G8B8;
}

// Saves one surface, or a rectangle of it. DDS keeps the surface's own format where possible,
// while the other file formats are encoded from ARGB pixels.
HRESULT encode_surface(D3DXIMAGE_FILEFORMAT file_format, IDirect3DSurface9* surface,
                       const PALETTEENTRY* palette, const RECT* source_rect, std::vector<uint8_t>* out) {
  if (!surface) return D3DERR_INVALIDCALL;
  surface_pixels_t pixels;
  HRESULT hr = pixels.open(surface, false);
  if (FAILED(hr)) return hr;
  const D3DSURFACE_DESC& desc = pixels.desc();
  const RECT rect = source_rect ? *source_rect : whole(desc.Width, desc.Height);
  // Checked before the sizes are computed, since a reversed rectangle would turn into huge
  // unsigned values.
  if (!platform::d3dx9::RectInside(rect, desc.Width, desc.Height)) return D3DERR_INVALIDCALL;
  const pixel_box_t box = pixels.box(palette);
  const UINT w = static_cast<UINT>(rect.right - rect.left), h = static_cast<UINT>(rect.bottom - rect.top);
  if (file_format == D3DXIFF_DDS) {
    const D3DFORMAT format = dds_format_for(desc.Format);
    if (!platform::d3dx9::WriteDdsHeader(format, w, h, 1, false, out)) return E_NOTIMPL;
    return append_dds_pixels(box, rect, format, out);
  }
  std::vector<uint32_t> argb;
  if (!platform::d3dx9::ReadArgb(box, rect, &argb)) return E_NOTIMPL;
  const pixel_format_t* info = platform::d3dx9::FindPixelFormat(desc.Format);
  // Tells the encoder whether the surface's format has alpha at all; ARGB pixels alone don't show
  // that.
  if (!platform::d3dx9::EncodeImage(file_format, argb.data(), w, h, info && info->alpha, out))
    return E_NOTIMPL;
  return S_OK;
}

// The surface of one level (and face) of a 2-D or cube texture.
HRESULT texture_surface(IDirect3DBaseTexture9* texture, UINT face, UINT level, IDirect3DSurface9** surface) {
  // The surface comes back with a reference that the caller releases. Volume textures match
  // neither cast and are refused.
  if (texture->GetType() == D3DRTYPE_CUBETEXTURE) {
    auto* cube = dynamic_cast<IDirect3DCubeTexture9*>(texture);
    if (!cube) return D3DERR_INVALIDCALL;
    return cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, surface);
  }
  auto* flat = dynamic_cast<IDirect3DTexture9*>(texture);
  // A 2-D texture has just one face, number 0.
  if (!flat || face != 0) return D3DERR_INVALIDCALL;
  return flat->GetSurfaceLevel(level, surface);
}

// DDS receives each level of each face, the other file formats only the top level of the first
// face.
HRESULT encode_texture(D3DXIMAGE_FILEFORMAT file_format, IDirect3DBaseTexture9* texture,
                       const PALETTEENTRY* palette, std::vector<uint8_t>* out) {
  if (!texture) return D3DERR_INVALIDCALL;
  const bool cube = texture->GetType() == D3DRTYPE_CUBETEXTURE;
  com_ref_t<IDirect3DSurface9> top;
  HRESULT hr = texture_surface(texture, 0, 0, top.out());
  if (FAILED(hr)) return hr;
  if (file_format != D3DXIFF_DDS) return encode_surface(file_format, top.get(), palette, nullptr, out);
  D3DSURFACE_DESC desc;
  hr = top->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  const UINT levels = texture->GetLevelCount();
  const D3DFORMAT format = dds_format_for(desc.Format);
  // The header states the level count and whether this is a cube, so the loops below have to
  // append exactly that many images.
  if (!platform::d3dx9::WriteDdsHeader(format, desc.Width, desc.Height, levels, cube, out)) return E_NOTIMPL;
  // DDS stores a face with all its levels before the next face begins, which is why the face loop
  // is the outer one.
  for (UINT face = 0; face < (cube ? 6u : 1u); ++face) {
    for (UINT level = 0; level < levels; ++level) {
      com_ref_t<IDirect3DSurface9> surface;
      hr = texture_surface(texture, face, level, surface.out());
      if (FAILED(hr)) return hr;
      // Declared inside the loop so that each surface is unlocked before the next one is opened.
      surface_pixels_t pixels;
      hr = pixels.open(surface.get(), false);
      if (FAILED(hr)) return hr;
      hr = append_dds_pixels(pixels.box(palette), whole(pixels.desc().Width, pixels.desc().Height), format,
                             out);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

}  // namespace

// ---- Image information ----

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
  // The info pointer may be null, which turns the call into a mere test of the data. On failure
  // the caller's structure isn't touched.
  if (!data || size == 0) return D3DERR_INVALIDCALL;
  D3DXIMAGE_INFO result;
  const char* error = "image data is damaged";
  if (!platform::d3dx9::ReadImageInfo(data, size, &result, &error)) {
    return log_failure("D3DXGetImageInfoFromFileInMemory", D3DXERR_INVALIDDATA, error);
  }
  if (info) *info = result;
  return S_OK;
}

// The file's bytes live only for the duration of the call. If the vector is empty, the size check
// in the in-memory version refuses it.
HRESULT D3DXGetImageInfoFromFileA(const char* path, D3DXIMAGE_INFO* info) {
  std::vector<uint8_t> bytes;
  HRESULT hr = platform::d3dx9::ReadWholeFile("D3DXGetImageInfoFromFile", path, &bytes);
  if (FAILED(hr)) return hr;
  return D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), info);
}

HRESULT D3DXGetImageInfoFromFileW(const wchar_t* path, D3DXIMAGE_INFO* info) {
  std::vector<uint8_t> bytes;
  HRESULT hr = platform::d3dx9::ReadWholeFile("D3DXGetImageInfoFromFile", path, &bytes);
  if (FAILED(hr)) return hr;
  return D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), info);
}

// ---- Textures ----

HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* levels,
                                     DWORD usage, D3DFORMAT* format, D3DPOOL) {
  return check_requirements(device, width, height, levels, usage, format, D3DRTYPE_TEXTURE);
}

// Passes the edge as both width and height, so a default edge ends up as 256 and not as two
// unrelated sizes. Only the size is returned, since the check keeps both sides of a cube equal.
HRESULT D3DXCheckCubeTextureRequirements(IDirect3DDevice9* device, UINT* size, UINT* levels, DWORD usage,
                                         D3DFORMAT* format, D3DPOOL) {
  UINT height = size ? *size : D3DX_DEFAULT;
  return check_requirements(device, size, &height, levels, usage, format, D3DRTYPE_CUBETEXTURE);
}

// The check rewrites the local copies of the arguments, so the texture may differ from the request
// in size, level count and format without the call failing.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  HRESULT hr = D3DXCheckTextureRequirements(device, &width, &height, &levels, usage, &format, pool);
  if (FAILED(hr)) return hr;
  return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
}

// As with D3DXCreateTexture, the adjusted local values are what the device gets. The caller can
// read the actual ones from the finished texture.
HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, UINT size, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DCubeTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  HRESULT hr = D3DXCheckCubeTextureRequirements(device, &size, &levels, usage, &format, pool);
  if (FAILED(hr)) return hr;
  return device->CreateCubeTexture(size, levels, usage, format, pool, texture, nullptr);
}

// Decodes the image, settles size, levels and format, creates the texture and fills it. The
// palette argument is not used. The texture and the image info are handed over only after
// everything has succeeded.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mip_levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mip_filter, D3DCOLOR color_key,
                                            D3DXIMAGE_INFO* source_info, PALETTEENTRY*,
                                            IDirect3DTexture9** texture) {
  constexpr const char* kFunction = "D3DXCreateTextureFromFileInMemoryEx";
  if (!device || !data || size == 0 || !texture || !valid_filter(filter)) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  decoded_image_t image;
  HRESULT hr = decode(kFunction, data, size, &image);
  if (FAILED(hr)) return hr;
  const D3DXIMAGE_INFO& info = image.info;
  fill_t fill = {filter, 0, color_key, 0};
  fill.mip_filter = resolve_mip_filter(mip_filter, &fill.skip);
  // Can't be checked along with the other filter at the top, because the skip count first has to
  // be removed from the value.
  if (!valid_filter(fill.mip_filter)) return D3DERR_INVALIDCALL;
  // Keeps at least the smallest file level: a skip of 5 with 3 levels becomes 2.
  if (fill.skip >= info.MipLevels) fill.skip = info.MipLevels - 1;
  const uint32_t face = image.first_face();
  // The file level that becomes level 0 of the texture. The default sizes come from it, so a
  // 1024-wide file with a skip of 1 yields 512.
  const pixel_box_t* top = image.surface(face, fill.skip);
  UINT w = resolve_size(width, top->width), h = resolve_size(height, top->height);
  // The count from the file excludes the skipped levels. Values of 0 or the default are turned
  // into a full chain by the requirements check.
  UINT levels = mip_levels == D3DX_FROM_FILE ? info.MipLevels - fill.skip : mip_levels;
  // The file's format is only a wish at this point; the check may replace it, and load_box
  // converts the pixels.
  D3DFORMAT f = is_default_format(format) ? info.Format : format;
  hr = D3DXCheckTextureRequirements(device, &w, &h, &levels, usage, &f, pool);
  if (FAILED(hr)) return hr;
  // Holds the texture while it is being filled, so a failure on any level releases it.
  com_ref_t<IDirect3DTexture9> result;
  hr = device->CreateTexture(w, h, levels, usage, f, pool, result.out(), nullptr);
  if (FAILED(hr)) return hr;
  IDirect3DTexture9* target = result.get();
  hr = fill_face([target](UINT level, IDirect3DSurface9** s) { return target->GetSurfaceLevel(level, s); },
                 levels, w, h, image, face, fill);
  if (FAILED(hr)) return hr;
  if (source_info) *source_info = info;
  *texture = result.detach();
  return S_OK;
}

// The defaults give a managed texture in the file's format, with sides rounded up to powers of
// two, a full mip chain and no colour key.
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture) {
  return D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             nullptr, nullptr, texture);
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* path, UINT width, UINT height,
                                     UINT mip_levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     DWORD filter, DWORD mip_filter, D3DCOLOR color_key,
                                     D3DXIMAGE_INFO* source_info, PALETTEENTRY* palette,
                                     IDirect3DTexture9** texture) {
  // A failed read returns before the in-memory version could clear the pointer, so it happens here
  // too.
  if (texture) *texture = nullptr;
  std::vector<uint8_t> bytes;
  HRESULT hr = platform::d3dx9::ReadWholeFile("D3DXCreateTextureFromFileEx", path, &bytes);
  if (FAILED(hr)) return hr;
  return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), width,
                                             height, mip_levels, usage, format, pool, filter, mip_filter,
                                             color_key, source_info, palette, texture);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* path, IDirect3DTexture9** texture) {
  if (texture) *texture = nullptr;
  std::vector<uint8_t> bytes;
  HRESULT hr = platform::d3dx9::ReadWholeFile("D3DXCreateTextureFromFile", path, &bytes);
  if (FAILED(hr)) return hr;
  // The bytes are needed only until this call returns, as decoding and filling both happen inside
  // it.
  return D3DXCreateTextureFromFileInMemory(device, bytes.data(), static_cast<UINT>(bytes.size()), texture);
}

HRESULT D3DXCreateTextureFromFileW(IDirect3DDevice9* device, const wchar_t* path,
                                   IDirect3DTexture9** texture) {
  if (texture) *texture = nullptr;
  std::vector<uint8_t> bytes;
  HRESULT hr = platform::d3dx9::ReadWholeFile("D3DXCreateTextureFromFile", path, &bytes);
  if (FAILED(hr)) return hr;
  return D3DXCreateTextureFromFileInMemory(device, bytes.data(), static_cast<UINT>(bytes.size()), texture);
}

// Follows the same steps as the 2-D version, then fills the six faces one after another. A file
// that holds a cube supplies its own faces; any other image is repeated on all six.
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT data_size,
                                                UINT size, UINT mip_levels, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, DWORD filter, DWORD mip_filter,
                                                D3DCOLOR color_key, D3DXIMAGE_INFO* source_info,
                                                PALETTEENTRY*, IDirect3DCubeTexture9** texture) {
  constexpr const char* kFunction = "D3DXCreateCubeTextureFromFileInMemoryEx";
  if (!device || !data || data_size == 0 || !texture || !valid_filter(filter)) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  decoded_image_t image;
  HRESULT hr = decode(kFunction, data, data_size, &image);
  if (FAILED(hr)) return hr;
  const D3DXIMAGE_INFO& info = image.info;
  fill_t fill = {filter, 0, color_key, 0};
  fill.mip_filter = resolve_mip_filter(mip_filter, &fill.skip);
  if (!valid_filter(fill.mip_filter)) return D3DERR_INVALIDCALL;
  // At least the last file level remains in use.
  if (fill.skip >= info.MipLevels) fill.skip = info.MipLevels - 1;
  const pixel_box_t* top = image.surface(image.first_face(), fill.skip);
  // A cube face is square, so the longer side of the image sets the edge and an oblong image is
  // stretched to fit.
  UINT edge = resolve_size(size, std::max(top->width, top->height));
  UINT levels = mip_levels == D3DX_FROM_FILE ? info.MipLevels - fill.skip : mip_levels;
  D3DFORMAT f = is_default_format(format) ? info.Format : format;
  hr = D3DXCheckCubeTextureRequirements(device, &edge, &levels, usage, &f, pool);
  if (FAILED(hr)) return hr;
  com_ref_t<IDirect3DCubeTexture9> result;
  hr = device->CreateCubeTexture(edge, levels, usage, f, pool, result.out(), nullptr);
  if (FAILED(hr)) return hr;
  const bool cube_file = info.ResourceType == D3DRTYPE_CUBETEXTURE;
  for (uint32_t face = 0; face < 6; ++face) {
    // Cube files are read face by face; otherwise the single image at face 0 is the source each
    // time.
    const uint32_t source_face = cube_file ? face : 0;
    if (cube_file && !(image.face_mask & (1u << face))) continue;  // faces the file leaves out stay empty
    IDirect3DCubeTexture9* target = result.get();
    // Gives fill_face access to the levels of the current face, so the same code serves both 2-D
    // and cube textures.
    auto surface_of = [target, face](UINT level, IDirect3DSurface9** s) {
      return target->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, s);
    };
    hr = fill_face(surface_of, levels, edge, edge, image, source_face, fill);
    if (FAILED(hr)) return hr;
  }
  if (source_info) *source_info = info;
  *texture = result.detach();
  return S_OK;
}

// The same defaults as for 2-D textures: managed pool, the file's format, an edge rounded up to a
// power of two and a full mip chain.
HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT data_size,
                                              IDirect3DCubeTexture9** texture) {
  return D3DXCreateCubeTextureFromFileInMemoryEx(device, data, data_size, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                 D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                 0, nullptr, nullptr, texture);
}

// Regenerates the levels below source_level, each from the one above it, separately for each face.
// The source level is only read. If it is the last level, nothing is written and the call
// succeeds.
HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* texture, const PALETTEENTRY* palette, UINT source_level,
                          DWORD filter) {
  if (!texture) return D3DERR_INVALIDCALL;
  if (source_level == D3DX_DEFAULT) source_level = 0;
  // The scaler is given a concrete filter, so the default is resolved before the check.
  if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_BOX;
  if (!valid_filter(filter)) return D3DERR_INVALIDCALL;
  const UINT levels = texture->GetLevelCount();
  if (source_level >= levels) return D3DERR_INVALIDCALL;
  const UINT faces = texture->GetType() == D3DRTYPE_CUBETEXTURE ? 6 : 1;
  for (UINT face = 0; face < faces; ++face) {
    std::vector<uint32_t> above;
    UINT above_w, above_h;
    {
      // This block limits the lock: the source surface is unlocked and released before the smaller
      // levels are opened.
      com_ref_t<IDirect3DSurface9> surface;
      HRESULT hr = texture_surface(texture, face, source_level, surface.out());
      if (FAILED(hr)) return hr;
      surface_pixels_t pixels;
      hr = pixels.open(surface.get(), false);
      if (FAILED(hr)) return hr;
      above_w = pixels.desc().Width;
      above_h = pixels.desc().Height;
      if (!platform::d3dx9::ReadArgb(pixels.box(palette), whole(above_w, above_h), &above)) return E_NOTIMPL;
    }
    for (UINT level = source_level + 1; level < levels; ++level) {
      com_ref_t<IDirect3DSurface9> surface;
      HRESULT hr = texture_surface(texture, face, level, surface.out());
      if (FAILED(hr)) return hr;
      D3DSURFACE_DESC desc;
      hr = surface->GetDesc(&desc);
      if (FAILED(hr)) return hr;
      // The size is taken from the level itself, and the scaler bridges whatever difference there
      // is to the level above.
      std::vector<uint32_t> next(static_cast<size_t>(desc.Width) * desc.Height);
      platform::d3dx9::ScaleArgb(above.data(), above_w, above_h, next.data(), desc.Width, desc.Height,
                                 filter);
      hr = load_box(surface.get(), nullptr, argb_box(next, desc.Width, desc.Height), nullptr,
                    D3DX_FILTER_NONE, 0);
      if (FAILED(hr)) return hr;
      // Carries the unconverted ARGB pixels on as the next source, together with their size, so
      // rounding in the texture's format doesn't accumulate.
      above.swap(next);
      above_w = desc.Width;
      above_h = desc.Height;
    }
  }
  return S_OK;
}

// ---- Surfaces ----

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* destination, const PALETTEENTRY*,
                                        const RECT* destination_rect, const void* data, UINT size,
                                        const RECT* source_rect, DWORD filter, D3DCOLOR color_key,
                                        D3DXIMAGE_INFO* source_info) {
  if (!destination || !data || size == 0 || !valid_filter(filter)) return D3DERR_INVALIDCALL;
  decoded_image_t image;
  HRESULT hr = decode("D3DXLoadSurfaceFromFileInMemory", data, size, &image);
  if (FAILED(hr)) return hr;
  // Uses the top level of the first face only, whatever else the file contains.
  hr = load_box(destination, destination_rect, *image.surface(image.first_face(), 0), source_rect, filter,
                color_key);
  if (FAILED(hr)) return hr;
  // Filled in last, so a failed load leaves the caller's structure alone.
  if (source_info) *source_info = image.info;
  return S_OK;
}

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destination, const PALETTEENTRY*,
                                  const RECT* destination_rect, const void* source, D3DFORMAT source_format,
                                  UINT source_pitch, const PALETTEENTRY* source_palette,
                                  const RECT* source_rect, DWORD filter, D3DCOLOR color_key) {
  // The source rectangle is required: it gives the memory's extent.
  if (!destination || !source || !source_rect || !valid_filter(filter)) return D3DERR_INVALIDCALL;
  // Right and bottom become unsigned sizes below, so they have to be positive.
  if (!platform::d3dx9::FindPixelFormat(source_format) || source_rect->right <= 0 ||
      source_rect->bottom <= 0) {
    return D3DERR_INVALIDCALL;
  }
  // The source pointer refers to pixel (0,0) of the image, not to the rectangle's corner. A
  // rectangle from (8,8) to (24,24) therefore describes memory of 24x24 pixels, of which the lower
  // right 16x16 are used.
  const pixel_box_t box = {
      source_format, static_cast<uint32_t>(source_rect->right), static_cast<uint32_t>(source_rect->bottom),
      source_pitch,  static_cast<const uint8_t*>(source),       source_palette};
  return load_box(destination, destination_rect, box, source_rect, filter, color_key);
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destination, const PALETTEENTRY*,
                                   const RECT* destination_rect, IDirect3DSurface9* source,
                                   const PALETTEENTRY* source_palette, const RECT* source_rect, DWORD filter,
                                   D3DCOLOR color_key) {
  if (!destination || !source || !valid_filter(filter)) return D3DERR_INVALIDCALL;
  // The source's pixels are copied out first: the two may be one surface,
  // and a surface is locked once at a time.
  std::vector<uint8_t> copy;
  // Declared outside the block because it outlives the lock; by then it points to the copy.
  pixel_box_t box;
  {
    surface_pixels_t pixels;
    HRESULT hr = pixels.open(source, false);
    if (FAILED(hr)) return hr;
    box = pixels.box(source_palette);
    // Both helpers need the format, because compressed surfaces are stored as rows of blocks, not
    // rows of pixels.
    const size_t row_bytes = platform::d3dx9::RowBytes(box.format, box.width);
    const uint32_t rows = platform::d3dx9::RowCount(box.format, box.height);
    copy.resize(row_bytes * rows);
    // Goes row by row, since the locked surface may have padding at the end of each row.
    for (uint32_t y = 0; y < rows; ++y)
      std::memcpy(copy.data() + y * row_bytes, box.bits + y * box.pitch, row_bytes);
    // The lock ends with this block, so the box is redirected to the copy, whose rows are packed
    // without padding. Format, size and palette remain valid.
    box.bits = copy.data();
    box.pitch = row_bytes;
  }
  return load_box(destination, destination_rect, box, source_rect, filter, color_key);
}

// ---- Saving ----

HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DSurface9* surface, const PALETTEENTRY* palette,
                                      const RECT* source_rect) {
  // The buffer pointer is cleared before encoding begins, so it is null if encoding fails.
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  std::vector<uint8_t> bytes;
  HRESULT hr = encode_surface(format, surface, palette, source_rect, &bytes);
  if (FAILED(hr)) return hr;
  return to_buffer(bytes, buffer);
}

HRESULT D3DXSaveSurfaceToFileA(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const PALETTEENTRY* palette, const RECT* source_rect) {
  std::vector<uint8_t> bytes;
  // Encoding finishes in memory before the file is written, so a surface that can't be encoded
  // leaves the file alone.
  HRESULT hr = encode_surface(format, surface, palette, source_rect, &bytes);
  if (FAILED(hr)) return hr;
  return platform::d3dx9::WriteWholeFile("D3DXSaveSurfaceToFile", path, bytes.data(), bytes.size());
}

HRESULT D3DXSaveSurfaceToFileW(const wchar_t* path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const PALETTEENTRY* palette, const RECT* source_rect) {
  std::vector<uint8_t> bytes;
  HRESULT hr = encode_surface(format, surface, palette, source_rect, &bytes);
  if (FAILED(hr)) return hr;
  return platform::d3dx9::WriteWholeFile("D3DXSaveSurfaceToFile", path, bytes.data(), bytes.size());
}

// Re-encodes an image file held in memory as a bitmap. Formats whose content a bitmap can't
// represent are refused.
HRESULT D3DXSavePictureToBitmapInMemory(ID3DXBuffer** buffer, const void* data, UINT size,
                                        D3DXIMAGE_INFO* source_info) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (!data || size == 0) return D3DERR_INVALIDCALL;
  decoded_image_t image;
  const char* error = nullptr;
  // Unlike the loading functions, this one returns the failure without reporting the decoder's
  // message.
  if (!platform::d3dx9::DecodeImage(data, size, &image, &error)) return D3DXERR_INVALIDDATA;
  const D3DXIMAGE_INFO& info = image.info;
  // Set before the format is judged, so the caller also learns what the image was when
  // D3DERR_NOTAVAILABLE comes back.
  if (source_info) *source_info = info;
  // Excludes DDS and the floating-point file formats, as well as images that aren't plain 2-D
  // textures.
  if (info.ImageFileFormat == D3DXIFF_DDS || info.ImageFileFormat == D3DXIFF_HDR ||
      info.ImageFileFormat == D3DXIFF_PFM || info.ResourceType != D3DRTYPE_TEXTURE)
    return D3DERR_NOTAVAILABLE;
  const pixel_box_t* box = image.surface(0, 0);
  if (!box) return D3DXERR_INVALIDDATA;
  std::vector<uint32_t> argb;
  if (!platform::d3dx9::ReadArgb(*box, whole(box->width, box->height), &argb)) return E_NOTIMPL;
  const pixel_format_t* stored = platform::d3dx9::FindPixelFormat(info.Format);
  // Only an RGB format known to lack alpha gets the ordinary bitmap. Everything else, including
  // luminance, palette and unknown formats, is written with the alpha variant.
  const bool opaque_rgb = stored && stored->kind == platform::d3dx9::format_kind_t::rgb && !stored->alpha;
  std::vector<uint8_t> bmp;
  const bool encoded =
      opaque_rgb
          ? platform::d3dx9::EncodeImage(D3DXIFF_BMP, argb.data(), box->width, box->height, false, &bmp)
          : platform::d3dx9::EncodeAlphaBitmap(argb.data(), box->width, box->height, &bmp);
  if (!encoded) return E_NOTIMPL;
  return to_buffer(bmp, buffer);
}

// For file formats other than DDS the buffer holds just the top level, as encode_texture decides.
HRESULT D3DXSaveTextureToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DBaseTexture9* texture, const PALETTEENTRY* palette) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  std::vector<uint8_t> bytes;
  HRESULT hr = encode_texture(format, texture, palette, &bytes);
  if (FAILED(hr)) return hr;
  return to_buffer(bytes, buffer);
}

HRESULT D3DXSaveTextureToFileA(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* texture,
                               const PALETTEENTRY* palette) {
  std::vector<uint8_t> bytes;
  // The complete file is assembled in memory first; with DDS that means all faces and levels at
  // once.
  HRESULT hr = encode_texture(format, texture, palette, &bytes);
  if (FAILED(hr)) return hr;
  return platform::d3dx9::WriteWholeFile("D3DXSaveTextureToFile", path, bytes.data(), bytes.size());
}

HRESULT D3DXSaveTextureToFileW(const wchar_t* path, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DBaseTexture9* texture, const PALETTEENTRY* palette) {
  std::vector<uint8_t> bytes;
  // Shares the encoding with the narrow-path version and differs only in the type of the path.
  HRESULT hr = encode_texture(format, texture, palette, &bytes);
  if (FAILED(hr)) return hr;
  return platform::d3dx9::WriteWholeFile("D3DXSaveTextureToFile", path, bytes.data(), bytes.size());
}
