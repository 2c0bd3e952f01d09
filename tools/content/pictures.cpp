// The "pictures" family: every drawn picture of the sample game as a PNG
// file in a folder, and the PNG encoding they share.
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "output.h"
#include "picture.h"

namespace content {

namespace {

// Most significant byte first, as PNG stores its integers: 1280 becomes 00 00 05 00.
void PutBig(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBig(out, static_cast<uint32_t>(data.size()));
  // The length written above counts only the data, while the checksum covers the type and the
  // data, so its range starts here, after the length.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
  PutBig(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> EncodePng(const picture_t& picture) {
  std::vector<uint8_t> raw;
  // Each row takes one filter byte plus four bytes a pixel: a 48 × 24 picture makes 24 × 193 =
  // 4632 bytes.
  raw.reserve(static_cast<size_t>(picture.height) * (picture.width * 4 + 1));
  for (int y = 0; y < picture.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < picture.width; ++x) {
      const rgba_t& p = picture.at(x, y);
      raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
    }
  }
  // packed_size goes in as the buffer's capacity, enough for the worst case, and comes back as the
  // length used, so the buffer is cut to it before it becomes the chunk's data.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return {};
  packed.resize(packed_size);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig(header, static_cast<uint32_t>(picture.width));
  PutBig(header, static_cast<uint32_t>(picture.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
}

// Stops with 1 at the first failure, leaving the pictures already written in place. The folder
// must exist beforehand, since writing a file does not create it.
int DrawPictures(const char* folder) {
  for (const auto& set : {FramePictures(), CursorPictures()})
    for (const named_picture_t& p : set) {
      const std::string path = std::string(folder) + "/" + p.name + ".png";
      const std::vector<uint8_t> png = EncodePng(p.picture);
      if (png.empty()) {
        std::fprintf(stderr, "%s: cannot be encoded\n", path.c_str());
        return 1;
      }
      if (!WriteContentFile(path, png)) return 1;
    }
  return 0;
}

}  // namespace content
