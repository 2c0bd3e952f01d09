/*
 * Converts text between code page 932, UTF-8, UTF-16 and wide characters, for Windows-style calls
 * with caller buffers and for whole-string functions. Most paths meet in decode and encode: 932 is
 * decoded by cp932_decode, and the other code-page conversions use iconv unless the text is plain
 * ASCII. Characters that cannot be converted are replaced and the conversion goes on. UTF-16 is
 * handled apart by surrogate arithmetic, with one wide character per code point.
 */
#include "platform/base/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

#include "platform/base/cp932_decoder.h"

namespace {

// Windows' replacement for an undecodable sequence is KATAKANA MIDDLE DOT
// (see cp932_decoder.h), and '?' for a wide character 932 cannot hold.
constexpr wchar_t kWideReplacement = platform::kCp932Replacement;
constexpr char kByteReplacement = '?';

// One converter per direction and thread: iconv descriptors carry state and
// are not shareable, and opening one per call would dominate short texts.
class converter_t {
 public:
  converter_t(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~converter_t() {
    // iconv_open reports failure as -1, not null, and that value must not reach iconv_close.
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  converter_t(const converter_t&) = delete;
  converter_t& operator=(const converter_t&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Each thread opens its own converters on first use and closes them when it ends. Any page other
// than CP_UTF8, CP_ACP included, selects 932.
converter_t& to_wide(UINT cp) {
  thread_local converter_t cp932("WCHAR_T", "CP932");
  thread_local converter_t utf8("WCHAR_T", "UTF-8");
  return cp == CP_UTF8 ? utf8 : cp932;
}
converter_t& from_wide(UINT cp) {
  thread_local converter_t cp932("CP932", "WCHAR_T");
  thread_local converter_t utf8("UTF-8", "WCHAR_T");
  return cp == CP_UTF8 ? utf8 : cp932;
}

bool is_ascii(const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] >= 0x80) return false;
  return true;
}

// 932 text into a string of exactly its length, through a small buffer so
// the string is written once and never zero-filled first.
void decode_cp932(const char* text, size_t n, std::wstring& out) {
  out.clear();
  out.reserve(platform::cp932_count(text, n));
  wchar_t chunk[2048];
  while (n > 0) {
    size_t read = 0;
    // The loop advances by what cp932_decode reports as read, so each call must consume at least
    // one byte for it to end.
    const size_t made = platform::cp932_decode(text, n, chunk, std::size(chunk), &read);
    out.append(chunk, made);
    text += read;
    n -= read;
  }
}

// UTF-8 to wide characters, replacing bad sequences.
void decode_utf8(const char* text, size_t n, std::wstring& out) {
  out.clear();
  if (n == 0) return;
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  if (is_ascii(u, n)) {
    out.assign(u, u + n);
    return;
  }
  converter_t& conv = to_wide(CP_UTF8);
  out.resize(n);  // never more wide characters than bytes
  char* in = const_cast<char*>(text);
  size_t in_left = n;
  char* dst = reinterpret_cast<char*>(out.data());
  size_t out_left = n * sizeof(wchar_t);
  // The converter is reused from text to text; this call with null arguments returns it to its
  // initial state, so nothing left from an earlier conversion leaks into this one.
  iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  while (in_left > 0) {
    // Even when it fails, iconv moves the pointers and counters past what it converted, so the
    // good characters before a bad byte are kept. A cut sequence such as E3 81 gives two
    // replacements, one for each byte.
    if (iconv(conv.get(), &in, &in_left, &dst, &out_left) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen: one wide character per byte at most
    // EILSEQ or EINVAL: replace one byte and go on after it.
    *reinterpret_cast<wchar_t*>(dst) = kWideReplacement;
    dst += sizeof(wchar_t);
    out_left -= sizeof(wchar_t);
    ++in;
    --in_left;
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  }
  // Trims the unused tail: three bytes holding "a" and a two-byte character leave room for one
  // wide character, so the length becomes 3 - 1 = 2.
  out.resize(n - out_left / sizeof(wchar_t));
}

void decode(UINT cp, const char* text, size_t n, std::wstring& out) {
  if (cp == CP_UTF8)
    decode_utf8(text, n, out);
  else
    decode_cp932(text, n, out);
}

void encode(UINT cp, const wchar_t* text, size_t n, std::string& out) {
  out.clear();
  if (n == 0) return;
  bool ascii = true;
  for (size_t i = 0; i < n; ++i)
    if (static_cast<uint32_t>(text[i]) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    out.resize(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(text[i]);
    return;
  }
  converter_t& conv = from_wide(cp);
  const size_t cap = n * 4;  // UTF-8 needs at most 4 bytes, 932 at most 2
  out.resize(cap);
  char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text));
  size_t in_left = n * sizeof(wchar_t);
  char* dst = out.data();
  size_t out_left = cap;
  iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  while (in_left > 0) {
    if (iconv(conv.get(), &in, &in_left, &dst, &out_left) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;
    *dst++ = kByteReplacement;
    --out_left;
    in += sizeof(wchar_t);
    in_left -= sizeof(wchar_t);
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  }
  // U+3042 followed by U+1F600, encoded to 932, starts with a cap of 8; two bytes and one '?'
  // leave 5 free, so the length is 3.
  out.resize(cap - out_left);
}

}  // namespace

UINT GetACP() { return CP_SHIFT_JIS; }

int MultiByteToWideChar(UINT code_page, DWORD, const char* text, int length, wchar_t* out, int out_size) {
  if (!text || length == 0 || length < -1 || out_size < 0) return 0;
  // With -1 the terminator is converted and counted like any other character, so "abc" gives 4.
  size_t n = length == -1 ? std::strlen(text) + 1 : static_cast<size_t>(length);
  if (code_page != CP_UTF8) {
    // One pass: straight into the caller's buffer, or only counting.
    if (out_size == 0) return static_cast<int>(platform::cp932_count(text, n));
    size_t read = 0;
    const size_t made = platform::cp932_decode(text, n, out, static_cast<size_t>(out_size), &read);
    // Fewer bytes read than given means the buffer filled up before the text ended; it may then
    // hold a partial text although the result is 0.
    return read == n ? static_cast<int>(made) : 0;
  }
  // Kept per thread so that its capacity serves later calls. The size is checked before copying,
  // so on this path a buffer too small is left untouched.
  thread_local std::wstring scratch;
  decode(code_page, text, n, scratch);
  if (out_size == 0) return static_cast<int>(scratch.size());
  if (scratch.size() > static_cast<size_t>(out_size)) return 0;
  std::wmemcpy(out, scratch.data(), scratch.size());
  return static_cast<int>(scratch.size());
}

int WideCharToMultiByte(UINT code_page, DWORD, const wchar_t* text, int length, char* out, int out_size,
                        const char*, BOOL* used_default) {
  if (used_default) *used_default = FALSE;
  if (!text || length == 0 || length < -1 || out_size < 0) return 0;
  size_t n = length == -1 ? std::wcslen(text) + 1 : static_cast<size_t>(length);
  thread_local std::string scratch;
  encode(code_page, text, n, scratch);
  if (out_size == 0) return static_cast<int>(scratch.size());
  if (scratch.size() > static_cast<size_t>(out_size)) return 0;
  std::memcpy(out, scratch.data(), scratch.size());
  return static_cast<int>(scratch.size());
}

namespace platform {

std::wstring cp932_to_wide(std::string_view text) {
  std::wstring out;
  decode(CP_SHIFT_JIS, text.data(), text.size(), out);
  return out;
}
std::string wide_to_cp932(std::wstring_view text) {
  std::string out;
  encode(CP_SHIFT_JIS, text.data(), text.size(), out);
  return out;
}
std::wstring utf8_to_wide(std::string_view text) {
  std::wstring out;
  decode(CP_UTF8, text.data(), text.size(), out);
  return out;
}
std::string wide_to_utf8(std::wstring_view text) {
  std::string out;
  encode(CP_UTF8, text.data(), text.size(), out);
  return out;
}
std::string cp932_to_utf8(std::string_view text) { return wide_to_utf8(cp932_to_wide(text)); }
std::string utf8_to_cp932(std::string_view text) { return wide_to_cp932(utf8_to_wide(text)); }

std::wstring utf16_to_wide(std::u16string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // an unpaired surrogate
    }
    out.push_back(static_cast<wchar_t>(c));
  }
  return out;
}

std::u16string wide_to_utf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t w : text) {
    auto c = static_cast<uint32_t>(w);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      // The reverse of utf16_to_wide: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D and
      // lower bits 0x200 give D83D DE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else if (c > 0x10FFFF) {
      out.push_back(u'\xFFFD');
    } else {
      // A lone surrogate value also comes through here and is passed on unchanged, whereas
      // utf16_to_wide replaces it.
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace platform
