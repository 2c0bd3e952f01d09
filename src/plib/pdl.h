// The tagged data document: the binary format of the saves, the battle
// tables, the motion and range tables and the key configuration.
//
// A document is an optional text pool followed by one root element. Every
// element is a tag byte (bits 0-3 kind, 4-6 size class, 7 "the innermost open
// container ends before this element") and a little-endian payload.
//
// Decoding builds only the arrays and objects; every scalar stays a pointer
// to its tag in the document bytes and is converted when read, so the bytes
// must outlive every value decoded from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plib/basic_string.h"

class pdlValue;

// Entries of the document's text pool, numbered from 0.
using pdl_pool_t = std::vector<plovik::string_t>;
using pdl_array_t = std::vector<pdlValue>;
// Iteration follows the map's order, not the document's.
using pdl_object_t = std::unordered_map<plovik::string_t, pdlValue, plovik::string_hash_t>;

// Element kinds (bits 0-3 of a tag).
enum pdl_kind_t : uint8_t {
  pdl_none = 0,  // only as 0x80, a close mark without an element
  pdl_null = 1,
  pdl_false = 2,
  pdl_true = 3,
  pdl_int = 4,
  pdl_uint = 5,
  pdl_real = 6,
  pdl_text = 7,
  pdl_array = 8,
  pdl_object = 9,
  pdl_binary = 10,
  pdl_pooled_text = 11,
};

constexpr uint8_t kPdlCloseMark = 0x80;

// A reader's answer. ok is false when the element does not hold the type
// asked for; value is then the conversion the reader could make (often 0).
template <class T>
struct pdl_result_t {
  T value{};
  bool ok = false;
};

// The bytes of a binary block; empty and not ok for anything else.
struct pdl_binary_t {
  const uint8_t* begin = nullptr;
  const uint8_t* end = nullptr;
  bool ok = false;
  size_t size() const { return static_cast<size_t>(end - begin); }
};

// A decoded value: empty, an array, an object, or a scalar element of a
// document. A value owns its container and everything below it; copying
// copies containers deeply and keeps scalar pointers.
class pdlValue {
 public:
  // The second word: these three, or for a scalar the end of the document bytes.
  enum : uintptr_t { kEmpty = 0, kArray = 1, kObject = 2 };

  pdlValue() noexcept = default;
  // A scalar element: its tag byte and the end of the document bytes (a tag
  // not before the end gives an empty value). Only pooled texts read the
  // pool; other scalars may leave it null.
  pdlValue(const uint8_t* tag, const uint8_t* end, std::shared_ptr<const pdl_pool_t> pool = {}) noexcept
      : pool_(std::move(pool)) {
    if (tag != nullptr && end != nullptr && tag < end) {
      ptr_ = tag;
      end_or_kind_ = reinterpret_cast<uintptr_t>(end);
    }
  }
  static pdlValue make_array(std::shared_ptr<const pdl_pool_t> pool = {});
  static pdlValue make_object(std::shared_ptr<const pdl_pool_t> pool = {});

  pdlValue(const pdlValue& other);
  pdlValue(pdlValue&& other) noexcept
      : ptr_(other.ptr_), end_or_kind_(other.end_or_kind_), pool_(std::move(other.pool_)) {
    other.ptr_ = nullptr;
    other.end_or_kind_ = kEmpty;
  }
  pdlValue& operator=(const pdlValue& other);
  pdlValue& operator=(pdlValue&& other) noexcept;
  ~pdlValue() { destroy(); }

  bool empty() const noexcept { return end_or_kind_ == kEmpty; }
  bool is_array() const noexcept { return end_or_kind_ == kArray; }
  bool is_object() const noexcept { return end_or_kind_ == kObject; }
  bool is_container() const noexcept { return is_array() || is_object(); }
  bool is_scalar() const noexcept { return end_or_kind_ > kObject; }
  // 0 empty, 1 array, 2 object, otherwise the end of the document bytes.
  uintptr_t end_or_kind() const noexcept { return end_or_kind_; }

  // A scalar's tag byte and the end of its document bytes; null otherwise.
  const uint8_t* tag() const noexcept { return is_scalar() ? static_cast<const uint8_t*>(ptr_) : nullptr; }
  const uint8_t* end() const noexcept {
    return is_scalar() ? reinterpret_cast<const uint8_t*>(end_or_kind_) : nullptr;
  }
  // A scalar's kind (bits 0-3 of its tag); -1 for empty values and containers.
  int scalar_kind() const noexcept { return is_scalar() ? (*tag() & 0x0F) : -1; }
  const pdl_pool_t* pool() const noexcept { return pool_.get(); }
  const std::shared_ptr<const pdl_pool_t>& shared_pool() const noexcept { return pool_; }

  // The array's elements, or a shared empty vector for anything else.
  const pdl_array_t& elements() const noexcept;
  // The object's members, or a shared empty map for anything else.
  const pdl_object_t& members() const noexcept;
  // Elements of an array or members of an object; 0 otherwise.
  size_t size() const noexcept;
  // For building trees: the container, or null when this is not one.
  pdl_array_t* array() noexcept { return is_array() ? array_ptr() : nullptr; }
  pdl_object_t* object() noexcept { return is_object() ? object_ptr() : nullptr; }

