/*
 * Turns a block of Shift-JIS bytes into name and comment pairs in one forward pass. A first scan
 * finds where the heading field ends; from there the loop drops slash comments, collects
 * identifiers and pairs each with text behind a following slash. The helpers pass plain offsets,
 * and an offset equal to the size means "not found", so a missing heading yields an empty list.
 */
#include "script/host/variable_list.h"

#include <cstring>
#include <string_view>

namespace {

// "グローバル変数インデックス" in code page 932.
constexpr std::string_view kHeading =
    "\x83O\x83\x8D\x81[\x83o\x83\x8B\x95\xCF\x90\x94\x83"
    "C\x83\x93\x83"
    "f\x83"
    "b\x83N\x83X";

bool line_break(uint8_t c) { return c == '\r' || c == '\n'; }
bool separator(uint8_t c) { return line_break(c) || c == '\t'; }
// The half-width katakana at 0xA1 to 0xDF are left out because they are single bytes.
bool lead_byte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool ident_start(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool ident_char(uint8_t c) { return ident_start(c) || (c >= '0' && c <= '9'); }

size_t end_of_line(const uint8_t* data, size_t size, size_t at) {
  while (at < size && !line_break(data[at])) ++at;
  return at;
}

// The offset just past the heading line, or size when there is none.
size_t after_heading(const uint8_t* data, size_t size) {
  size_t at = 0;
  while (at < size) {
    size_t end = at;
    while (end < size && !separator(data[end])) ++end;
    if (std::string_view(reinterpret_cast<const char*>(data + at), end - at) == kHeading) return end;
    // This may step to size + 1 after the last field; the loop test ends the scan there.
    at = end + 1;
  }
  return size;
}

// The next '/' from `at` (a trail byte is never '/'), or size.
size_t next_slash(const uint8_t* data, size_t size, size_t at) {
  const void* found = std::memchr(data + at, '/', size - at);
  return found ? static_cast<size_t>(static_cast<const uint8_t*>(found) - data) : size;
}

}  // namespace

std::vector<variable_entry_t> ParseVariableList(const uint8_t* data, size_t size) {
  std::vector<variable_entry_t> list;
  if (!data) return list;
  size_t at = after_heading(data, size);
  while (at < size) {
    const uint8_t c = data[at];
    if (c == '/') {
      at = end_of_line(data, size, at);
    } else if (ident_start(c)) {
      const size_t start = at;
      while (at < size && ident_char(data[at])) ++at;
      std::string name(reinterpret_cast<const char*>(data + start), at - start);
      // The whole identifier is compared, so a name such as "ending" does not stop the list.
      if (name == "end") break;
      variable_entry_t entry{std::move(name), {}};
      const size_t slash = next_slash(data, size, at);
      if (slash < size) {
        // For "hp // hit points" this skips the slashes and the blank, leaving "hit points" as the
        // comment.
        size_t text = slash;
        while (text < size && (data[text] == '/' || data[text] == ' ' || data[text] == '\t')) ++text;
        const size_t end = end_of_line(data, size, text);
        entry.comment.assign(reinterpret_cast<const char*>(data + text), end - text);
        at = end;
      }
      list.push_back(std::move(entry));
    } else {
      // A two-byte character is passed as one unit; otherwise the trail byte of 0x83 0x43 would be
      // read as the letter C and start a name.
      at += lead_byte(c) && at + 1 < size ? 2 : 1;
    }
  }
  return list;
}
