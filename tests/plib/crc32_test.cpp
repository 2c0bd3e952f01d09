#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>

#include "plib/crc32.h"

namespace crc32_test {

uint32_t zlib_crc(const unsigned char* data, size_t size) {
  return static_cast<uint32_t>(::crc32(0L, data, static_cast<uInt>(size)));
}

TEST(Crc32, MatchesZlibOverTheFirst128Bytes) {
  // Zeros, a ramp, all ones and a pseudo-random record; a tail past 128 bytes
  // that must not count.
  std::array<unsigned char, 200> zeros{}, ramp{}, ones{}, noise{};
  uint32_t state = 0x12345678u;
  for (size_t i = 0; i < 200; ++i) {
    ramp[i] = static_cast<unsigned char>(i);
    ones[i] = 0xFF;
    state = state * 1664525u + 1013904223u;
    noise[i] = static_cast<unsigned char>(state >> 24);
  }
  for (const auto* record : {&zeros, &ramp, &ones, &noise}) {
    EXPECT_EQ(Crc32(record->data()), zlib_crc(record->data(), kCrc32RecordSize));
  }
  EXPECT_EQ(Crc32(zeros.data()), 0xC2A8FA9Du);  // known CRC-32 of 128 zero bytes
}

TEST(Crc32, OnlyTheRecordCounts) {
  std::array<unsigned char, 256> a{}, b{};
  b[kCrc32RecordSize] = 1;  // differs after the record
  EXPECT_EQ(Crc32(a.data()), Crc32(b.data()));
  b[kCrc32RecordSize - 1] = 1;  // differs in its last byte
  EXPECT_NE(Crc32(a.data()), Crc32(b.data()));
  EXPECT_EQ(Crc32(b.data()), zlib_crc(b.data(), kCrc32RecordSize));
}

}  // namespace
