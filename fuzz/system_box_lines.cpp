// The system message box's text (from scripts and the flows): its lines stay
// inside the copy buffer, hold no line break, are never empty, and together
// are never longer than the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "system/sysmenu/messagebox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // cut at the first zero byte below
  const size_t length = std::char_traits<char>::length(text.c_str());
  size_t total = 0;
  for (const std::string& line : messagebox_lines(text.c_str())) {
    if (line.empty() || line.size() > kMessageBoxLineMax) std::abort();
    for (char c : line)
      if (c == '\r' || c == '\n') std::abort();
    total += line.size();
  }
  if (total > length) std::abort();
  return 0;
}
