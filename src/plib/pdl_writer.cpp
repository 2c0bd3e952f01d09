// Writing data documents: each scalar in the smallest size class that holds
// it, containers closed by 0x80 merged into the next tag when one follows.
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "plib/pdl.h"

// Class 0 stores no payload; classes 1 to 4 stand for 1, 2, 4 and 8 bytes. 255 is class 1, 256 is
// class 2.
uint8_t pdl_unsigned_class(uint64_t value) noexcept {
  if (value == 0) return 0;
  if (value <= 0xFF) return 1;
  if (value <= 0xFFFF) return 2;
  if (value <= 0xFFFFFFFF) return 3;
  return 4;
}

// The sign bit must fit as well, so 127 and -128 are class 1 but 200 is class 2.
uint8_t pdl_signed_class(int64_t value) noexcept {
  if (value == 0) return 0;
  if (value >= std::numeric_limits<int8_t>::min() && value <= std::numeric_limits<int8_t>::max()) return 1;
  if (value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max()) return 2;
  if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) return 3;
  return 4;
}

pdlWriter::pdlWriter() : owned_(std::make_unique<output_t>()), out_(owned_.get()) {}

pdlWriter::pdlWriter(object_root_t) : pdlWriter() { open_container(pdl_object); }

pdlWriter::pdlWriter(array_root_t) : pdlWriter() { open_container(pdl_array); }

// Clearing other's open_ leaves one writer responsible for closing the container.
pdlWriter::pdlWriter(pdlWriter&& other) noexcept
    : owned_(std::move(other.owned_)),
      out_(std::exchange(other.out_, nullptr)),
      open_(std::exchange(other.open_, false)) {}

// The mark goes out as a byte of its own but stays pending, so that put_tag can still fold it into
// the next tag.
void pdlWriter::close() {
  out_->body.push_back(kPdlCloseMark);
  out_->close_pending = true;
  open_ = false;
}

// A writer has at most one container of its own open; opening another closes the first. Nested
// ones belong to scopes over the same output.
void pdlWriter::open_container(uint8_t kind) {
  if (open_) close();
  put_tag(kind, 0);
  open_ = true;
}

pdlWriter::scope_t pdlWriter::open_array() { return scope_t(out_, pdl_array); }

pdlWriter::scope_t pdlWriter::open_object() { return scope_t(out_, pdl_object); }

pdlWriter::scope_t pdlWriter::open_keyed_array(std::string_view key) {
  put_string(key);
  return open_array();
}

pdlWriter::scope_t pdlWriter::open_keyed_object(std::string_view key) {
  put_string(key);
  return open_object();
}

pdlWriter::scope_t pdlWriter::open_keyed_array(const plovik::string_t& key) {
  put_string(key);
  return open_array();
}

pdlWriter::scope_t pdlWriter::open_keyed_object(const plovik::string_t& key) {
  put_string(key);
  return open_object();
}

pdlWriter::scope_t pdlWriter::open_keyed_array(const char* key) {
  put_string(key);
  return open_array();
}

pdlWriter::scope_t pdlWriter::open_keyed_object(const char* key) {
  put_string(key);
  return open_object();
}

void pdlWriter::put_tag(uint8_t kind, uint8_t size_class) {
  // Kind in bits 0 to 3, size class in bits 4 to 6, close mark in bit 7: kind 5 with class 2 is
  // 0x25.
  const uint8_t tag = static_cast<uint8_t>((kind & 0x0F) | ((size_class & 0x07) << 4));
  if (out_->close_pending) {
    // Replaces the lone mark, giving 0xA5 in that example. This needs the mark to be the last
    // byte, which holds because payloads are appended only after put_tag has cleared the flag. Of
    // several closes in a row just the last is merged.
    out_->body.back() = tag | kPdlCloseMark;
    out_->close_pending = false;
  } else {
    out_->body.push_back(tag);
  }
}

