// The picture the content tools draw into and the PNG writer they share:
// 8-bit RGBA, no filter, deflated by zlib, written beside the target and
// renamed so an interrupted build never leaves half a picture behind.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace content {

struct rgba_t {
  uint8_t r, g, b, a;
};

struct picture_t {
  int width, height;
  std::vector<rgba_t> pixels;
  picture_t(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, rgba_t{0, 0, 0, 0}) {}
  rgba_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  const rgba_t& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

namespace png_detail {

inline void PutBig(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBig(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
  PutBig(out, static_cast<uint32_t>(crc));
}

}  // namespace png_detail

inline bool WritePng(const std::string& path, const picture_t& picture) {
  using png_detail::Chunk;
  using png_detail::PutBig;
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(picture.height) * (picture.width * 4 + 1));
  for (int y = 0; y < picture.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < picture.width; ++x) {
      const rgba_t& p = picture.at(x, y);
      raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return false;
  packed.resize(packed_size);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig(header, static_cast<uint32_t>(picture.width));
  PutBig(header, static_cast<uint32_t>(picture.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});

  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out.flush()) {
      out.close();
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace content
