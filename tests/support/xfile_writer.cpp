/*
 * Collects the body of an X file in memory and then wraps it as a whole file. The token methods
 * append little-endian values to body_ and return the writer, so the order of the chained calls is
 * the order of the stream; no call checks that braces or separators balance. file() and
 * compressed() each put a 16-byte header before that body, and since both leave body_ unchanged,
 * one writer can give both forms of the same content.
 */
#include "support/xfile_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace xfile_test {

void binary_writer_t::u16(uint16_t v) {
  body_.push_back(static_cast<uint8_t>(v));
  body_.push_back(static_cast<uint8_t>(v >> 8));
}

void binary_writer_t::u32(uint32_t v) {
  for (int i = 0; i < 4; ++i) body_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

binary_writer_t& binary_writer_t::token(uint16_t t) {
  u16(t);
  return *this;
}

binary_writer_t& binary_writer_t::name(std::string_view text) {
  u16(kName);
  u32(static_cast<uint32_t>(text.size()));
  body_.insert(body_.end(), text.begin(), text.end());
  return *this;
}

binary_writer_t& binary_writer_t::string(std::string_view text) {
  u16(kString);
  u32(static_cast<uint32_t>(text.size()));
  body_.insert(body_.end(), text.begin(), text.end());
  // The token 20 goes out as 14 00 in the short form and as 14 00 00 00 in the wide one; the rest
  // of the record is the same.
  if (string_end_ == string_end_t::two_bytes)
    u16(kSemicolon);
  else
    u32(kSemicolon);
  return *this;
}

binary_writer_t& binary_writer_t::integer(uint32_t value) {
  u16(kInteger);
  u32(value);
  return *this;
}

binary_writer_t& binary_writer_t::guid(const uint8_t (&bytes)[16]) {
  u16(kGuid);
  body_.insert(body_.end(), bytes, bytes + 16);
  return *this;
}

binary_writer_t& binary_writer_t::integers(const std::vector<uint32_t>& values) {
  u16(kIntegerList);
  u32(static_cast<uint32_t>(values.size()));
  for (uint32_t v : values) u32(v);
  return *this;
}

binary_writer_t& binary_writer_t::floats(const std::vector<float>& values) {
  u16(kFloatList);
  u32(static_cast<uint32_t>(values.size()));
  for (float f : values) {
    uint32_t bits;
    // Copies the bit pattern rather than converting the value: 1.0f becomes 0x3F800000 and is
    // stored as 00 00 80 3F.
    std::memcpy(&bits, &f, 4);
    u32(bits);
  }
  return *this;
}

std::vector<uint8_t> binary_writer_t::file() const {
  static constexpr char kHeader[] = "xof 0303bin 0032";
  // sizeof counts the closing NUL, so 17 - 1 leaves the 16 header bytes.
  constexpr size_t kHeaderSize = sizeof kHeader - 1;
  // Sized once and filled: no growth of a 16-byte vector by insert.
  std::vector<uint8_t> out(kHeaderSize + body_.size());
  std::copy(kHeader, kHeader + kHeaderSize, out.begin());
  std::copy(body_.begin(), body_.end(), out.begin() + kHeaderSize);
  return out;
}

std::vector<uint8_t> binary_writer_t::compressed(size_t chunk) const {
  std::vector<uint8_t> out = {'x', 'o', 'f', ' ', '0', '3', '0', '3', 'b', 'z', 'i', 'p', '0', '0', '3', '2'};
  // The total is the unpacked size plus the 16-byte header: a body of 100 bytes gives 116, however
  // well it packs.
  const uint32_t total = static_cast<uint32_t>(body_.size() + 16);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(total >> (8 * i)));
  // The chunk size must be above zero for pos to advance, and must fit the 16-bit size fields
  // below. At the default, 70000 bytes split into 32768, 32768 and 4464.
  for (size_t pos = 0; pos < body_.size(); pos += chunk) {
    const size_t n = std::min(chunk, body_.size() - pos);
    z_stream z{};
    // Negative window bits select raw deflate, without zlib header or checksum.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Each chunk may refer back into the previous output.
    const size_t dict = std::min<size_t>(pos, 32768);
    if (dict) deflateSetDictionary(&z, body_.data() + pos - dict, static_cast<uInt>(dict));
    // deflateBound covers the worst case, so a single Z_FINISH call can complete the chunk.
    std::vector<uint8_t> packed(deflateBound(&z, static_cast<uLong>(n)) + 16);
    z.next_in = const_cast<Bytef*>(body_.data() + pos);
    z.avail_in = static_cast<uInt>(n);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    const size_t size = packed.size() - z.avail_out;
    deflateEnd(&z);
    const uint16_t unpacked16 = static_cast<uint16_t>(n);
    // The stored size includes the two bytes "CK" that precede the deflate data.
    const uint16_t packed16 = static_cast<uint16_t>(size + 2);
    out.push_back(static_cast<uint8_t>(unpacked16));
    out.push_back(static_cast<uint8_t>(unpacked16 >> 8));
    out.push_back(static_cast<uint8_t>(packed16));
    out.push_back(static_cast<uint8_t>(packed16 >> 8));
    out.push_back('C');
    out.push_back('K');
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
  }
  return out;
}

}  // namespace xfile_test
