/*
 * Encodes bytes as Base64 through one template that hands each character to a callback, so the
 * string and buffer forms share the same rules. Empty input gives empty text and reads no data.
 */
#include "plib/base64.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

template <typename Put>
void Encode(const uint8_t* bytes, size_t length, bool url_escape, Put put) {
  size_t written = 0;  // line breaks and escapes included, for the 76 rule
  const auto emit = [&](char c) {
    put(c);
    ++written;
  };
  // Rounds up to whole 6-bit symbols: 1 byte gives 2, 2 give 3 and 3 give 4.
  const size_t groups = (length * 8 + 5) / 6;
  for (size_t g = 0; g < groups; ++g) {
    const size_t bit = g * 6;
    const size_t byte = bit / 8;
    uint32_t window = static_cast<uint32_t>(bytes[byte]) << 8;
    if (byte + 1 < length) window |= bytes[byte + 1];
    // Moves the symbol's six bits to the bottom of the 16-bit window. The single byte 0x4D uses
    // shifts 10 and 4, giving 19 and 16, so "TQ==".
    const unsigned shift = 16 - 6 - static_cast<unsigned>(bit % 8);
    const char symbol = kAlphabet[(window >> shift) & 0x3F];
    if (url_escape && (symbol == '+' || symbol == '/')) {
      static constexpr char kHex[] = "0123456789abcdef";
      emit('%');
      emit(kHex[static_cast<uint8_t>(symbol) >> 4]);
      emit(kHex[static_cast<uint8_t>(symbol) & 15]);
    } else {
      emit(symbol);
    }
    if (written % 76 == 0) {
      put('\r');
      put('\n');
      written += 2;
    }
  }
  // Padding follows the symbol count, not the characters written, so escapes do not affect it.
  for (size_t symbols = groups; symbols % 4 != 0; ++symbols) put('=');
}

}  // namespace

size_t Base64EncodedSize(size_t length, bool url_escape) {
  const size_t symbols = (length * 8 + 5) / 6 + 3;
  const size_t chars = url_escape ? symbols * 3 : symbols;
  return chars + 2 * (chars / 76 + 1) + 1;
}

std::string Base64Encode(const void* data, size_t length, bool url_escape) {
  std::string out;
  out.reserve(Base64EncodedSize(length, false));
  Encode(static_cast<const uint8_t*>(data), length, url_escape, [&](char c) { out.push_back(c); });
  return out;
}

// The buffer must not overlap data, because the output would overwrite input not yet read.
char* Base64Encode(const void* data, size_t length, char* output, bool url_escape) {
  char* p = output;
  Encode(static_cast<const uint8_t*>(data), length, url_escape, [&](char c) { *p++ = c; });
  *p = '\0';
  return output;
}
