// Reading the text sources of the content: lines with '#' comments and
// surrounding blanks removed, "name = value" fields, whole-token integers, and
// every error reported as "file:line: message" on standard error.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace content {

class source_text_t {
 public:
  // Opens `path`; false (reported) when it cannot be read.
  bool open(const char* path);

  // The next line that holds something; false at the end.
  bool next(std::string& line);
  // The number of the line `next` returned last (1 for the first).
  int line() const { return line_; }
  const char* path() const { return path_; }

  // Reports "path:line: message" for the current line, or for `line`.
  // Always false, so a parser can `return fail(...)`.
  bool fail(const std::string& message) const { return fail_at(line_, message); }
  bool fail_at(int line, const std::string& message) const;

  // Splits "name = value"; reports a line without '='.
  bool field(const std::string& line, std::string& name, std::string& value) const;
  // Exactly `count` whitespace-separated 32-bit integers; `what` names them
  // in the report.
  bool integers(const std::string& value, size_t count, const std::string& what,
                std::vector<int32_t>& out) const;

 private:
  const char* path_ = "";
  std::ifstream in_;
  int line_ = 0;
};

// `text` without leading and trailing blanks.
std::string Trim(const std::string& text);

}  // namespace content
