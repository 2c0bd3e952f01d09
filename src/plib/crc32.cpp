/*
 * Computes the record checksum a byte at a time from a table built at compile time.
 */
#include "plib/crc32.h"

#include <array>

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

constexpr std::array<uint32_t, 256> make_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // Each entry carries one byte through eight shifts: 128 reaches 1 after seven, and the eighth
    // gives kPolynomial itself.
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    table[i] = c;
  }
  return table;
}

}  // namespace

uint32_t Crc32(const void* record) {
  // Constant-initialised: made once, before any thread can ask for it.
  static constexpr std::array<uint32_t, 256> kTable = make_table();
  if (!record) return 0;
  const auto* p = static_cast<const unsigned char*>(record);
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < kCrc32RecordSize; ++i) crc = kTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}