  // The member under a key, or null when this is no object or the key is absent.
  const pdlValue* find(const plovik::string_t& key) const;
  const pdlValue* find(const char* key) const;
  // The element at an index, or null past the end or when this is no array.
  const pdlValue* at(size_t index) const noexcept;

  // A text or a pooled text.
  bool is_text() const noexcept;
  // The element as text (pdl_to_string); empty and not ok for containers and empty values.
  pdl_result_t<plovik::string_t> to_string() const;

  // Readers with a default for a missing or unconvertible value. Texts convert
  // as the C library's atoi and atof do.
  int32_t as_int_or(int32_t fallback) const;
  double as_double_or(double fallback) const;
  bool as_bool_or(bool fallback) const;
  // The text of a text or pooled text; empty for anything else.
  plovik::string_t as_string() const;

 private:
  pdl_array_t* array_ptr() const noexcept { return static_cast<pdl_array_t*>(const_cast<void*>(ptr_)); }
  pdl_object_t* object_ptr() const noexcept { return static_cast<pdl_object_t*>(const_cast<void*>(ptr_)); }
  void destroy() noexcept;

  const void* ptr_ = nullptr;  // the tag byte, or the owned container
  uintptr_t end_or_kind_ = kEmpty;
  std::shared_ptr<const pdl_pool_t> pool_;
};

// ---- Decoding ----

// Why decoding stopped short. Decoding still returns what it built up to that
// point; loaders that must not use a damaged document check the status.
enum class pdl_status_t : uint8_t {
  ok = 0,
  truncated,       // the bytes end inside an element or before the root is closed
  stray_close,     // a close mark with no open container
  second_root,     // a container where no container is open, after the root
  stray_scalar,    // a scalar where no container is open (a scalar root, too)
  bad_size_class,  // a size class of 5 to 7
  pool_overrun,    // a text-pool entry, or the pool's end, runs past the bytes
  too_deep,        // containers nested deeper than kPdlMaxDepth
};
const char* pdl_status_text(pdl_status_t status);

// Nesting limit: real documents are a few levels deep; the limit keeps the
// recursive copy, dump and destruction of hostile documents off the stack's edge.
constexpr size_t kPdlMaxDepth = 256;

// Decodes the document at the cursor; the cursor is left where decoding
// stopped. A root that is not a container decodes to an empty value.
pdlValue pdl_decode(const uint8_t*& cursor, const uint8_t* end, bool lowercase_keys,
                    pdl_status_t* status = nullptr);
pdlValue pdl_decode_range(const void* begin, const void* end, bool lowercase_keys,
                          pdl_status_t* status = nullptr);
inline pdlValue pdl_decode_range(std::span<const uint8_t> bytes, bool lowercase_keys,
                                 pdl_status_t* status = nullptr) {
  return pdl_decode_range(bytes.data(), bytes.data() + bytes.size(), lowercase_keys, status);
}

// ---- Reading scalars ----
// Element forms take the tag, the end of the document bytes and the pool
// (null for none). Nothing is read at or past the end.

pdl_result_t<plovik::string_t> pdl_to_string(const uint8_t* element, const uint8_t* end,
                                             const pdl_pool_t* pool);
pdl_result_t<bool> pdl_get_bool(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool);
pdl_result_t<int32_t> pdl_get_int(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool);
pdl_result_t<uint32_t> pdl_get_uint(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool);
pdl_result_t<int64_t> pdl_get_int64(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool);
pdl_result_t<uint64_t> pdl_get_uint64(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool);
pdl_result_t<float> pdl_get_float(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool);
pdl_result_t<double> pdl_get_double(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool);
pdl_binary_t pdl_get_binary(const uint8_t* element, const uint8_t* end);

// Value forms: {0, not ok} for arrays, objects and empty values.
pdl_result_t<plovik::string_t> pdl_to_string(const pdlValue& value);
pdl_result_t<bool> pdl_get_bool(const pdlValue& value);
pdl_result_t<int32_t> pdl_get_int(const pdlValue& value);
pdl_result_t<uint32_t> pdl_get_uint(const pdlValue& value);
pdl_result_t<int64_t> pdl_get_int64(const pdlValue& value);
pdl_result_t<uint64_t> pdl_get_uint64(const pdlValue& value);
pdl_result_t<float> pdl_get_float(const pdlValue& value);
pdl_result_t<double> pdl_get_double(const pdlValue& value);
pdl_binary_t pdl_get_binary(const pdlValue& value);

// The unsigned 32-bit reader under the name the game-data code uses.
inline pdl_result_t<uint32_t> pdl_get_integer(const pdlValue& value) { return pdl_get_uint(value); }
inline pdl_result_t<uint32_t> pdl_get_integer(const uint8_t* element, const uint8_t* end,
                                              const pdl_pool_t* pool) {
  return pdl_get_uint(element, end, pool);
}

