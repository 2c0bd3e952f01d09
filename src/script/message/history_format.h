// The file forms of the read-message history (file 900) and the chosen-
// choice history (file 901): little-endian counts, zero-ended script names,
// bit arrays and lists of chosen values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A message number or choice point at or past this is refused.
constexpr int64_t kMaxHistoryIndex = int64_t{1} << 20;

struct read_flags_entry_t {
  std::string script;  // file name without folder and extension
  std::vector<uint8_t> bits;
};
struct choice_history_entry_t {
  std::string script;
  std::vector<std::vector<uint32_t>> points;
};

// The file forms. A parse checks every count and size against the bytes and
// answers false (the output empty) for a damaged file.
bool ParseReadFlags(const uint8_t* data, size_t size, std::vector<read_flags_entry_t>& out);
std::vector<uint8_t> SerializeReadFlags(const std::vector<read_flags_entry_t>& entries);
bool ParseChoiceHistory(const uint8_t* data, size_t size, std::vector<choice_history_entry_t>& out);
std::vector<uint8_t> SerializeChoiceHistory(const std::vector<choice_history_entry_t>& entries);
