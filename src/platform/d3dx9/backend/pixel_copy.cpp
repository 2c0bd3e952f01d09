/*
 * Pixels are moved between rectangles of two surfaces, with conversion of format, size and colour
 * key where needed. CopyPixels checks its input and takes the cheapest route that fits: raw bytes,
 * then row by row through 32-bit ARGB, and finally the whole rectangle in memory. That last route
 * chains ReadArgb, the colour key, scaling and WriteArgb, and it also serves block-compressed
 * formats. ReadArgb and WriteArgb do not check rectangles themselves, so these should have passed
 * RectInside first.
 */
#include "platform/d3dx9/backend/pixel_copy.h"

#include <algorithm>
#include <cstring>

#include "platform/d3dx9/backend/image_scaler.h"
#include "platform/d3dx9/backend/pixel_format.h"

namespace platform::d3dx9 {
namespace {

// Right and bottom are exclusive. A reversed rectangle would wrap to a huge unsigned value here.
uint32_t rect_width(const RECT& r) { return static_cast<uint32_t>(r.right - r.left); }
uint32_t rect_height(const RECT& r) { return static_cast<uint32_t>(r.bottom - r.top); }

void apply_color_key(uint32_t* argb, size_t count, D3DCOLOR key) {
  // A key of 0 means that no key is set. Otherwise all 32 bits must match, alpha included, and a
  // match becomes transparent black.
  if (key == 0) return;
  for (size_t i = 0; i < count; ++i)
    if (argb[i] == key) argb[i] = 0;
}

// Whether a rectangle of a compressed surface covers whole blocks.
bool block_aligned(const RECT& r, uint32_t width, uint32_t height) {
  // Blocks are 4 by 4 pixels, but the last one may stick out past the surface. At a width of 10, a
  // right edge of 8 or 10 is fine, while 6 would cut a block.
  auto edge_ok = [](LONG v, uint32_t size) { return v % 4 == 0 || static_cast<uint32_t>(v) == size; };
  return r.left % 4 == 0 && r.top % 4 == 0 && edge_ok(r.right, width) && edge_ok(r.bottom, height);
}

}  // namespace

bool RectInside(const RECT& rect, uint32_t width, uint32_t height) {
  // The strict comparisons turn away empty rectangles, and ruling out negative origins first makes
  // the unsigned casts below valid.
  return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
         static_cast<uint32_t>(rect.right) <= width && static_cast<uint32_t>(rect.bottom) <= height;
}

// Fills `out` with tightly packed rows of the rectangle's width. It returns false for formats that
// cannot be converted.
bool ReadArgb(const pixel_box_t& box, const RECT& rect, std::vector<uint32_t>* out) {
  const uint32_t w = rect_width(rect), h = rect_height(rect);
  out->resize(static_cast<size_t>(w) * h);
  if (IsCompressedFormat(box.format)) {
    const pixel_format_t* info = FindPixelFormat(box.format);
    uint32_t block[16];
    // Visits each block the rectangle touches. From left 5 to right 9, these are blocks 1 and 2,
    // covering pixels 4 to 11; the pixels outside are dropped below.
    for (uint32_t by = static_cast<uint32_t>(rect.top) / 4; by * 4 < static_cast<uint32_t>(rect.bottom);
         ++by) {
      for (uint32_t bx = static_cast<uint32_t>(rect.left) / 4; bx * 4 < static_cast<uint32_t>(rect.right);
           ++bx) {
        DecodeBlock(box.format, box.bits + by * box.pitch + static_cast<size_t>(bx) * info->bytes, block);
        for (uint32_t i = 0; i < 16; ++i) {
          // The sixteen pixels run row by row, so number 6 is column 2 of row 1.
          const uint32_t x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
          if (x < static_cast<uint32_t>(rect.left) || x >= static_cast<uint32_t>(rect.right) ||
              y < static_cast<uint32_t>(rect.top) || y >= static_cast<uint32_t>(rect.bottom))
            continue;
          (*out)[static_cast<size_t>(y - rect.top) * w + (x - rect.left)] = block[i];
        }
      }
    }
    return true;
  }
  const pixel_format_t* info = FindPixelFormat(box.format);
  if (!info || !info->convertible) return false;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = box.bits + (rect.top + y) * box.pitch + static_cast<size_t>(rect.left) * info->bytes;
    UnpackRow(box.format, row, out->data() + static_cast<size_t>(y) * w, w, box.palette);
  }
  return true;
}

