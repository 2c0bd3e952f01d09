// Fixed-size record layouts declared once: each field's name, byte offset and
// type. The game's record views read through these declarations, and the
// tests' table writers and the content compiler write through the same ones.
// Values are little-endian and copied byte by byte, so neither alignment nor
// this compiler's struct layout matters.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace plovik::layout {

// A field of an arithmetic type at `offset`; an array field holds `count`
// values `stride` bytes apart.
template <typename T>
struct field_t {
  static_assert(std::is_arithmetic_v<T> && sizeof(T) <= 8);
  using value_type = T;
  const char* name;
  size_t offset;
  size_t count = 1;
  size_t stride = sizeof(T);

  constexpr size_t at(size_t index) const { return offset + index * stride; }
  // One past the last byte.
  constexpr size_t end() const { return at(count - 1) + sizeof(T); }
};

// A zero-terminated text in a field `width` bytes wide.
struct text_field_t {
  const char* name;
  size_t offset;
  size_t width;

  constexpr size_t end() const { return offset + width; }
};

// Whether every field lies inside a record of `size` bytes (for static_assert).
template <typename... Field>
constexpr bool fits(size_t size, const Field&... fields) {
  return ((fields.end() <= size) && ...);
}

namespace detail {

template <size_t N>
using bits_t =
    std::conditional_t<N == 1, uint8_t,
                       std::conditional_t<N == 2, uint16_t, std::conditional_t<N == 4, uint32_t, uint64_t>>>;

}  // namespace detail

// The value of `field` (element `index` of an array field) in `record`.
template <typename T>
T read(const uint8_t* record, const field_t<T>& field, size_t index = 0) {
  using bits_t = detail::bits_t<sizeof(T)>;
  const uint8_t* p = record + field.at(index);
  bits_t bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<bits_t>(static_cast<bits_t>(p[i]) << (8 * i));
  return std::bit_cast<T>(bits);
}

template <typename T>
void write(uint8_t* record, const field_t<T>& field, std::type_identity_t<T> value, size_t index = 0) {
  using bits_t = detail::bits_t<sizeof(T)>;
  uint8_t* p = record + field.at(index);
  const auto bits = std::bit_cast<bits_t>(value);
  for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The text up to its terminator, never past the field.
inline std::string_view read(const uint8_t* record, const text_field_t& field) {
  const char* s = reinterpret_cast<const char*>(record + field.offset);
  size_t n = 0;
  while (n < field.width && s[n]) ++n;
  return {s, n};
}

// Writes `text` and zeroes the rest of the field; false (nothing written)
// when the text and its terminator do not fit.
inline bool write(uint8_t* record, const text_field_t& field, std::string_view text) {
  if (text.size() >= field.width) return false;
  uint8_t* p = record + field.offset;
  for (size_t i = 0; i < field.width; ++i) p[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
  return true;
}

}  // namespace plovik::layout
