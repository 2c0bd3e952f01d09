// Compiler-like log lines of the game-data readers:
// "battle\btConfig(97): error: <text>\r\n", written on the log stream and
// flushed at the end of the line.
#pragma once

#include <ostream>

#include "plib/logstream.h"

namespace plovik::data {

class log_line_t {
 public:
  log_line_t(const char* source, int line, bool warning) : out_(get_logstream()) {
    out_ << source << '(' << line << (warning ? "): warning: " : "): error: ");
  }
  ~log_line_t() { out_ << '\r' << std::endl; }
  log_line_t(const log_line_t&) = delete;
  log_line_t& operator=(const log_line_t&) = delete;

  template <class T>
  log_line_t& operator<<(const T& value) {
    out_ << value;
    return *this;
  }
  std::ostream& stream() { return out_; }

 private:
  std::ostream& out_;
};

}  // namespace plovik::data
