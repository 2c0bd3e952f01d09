// Small helpers for the data-document tests: byte vectors written as lists of
// numbers, little-endian payloads and the dump as a string.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "plib/pdl.h"

namespace pdl_test {

using bytes_t = std::vector<uint8_t>;

inline bytes_t B(std::initializer_list<int> values) {
  bytes_t out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// The bytes of a value as stored (little-endian), after a list of leading bytes.
template <class T>
bytes_t with(std::initializer_list<int> head, T value) {
  bytes_t out = B(head);
  const size_t at = out.size();
  out.resize(at + sizeof(T));
  std::memcpy(out.data() + at, &value, sizeof(T));
  return out;
}

inline bytes_t concat(bytes_t a, const bytes_t& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::string dump(const pdlValue& value) {
  std::ostringstream os;
  pdl_dump(os, value);
  return os.str();
}

inline std::string hex(const bytes_t& bytes) {
  std::string out;
  char buf[4];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    out += buf;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace pdl_test