void pdlWriter::put_sized(uint8_t kind, uint8_t size_class, uint64_t value) {
  put_tag(kind, size_class);
  if (size_class == 0) return;
  // Class 1 is 1 byte and class 4 is 8. The value 300 in class 2 becomes the bytes 2C 01.
  const size_t width = size_t{1} << (size_class - 1);
  std::vector<uint8_t>& body = out_->body;
  const size_t at = body.size();
  body.resize(at + width);
  std::memcpy(body.data() + at, &value, width);  // little-endian: the low bytes come first
}

// Writes the length like an unsigned number, then the bytes. Size 0 ends at the tag, so data may
// then be null.
void pdlWriter::put_block(uint8_t kind, const void* data, size_t size) {
  put_sized(kind, pdl_unsigned_class(size), size);
  if (size == 0) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  out_->body.insert(out_->body.end(), bytes, bytes + size);
}

void pdlWriter::put_int(int32_t value) {
  // Sign extension keeps the low bytes right for narrow classes: -2 is stored as the single byte
  // FE.
  put_sized(pdl_int, pdl_signed_class(value), static_cast<uint64_t>(static_cast<int64_t>(value)));
}

void pdlWriter::put_int64(int64_t value) {
  put_sized(pdl_int, pdl_signed_class(value), static_cast<uint64_t>(value));
}

void pdlWriter::put_int64(uint32_t low, uint32_t high) {
  put_int64(static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low));
}

void pdlWriter::put_uint(uint32_t value) { put_sized(pdl_uint, pdl_unsigned_class(value), value); }

void pdlWriter::put_uint_s(uint32_t value) {
  put_sized(pdl_uint, pdl_signed_class(static_cast<int32_t>(value)), value);
}

void pdlWriter::put_uint64(uint64_t value) { put_sized(pdl_uint, pdl_unsigned_class(value), value); }

void pdlWriter::put_uint64(uint32_t low, uint32_t high) {
  put_uint64((static_cast<uint64_t>(high) << 32) | low);
}

void pdlWriter::put_float(float value) {
  const int32_t whole = pdl_truncate_int32(value);
  // Whole numbers go out as integers, 3.0 as 3, and -0.0 loses its sign. NaN equals nothing, and
  // values out of range fail the comparison, so they stay floats.
  if (static_cast<float>(whole) == value) {
    put_int(whole);
    return;
  }
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  put_sized(pdl_real, 3, bits);
}

// Tries the shortest exact form first: integer, then 4-byte float, then 8 bytes. 0.5 fits a float;
// 0.1 does not and takes 8 bytes.
void pdlWriter::put_double(double value) {
  const int64_t whole = pdl_truncate_int64(value);
  if (static_cast<double>(whole) == value) {
    put_int64(whole);
    return;
  }
  const float single = static_cast<float>(value);
  // NaN would fail the equality, so values that are not finite are sent to the 4-byte form
  // explicitly.
  if (!std::isfinite(value) || static_cast<double>(single) == value) {
    uint32_t bits;
    std::memcpy(&bits, &single, 4);
    put_sized(pdl_real, 3, bits);
    return;
  }
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  put_sized(pdl_real, 4, bits);
}

void pdlWriter::put_string(std::string_view text) { put_block(pdl_text, text.data(), text.size()); }

void pdlWriter::put_binary(const void* begin, const void* end) {
  // A null at either end makes an empty block.
  const size_t size =
      begin && end
          ? static_cast<size_t>(static_cast<const uint8_t*>(end) - static_cast<const uint8_t*>(begin))
          : 0;
  put_block(pdl_binary, begin, size);
}

std::vector<uint8_t> pdlWriter::finish() {
  if (open_) close();
  std::vector<uint8_t> bytes = std::move(out_->body);
  out_->body.clear();
  // The flag must be reset with the body, or the next tag would try to overwrite the last byte of
  // an empty vector.
  out_->close_pending = false;
  return bytes;
}

// Appends to target and leaves the writer's output empty, as finish does.
void pdlWriter::finish_into(std::vector<uint8_t>& target) {
  if (open_) close();
  target.insert(target.end(), out_->body.begin(), out_->body.end());
  out_->body.clear();
  out_->close_pending = false;
}
