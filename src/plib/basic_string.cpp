/*
 * Implements a string whose copies share one counted block of text, with a null block standing for
 * the empty string. Operations that change the text fill a new block first and then hand it to
 * replace(), so other holders of the old block keep their text. That order also lets an argument
 * point into the string being changed, and leaves the target as it was if allocation throws.
 */
#include "plib/basic_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

#include "platform/base/interlocked.h"
#include "platform/base/mbcs.h"

namespace plovik {

using string_t = basic_string_t<char>;

namespace {

class bad_allocation_t : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "bad allocation"; }
};

// A block holding a copy of n bytes (n > 0).
string_t::block_t* make_block(const char* text, int32_t n) {
  // allocate() returns null for a length of 0 or less, so callers must rule that out first.
  string_t::block_t* b = string_t::allocate(n);
  std::memcpy(b->text, text, static_cast<size_t>(n));
  b->text[n] = 0;
  return b;
}

// A length of -1 asks for measuring, and null text counts as 0 whatever the length. Other lengths
// pass through unchanged.
int32_t measured_length(const char* text, int32_t length) {
  if (!text) return 0;
  return length == -1 ? static_cast<int32_t>(std::strlen(text)) : length;
}

}  // namespace

// The new block has one reference, which belongs to the caller, who must also write the text and
// its terminator. A hash of 0 marks it as not yet computed.
string_t::block_t* string_t::allocate(int32_t length) {
  if (length <= 0) return nullptr;
  // header, text, terminator, and four spare bytes
  auto* b = static_cast<block_t*>(std::malloc(static_cast<size_t>(length) + 17));
  if (!b) throw bad_allocation_t();
  b->count = 1;
  b->length = length;
  b->hash = 0;
  return b;
}

void string_t::release(block_t* block) noexcept {
  // The decrement returns the new count, so only the thread that drops the last reference frees
  // the block.
  if (block && InterlockedDecrement(&block->count) == 0) std::free(block);
}

string_t::basic_string_t(const char* text) {
  if (text && *text) block_ = make_block(text, static_cast<int32_t>(std::strlen(text)));
}

// With an explicit length the text needs no terminator and may contain zero bytes.
string_t::basic_string_t(const char* text, int32_t length) {
  int32_t n = measured_length(text, length);
  if (n > 0) block_ = make_block(text, n);
}

string_t::basic_string_t(const char* begin, const char* end) {
  if (begin && end > begin) block_ = make_block(begin, static_cast<int32_t>(end - begin));
}

string_t::basic_string_t(const basic_string_t& other) noexcept : block_(other.block_) {
  if (block_) InterlockedIncrement(&block_->count);
}

string_t& string_t::operator=(basic_string_t&& other) noexcept {
  // Without this test a self-move would end by clearing the string's own block.
  if (this != &other) {
    replace(other.block_);
    other.block_ = nullptr;
  }
  return *this;
}

// Other threads may change the count at once, so the result is only a snapshot.
int32_t string_t::use_count() const noexcept {
  return block_ ? std::atomic_ref<int32_t>(block_->count).load() : 0;
}

string_t string_t::join(const char* text1, int32_t length1, const char* text2, int32_t length2) {
  int32_t n1 = measured_length(text1, length1);
  int32_t n2 = measured_length(text2, length2);
  if (n1 + n2 <= 0) return string_t();
  block_t* b = allocate(n1 + n2);
  if (n1) std::memcpy(b->text, text1, static_cast<size_t>(n1));
  if (n2) std::memcpy(b->text + n1, text2, static_cast<size_t>(n2));
  b->text[n1 + n2] = 0;
  return string_t(b);
}

// If one side is empty, the result shares the other's block and copies no text.
string_t string_t::concat(const basic_string_t& a, const basic_string_t& b) {
  if (!a.block_) return b;
  if (!b.block_) return a;
  return join(a.block_->text, a.block_->length, b.block_->text, b.block_->length);
}

string_t string_t::concat_cstr(const basic_string_t& a, const char* b) {
  if (!b || !*b) return a;
  return join(a.c_str(), a.length(), b, -1);
}

void string_t::assign(const basic_string_t& other) noexcept {
  if (block_ == other.block_) return;
  // The new reference is counted before replace() takes it over, as replace() is handed a
  // reference and does not add one.
  if (other.block_) InterlockedIncrement(&other.block_->count);
  replace(other.block_);
}

void string_t::assign(const char* text) {
  string_t fresh(text);
  replace(fresh.block_);
  // The reference now belongs to this string, so fresh must let go of it before its destructor
  // runs.
  fresh.block_ = nullptr;
}

string_t& string_t::append(const basic_string_t& other) {
  string_t r = concat(*this, other);
  *this = std::move(r);
  return *this;
}

string_t& string_t::append(const char* text) {
  string_t r = concat_cstr(*this, text);
  *this = std::move(r);
  return *this;
}

