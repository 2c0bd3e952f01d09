/*
 * Converts text between code page 932, UTF-8, UTF-16, UTF-32 and wide strings, and tidies it for
 * display. Pointer-and-length arguments become a view through one helper, so the length rules live
 * in a single place. Decoding a file runs from mark detection through the matching decoder to
 * line-end normalisation. Nothing here keeps state between calls.
 */
#include "plib/text_encoding.h"

#include <cstdint>

#include "platform/base/mbcs.h"

namespace {

// The text a (pointer, length) pair names, by the length rules of the header.
template <class C>
std::basic_string_view<C> text_of(const C* text, int length) {
  if (!text || length == 0 || length < -1) return {};
  if (length == -1) return std::basic_string_view<C>(text);
  // An explicit length is taken as it is, so zeros inside the text stay part of the view.
  return std::basic_string_view<C>(text, static_cast<size_t>(length));
}

// The code is compared unsigned, so a negative wchar_t cannot pass as a small value. U+001C to
// U+001F and the zero-width space U+200B do not count as white.
bool is_white(wchar_t c) {
  const auto u = static_cast<uint32_t>(c);
  if (u <= 0x20) return u == 0x20 || (u >= 0x09 && u <= 0x0D);
  if (u < 0x85) return false;
  return u == 0x85 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 ||
         u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000;
}

// UTF-16 units read from bytes in the given order; a last odd byte is left out.
std::u16string read_utf16(const unsigned char* bytes, size_t size, bool big_endian) {
  // Integer division drops the odd byte: 5 bytes give 2 units. The bytes 30 42 read big-endian
  // give 0x3042, little-endian 0x4230.
  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const unsigned hi = bytes[2 * i + (big_endian ? 0 : 1)];
    const unsigned lo = bytes[2 * i + (big_endian ? 1 : 0)];
    units[i] = static_cast<char16_t>(hi << 8 | lo);
  }
  return units;
}

// UTF-32 code points read from bytes; values that are no character become
// U+FFFD, and trailing bytes short of a whole unit are left out.
std::wstring read_utf32(const unsigned char* bytes, size_t size, bool big_endian) {
  std::wstring out(size / 4, L'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char* b = bytes + 4 * i;
    // Each byte is widened to uint32_t before the shift, since a byte of 0x80 or more shifted by
    // 24 would not fit a signed int.
    const uint32_t c = big_endian
                           ? (uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3])
                           : (uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0]);
    const bool valid = c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    out[i] = static_cast<wchar_t>(valid ? c : 0xFFFD);
  }
  return out;
}

}  // namespace

std::string WideToString(const wchar_t* text, int length) { return WideToString(text_of(text, length)); }

std::string WideToString(std::wstring_view text) { return platform::wide_to_cp932(text); }

std::wstring StringToWide(UINT code_page, const char* text, int length) {
  return StringToWide(code_page, text_of(text, length));
}

std::wstring StringToWide(UINT code_page, std::string_view text) {
  return code_page == CP_UTF8 ? platform::utf8_to_wide(text) : platform::cp932_to_wide(text);
}

std::u16string SwapUtf16ByteOrder(const char16_t* text, int length) {
  const std::u16string_view in = text_of(text, length);
  std::u16string out(in.size(), u'\0');
  for (size_t i = 0; i < in.size(); ++i) {
    const auto u = static_cast<uint16_t>(in[i]);
    // The shift is done in int, so the inner cast cuts off the bits above 16: 0x3042 gives
    // 0x423042 before the cut and 0x4230 after it.
    out[i] = static_cast<char16_t>(static_cast<uint16_t>(u << 8 | u >> 8));
  }
  return out;
}

int DetectTextEncoding(const void* bytes, size_t length) {
  if (!bytes) return kTextNoMark;
  const auto* b = static_cast<const unsigned char*>(bytes);
  // The length tests keep each comparison inside the buffer. A file of just FF FE fails this one
  // and is reported as UTF-16 further down.
  if (length > 3) {
    if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x00) return kTextUtf32LittleEndian;
    if (b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF) return kTextUtf32BigEndian;
  }
  if (length > 2 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return kTextUtf8;
  if (length > 1) {
    if (b[0] == 0xFF && b[1] == 0xFE) return kTextUtf16LittleEndian;
    if (b[0] == 0xFE && b[1] == 0xFF) return kTextUtf16BigEndian;
  }
  return kTextNoMark;
}

