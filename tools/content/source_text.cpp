/*
 * Reads a text source line by line and splits its lines into fields and numbers. A caller opens
 * the file, loops over `next`, and hands the lines to `field` and `integers`, whose reports carry
 * the line number that `next` keeps. Blank and comment lines are skipped but still counted, so the
 * numbers match the file.
 */
#include "source_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace content {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool source_text_t::open(const char* path) {
  // Only the pointer is kept, so the path's text must outlive every later report.
  path_ = path;
  line_ = 0;
  in_.open(path, std::ios::binary);
  if (in_) return true;
  std::fprintf(stderr, "%s: cannot be read\n", path);
  return false;
}

bool source_text_t::next(std::string& line) {
  while (std::getline(in_, line)) {
    ++line_;
    // The cut falls at the first '#' wherever it stands, so no value can hold one.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (!line.empty()) return true;
  }
  return false;
}

bool source_text_t::fail_at(int line, const std::string& message) const {
  std::fprintf(stderr, "%s:%d: %s\n", path_, line, message.c_str());
  return false;
}

bool source_text_t::field(const std::string& line, std::string& name, std::string& value) const {
  // The first '=' splits the line: "a = b=c" gives "a" and "b=c".
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return fail("expected name = value");
  name = Trim(line.substr(0, equals));
  value = Trim(line.substr(equals + 1));
  return true;
}

bool source_text_t::integers(const std::string& value, size_t count, const std::string& what,
                             std::vector<int32_t>& out) const {
  std::istringstream words(value);
  std::string word;
  out.clear();
  while (words >> word) {
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(word.c_str(), &end, 10);
    // "12x" stops at 'x' and fails; `errno` catches numbers beyond 64 bits.
    if (*end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX)
      return fail(what + ": '" + word + "' is not a 32-bit integer");
    out.push_back(static_cast<int32_t>(n));
  }
  if (out.size() != count)
    return fail(what + " needs " + std::to_string(count) + (count == 1 ? " number" : " numbers") + ", got " +
                std::to_string(out.size()));
  return true;
}

}  // namespace content
