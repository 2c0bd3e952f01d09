// Turns a UTF-8 text source into a document of the game's doc folder: Shift-JIS
// (code page 932, through the game's own code-page layer) with CR LF line
// ends, as the game's edit controls show it. A character Shift-JIS cannot hold
// fails the build instead of turning into a question mark.
//
//   make_content doc-text SOURCE.txt OUTPUT.txt
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands.h"
#include "output.h"
#include "platform/base/text_codec.h"

namespace content {

int CompileDocText(const char* source_path, const char* output_path) {
  std::string source;
  if (!ReadSourceFile(source_path, &source)) return 1;
  std::string lines;
  lines.reserve(source.size() + source.size() / 16);
  for (char c : source) {
    if (c == '\r') continue;  // CR LF and LF sources give the same file
    if (c == '\n') lines.push_back('\r');
    lines.push_back(c);
  }
  const std::string encoded = platform::utf8_to_cp932(lines);
  if (encoded.empty() != lines.empty() || platform::cp932_to_utf8(encoded) != lines) {
    std::fprintf(stderr, "%s: holds text Shift-JIS cannot hold (or is not UTF-8)\n", source_path);
    return 1;
  }
  if (encoded.find('\0') != std::string::npos) {
    std::fprintf(stderr, "%s: a zero byte would end the text early\n", source_path);
    return 1;
  }
  return WriteContentFile(output_path, std::vector<uint8_t>(encoded.begin(), encoded.end())) ? 0 : 1;
}

}  // namespace content
