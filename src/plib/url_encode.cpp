/*
 * Escapes code page 932 text as "%XX" sequences and turns them back into bytes. The string
 * versions do the work; the buffer versions call them, then copy a bounded part and terminate it.
 */
#include "plib/url_encode.h"

#include <cstring>

#include "platform/base/mbcs.h"

namespace {

constexpr char kReserved[] = ";/?:@&=+,$#%<>\"";

void AppendEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 15]);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string UrlEncode(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    // Both bytes are escaped whatever the second is: 82 60 becomes "%82%60", though 60 alone would
    // pass unescaped. The zero test keeps the loop from stepping over the terminator.
    if (IsCp932LeadByte(*p) && p[1] != 0) {
      AppendEscape(out, p[0]);
      AppendEscape(out, p[1]);
      ++p;
    } else if (std::strchr(kReserved, *p) != nullptr || static_cast<signed char>(*p) <= 32) {
      AppendEscape(out, *p);
    } else {
      out.push_back(static_cast<char>(*p));
    }
  }
  return out;
}

char* UrlEncode(const char* text, char* output, size_t maximum) {
  const std::string encoded = UrlEncode(text);
  size_t n = encoded.size();
  // One place is kept for the terminator: a maximum of 4 leaves 3 characters.
  if (maximum != 0 && n > maximum - 1) n = maximum - 1;
  std::memcpy(output, encoded.data(), n);
  output[n] = '\0';
  return output;
}

std::string UrlDecode(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  for (const char* p = text; *p != 0; ++p) {
    // The tests run left to right, so p[2] is read only when p[1] is not the terminator.
    if (*p == '%' && p[1] != 0 && p[2] != 0) {
      const int high = HexValue(p[1]);
      const int low = HexValue(p[2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        p += 2;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

char* UrlDecode(const char* text, char* output) {
  const std::string decoded = UrlDecode(text);
  const size_t n = decoded.size() < 1023 ? decoded.size() : 1023;
  std::memcpy(output, decoded.data(), n);
  output[n] = '\0';
  return output;
}
