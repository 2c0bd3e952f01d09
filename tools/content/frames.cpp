// Builds "mainFrame.dat" from its text source: sixteen "name = value" lines
// (any order, '#' starts a comment) become sixteen little-endian 32-bit
// integers in the record's order. Every name must appear exactly once.
//
//   make_main_frame SOURCE.txt OUTPUT.dat
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kFields[16] = {
    "corner_width",      "corner_height",    "inset_left",    "inset_top",     "inset_right",  "inset_bottom",
    "scroll_bar_across", "scroll_bar_along", "up_arrow_x",    "up_arrow_y",    "down_arrow_x", "down_arrow_y",
    "left_arrow_x",      "left_arrow_y",     "right_arrow_x", "right_arrow_y",
};

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool Fail(const char* source, int line, const std::string& message) {
  std::fprintf(stderr, "%s:%d: %s\n", source, line, message.c_str());
  return false;
}

bool Parse(const char* source, std::istream& in, int32_t (&values)[16]) {
  bool seen[16] = {};
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    text = Trim(text);
    if (text.empty()) continue;
    const size_t equals = text.find('=');
    if (equals == std::string::npos) return Fail(source, line, "expected name = value");
    const std::string name = Trim(text.substr(0, equals));
    const std::string number = Trim(text.substr(equals + 1));
    int index = -1;
    for (int i = 0; i < 16; ++i)
      if (name == kFields[i]) index = i;
    if (index < 0) return Fail(source, line, "unknown field '" + name + "'");
    if (seen[index]) return Fail(source, line, "field '" + name + "' given twice");
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(number.c_str(), &end, 10);
    if (number.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
      return Fail(source, line, "'" + number + "' is not a 32-bit integer");
    values[index] = static_cast<int32_t>(value);
    seen[index] = true;
  }
  for (int i = 0; i < 16; ++i)
    if (!seen[i]) return Fail(source, line, std::string("field '") + kFields[i] + "' missing");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_main_frame SOURCE.txt OUTPUT.dat\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  int32_t values[16] = {};
  if (!Parse(argv[1], in, values)) return 1;
  unsigned char bytes[64];
  for (int i = 0; i < 16; ++i) {
    const uint32_t v = static_cast<uint32_t>(values[i]);
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<unsigned char>(v >> (8 * b));
  }
  // Written beside the target and renamed, so a failed write never leaves a
  // half record behind.
  const std::string temporary = std::string(argv[2]) + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    if (!out.flush()) {
      std::fprintf(stderr, "%s: cannot be written\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "%s: cannot be replaced\n", argv[2]);
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