void string_t::vformat(basic_string_t& target, const char* fmt, va_list args) {
  va_list measure;
  // Measuring uses up an argument list, so it works on a copy and leaves args for the real pass.
  va_copy(measure, args);
  int n = std::vsnprintf(nullptr, 0, fmt, measure);
  va_end(measure);
  block_t* b = nullptr;
  if (n > 0) {
    b = allocate(n);
    int written = std::vsnprintf(b->text, static_cast<size_t>(n) + 1, fmt, args);
    if (written < 0) written = 0;
    // The smaller count is kept in case the two passes differ: with 5 measured, a second result of
    // 7 gives 5 and one of 3 gives 3.
    int length = written < n ? written : n;
    if (length == 0) {
      std::free(b);
      b = nullptr;
    } else {
      b->length = length;
      b->text[length] = 0;
    }
  }
  // Empty output and a formatting error both arrive here with a null block, so the target becomes
  // empty.
  target.replace(b);
}

void string_t::format(basic_string_t& target, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vformat(target, fmt, args);
  va_end(args);
}

string_t string_t::printf(const char* fmt, ...) {
  string_t s;
  va_list args;
  va_start(args, fmt);
  vformat(s, fmt, args);
  va_end(args);
  return s;
}

void string_t::vappend_format(basic_string_t& target, const char* fmt, va_list args) {
  if (!target.block_) {
    vformat(target, fmt, args);
    return;
  }
  va_list measure;
  va_copy(measure, args);
  int n = std::vsnprintf(nullptr, 0, fmt, measure);
  va_end(measure);
  // Unlike vformat, an error or empty output leaves the target unchanged.
  if (n <= 0) return;
  const int32_t old = target.block_->length > 0 ? target.block_->length : 0;
  block_t* b = allocate(old + n);
  std::memcpy(b->text, target.block_->text, static_cast<size_t>(old));
  // Writes over the place of the old terminator. Appending "%d" with 42 to "ab" puts "42" at
  // offset 2 and makes the length 4.
  int written = std::vsnprintf(b->text + old, static_cast<size_t>(n) + 1, fmt, args);
  if (written < 0) written = 0;
  b->length = old + (written < n ? written : n);
  b->text[b->length] = 0;
  target.replace(b);
}

void string_t::append_format(basic_string_t& target, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vappend_format(target, fmt, args);
  va_end(args);
}

uint32_t string_t::hash() const noexcept {
  if (!block_) return 2166136261u;  // what the loop gives for no bytes
  if (block_->hash != 0) return block_->hash;
  uint32_t h = 2166136261u;
  const int32_t n = block_->length;
  // At most ten characters are hashed: a length of 25 gives step 3 and reads positions 0, 3 and so
  // on to 24. Strings that differ only in skipped positions share a hash, so equal hashes do not
  // prove equal text.
  const int32_t step = n / 10 + 1;
  for (int32_t i = 0; i < n; i += step) {
    // Bytes are sign-extended before the xor, so 0x83 enters as 0xFFFFFF83. Dropping the signed
    // cast would change the hashes of non-ASCII text.
    h = (h * 16777619u) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(block_->text[i])));
  }
  // 0 is reserved for "not computed", so a real result of 0 is stored as 1.
  if (h == 0) h = 1;
  // Every thread computes the same value, so a relaxed store is enough.
  std::atomic_ref<uint32_t>(block_->hash).store(h, std::memory_order_relaxed);
  return h;
}

void string_t::to_lower() {
  if (!block_) return;
  // The copy is needed even for a sole owner's cached hash: a new block starts with none, while
  // changing the text in place would leave the old one standing.
  block_t* b = make_block(block_->text, block_->length);
  platform::mbs_lower(b->text, static_cast<size_t>(b->length));
  replace(b);
}

void string_t::make_upper() {
  if (!block_) return;
  block_t* b = make_block(block_->text, block_->length);
  platform::mbs_upper(b->text, static_cast<size_t>(b->length));
  replace(b);
}

bool operator==(const string_t& a, const string_t& b) noexcept {
  // Strings sharing a block, or both empty, are equal without reading the text.
  if (a.block_ == b.block_) return true;
  if (a.length() != b.length()) return false;
  return std::memcmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool operator==(const string_t& a, const char* b) noexcept {
  // Null compares equal to the empty string. A string holding a zero byte cannot match, because
  // strlen stops at the first one.
  const size_t n = b ? std::strlen(b) : 0;
  return n == a.size() && std::memcmp(a.c_str(), b ? b : "", n) == 0;
}

bool operator<(const string_t& a, const string_t& b) noexcept {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  // Bytes compare as unsigned values, so 0x83 sorts after "z". When the common part is equal the
  // shorter string comes first, as "ab" before "abc".
  int c = std::memcmp(a.c_str(), b.c_str(), n);
  return c < 0 || (c == 0 && a.size() < b.size());
}

std::ostream& operator<<(std::ostream& os, const string_t& s) {
  // Writes by length, so zero bytes in the text are kept and the stream's field width is not
  // applied.
  if (s.block_) os.write(s.block_->text, s.block_->length);
  return os;
}

}  // namespace plovik
