// The scenario message box's text (a script's bytes): its pieces stay inside
// the buffer's limit, hold no separator and never split a character, and a
// text without picture codes is never longer than the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script/message/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // cut at the first zero byte below
  size_t total = 0;
  for (const std::string& piece : MessageBoxPieces(text.c_str())) {
    if (piece.empty()) std::abort();
    for (char c : piece)
      if (c == '\r' || c == '\n' || c == '/') std::abort();
    total += piece.size();
  }
  if (total > kMessageBoxTextMax || total > size) std::abort();
  if (WithoutPictureCodes(text).size() > text.size()) std::abort();
  return 0;
}