// Truncation toward zero as the x86 conversion instructions do it: NaN and
// values out of range give the "integer indefinite" 0x80000000 (respectively
// INT64_MIN) instead of undefined behaviour.
int32_t pdl_truncate_int32(double value) noexcept;
int64_t pdl_truncate_int64(double value) noexcept;
// Below 2^63 as pdl_truncate_int64 (negative values wrap); [2^63, 2^64) exact;
// NaN and values from 2^64 up give 0x8000000000000000.
uint64_t pdl_truncate_uint64(double value) noexcept;

// A readable text form of a value, for logs and debugging.
void pdl_dump(std::ostream& os, const pdlValue& value);

// ---- Writing ----

// A writing cursor. The first cursor of a document owns the output; cursors
// for inner containers (scope_t) share it and close their container when they
// end. A close is written as 0x80 and merged into the next tag when one follows.
class pdlWriter {
 public:
  struct output_t {
    std::vector<uint8_t> body;
    bool close_pending = false;  // the last byte is a 0x80 that the next tag absorbs
  };
  class scope_t;
  struct object_root_t {};
  struct array_root_t {};
  static constexpr object_root_t object_root{};
  static constexpr array_root_t array_root{};

  // A new output with no container open yet.
  pdlWriter();
  // A new output whose root object (array) is opened at once.
  explicit pdlWriter(object_root_t);
  explicit pdlWriter(array_root_t);
  pdlWriter(const pdlWriter&) = delete;
  pdlWriter& operator=(const pdlWriter&) = delete;
  pdlWriter(pdlWriter&& other) noexcept;
  pdlWriter& operator=(pdlWriter&& other) = delete;
  ~pdlWriter() = default;

  // Opens an array (8) or object (9) on this cursor, closing its previous
  // container first.
  void open_container(uint8_t kind);
  // A new cursor on the same output holding a new container until it ends.
  [[nodiscard]] scope_t open_array();
  [[nodiscard]] scope_t open_object();
  // A key text, then the container under it.
  [[nodiscard]] scope_t open_keyed_array(std::string_view key);
  [[nodiscard]] scope_t open_keyed_object(std::string_view key);
  [[nodiscard]] scope_t open_keyed_array(const plovik::string_t& key);
  [[nodiscard]] scope_t open_keyed_object(const plovik::string_t& key);
  [[nodiscard]] scope_t open_keyed_array(const char* key);
  [[nodiscard]] scope_t open_keyed_object(const char* key);

  void put_tag(uint8_t kind, uint8_t size_class);
  void put_null() { put_tag(pdl_null, 0); }
  void put_false() { put_tag(pdl_false, 0); }
  void put_true() { put_tag(pdl_true, 0); }
  void put_bool(bool value) { put_tag(value ? pdl_true : pdl_false, 0); }
  void put_int(int32_t value);
  void put_int64(int64_t value);
  // The 64-bit value given as its two 32-bit words, low first.
  void put_int64(uint32_t low, uint32_t high);
  void put_uint(uint32_t value);
  // Kind 5 sized by the signed ranges of put_int: 0xFFFFFFFF is one byte 0xFF.
  void put_uint_s(uint32_t value);
  void put_uint64(uint64_t value);
  void put_uint64(uint32_t low, uint32_t high);
  void put_float(float value);
  void put_double(double value);
  void put_string(std::string_view text);
  void put_string(const plovik::string_t& text) { put_string(std::string_view(text.data(), text.size())); }
  void put_string(const char* text) { put_string(std::string_view(text ? text : "")); }
  void put_binary(const void* begin, const void* end);
  void put_binary(std::span<const uint8_t> bytes) { put_binary(bytes.data(), bytes.data() + bytes.size()); }

  // Closes this cursor's open container and hands over the bytes; the output
  // is left empty.
  std::vector<uint8_t> finish();
  // The same, appending to an existing vector.
  void finish_into(std::vector<uint8_t>& target);

  // The bytes written so far (a pending close included).
  const std::vector<uint8_t>& bytes() const { return out_->body; }
  bool has_open_container() const { return open_; }

 protected:
  explicit pdlWriter(output_t* shared) noexcept : out_(shared) {}
  void close();

 private:
  void put_sized(uint8_t kind, uint8_t size_class, uint64_t value);
  void put_block(uint8_t kind, const void* data, size_t size);

  std::unique_ptr<output_t> owned_;
  output_t* out_ = nullptr;
  bool open_ = false;
};

// A cursor holding one inner container; its end closes the container.
class pdlWriter::scope_t : public pdlWriter {
 public:
  scope_t(scope_t&& other) noexcept : pdlWriter(std::move(other)) {}
  ~scope_t() {
    if (has_open_container()) close();
  }

 private:
  friend class pdlWriter;
  scope_t(output_t* shared, uint8_t kind) : pdlWriter(shared) { open_container(kind); }
};

// Size classes chosen by the writer: the unsigned ladder (0, up to 0xFF, up
// to 0xFFFF, up to 0xFFFFFFFF, else 4) and the signed one.
uint8_t pdl_unsigned_class(uint64_t value) noexcept;
uint8_t pdl_signed_class(int64_t value) noexcept;
