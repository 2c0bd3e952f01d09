// Reading and writing little-endian fields of records used in place: every
// field is copied out byte-wise, so neither alignment nor this compiler's
// struct layout matters.
#pragma once

#include <cstdint>
#include <cstring>

namespace plovik::data::le {

inline uint8_t u8(const uint8_t* p) { return *p; }
inline int8_t i8(const uint8_t* p) { return static_cast<int8_t>(*p); }
// The bytes 34 12 read as 0x1234.
inline uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline int16_t i16(const uint8_t* p) { return static_cast<int16_t>(u16(p)); }
// Each byte is widened to unsigned before shifting; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
inline uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline int32_t i32(const uint8_t* p) { return static_cast<int32_t>(u32(p)); }
// Copying the bits avoids the undefined behaviour of reading an integer through a float pointer.
inline float f32(const uint8_t* p) {
  const uint32_t bits = u32(p);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}
inline double f64(const uint8_t* p) {
  // The high word is widened first, since shifting a 32-bit value by 32 is undefined.
  const uint64_t bits = u32(p) | static_cast<uint64_t>(u32(p + 4)) << 32;
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

inline void put_u16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// 0x12345678 is stored as 78 56 34 12, which u32 reads back unchanged.
inline void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void put_i32(uint8_t* p, int32_t v) { put_u32(p, static_cast<uint32_t>(v)); }
inline void put_f32(uint8_t* p, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  put_u32(p, bits);
}

}  // namespace plovik::data::le
