// Text files shown to the player (the disguise's editor text) arrive in any
// encoding with or without a byte-order mark; decoding must never misread.
#include <cstdint>
#include <string>
#include <vector>

#include "plib/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> exact(data, data + size);
  std::wstring text = DecodeTextFileForDisplay(exact.data(), exact.size());
  std::wstring trimmed = TrimWhitespace(text);
  std::string bytes = WideToString(NormalizeLineEnds(trimmed));
  // Line ends come out as CR LF pairs only.
  std::wstring again = NormalizeLineEnds(text);
  for (size_t i = 0; i < again.size(); ++i) {
    if (again[i] == L'\r' && (i + 1 >= again.size() || again[i + 1] != L'\n')) __builtin_trap();
    if (again[i] == L'\n' && (i == 0 || again[i - 1] != L'\r')) __builtin_trap();
  }
  return static_cast<int>(bytes.size() & 0);
}
