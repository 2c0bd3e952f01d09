/*
 * Parses DDS files held in memory into a format, dimensions and a list of surfaces, and builds the
 * 128-byte header for writing one. ReadDds first runs ReadDdsHeader, which validates the header
 * and fills a dds_info_t, then walks the pixel data that follows, face by face and level by level.
 * Reading and writing share the two format tables, so a format found in either table maps to the
 * same header fields in both directions. Surfaces point into the caller's buffer, so that buffer
 * must outlive the dds_image_t.
 */
#include "platform/d3dx9/backend/dds_reader.h"

#include <cstring>

#include "platform/d3dx9/backend/pixel_format.h"

namespace platform::d3dx9 {
namespace {

constexpr uint32_t kMagic = MAKEFOURCC('D', 'D', 'S', ' ');
constexpr size_t kHeaderBytes = 4 + 124;  // magic and header

// Header flags.
constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSD_PITCH = 0x8;
constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDSD_LINEARSIZE = 0x80000;
constexpr uint32_t DDSD_DEPTH = 0x800000;
// Pixel format flags.
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_PALETTEINDEXED8 = 0x20;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDPF_BUMPDUDV = 0x80000;
// Capabilities.
constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr uint32_t DDSCAPS_MIPMAP = 0x400000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDSCAPS2_CUBEMAP_ALLFACES = 0xFC00;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;

// Assembling single bytes gives little-endian values on any host and needs no alignment. The casts
// come before the shifts so that a high p[3] is not shifted into the sign bit of an int.
uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Writes in place without growing the vector, so offset + 4 must already lie within its size.
void put32(std::vector<uint8_t>* out, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The masks of the uncompressed formats a header can name: bit count, flags
// that matter (RGB, luminance, alpha, bump) and the four masks.
struct mask_format_t {
  D3DFORMAT format;
  // The DDPF_ALPHAPIXELS bit is written to headers but masked off when a header is matched; there
  // the alpha mask decides.
  uint32_t flags;
  uint32_t bits;
  // Luminance formats keep their mask in r, and bump formats use r, g, b and a for their channels
  // in order.
  uint32_t r, g, b, a;
};

constexpr mask_format_t kMaskFormats[] = {
    {D3DFMT_A8R8G8B8, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {D3DFMT_X8R8G8B8, DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_A8B8G8R8, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {D3DFMT_X8B8G8R8, DDPF_RGB, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {D3DFMT_A2R10G10B10, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
    {D3DFMT_A2B10G10R10, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
    {D3DFMT_G16R16, DDPF_RGB, 32, 0xFFFF, 0xFFFF0000, 0, 0},
    {D3DFMT_R8G8B8, DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_R5G6B5, DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0},
    {D3DFMT_A1R5G5B5, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {D3DFMT_X1R5G5B5, DDPF_RGB, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {D3DFMT_A4R4G4B4, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {D3DFMT_X4R4G4B4, DDPF_RGB, 16, 0xF00, 0xF0, 0xF, 0},
    {D3DFMT_A8R3G3B2, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xE0, 0x1C, 0x3, 0xFF00},
    {D3DFMT_R3G3B2, DDPF_RGB, 8, 0xE0, 0x1C, 0x3, 0},
    {D3DFMT_L8, DDPF_LUMINANCE, 8, 0xFF, 0, 0, 0},
    {D3DFMT_L16, DDPF_LUMINANCE, 16, 0xFFFF, 0, 0, 0},
    {D3DFMT_A8L8, DDPF_LUMINANCE | DDPF_ALPHAPIXELS, 16, 0xFF, 0, 0, 0xFF00},
    {D3DFMT_A4L4, DDPF_LUMINANCE | DDPF_ALPHAPIXELS, 8, 0xF, 0, 0, 0xF0},
    {D3DFMT_A8, DDPF_ALPHA, 8, 0, 0, 0, 0xFF},
    {D3DFMT_V8U8, DDPF_BUMPDUDV, 16, 0xFF, 0xFF00, 0, 0},
    {D3DFMT_Q8W8V8U8, DDPF_BUMPDUDV, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {D3DFMT_V16U16, DDPF_BUMPDUDV, 32, 0xFFFF, 0xFFFF0000, 0, 0},
};

// Formats stored by their code in the four-character field.
constexpr D3DFORMAT kFourccFormats[] = {
    D3DFMT_DXT1,         D3DFMT_DXT2,          D3DFMT_DXT3,         D3DFMT_DXT4,          D3DFMT_DXT5,
    D3DFMT_A16B16G16R16, D3DFMT_R16F,          D3DFMT_G16R16F,      D3DFMT_A16B16G16R16F, D3DFMT_R32F,
    D3DFMT_G32R32F,      D3DFMT_A32B32G32R32F, D3DFMT_Q16W16V16U16, D3DFMT_CxV8U8,
};

// Takes the 32-byte pixel format block. A four-character code wins over everything else, then the
// palette flag, then an exact match of family, bit count and masks.
D3DFORMAT format_from_header(const uint8_t* pf) {
  const uint32_t flags = read32(pf + 4);
  if (flags & DDPF_FOURCC) {
    const uint32_t fourcc = read32(pf + 8);
    for (D3DFORMAT f : kFourccFormats)
      if (f == fourcc) return f;
    return D3DFMT_UNKNOWN;
  }
  const uint32_t bits = read32(pf + 12);
  if (flags & DDPF_PALETTEINDEXED8) return bits == 8 ? D3DFMT_P8 : D3DFMT_UNKNOWN;
  const uint32_t r = read32(pf + 16), g = read32(pf + 20), b = read32(pf + 24), raw_a = read32(pf + 28);
  // DDPF_ALPHAPIXELS stays out of the family. A 32-bit RGB header with that flag but a zero alpha
  // mask therefore still matches X8R8G8B8.
  const uint32_t family = flags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA | DDPF_BUMPDUDV);
  // The alpha mask counts only when a flag says there is alpha; bump formats
  // keep their fourth channel there without a flag.
  const uint32_t a = family == DDPF_BUMPDUDV || (flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) ? raw_a : 0;
  for (const mask_format_t& m : kMaskFormats) {
    if (family != (m.flags & ~DDPF_ALPHAPIXELS) || bits != m.bits) continue;
    if (r == m.r && g == m.g && b == m.b && a == m.a) return m.format;
  }
  return D3DFMT_UNKNOWN;
}

// Counts the levels down to 1x1, driven by the larger side: 256x64 halves eight times and gives 9.
uint32_t full_chain(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  for (uint32_t size = width > height ? width : height; size > 1; size >>= 1) ++levels;
  return levels;
}

}  // namespace

// Returns nullptr for a face or level the file did not store. The pointer refers into surfaces and
// holds only while that list is unchanged.
const dds_surface_t* dds_image_t::find(uint32_t face, uint32_t level) const {
  for (const dds_surface_t& s : surfaces)
    if (s.face == face && s.level == level) return &s;
  return nullptr;
}

bool IsDds(const void* data, size_t size) {
  return data && size >= 4 && read32(static_cast<const uint8_t*>(data)) == kMagic;
}

// Writes *info only on success, so a failed call leaves the caller's value alone. The error
// pointer may be null, and reasons are string literals that need no freeing.
bool ReadDdsHeader(const void* data, size_t size, dds_info_t* info, const char** error) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  auto fail = [&](const char* reason) {
    if (error) *error = reason;
    return false;
  };
  if (!IsDds(data, size)) return fail("not a DDS file");
  if (size < kHeaderBytes) return fail("DDS header is truncated");
  const uint8_t* h = bytes + 4;
  if (read32(h) != 124) return fail("DDS header has a wrong size");
  const uint32_t flags = read32(h + 4);
  const uint32_t height = read32(h + 8), width = read32(h + 12);
  const uint32_t caps2 = read32(h + 108);
  const uint8_t* pf = h + 72;
  // A depth of 0 or 1 still passes as a flat image unless the volume capability is set.
  if (caps2 & DDSCAPS2_VOLUME || (flags & DDSD_DEPTH && read32(h + 20) > 1)) {
    return fail("DDS volume textures are not supported");
  }
  // This code announces a further header before the pixels, which would shift all the offsets used
  // here.
  if (read32(pf + 4) & DDPF_FOURCC && read32(pf + 8) == MAKEFOURCC('D', 'X', '1', '0')) {
    return fail("DDS extended header is not supported");
  }
  if (width == 0 || height == 0) return fail("DDS image has no pixels");
  if (width > kMaxImageDimension || height > kMaxImageDimension) return fail("DDS image is too large");
  const D3DFORMAT format = format_from_header(pf);
  // FindPixelFormat must know the format too, since ReadDds sizes its surfaces from it.
  if (format == D3DFMT_UNKNOWN || !FindPixelFormat(format)) return fail("DDS pixel format is not supported");
  dds_info_t result;
  result.format = format;
  result.width = width;
  result.height = height;
  const uint32_t chain = full_chain(width, height);
  const uint32_t count = read32(h + 24);
  // A missing or zero count means one level, and a larger one is cut to the full chain: 16x16
  // claiming 10 levels gets 5. The cut also keeps the level shifts in ReadDds below 32.
  result.mip_levels = (flags & DDSD_MIPMAPCOUNT) && count > 0 ? (count < chain ? count : chain) : 1;
  if (caps2 & DDSCAPS2_CUBEMAP) {
    if (width != height) return fail("DDS cube map faces are not square");
    result.cube = true;
    // Moves the face bits 10 to 15 down to 0 to 5, so 0x0C00 becomes 3, meaning faces 0 and 1.
    result.face_mask = (caps2 & DDSCAPS2_CUBEMAP_ALLFACES) >> 10;
    if (result.face_mask == 0) return fail("DDS cube map stores no face");
  }
  *info = result;
  return true;
}

// A header failure leaves *image untouched, but a later one can leave info, the palette and some
// surfaces filled in, so use the image only after true.
bool ReadDds(const void* data, size_t size, dds_image_t* image, const char** error) {
  dds_info_t info;
  if (!ReadDdsHeader(data, size, &info, error)) return false;
  auto fail = [&](const char* reason) {
    if (error) *error = reason;
    return false;
  };
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t offset = kHeaderBytes;
  image->info = info;
  image->has_palette = false;
  image->surfaces.clear();
  if (info.format == D3DFMT_P8) {
    // The subtraction cannot wrap, because the header check guarantees size >= kHeaderBytes. Each
    // later step keeps offset <= size the same way.
    if (size - offset < 1024) return fail("DDS palette is truncated");
    for (int i = 0; i < 256; ++i) {
      const uint8_t* p = bytes + offset + 4 * i;
      image->palette[i] = {p[0], p[1], p[2], p[3]};
    }
    image->has_palette = true;
    offset += 1024;
  }
  // Pixel data is stored with the whole mip chain of one face before the next face; absent faces
  // take up no space.
  for (uint32_t face = 0; face < 6; ++face) {
    if (!(info.face_mask & (1u << face))) continue;
    for (uint32_t level = 0; level < info.mip_levels; ++level) {
      dds_surface_t s;
      s.face = face;
      s.level = level;
      // Sides stop at 1: an 8x2 image has a level 2 of 2x1, as 2 >> 2 would be 0.
      s.width = info.width >> level ? info.width >> level : 1;
      s.height = info.height >> level ? info.height >> level : 1;
      s.pitch = RowBytes(info.format, s.width);
      const uint64_t bytes_needed = SurfaceBytes(info.format, s.width, s.height);
      // Compared in 64 bits before the cast to size_t, so an oversized surface cannot be truncated
      // into one that fits.
      if (bytes_needed > size - offset) return fail("DDS data ends before its last surface");
      s.bits = bytes + offset;
      offset += static_cast<size_t>(bytes_needed);
      image->surfaces.push_back(s);
    }
  }
  return true;
}

// Produces only the header; the caller appends the pixels in the order ReadDds expects. False for
// a format missing from both tables comes after out has been overwritten.
bool WriteDdsHeader(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t levels, bool cube,
                    std::vector<uint8_t>* out) {
  const pixel_format_t* info = FindPixelFormat(format);
  // Palette formats are refused before out is touched, as no palette is written here.
  if (!info || format == D3DFMT_P8 || format == D3DFMT_A8P8) return false;
  out->assign(kHeaderBytes, 0);
  put32(out, 0, kMagic);
  const size_t h = 4;
  uint32_t flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  uint32_t caps = DDSCAPS_TEXTURE;
  if (levels > 1) {
    flags |= DDSD_MIPMAPCOUNT;
    caps |= DDSCAPS_COMPLEX | DDSCAPS_MIPMAP;
  }
  const bool compressed = info->kind == format_kind_t::compressed;
  flags |= compressed ? DDSD_LINEARSIZE : DDSD_PITCH;
  put32(out, h, 124);
  put32(out, h + 4, flags);
  put32(out, h + 8, height);
  put32(out, h + 12, width);
  // Compressed formats record the byte size of the whole top level, others the bytes of one row,
  // matching the flag set above. ReadDdsHeader ignores this field and computes sizes itself.
  put32(out, h + 16,
        static_cast<uint32_t>(compressed ? SurfaceBytes(format, width, height) : RowBytes(format, width)));
  put32(out, h + 24, levels);
  const size_t pf = h + 72;
  put32(out, pf, 32);
  bool named = false;
  for (const mask_format_t& m : kMaskFormats) {
    if (m.format != format) continue;
    put32(out, pf + 4, m.flags);
    put32(out, pf + 12, m.bits);
    put32(out, pf + 16, m.r);
    put32(out, pf + 20, m.g);
    put32(out, pf + 24, m.b);
    put32(out, pf + 28, m.a);
    named = true;
  }
  for (D3DFORMAT f : kFourccFormats) {
    if (f != format) continue;
    put32(out, pf + 4, DDPF_FOURCC);
    put32(out, pf + 8, static_cast<uint32_t>(format));
    named = true;
  }
  if (!named) return false;
  if (cube) {
    caps |= DDSCAPS_COMPLEX;
    // Cube maps are declared with all six faces, so data for each must follow.
    put32(out, h + 108, DDSCAPS2_CUBEMAP | DDSCAPS2_CUBEMAP_ALLFACES);
  }
  // Written last because both the mip levels and the cube case add bits to caps.
  put32(out, h + 104, caps);
  return true;
}

}  // namespace platform::d3dx9
