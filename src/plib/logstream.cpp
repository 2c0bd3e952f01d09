#include "plib/logstream.h"

#include "plib/critical_section.h"
#include "plib/log.h"

namespace plovik {

namespace {

// Made before the buffer on first use, so it outlives the buffer's final flush.
critical_section_t& logstream_lock() {
  static critical_section_t lock;
  return lock;
}

}  // namespace

logstreambuf::logstreambuf() {
  logstream_lock();
  line.reserve(4096);
}

logstreambuf::~logstreambuf() { sync(); }

logstreambuf::pos_type logstreambuf::seekpos(pos_type, std::ios_base::openmode) {
  return pos_type(off_type(-1));
}

logstreambuf::int_type logstreambuf::overflow(int_type c) {
  critical_section_t::scoped_t lock(logstream_lock());
  // A zero byte would end the text early, and end-of-file is no character.
  if (!traits_type::eq_int_type(c, traits_type::eof()) && c != 0)
    line.push_back(traits_type::to_char_type(c));
  return 0;
}

int logstreambuf::sync() {
  critical_section_t::scoped_t lock(logstream_lock());
  if (!line.empty()) {
    line.push_back('\0');
    if (LogEnabled) AppendLogText(line.data());
    line.clear();
  }
  return 0;
}

logstream& get_logstream() {
  logstream_lock();
  static logstreambuf buffer;
  static logstream stream(&buffer);
  return stream;
}

}  // namespace plovik
