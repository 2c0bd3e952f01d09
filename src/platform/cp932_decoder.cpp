/*
 * Decodes code page 932 bytes to wide characters through a table filled once from iconv, so
 * decoding itself makes no converter calls. The table sorts first bytes into characters, lead
 * bytes and invalid ones, with a row of trail bytes for each lead byte. cp932_decode and
 * cp932_count advance by the same step, so a count matches what a decode with enough room writes.
 */
#include "platform/cp932_decoder.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/mbcs.h"

namespace platform {
namespace {

// Per first byte: a character, a lead byte (with its row of trail bytes), or
// a byte that never starts a character.
constexpr uint32_t kLead = 0x80000000u;
// Unicode ends at 0x10FFFF, so bits 30 and 31 are free as marks.
constexpr uint32_t kInvalid = 0x40000000u;

struct table_t {
  uint32_t first[256];
  std::vector<uint16_t> rows;  // 256 per lead byte; 0: not a character

  table_t() {
    iconv_t cd = iconv_open("WCHAR_T", "CP932");
    uint32_t row_count = 0;
    for (int b = 0; b < 256; ++b) {
      first[b] = kInvalid;
      // Without a converter, ASCII still decodes and the other bytes become replacements.
      if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (b < 0x80) first[b] = static_cast<uint32_t>(b);
        continue;
      }
      char in[1] = {static_cast<char>(b)};
      wchar_t wide[2];
      int error = 0;
      const int made = convert(cd, in, 1, wide, &error);
      if (made == 1)
        first[b] = static_cast<uint32_t>(wide[0]);
      else if (made < 0 && error == EINVAL)
        first[b] = kLead | row_count++;
    }
    rows.assign(static_cast<size_t>(row_count) * 256, 0);
    for (int b = 0; b < 256; ++b) {
      if (!(first[b] & kLead)) continue;
      // Row 3 with trail byte 0x40 lies at 3 * 256 + 64 = 832.
      uint16_t* row = &rows[static_cast<size_t>(first[b] & 0xFFFF) * 256];
      for (int t = 0; t < 256; ++t) {
        char in[2] = {static_cast<char>(b), static_cast<char>(t)};
        wchar_t wide[2];
        int error = 0;
        if (convert(cd, in, 2, wide, &error) == 1 && wide[0] > 0 && static_cast<uint32_t>(wide[0]) <= 0xFFFF)
          row[t] = static_cast<uint16_t>(wide[0]);
      }
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }

  // Characters made of the whole input, or -1 with the converter's error.
  static int convert(iconv_t cd, char* in, size_t n, wchar_t* out, int* error) {
    // Resets the converter so that a failed sequence cannot affect the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* dst = reinterpret_cast<char*>(out);
    size_t in_left = n, out_left = 2 * sizeof(wchar_t);
    if (iconv(cd, &in, &in_left, &dst, &out_left) == static_cast<size_t>(-1)) {
      *error = errno;
      return -1;
    }
    // Two output slots are offered; one left free means one character. Unread input counts as
    // failure.
    return in_left == 0 ? static_cast<int>(2 - out_left / sizeof(wchar_t)) : -1;
  }
};

const table_t& table() {
  // Built on the first call and shared afterwards; C++ makes that initialisation thread-safe.
  static const table_t t;
  return t;
}

bool valid_trail(unsigned char t) { return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC); }

// One character at `p` (before `end`): its bytes, and the character in `*c`.
inline size_t step(const table_t& t, const unsigned char* p, const unsigned char* end, wchar_t* c) {
  const uint32_t f = t.first[*p];
  if (!(f & (kLead | kInvalid))) {
    *c = static_cast<wchar_t>(f);
    return 1;
  }
  *c = kCp932Replacement;
  // A lead byte at the very end is replaced alone.
  if (f & kInvalid || end - p < 2) return 1;
  const uint16_t pair = t.rows[(f & 0xFFFF) * 256 + p[1]];
  if (pair) {
    *c = static_cast<wchar_t>(pair);
    return 2;
  }
  // An unmapped but well-formed pair becomes one replacement. Otherwise only the first byte is
  // used up: 0x81 0x30 gives a replacement and then "0".
  return IsCp932LeadByte(p[0]) && valid_trail(p[1]) ? 2 : 1;
}

}  // namespace

size_t cp932_decode(const char* text, size_t n, wchar_t* out, size_t capacity, size_t* read) {
  const table_t& t = table();
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + n;
  wchar_t* o = out;
  wchar_t* const o_end = out + capacity;
  while (p < end && o < o_end) {
    if (*p < 0x80) {
      *o++ = static_cast<wchar_t>(*p++);
      continue;
    }
    p += step(t, p, end, o++);
  }
  *read = static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(text));
  return static_cast<size_t>(o - out);
}

size_t cp932_count(const char* text, size_t n) {
  const table_t& t = table();
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + n;
  size_t count = 0;
  wchar_t c;
  while (p < end) {
    // Must take the same branches as cp932_decode, or buffers sized by this count would not fit.
    p += *p < 0x80 ? 1 : step(t, p, end, &c);
    ++count;
  }
  return count;
}

}  // namespace platform
