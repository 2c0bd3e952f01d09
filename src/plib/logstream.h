// A standard output stream onto the program log. Data readers write compiler-
// like lines to it ("battle\btConfig(12): error: unknown config type. ") and
// end each with std::endl; a flush hands the text to the log.
#pragma once

#include <locale>
#include <ostream>
#include <streambuf>
#include <vector>

namespace plovik {

// Collects characters until a flush. It has no put area, so every character
// reaches overflow; characters and flushes take the log-stream lock.
class logstreambuf : public std::basic_streambuf<char> {
 public:
  logstreambuf();
  ~logstreambuf() override;
  logstreambuf(const logstreambuf&) = delete;
  logstreambuf& operator=(const logstreambuf&) = delete;

 protected:
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  std::locale locale_;
  std::vector<char> line;
};

class logstream : public std::basic_ostream<char> {
 public:
  explicit logstream(logstreambuf* buffer) : std::basic_ostream<char>(buffer) {}
};

// The program-wide stream, made on first use and destroyed at exit.
logstream& get_logstream();

}  // namespace plovik
