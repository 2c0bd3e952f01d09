// Inside the data document: taking one element apart without reading past
// the end of the bytes. Shared by the decoder, the readers and the dump.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pdl_element {

static_assert(std::endian::native == std::endian::little, "payloads are read in place as little-endian");

// Payload width of size classes 0 to 4; classes 5 to 7 are invalid.
inline constexpr uint8_t kWidth[8] = {0, 1, 2, 4, 8, 0, 0, 0};

struct parts_t {
  uint8_t kind = 0;
  uint8_t size_class = 0;
  uint8_t width = 0;  // bytes of the fixed payload
  const uint8_t* payload = nullptr;
};

// The tag's fields; false when the element is not before the end, its class
// is invalid, or its fixed payload runs past the end.
inline bool split(const uint8_t* element, const uint8_t* end, parts_t& parts) {
  if (element == nullptr || end == nullptr || element >= end) return false;
  uint8_t tag = *element;
  parts.kind = tag & 0x0F;
  parts.size_class = (tag >> 4) & 0x07;
  if (parts.size_class > 4) return false;
  parts.width = kWidth[parts.size_class];
  if (static_cast<size_t>(end - element) - 1 < parts.width) return false;
  parts.payload = element + 1;
  return true;
}

// The fixed payload zero-extended.
inline uint64_t unsigned_payload(const parts_t& parts) {
  switch (parts.width) {
    case 1:
      return parts.payload[0];
    case 2: {
      uint16_t v;
      std::memcpy(&v, parts.payload, 2);
      return v;
    }
    case 4: {
      uint32_t v;
      std::memcpy(&v, parts.payload, 4);
      return v;
    }
    case 8: {
      uint64_t v;
      std::memcpy(&v, parts.payload, 8);
      return v;
    }
    default:
      return 0;
  }
}

// The fixed payload sign-extended.
inline int64_t signed_payload(const parts_t& parts) {
  switch (parts.width) {
    case 1:
      return static_cast<int8_t>(parts.payload[0]);
    case 2: {
      int16_t v;
      std::memcpy(&v, parts.payload, 2);
      return v;
    }
    case 4: {
      int32_t v;
      std::memcpy(&v, parts.payload, 4);
      return v;
    }
    case 8: {
      int64_t v;
      std::memcpy(&v, parts.payload, 8);
      return v;
    }
    default:
      return 0;
  }
}

// Texts and binary blocks carry a length and that many bytes after it.
inline bool has_length_prefix(uint8_t kind) { return kind == 7 || kind == 10; }

// The bytes that follow a length prefix: false when they run past the end.
inline bool block(const parts_t& parts, const uint8_t* end, const uint8_t*& begin, size_t& size) {
  uint64_t length = unsigned_payload(parts);
  begin = parts.payload + parts.width;
  if (length > static_cast<uint64_t>(end - begin)) return false;
  size = static_cast<size_t>(length);
  return true;
}

}  // namespace pdl_element
