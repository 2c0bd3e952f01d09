// The program's text type: one pointer to a shared, immutable block
//   {int32 reference count, int32 length, uint32 cached hash, bytes, 0}
// The empty text is the null pointer; copying shares the block.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace plovik {

template <class C>
class basic_string_t;

template <>
class basic_string_t<char> {
 public:
  struct block_t {
    int32_t count;
    int32_t length;
    uint32_t hash;
    char text[1];  // length bytes and the terminator follow
  };
  static constexpr size_t kHeaderSize = 12;

  basic_string_t() noexcept = default;
  basic_string_t(const char* text);  // NOLINT: texts convert implicitly, as literals do
  basic_string_t(const char* text, int32_t length);
  basic_string_t(const char* begin, const char* end);
  explicit basic_string_t(const std::string& text) : basic_string_t(text.data(), static_cast<int32_t>(text.size())) {}
  basic_string_t(const basic_string_t& other) noexcept;
  basic_string_t(basic_string_t&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  ~basic_string_t() { release(block_); }

  basic_string_t& operator=(const basic_string_t& other) noexcept {
    assign(other);
    return *this;
  }
  basic_string_t& operator=(basic_string_t&& other) noexcept;
  basic_string_t& operator=(const char* text) {
    assign(text);
    return *this;
  }

  // Block management. allocate(0) is null; the caller fills the text and the
  // terminator of a new block.
  static block_t* allocate(int32_t length);
  static void release(block_t* block) noexcept;

  static basic_string_t join(const char* text1, int32_t length1, const char* text2, int32_t length2);
  static basic_string_t concat(const basic_string_t& a, const basic_string_t& b);
  static basic_string_t concat_cstr(const basic_string_t& a, const char* b);

  void assign(const basic_string_t& other) noexcept;
  void assign(const char* text);
  basic_string_t& append(const basic_string_t& other);
  basic_string_t& append(const char* text);
  basic_string_t& operator+=(const basic_string_t& other) { return append(other); }
  basic_string_t& operator+=(const char* text) { return append(text); }

  // printf-style formatting into this string (glibc's printf rules here).
  static void format(basic_string_t& target, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  static void vformat(basic_string_t& target, const char* fmt, va_list args);
  static void append_format(basic_string_t& target, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  static void vappend_format(basic_string_t& target, const char* fmt, va_list args);
  // A new formatted value.
  static basic_string_t printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  // Sampled FNV-1: cached in the block after the first call.
  uint32_t hash() const noexcept;
  // Replaces the block with a lower-cased copy (ASCII letters only; the trail
  // bytes of double-byte characters are never touched).
  void to_lower();
  // The same, upper-cased.
  void make_upper();

  std::string to_std_string() const { return block_ ? std::string(block_->text, block_->length) : std::string(); }

  bool empty() const noexcept { return block_ == nullptr; }
  int32_t length() const noexcept { return block_ ? block_->length : 0; }
  size_t size() const noexcept { return static_cast<size_t>(length()); }
  // Never null: the empty text gives "".
  const char* c_str() const noexcept { return block_ ? block_->text : ""; }
  const char* data() const noexcept { return c_str(); }
  const char* begin() const noexcept { return c_str(); }
  const char* end() const noexcept { return c_str() + length(); }
  char operator[](size_t i) const noexcept { return c_str()[i]; }
  explicit operator bool() const noexcept { return block_ != nullptr; }

  // For tests and diagnostics: the shared block (null for the empty text).
  const block_t* block() const noexcept { return block_; }
  int32_t use_count() const noexcept;

  friend bool operator==(const basic_string_t& a, const basic_string_t& b) noexcept;
  friend bool operator==(const basic_string_t& a, const char* b) noexcept;
  friend bool operator<(const basic_string_t& a, const basic_string_t& b) noexcept;
  friend std::ostream& operator<<(std::ostream& os, const basic_string_t& s);
  friend basic_string_t operator+(const basic_string_t& a, const basic_string_t& b) { return concat(a, b); }
  friend basic_string_t operator+(const basic_string_t& a, const char* b) { return concat_cstr(a, b); }

 private:
  explicit basic_string_t(block_t* adopted) noexcept : block_(adopted) {}
  void replace(block_t* block) noexcept {
    release(block_);
    block_ = block;
  }
  block_t* block_ = nullptr;
};

using string_t = basic_string_t<char>;

// Hash and equality for keyed containers (the data document's objects).
struct string_hash_t {
  size_t operator()(const basic_string_t<char>& s) const noexcept { return s.hash(); }
};

}  // namespace plovik