// `argb` must be packed the way ReadArgb packs it. Compressed targets are updated block by block,
// the others row by row.
bool WriteArgb(const mutable_box_t& box, const RECT& rect, const uint32_t* argb) {
  const uint32_t w = rect_width(rect);
  const pixel_format_t* info = FindPixelFormat(box.format);
  if (!info) return false;
  if (info->kind == format_kind_t::compressed) {
    uint32_t block[16];
    for (uint32_t by = static_cast<uint32_t>(rect.top) / 4; by * 4 < static_cast<uint32_t>(rect.bottom);
         ++by) {
      for (uint32_t bx = static_cast<uint32_t>(rect.left) / 4; bx * 4 < static_cast<uint32_t>(rect.right);
           ++bx) {
        uint8_t* bits = box.bits + by * box.pitch + static_cast<size_t>(bx) * info->bytes;
        // A block can only be written whole. Decoding it first preserves the pixels that lie on
        // the surface but outside the rectangle.
        DecodeBlock(box.format, bits, block);
        for (uint32_t i = 0; i < 16; ++i) {
          uint32_t x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
          const bool inside = x >= static_cast<uint32_t>(rect.left) &&
                              x < static_cast<uint32_t>(rect.right) && y >= static_cast<uint32_t>(rect.top) &&
                              y < static_cast<uint32_t>(rect.bottom);
          if (inside) {
            block[i] = argb[static_cast<size_t>(y - rect.top) * w + (x - rect.left)];
          } else if (x >= box.width || y >= box.height) {
            // Past the surface's edge: repeat the nearest pixel, so the
            // block's end colours fit the visible ones.
            x = std::min(x, static_cast<uint32_t>(rect.right) - 1);
            y = std::min(y, static_cast<uint32_t>(rect.bottom) - 1);
            // After clamping, the pixel may still lie left of or above the rectangle, where `argb`
            // has no entry; the decoded value then stays. On a surface 6 wide that is written up
            // to its edge, columns 6 and 7 repeat column 5.
            if (x >= static_cast<uint32_t>(rect.left) && y >= static_cast<uint32_t>(rect.top))
              block[i] = argb[static_cast<size_t>(y - rect.top) * w + (x - rect.left)];
          }
        }
        EncodeBlock(box.format, block, bits);
      }
    }
    return true;
  }
  // Palette formats can be a source but not a target.
  if (!info->convertible || info->kind == format_kind_t::palette) return false;
  for (uint32_t y = 0; y < rect_height(rect); ++y) {
    uint8_t* row = box.bits + (rect.top + y) * box.pitch + static_cast<size_t>(rect.left) * info->bytes;
    PackRow(box.format, argb + static_cast<size_t>(y) * w, row, w);
  }
  return true;
}

