#include "platform/base/cp932_decoder.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <future>
#include <mutex>
#include <vector>

#include "platform/base/mbcs.h"

namespace platform {
namespace {

bool valid_trail(unsigned char t) { return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC); }

// One entry for every two bytes: the character the first byte starts (the
// replacement for a bad sequence) in the low 24 bits, and its length in
// bytes above. A last byte alone reads the entry of (byte, 0), which holds
// the byte's own character or, for a lead byte, the replacement of length 1.
struct table_t {
  std::vector<uint32_t> entries;

  table_t() : entries(65536) {
    iconv_t cd = iconv_open("WCHAR_T", "CP932");
    const bool ok = cd != reinterpret_cast<iconv_t>(-1);
    for (int b = 0; b < 256; ++b) {
      uint32_t* row = &entries[static_cast<size_t>(b) << 8];
      char one[1] = {static_cast<char>(b)};
      wchar_t wide[2];
      int error = 0;
      const int made = ok ? convert(cd, one, 1, wide, &error) : (b < 0x80 ? 1 : -1);
      if (!ok) wide[0] = static_cast<wchar_t>(b);
      if (made == 1 || !(made < 0 && error == EINVAL)) {
        // A character of its own, or a byte that never starts one.
        const uint32_t c = made == 1 ? static_cast<uint32_t>(wide[0]) : kCp932Replacement;
        for (int t = 0; t < 256; ++t) row[t] = 1u << 24 | c;
        continue;
      }
      // A lead byte: the pair's character, or the replacement taking both
      // bytes when the trail byte is of the valid range, else only the lead.
      for (int t = 0; t < 256; ++t) {
        char two[2] = {static_cast<char>(b), static_cast<char>(t)};
        if (convert(cd, two, 2, wide, &error) == 1 && wide[0] > 0)
          row[t] = 2u << 24 | (static_cast<uint32_t>(wide[0]) & 0xFFFFFF);
        else
          row[t] =
              (IsCp932LeadByte(static_cast<unsigned char>(b)) && valid_trail(static_cast<unsigned char>(t))
                   ? 2u
                   : 1u)
                  << 24 |
              kCp932Replacement;
      }
    }
    if (ok) iconv_close(cd);
  }

  // Characters made of the whole input, or -1 with the converter's error.
  static int convert(iconv_t cd, char* in, size_t n, wchar_t* out, int* error) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* dst = reinterpret_cast<char*>(out);
    size_t in_left = n, out_left = 2 * sizeof(wchar_t);
    if (iconv(cd, &in, &in_left, &dst, &out_left) == static_cast<size_t>(-1)) {
      *error = errno;
      return -1;
    }
    return in_left == 0 ? static_cast<int>(2 - out_left / sizeof(wchar_t)) : -1;
  }
};

const uint32_t* table() {
  static const table_t t;
  return t.entries.data();
}

// The worker of prepare_cp932_decoding_early; the future waits for it when
// destroyed, so it never outlives the program's static teardown.
std::future<void>& early_table() {
  static std::future<void> pending;
  return pending;
}
std::mutex early_table_lock;

}  // namespace

void prepare_cp932_decoding_early() {
  std::lock_guard guard(early_table_lock);
  std::future<void>& pending = early_table();
  if (pending.valid()) return;
  // A caller that needs the table meanwhile waits for this first build of
  // it (a function-local static is built once).
  pending = std::async(std::launch::async, [] { table(); });
}

// The character after the one whose entry is `e`. The length is taken by a
// branch, not computed: the next position then never waits on the table
// read, since the branch is predicted. (The empty statement keeps the
// compiler from turning the branch into arithmetic.)
static inline const unsigned char* next_character(uint32_t e, const unsigned char* p) {
  if (e >> 25) return p + 2;
  __asm__ volatile("");
  return p + 1;
}

size_t cp932_decode(const char* text, size_t n, wchar_t* out, size_t capacity, size_t* read) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const end = p + n;
  wchar_t* o = out;
  wchar_t* const o_end = out + capacity;
  // A leading run of ASCII decodes to itself without the table: text that is
  // all ASCII (names, paths, most settings) never waits for it to be built.
  while (p < end && o < o_end && *p < 0x80) *o++ = *p++;
  if (p == end || o == o_end) {
    *read = static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(text));
    return static_cast<size_t>(o - out);
  }
  const uint32_t* table_entries = table();
  // Two bytes are always there to read until the last one.
  while (end - p >= 2 && o < o_end) {
    if (p[0] < 0x80) {
      *o++ = p[0];
      ++p;
      continue;
    }
    const uint32_t e = table_entries[static_cast<size_t>(p[0]) << 8 | p[1]];
    *o++ = static_cast<wchar_t>(e & 0xFFFFFF);
    p = next_character(e, p);
  }
  if (p < end && o < o_end) {
    *o++ = static_cast<wchar_t>(table_entries[static_cast<size_t>(p[0]) << 8] & 0xFFFFFF);
    ++p;
  }
  *read = static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(text));
  return static_cast<size_t>(o - out);
}

size_t cp932_count(const char* text, size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const end = p + n;
  while (p < end && *p < 0x80) ++p;
  size_t count = static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(text));
  if (p == end) return count;
  const uint32_t* table_entries = table();
  while (end - p >= 2) {
    ++count;
    if (p[0] < 0x80) {
      ++p;
      continue;
    }
    const uint32_t e = table_entries[static_cast<size_t>(p[0]) << 8 | p[1]];
    p = next_character(e, p);
  }
  return count + (p < end ? 1 : 0);
}

}  // namespace platform