std::wstring TrimWhitespace(const wchar_t* text, int length) { return TrimWhitespace(text_of(text, length)); }

// Both scans stop where they meet, so text that is all white gives an empty string. For two
// blanks, "a b" and one blank, begin is 2 and end is 5.
std::wstring TrimWhitespace(std::wstring_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && is_white(text[begin])) ++begin;
  while (end > begin && is_white(text[end - 1])) --end;
  return std::wstring(text.substr(begin, end - begin));
}

std::string_view TrimCp932Whitespace(std::string_view text) {
  // Trailing blanks can only be found walking forwards: a byte before the end
  // may be the trail byte of a double-byte character.
  size_t begin = text.size();
  // Until a non-blank character is found, begin stays at the text size and end at 0, which the
  // return reads as empty. The result points into the caller's text and lives no longer than it.
  size_t end = 0;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // A lead byte at the very end or before a zero counts as a single character; it is no blank,
    // so it is kept.
    const bool pair = IsCp932LeadByte(lead) && i + 1 < text.size() && text[i + 1] != '\0';
    const size_t width = pair ? 2 : 1;
    const bool blank = pair ? lead == 0x81 && static_cast<unsigned char>(text[i + 1]) == 0x40
                            : lead == 0x20 || (lead >= 0x09 && lead <= 0x0D);
    if (!blank) {
      // The first non-blank sets begin, and each later one moves end past itself. With 81 40 41
      // 20, begin becomes 2 and end 3, leaving the one byte 41.
      if (begin == text.size()) begin = i;
      end = i + width;
    }
    i += width;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

std::wstring NormalizeLineEnds(const wchar_t* text, int length) {
  return NormalizeLineEnds(text_of(text, length));
}

std::wstring NormalizeLineEnds(std::wstring_view text) {
  // Count the lone ends first so the result is sized once.
  size_t lone = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r') {
      if (i + 1 < text.size() && text[i + 1] == L'\n')
        ++i;
      else
        ++lone;
    } else if (text[i] == L'\n') {
      ++lone;
    }
  }
  std::wstring out;
  // A lone end grows by one character and a CR LF pair keeps its size: "a", CR LF, "b", LF is 5
  // characters with one lone end, so 6 are reserved.
  out.reserve(text.size() + lone);
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' || c == L'\n') {
      out += L"\r\n";
      if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::wstring DecodeTextFileForDisplay(const void* bytes, size_t size) {
  if (!bytes || size == 0) return {};
  const auto* b = static_cast<const unsigned char*>(bytes);
  std::wstring text;
  // Detection reports a mark only when all its bytes are present, so the subtractions below cannot
  // wrap; a file holding just a mark gives empty text.
  switch (DetectTextEncoding(bytes, size)) {
    case kTextUtf16BigEndian:
      text = platform::utf16_to_wide(read_utf16(b + 2, size - 2, true));
      break;
    case kTextUtf16LittleEndian:
      text = platform::utf16_to_wide(read_utf16(b + 2, size - 2, false));
      break;
    case kTextUtf8:
      text = platform::utf8_to_wide(std::string_view(reinterpret_cast<const char*>(b + 3), size - 3));
      break;
    case kTextUtf32BigEndian:
      text = read_utf32(b + 4, size - 4, true);
      break;
    case kTextUtf32LittleEndian:
      text = read_utf32(b + 4, size - 4, false);
      break;
    default:
      text = platform::cp932_to_wide(std::string_view(reinterpret_cast<const char*>(b), size));
      break;
  }
  return NormalizeLineEnds(text);
}

int FontExistsCallback(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM user) {
  if (user) *reinterpret_cast<int32_t*>(user) = 1;
  return 1;
}