HRESULT CopyPixels(const pixel_box_t& src, const RECT& src_rect, const mutable_box_t& dst,
                   const RECT& dst_rect, DWORD filter, D3DCOLOR color_key) {
  if (!src.bits || !dst.bits) return D3DERR_INVALIDCALL;
  if (!RectInside(src_rect, src.width, src.height) || !RectInside(dst_rect, dst.width, dst.height)) {
    return D3DERR_INVALIDCALL;
  }
  // Replaced before the check below, which would reject the default value.
  if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
  // The low byte selects the filter and the higher bits are flags such as dithering. A type of 0
  // is refused, as the filters start at D3DX_FILTER_NONE.
  const DWORD type = filter & 0xFF;
  if (type < D3DX_FILTER_NONE || type > D3DX_FILTER_BOX) return D3DERR_INVALIDCALL;
  const pixel_format_t* src_info = FindPixelFormat(src.format);
  const pixel_format_t* dst_info = FindPixelFormat(dst.format);
  if (!src_info || !dst_info) return E_NOTIMPL;
  const uint32_t sw = rect_width(src_rect), sh = rect_height(src_rect);
  const uint32_t dw = rect_width(dst_rect), dh = rect_height(dst_rect);
  const bool same_size = sw == dw && sh == dh;
  const bool compressed =
      src_info->kind == format_kind_t::compressed || dst_info->kind == format_kind_t::compressed;

  // Unchanged bytes: rows (or rows of blocks) copied as they are.
  if (same_size && src.format == dst.format && color_key == 0 &&
      (!compressed ||
       (block_aligned(src_rect, src.width, src.height) && block_aligned(dst_rect, dst.width, dst.height)))) {
    // For compressed formats, rows, offsets and pitch all count in blocks rather than pixels.
    const uint32_t first_row = compressed ? static_cast<uint32_t>(src_rect.top) / 4 : src_rect.top;
    const uint32_t dst_first_row = compressed ? static_cast<uint32_t>(dst_rect.top) / 4 : dst_rect.top;
    // Rounds up, so a height of 6 gives two rows of blocks and a height of 2 still gives one.
    const uint32_t rows = compressed ? (sh + 3) / 4 : sh;
    const size_t src_offset = compressed ? static_cast<size_t>(src_rect.left / 4) * src_info->bytes
                                         : static_cast<size_t>(src_rect.left) * src_info->bytes;
    const size_t dst_offset = compressed ? static_cast<size_t>(dst_rect.left / 4) * dst_info->bytes
                                         : static_cast<size_t>(dst_rect.left) * dst_info->bytes;
    const size_t bytes = RowBytes(src.format, sw);
    for (uint32_t y = 0; y < rows; ++y) {
      std::memcpy(dst.bits + (dst_first_row + y) * dst.pitch + dst_offset,
                  src.bits + (first_row + y) * src.pitch + src_offset, bytes);
    }
    return S_OK;
  }
  // Tested only after the raw copy, so formats without a conversion can still be copied to their
  // own kind.
  if (!compressed && (!src_info->convertible || !dst_info->convertible)) return E_NOTIMPL;
  if (dst_info->kind == format_kind_t::palette) return E_NOTIMPL;

  // No scaling: one row at a time.
  if (same_size && !compressed) {
    std::vector<uint32_t> row(sw);
    for (uint32_t y = 0; y < sh; ++y) {
      const uint8_t* in =
          src.bits + (src_rect.top + y) * src.pitch + static_cast<size_t>(src_rect.left) * src_info->bytes;
      uint8_t* out =
          dst.bits + (dst_rect.top + y) * dst.pitch + static_cast<size_t>(dst_rect.left) * dst_info->bytes;
      // The key is compared in ARGB, so it has to be applied between unpacking and packing.
      UnpackRow(src.format, in, row.data(), sw, src.palette);
      apply_color_key(row.data(), sw, color_key);
      PackRow(dst.format, row.data(), out, sw);
    }
    return S_OK;
  }

  std::vector<uint32_t> pixels;
  if (!ReadArgb(src, src_rect, &pixels)) return E_NOTIMPL;
  // Done before scaling, because filtering would blend key pixels with their neighbours and they
  // would no longer match exactly.
  apply_color_key(pixels.data(), pixels.size(), color_key);
  // Equal sizes reach this point when a compressed format is involved, and then the pixels go on
  // unscaled.
  if (!same_size) {
    std::vector<uint32_t> scaled(static_cast<size_t>(dw) * dh);
    ScaleArgb(pixels.data(), sw, sh, scaled.data(), dw, dh, filter);
    pixels.swap(scaled);
  }
  return WriteArgb(dst, dst_rect, pixels.data()) ? S_OK : E_NOTIMPL;
}

}  // namespace platform::d3dx9
