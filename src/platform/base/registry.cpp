/*
 * Implements the registry calls over one text file that holds the keys below HKEY_CURRENT_USER. A
 * call that passes its first argument checks opens a session_t, which locks the single store,
 * loads the file on first use, and at the end unlocks before handing queued messages to the log.
 * Loading parses the text into a map from lower-cased key path to key; a handle keeps a path into
 * that map, not a pointer. A changed value is saved at once by writing the whole map out, and is
 * put back if the save fails. What the load found decides whether a save may replace the file.
 */
#include "platform/base/registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/debug_output.h"
#include "platform/base/mbcs.h"
#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"

namespace {

constexpr char kFolderName[] = "KestimarWorks";
constexpr char kFileName[] = "settings.reg";
constexpr char kDamagedSuffix[] = ".damaged";
// A save writes "<file>.tmp-XXXXXX" first; one left by an interrupted save is
// removed at the next load.
constexpr char kTempMark[] = ".tmp-";
// mkstemp needs a template ending in six X's and replaces them. safe_write builds the template
// from this length, and is_temp_name expects as many letters or digits at the end of a leftover
// name.
constexpr size_t kTempRandomLength = 6;
// Symbolic links followed before the chain counts as a loop.
constexpr int kMostLinks = 40;
// Written like this in each key line, but compared folded by parse_line, so a file that spells it
// in lower case is read too.
constexpr char kRootName[] = "HKEY_CURRENT_USER";
// A settings file is a few kilobytes; anything this large is not one.
constexpr size_t kLargestFile = 16u << 20;
// The registry's own limits: a key name of 255 characters, 512 levels.
constexpr size_t kLongestKeyName = 255;
constexpr size_t kDeepestKey = 512;
// Problems logged one by one before the rest are only counted.
constexpr int kProblemsShown = 20;

// Each line starts with a semicolon, which parse skips, so the header is not read back as data and
// serialize can write it anew at each save.
constexpr char kFileHeader[] =
    "; Settings of the KestimarWorks programs (the registry key HKEY_CURRENT_USER).\n"
    "; Each [key] line is followed by its values, one a line:\n"
    ";   \"name\"=dword:8 hex digits | \"text\" | hex:bytes | hex(type):bytes | qword:16 hex digits\n"
    "; Texts are UTF-8; \\\\, \\\" and \\xHH (one byte of the program's code page) are escapes.\n";

// ---------------------------------------------------------------------------
// Names

// Key and value names compare without regard to letter case.
std::string fold(std::string_view name) {
  std::string folded(name);
  // Changes only A-Z outside double-byte characters, so the length and the places of the
  // backslashes stay as they were.
  platform::mbs_lower(folded.data(), folded.size());
  return folded;
}

// Splits a key path at its backslashes, stepping over double-byte characters
// (whose second byte may be a backslash). A trailing backslash is allowed; a
// leading one or an empty component is not.
bool split_key_path(std::string_view path, std::vector<std::string>* parts) {
  parts->clear();
  // An empty path is valid and has no parts; with it, a call names the very key whose handle it
  // passes.
  if (path.empty()) return true;
  std::string current;
  for (size_t i = 0; i < path.size(); ++i) {
    auto b = static_cast<unsigned char>(path[i]);
    if (IsCp932LeadByte(b) && i + 1 < path.size()) {
      current.push_back(path[i]);
      current.push_back(path[++i]);
      continue;
    }
    if (b == '\\') {
      if (current.empty()) return false;
      parts->push_back(std::move(current));
      current.clear();
      continue;
    }
    current.push_back(path[i]);
  }
  if (!current.empty()) parts->push_back(std::move(current));
  return true;
}

std::string join_path(const std::string& base, const std::vector<std::string>& parts, size_t count) {
  std::string path = base;
  // The separator goes in only when something stands before it. A base at the root has an empty
  // path, and joining A and B to it must give A\B, since split_key_path refuses a leading
  // backslash.
  for (size_t i = 0; i < count; ++i) {
    if (!path.empty()) path.push_back('\\');
    path += parts[i];
  }
  return path;
}

// ---------------------------------------------------------------------------
// Text form of names and data

inline bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}
void append_hex_byte(std::string& out, unsigned char b) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.push_back(kDigits[b >> 4]);
  out.push_back(kDigits[b & 15]);
}

// One character of code page 932 that reads back as the same bytes, as UTF-8;
// empty when it has none (a byte outside the code page, a broken pair).
std::string readable_char(std::string_view bytes) {
  std::wstring wide = platform::cp932_to_wide(bytes);
  if (wide.size() != 1 || wide[0] < 0x20) return {};
  // The code page holds some characters at two different codes, and only one of them comes back
  // from the conversion. The other would be changed by a save and a load, so it is reported as not
  // readable and gets escaped.
  if (platform::wide_to_cp932(wide) != bytes) return {};
  return platform::wide_to_utf8(wide);
}

// Byte text (932) in the file's form. In a quoted text `escape` is '\\' and
// the escapes are \\, \" and \xHH; in a key name it is '%' and the escape is
// %HH. Characters that do not read back exactly are written as their bytes.
std::string encode_text(std::string_view bytes, char escape) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    auto b = static_cast<unsigned char>(bytes[i]);
    size_t n = IsCp932LeadByte(b) && i + 1 < bytes.size() ? 2 : 1;
    std::string readable;
    if (b >= 0x20 && b < 0x7F) {
      // In a quoted text, a"b becomes a\"b. In a key name the quote is ordinary and the percent
      // sign is the special one, so 50% becomes 50%25.
      bool special = escape == '\\' ? (b == '\\' || b == '"') : (b == '%');
      if (!special) {
        out.push_back(static_cast<char>(b));
        ++i;
        continue;
      }
    } else if (b >= 0x80) {
      readable = readable_char(bytes.substr(i, n));
    }
    if (!readable.empty()) {
      out += readable;
      i += n;
      continue;
    }
    if (escape == '\\' && (b == '\\' || b == '"')) {
      out.push_back('\\');
      out.push_back(static_cast<char>(b));
    } else {
      out += escape == '\\' ? "\\x" : "%";
      append_hex_byte(out, b);
    }
    ++i;
  }
  return out;
}

// The bytes (932) of a run of UTF-8 text; false when the run is not valid
// UTF-8 or holds a character the code page does not have.
bool utf8_run_to_bytes(std::string_view run, std::string* out) {
  if (run.empty()) return true;
  // Each conversion is checked by converting back, so a character replaced or dropped on the way
  // is noticed. The bytes are appended, which lets callers alternate converted runs with escaped
  // bytes; on failure nothing is added.
  std::wstring wide = platform::utf8_to_wide(run);
  if (platform::wide_to_utf8(wide) != run) return false;
  std::string bytes = platform::wide_to_cp932(wide);
  if (platform::cp932_to_wide(bytes) != wide) return false;
  *out += bytes;
  return true;
}

// A key-name component of the file back to bytes.
bool decode_component(std::string_view text, std::string* out) {
  out->clear();
  // `run` is the start of the text not yet converted. For A%42C the run A is converted at the
  // percent sign, the byte 42 hex (B) is added as it is, and the run starts again at index 4 for
  // C, giving ABC.
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (c != '%') continue;
    if (!utf8_run_to_bytes(text.substr(run, i - run), out)) return false;
    if (i + 2 >= text.size() || !is_hex(text[i + 1]) || !is_hex(text[i + 2])) return false;
    out->push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
    i += 2;
    run = i + 1;
  }
  // A component that decodes to nothing is refused, so two backslashes in a row or one before the
  // closing bracket make the key line a problem.
  return utf8_run_to_bytes(text.substr(run), out) && !out->empty();
}

// A quoted text starting at text[pos] == '"'. On success `pos` is past the
// closing quote.
bool parse_quoted(std::string_view text, size_t* pos, std::string* out) {
  out->clear();
  size_t i = *pos + 1;
  size_t run = i;
  while (i < text.size()) {
    // Looking at single bytes is enough here: in UTF-8 the bytes of a longer character are 0x80 or
    // above, so none can pass for a quote or a backslash. In code page 932 a trail byte could.
    char c = text[i];
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (c == '"') {
      if (!utf8_run_to_bytes(text.substr(run, i - run), out)) return false;
      *pos = i + 1;
      return true;
    }
    if (c != '\\') {
      ++i;
      continue;
    }
    if (!utf8_run_to_bytes(text.substr(run, i - run), out)) return false;
    if (i + 1 >= text.size()) return false;
    char e = text[i + 1];
    if (e == '\\' || e == '"') {
      out->push_back(e);
      i += 2;
    } else if (e == 'x' && i + 3 < text.size() && is_hex(text[i + 2]) && is_hex(text[i + 3])) {
      out->push_back(static_cast<char>(hex_value(text[i + 2]) * 16 + hex_value(text[i + 3])));
      i += 4;
    } else {
      return false;
    }
    // Escaped bytes were added without conversion, so the next run begins after the escape. A
    // double-byte character may be written as two \x escapes this way.
    run = i;
  }
  // The text ended before a closing quote; `pos` keeps its old value.
  return false;
}

// "aa,bb,cc" (spaces allowed around the commas); an empty list is no bytes.
bool parse_hex_list(std::string_view text, std::string* out) {
  out->clear();
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skip_blanks();
  if (i == text.size()) return true;
  for (;;) {
    // Two digits must follow the start and each comma, so "aa," is refused while "aa , bb" gives
    // two bytes.
    if (i + 1 >= text.size() || !is_hex(text[i]) || !is_hex(text[i + 1])) return false;
    out->push_back(static_cast<char>(hex_value(text[i]) * 16 + hex_value(text[i + 1])));
    i += 2;
    skip_blanks();
    if (i == text.size()) return true;
    if (text[i] != ',') return false;
    ++i;
    skip_blanks();
  }
}

bool parse_hex_number(std::string_view text, size_t digits, uint64_t* value) {
  // The length must match exactly, so dword:5 is refused and dword:00000005 accepted. Callers ask
  // for 16 digits at most, which just fills the 64 bits.
  if (text.size() != digits) return false;
  *value = 0;
  for (char c : text) {
    if (!is_hex(c)) return false;
    *value = *value * 16 + static_cast<uint64_t>(hex_value(c));
  }
  return true;
}

// ---------------------------------------------------------------------------
// The store

struct value_t {
  std::string name;  // as first written
  DWORD type = REG_NONE;
  // The bytes as the caller stored them; a text normally includes its terminating zero.
  std::string data;
};

struct reg_key_t {
  std::string path;                       // below the root, as first written
  std::map<std::string, value_t> values;  // by folded name
};

using key_map_t = std::map<std::string, reg_key_t>;  // by folded path; "" is the root

// Uses a short form only where parse_line rebuilds the same bytes from it. Other data, such as a
// REG_DWORD of three bytes, is written as hex with its type number, which keeps both type and
// bytes. On a little-endian machine the bytes 05 00 00 00 become dword:00000005.
std::string data_text(const value_t& v) {
  const std::string& d = v.data;
  if (v.type == REG_DWORD && d.size() == 4) {
    uint32_t x;
    std::memcpy(&x, d.data(), 4);
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", x);
    return text;
  }
  if (v.type == REG_QWORD && d.size() == 8) {
    uint64_t x;
    std::memcpy(&x, d.data(), 8);
    char text[32];
    std::snprintf(text, sizeof text, "qword:%016llx", static_cast<unsigned long long>(x));
    return text;
  }
  // The quoted form fits only a text with a single zero, at its end: it is left out here and
  // parse_line adds it back. A text without one, or with another inside, falls through to the hex
  // form.
  if (v.type == REG_SZ && !d.empty() && d.back() == '\0' && d.find('\0') == d.size() - 1)
    return "\"" + encode_text(std::string_view(d).substr(0, d.size() - 1), '\\') + "\"";
  std::string out;
  if (v.type == REG_BINARY) {
    out = "hex:";
  } else {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", v.type);
    out = prefix;
  }
  for (size_t i = 0; i < d.size(); ++i) {
    if (i) out.push_back(',');
    append_hex_byte(out, static_cast<unsigned char>(d[i]));
  }
  return out;
}

std::string serialize(const key_map_t& keys) {
  std::string out = kFileHeader;
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    const reg_key_t& key = it->second;
    // Keys that only lead to others need no line of their own.
    std::string below = it->first + "\\";
    // The first child need not be the next entry. A space sorts before a backslash, so "soft
    // tools" stands between "soft" and "soft\a"; the search therefore starts at "soft\".
    auto child = keys.lower_bound(below);
    bool has_children =
        !it->first.empty() && child != keys.end() && child->first.compare(0, below.size(), below) == 0;
    if (it->first.empty() && key.values.empty()) continue;
    // A key with neither values nor children still gets its line, or it would be gone after the
    // next load. One that only has children comes back through make_key when a child's line is
    // read.
    if (key.values.empty() && has_children) continue;
    out += "\n[";
    out += kRootName;
    std::vector<std::string> parts;
    // Uses the path as first written, not the folded map key, so the file keeps the letter case
    // the program chose.
    split_key_path(key.path, &parts);
    for (const std::string& part : parts) {
      out.push_back('\\');
      out += encode_text(part, '%');
    }
    out += "]\n";
    for (const auto& [folded, value] : key.values) {
      if (value.name.empty()) {
        out.push_back('@');
      } else {
        out.push_back('"');
        out += encode_text(value.name, '\\');
        out.push_back('"');
      }
      out.push_back('=');
      out += data_text(value);
      out.push_back('\n');
    }
  }
  return out;
}

// Makes a key and every key above it.
reg_key_t& make_key(key_map_t& keys, const std::vector<std::string>& parts, size_t count) {
  // Each key above is looked up by its path so far, built a component at a time.
  std::string path, folded;
  // The root entry comes first, so a count of zero returns the root itself.
  auto root = keys.try_emplace(std::string());
  reg_key_t* key = &root.first->second;
  for (size_t n = 0; n < count; ++n) {
    if (n) {
      path.push_back('\\');
      folded.push_back('\\');
    }
    path += parts[n];
    folded += fold(parts[n]);
    auto [it, inserted] = keys.try_emplace(folded);
    // A key that exists keeps its first spelling. For Software\Foo the entries are "software" and
    // "software\foo", and only those that are new take the path given here.
    if (inserted) it->second.path = path;
    key = &it->second;
  }
  return *key;
}

// Problems do not empty `keys`: whatever could be read is there beside them.
struct parse_result_t {
  key_map_t keys;
  std::vector<std::string> problems;
};

// Takes one trimmed, non-empty line, as parse passes it. `current` is the key that value lines go
// to. When it is null, `skipping` tells whether a bad line took the key away or no key line has
// come yet. A line that fails sets `problem` and adds nothing to the keys.
void parse_line(std::string_view line, reg_key_t** current, bool* skipping, parse_result_t& result,
                std::string* problem) {
  if (line.front() == '[') {
    *current = nullptr;
    *skipping = true;
    if (line.back() != ']') {
      *problem = "a key line without its closing bracket";
      return;
    }
    // Reaching this point means the line has both brackets, so the length is at least two. Only
    // the outer ones are removed, and a name may hold a bracket of its own.
    std::string_view path = line.substr(1, line.size() - 2);
    std::string_view root = path.substr(0, path.find('\\'));
    if (fold(root) != fold(kRootName)) {
      *problem = "a key outside HKEY_CURRENT_USER";
      return;
    }
    std::vector<std::string> parts;
    std::string_view rest = path.substr(root.size());
    // On each turn `rest` starts with a backslash. From \A\B the first turn takes A and leaves \B,
    // the second takes B and leaves nothing. A plain search finds the separators because the text
    // is still UTF-8.
    while (!rest.empty()) {
      rest.remove_prefix(1);  // the backslash
      size_t end = rest.find('\\');
      std::string part;
      if (!decode_component(rest.substr(0, end), &part)) {
        *problem = "a key name that cannot be read";
        return;
      }
      if (part.size() > kLongestKeyName || parts.size() == kDeepestKey) {
        *problem = "a key name or path longer than the registry allows";
        return;
      }
      parts.push_back(std::move(part));
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    *current = &make_key(result.keys, parts, parts.size());
    *skipping = false;
    return;
  }

  value_t value;
  size_t pos = 0;
  if (line.front() == '@') {
    // The name stays empty, which is how the key's default value is stored.
    pos = 1;
  } else if (line.front() == '"') {
    if (!parse_quoted(line, &pos, &value.name)) {
      *problem = "a value name that cannot be read";
      return;
    }
  } else {
    *problem = "a line that is neither a key nor a value";
    return;
  }
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  if (pos >= line.size() || line[pos] != '=') {
    *problem = "a value without '='";
    return;
  }
  ++pos;
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  std::string_view data = line.substr(pos);
  uint64_t number = 0;
  if (!data.empty() && data.front() == '"') {
    size_t end = 0;
    // The closing quote must end the line; text after it makes the whole value unreadable.
    if (!parse_quoted(data, &end, &value.data) || end != data.size()) {
      *problem = "a text value that cannot be read";
      return;
    }
    value.type = REG_SZ;
    value.data.push_back('\0');
  } else if (data.substr(0, 6) == "dword:") {
    if (!parse_hex_number(data.substr(6), 8, &number)) {
      *problem = "a dword value that is not 8 hex digits";
      return;
    }
    value.type = REG_DWORD;
    // Narrowed first, so that the four bytes copied are the value in the machine's own byte order,
    // the form data_text reads.
    auto x = static_cast<uint32_t>(number);
    value.data.assign(reinterpret_cast<const char*>(&x), 4);
  } else if (data.substr(0, 6) == "qword:") {
    if (!parse_hex_number(data.substr(6), 16, &number)) {
      *problem = "a qword value that is not 16 hex digits";
      return;
    }
    value.type = REG_QWORD;
    value.data.assign(reinterpret_cast<const char*>(&number), 8);
  } else if (data.substr(0, 4) == "hex:") {
    value.type = REG_BINARY;
    if (!parse_hex_list(data.substr(4), &value.data)) {
      *problem = "a hex value with a bad byte list";
      return;
    }
  } else if (data.substr(0, 4) == "hex(") {
    size_t close = data.find("):");
    // The type starts at index 4, so hex(7): has its bracket at 5. The bounds allow one to eight
    // digits, as many as a 32-bit type can need.
    if (close == std::string_view::npos || close <= 4 || close > 12) {
      *problem = "a hex value with a bad type";
      return;
    }
    std::string_view type = data.substr(4, close - 4);
    uint64_t t = 0;
    if (!parse_hex_number(type, type.size(), &t)) {
      *problem = "a hex value with a bad type";
      return;
    }
    value.type = static_cast<DWORD>(t);
    if (!parse_hex_list(data.substr(close + 2), &value.data)) {
      *problem = "a hex value with a bad byte list";
      return;
    }
  } else {
    *problem = "a value of unknown form";
    return;
  }
  // Tested only after the value has been read, so a malformed value under an unreadable key is
  // still reported for itself.
  if (!*current) {
    // Values under a key line that could not be read are lost with it; the
    // key line's own problem has been reported.
    if (!*skipping) *problem = "a value before any key";
    return;
  }
  // Folded before the assignment, which moves the name away. When a key holds the same name twice,
  // the later line replaces the earlier one.
  std::string folded = fold(value.name);
  (*current)->values[folded] = std::move(value);
}

parse_result_t parse(std::string_view text) {
  parse_result_t result;
  // Points into the result's map. Adding entries to a std::map does not move the existing ones, so
  // the pointer stays good while more keys are made.
  reg_key_t* current = nullptr;
  bool skipping = false;
  size_t number = 0;
  size_t pos = 0;
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Counts blank and comment lines too, so the numbers in the messages match what an editor
    // shows.
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    std::string problem;
    if (line.find('\0') != std::string_view::npos) {
      // The line might have been a key line. Values after it are dropped until the next key line,
      // so they cannot land in the key before it.
      problem = "a line holding a zero byte";
      current = nullptr;
      skipping = true;
    } else {
      parse_line(line, &current, &skipping, result, &problem);
    }
    if (!problem.empty()) result.problems.push_back("line " + std::to_string(number) + ": " + problem);
  }
  return result;
}

// Writes a whole file or nothing: a temporary file in the same folder, synced,
// then renamed over the target.
bool safe_write(const std::string& path, const std::string& text, std::string* error) {
  std::error_code ec;
  std::filesystem::path target(path);
  // The result is not looked at: if the folder could not be made, mkstemp fails next and gives the
  // reason.
  std::filesystem::create_directories(target.parent_path(), ec);
  std::string temp = path + kTempMark + std::string(kTempRandomLength, 'X');
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  const char* p = text.data();
  size_t left = text.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // A write may take only part of the data; the loop goes on from there.
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The data must be on the disk before the rename, or a crash could leave the new name on a file
  // with missing contents.
  if (ok && ::fsync(fd) != 0) ok = false;
  // Read before close, which may change errno.
  if (!ok) *error = std::strerror(errno);
  if (::close(fd) != 0 && ok) {
    ok = false;
    *error = std::strerror(errno);
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    *error = std::strerror(errno);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // From here the save counts as done: a folder that cannot be opened or synced does not turn it
  // into a failure.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// The file a path names once its symbolic links are followed, so a save
// writes through a link instead of replacing it. A dangling link gives the
// file it points at (made by the save); a loop gives the path itself.
std::string link_target(const std::string& path) {
  std::filesystem::path current(path);
  for (int hops = 0; hops < kMostLinks; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, ec))) return current.string();
    const std::filesystem::path next = std::filesystem::read_symlink(current, ec);
    if (ec) return current.string();
    // A relative link counts from the link's own folder: /cfg/settings.reg pointing to
    // ../shared/s.reg gives /cfg/../shared/s.reg.
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return path;
}

bool is_temp_name(std::string_view name, std::string_view base) {
  // The tail is ".tmp-" and six characters, 11 in all. What lies between base and tail is not
  // checked, so both settings.reg.tmp-a1B2c3 and settings.reg.damaged.tmp-a1B2c3 match, the second
  // being left by a save of the damaged copy.
  const size_t tail = sizeof(kTempMark) - 1 + kTempRandomLength;
  if (name.size() < base.size() + tail || name.substr(0, base.size()) != base) return false;
  const std::string_view end = name.substr(name.size() - tail);
  if (end.substr(0, sizeof(kTempMark) - 1) != kTempMark) return false;
  for (char c : end.substr(sizeof(kTempMark) - 1))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// Removes the temporary files that interrupted saves of `file` (and of its
// damaged copy) left in its folder. Returns the names removed.
std::vector<std::string> remove_stale_temps(const std::string& file) {
  std::vector<std::string> removed;
  const std::filesystem::path target(file);
  const std::string base = target.filename().string();
  const std::string folder = target.parent_path().string();
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return removed;
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_temp_name(entry->d_name, base)) continue;
    const std::string path = (target.parent_path() / entry->d_name).string();
    struct stat info;
    // lstat does not follow links, so a link or folder with a matching name stays where it is.
    // Only names really deleted are returned.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0)
      removed.push_back(path);
  }
  ::closedir(dir);
  return removed;
}

void default_log(const char* line) {
  std::string text = std::string(line) + "\r\n";
  OutputDebugStringA(text.c_str());
}

// Atomic because set_registry_log replaces it without the store's lock, while sessions read it
// after they have released that lock.
std::atomic<platform::registry_log_t> g_log{&default_log};

// An open key: where it is and what it may do.
struct open_key_t {
  bool open = false;
  // Raised each time the slot is given out, so a handle to an earlier use of the slot no longer
  // matches.
  uint16_t generation = 0;
  bool current_user = true;  // false: a root that holds nothing
  std::string path;          // below HKEY_CURRENT_USER, as asked
  REGSAM access = 0;
};

// What a handle stands for, as a copy: add_handle may grow the handle table and move its entries,
// and the path must outlast that.
struct resolved_t {
  bool valid = false;
  bool current_user = false;
  std::string path;
  REGSAM access = 0;
};

class store_t {
 public:
  std::mutex mutex;

  // Problems of the load, handed to the log once the lock is released.
  std::vector<std::string> pending_log;

  void ensure_loaded() {
    if (loaded_) return;
    // Set before the work starts, so a load that fails is not tried again on each call;
    // registry_reset allows another attempt.
    loaded_ = true;
    file_ = platform::registry_file_path();
    target_ = link_target(file_);
    keys_.clear();
    keep_ = keep_t::nothing;
    damaged_text_.clear();
    for (const std::string& path : remove_stale_temps(target_))
      pending_log.push_back("Settings file \"" + path + "\" was left by an interrupted save; removed.");
    struct stat info;
    if (::stat(target_.c_str(), &info) != 0) {
      // No file is the normal first start: the store begins empty and the first save creates it.
      // On other errors there may be a file that cannot be seen, so saving is turned off.
      if (errno != ENOENT) {
        pending_log.push_back("Settings file \"" + file_ + "\": " + std::strerror(errno) +
                              "; it is left untouched and settings are not saved.");
        keep_ = keep_t::untouched;
      }
      return;
    }
    std::string text;
    if (!S_ISREG(info.st_mode)) {
      pending_log.push_back("Settings file \"" + file_ +
                            "\" is not a settings file; it is left untouched and settings are not saved.");
      keep_ = keep_t::untouched;
      return;
    }
    if (static_cast<size_t>(info.st_size) > kLargestFile) {
      pending_log.push_back("Settings file \"" + file_ + "\" is too large (" + std::to_string(info.st_size) +
                            " bytes) to be a settings file; its values are not used and it is kept as \"" +
                            target_ + kDamagedSuffix + "\" when settings are saved.");
      keep_ = keep_t::move_aside;
      return;
    }
    if (!read_file(&text)) {
      pending_log.push_back("Settings file \"" + file_ + "\" cannot be read: " + std::strerror(errno) +
                            "; it is left untouched and settings are not saved.");
      keep_ = keep_t::untouched;
      return;
    }
    // read_file stops once it passes the limit, so the text may be incomplete and is not parsed.
    if (text.size() > kLargestFile) {  // grew while being read
      keep_ = keep_t::move_aside;
      return;
    }
    parse_result_t result = parse(text);
    keys_ = std::move(result.keys);
    if (!result.problems.empty()) {
      keep_ = keep_t::copy;
      // The original text is kept so that the first save can write it to the damaged copy before
      // the file is replaced.
      damaged_text_ = std::move(text);
      pending_log.push_back("Settings file \"" + file_ +
                            "\" is damaged; the values it cannot give keep their defaults:");
      int shown = 0;
      for (const std::string& p : result.problems) {
        if (shown++ == kProblemsShown) {
          pending_log.push_back("  ... and " + std::to_string(result.problems.size() - kProblemsShown) +
                                " more problems");
          break;
        }
        pending_log.push_back("  " + p);
      }
    }
  }

  void reset() {
    // Open handles are kept. They hold paths, so after the next load they reach the same-named
    // keys of the new contents, or find none.
    loaded_ = false;
    keys_.clear();
    keep_ = keep_t::nothing;
    damaged_text_.clear();
    untouched_reported_ = false;
  }

  HKEY add_handle(bool current_user, std::string path, REGSAM access) {
    size_t index = 0;
    while (index < handles_.size() && handles_[index].open) ++index;
    if (index == handles_.size()) {
      // The slot number plus one has to fit in the handle's 16 bits.
      if (handles_.size() >= 0xFFFF) return nullptr;
      handles_.emplace_back();
    }
    open_key_t& h = handles_[index];
    h.open = true;
    ++h.generation;
    h.current_user = current_user;
    h.path = std::move(path);
    h.access = access;
    // The first handle has index 0 and generation 1: 0x10001 shifted left by four is 0x100010. The
    // slot part is never zero, so no handle equals one of the root values 0x80000000 to
    // 0x80000006.
    uintptr_t value = ((uintptr_t{h.generation} << 16) | (index + 1)) << 4;
    return reinterpret_cast<HKEY>(value);
  }

  // Takes the value apart in the reverse order of add_handle and checks each part before touching
  // the table: low bits clear, nothing above the generation, a slot that exists, is open and is in
  // the same use.
  open_key_t* find_handle(HKEY key) {
    auto value = reinterpret_cast<uintptr_t>(key);
    if (value & 15) return nullptr;
    value >>= 4;
    size_t index = (value & 0xFFFF);
    auto generation = static_cast<uint16_t>(value >> 16);
    if (index == 0 || index > handles_.size() || (value >> 32) != 0) return nullptr;
    open_key_t& h = handles_[index - 1];
    if (!h.open || h.generation != generation) return nullptr;
    return &h;
  }

  resolved_t resolve(HKEY key) {
    resolved_t r;
    auto value = reinterpret_cast<uintptr_t>(key);
    if (key == HKEY_CURRENT_USER) {
      r = {true, true, std::string(), KEY_ALL_ACCESS};
    } else if (value >= 0x80000000u && value <= 0x80000006u) {
      // The other predefined roots are accepted but hold nothing: opening a key below one reports
      // it as not found, and creating one is denied.
      r = {true, false, std::string(), KEY_READ};
    } else if (open_key_t* h = find_handle(key)) {
      r = {true, h->current_user, h->path, h->access};
    }
    return r;
  }

  reg_key_t* find_key(const std::string& path) {
    auto it = keys_.find(fold(path));
    return it == keys_.end() ? nullptr : &it->second;
  }

  reg_key_t& create_key(const std::vector<std::string>& parts_from_root) {
    return make_key(keys_, parts_from_root, parts_from_root.size());
  }

  // Saves the whole store; on failure the caller undoes its change. The
  // file found at the load is never overwritten without a copy: a damaged
  // one is copied, one too large to read is moved aside, and one that could
  // not be read at all is left alone (changes then live in memory only).
  bool save() {
    std::string error;
    const std::string damaged = target_ + kDamagedSuffix;
    if (keep_ == keep_t::untouched) {
      if (!untouched_reported_)
        pending_log.push_back("Settings file \"" + file_ +
                              "\" is left untouched: changed settings last until the program ends.");
      untouched_reported_ = true;
      // Reported as success, so the caller keeps its change in memory.
      return true;
    }
    // The copy comes before the replacement. If it cannot be written, the save fails and the
    // damaged file is still in place.
    if (keep_ == keep_t::copy && !safe_write(damaged, damaged_text_, &error)) {
      pending_log.push_back("Settings file \"" + damaged + "\" cannot be written: " + error);
      return false;
    }
    // A file that is no longer there is accepted: an earlier save may have moved it and then
    // failed to write the new one.
    if (keep_ == keep_t::move_aside && ::rename(target_.c_str(), damaged.c_str()) != 0 && errno != ENOENT) {
      pending_log.push_back("Settings file \"" + file_ + "\" cannot be moved to \"" + damaged +
                            "\": " + std::strerror(errno));
      return false;
    }
    if (!safe_write(target_, serialize(keys_), &error)) {
      pending_log.push_back("Settings file \"" + file_ + "\" cannot be written: " + error);
      return false;
    }
    // Cleared only after the new file is in place, so a failed save repeats the precaution next
    // time, and later saves do not overwrite the damaged copy.
    keep_ = keep_t::nothing;
    damaged_text_.clear();
    return true;
  }

  void close_handle(open_key_t* h) {
    h->open = false;
    h->path.clear();
  }

 private:
  bool read_file(std::string* text) {
    int fd = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        // close may change errno, which the caller puts into its message.
        int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
      }
      if (n == 0) break;
      text->append(buffer, static_cast<size_t>(n));
      if (text->size() > kLargestFile) break;
    }
    ::close(fd);
    return true;
  }

  // What must happen to the file found at the load before a save replaces it.
  enum class keep_t {
    nothing,     // absent or sound
    copy,        // damaged: its text is written to "<file>.damaged" first
    move_aside,  // too large to read: renamed to "<file>.damaged"
    untouched,   // unreadable or not a file: never written
  };

  bool loaded_ = false;
  std::string file_;    // as the environment names it
  std::string target_;  // the file itself, links followed
  key_map_t keys_;
  keep_t keep_ = keep_t::nothing;
  bool untouched_reported_ = false;
  std::string damaged_text_;
  std::vector<open_key_t> handles_;
};

store_t& store() {
  static store_t* s = new store_t;  // used by globals until the very end
  return *s;
}

// Holds the store's lock for one call and hands the load's problems to the
// log afterwards.
class session_t {
 public:
  // The lock is taken before the load, so two threads making the first call cannot both read the
  // file.
  session_t() : lock_(store().mutex) { store().ensure_loaded(); }
  ~session_t() {
    std::vector<std::string> lines;
    lines.swap(store().pending_log);
    // Messages are taken over under the lock and written after it, so a log function that itself
    // calls the registry does not wait for a lock its own thread holds.
    lock_.unlock();
    platform::registry_log_t log = g_log.load();
    for (const std::string& line : lines) log(line.c_str());
  }
  store_t& operator*() { return store(); }
  store_t* operator->() { return &store(); }

 private:
  std::unique_lock<std::mutex> lock_;
};

// Value names are at most 16,383 characters, as there.
bool valid_name_arg(const char* name) { return name == nullptr || strnlen(name, 16384) < 16384; }

// Resolves the parent, checks the names, then finds or makes the key. The access asked for is
// stored with the new handle and tested later by the value calls; the parent's access matters only
// when a key has to be made.
LONG open_or_create(HKEY key, const char* subkey, REGSAM access, PHKEY result, bool create,
                    DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  session_t s;
  resolved_t base = s->resolve(key);
  if (!base.valid) return ERROR_INVALID_HANDLE;
  std::vector<std::string> parts;
  if (!split_key_path(subkey ? subkey : "", &parts)) return ERROR_BAD_PATHNAME;
  for (const std::string& part : parts)
    if (part.size() > kLongestKeyName) return ERROR_INVALID_PARAMETER;
  if (!base.current_user) return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
  std::string path = join_path(base.path, parts, parts.size());
  std::vector<std::string> all;
  // Split again from the root, because the depth limit and create_key concern the whole path and
  // not just the part below the handle.
  split_key_path(path, &all);
  if (all.size() > kDeepestKey) return ERROR_INVALID_PARAMETER;
  reg_key_t* existing = s->find_key(path);
  if (!existing) {
    if (!create) return ERROR_FILE_NOT_FOUND;
    if (!(base.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    // Changes memory only. The new key reaches the file with the next save, which a changed value
    // brings about.
    s->create_key(all);
  }
  if (disposition) *disposition = existing ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  HKEY handle = s->add_handle(true, path, access);
  if (!handle) return ERROR_NOT_ENOUGH_MEMORY;
  *result = handle;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* subkey, DWORD, REGSAM access, PHKEY result) {
  return open_or_create(key, subkey, access, result, false, nullptr);
}

LONG RegCreateKeyExA(HKEY key, const char* subkey, DWORD, char*, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                     PHKEY result, DWORD* disposition) {
  return open_or_create(key, subkey, access, result, true, disposition);
}

LONG RegCloseKey(HKEY key) {
  session_t s;
  auto value = reinterpret_cast<uintptr_t>(key);
  // The predefined roots have no slot in the handle table, so closing one succeeds and changes
  // nothing.
  if (value >= 0x80000000u && value <= 0x80000006u) return ERROR_SUCCESS;
  open_key_t* h = s->find_handle(key);
  if (!h) return ERROR_INVALID_HANDLE;
  s->close_handle(h);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
  if (reserved || (data && !size) || !valid_name_arg(name)) return ERROR_INVALID_PARAMETER;
  session_t s;
  resolved_t k = s->resolve(key);
  if (!k.valid) return ERROR_INVALID_HANDLE;
  if (!(k.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (!k.current_user) return ERROR_FILE_NOT_FOUND;
  reg_key_t* found = s->find_key(k.path);
  if (!found) return ERROR_FILE_NOT_FOUND;
  auto it = found->values.find(fold(name ? name : ""));
  if (it == found->values.end()) return ERROR_FILE_NOT_FOUND;
  const value_t& v = it->second;
  // Set before the size is compared, so a caller whose buffer is too small still learns the type.
  if (type) *type = v.type;
  auto stored = static_cast<DWORD>(v.data.size());
  if (!data) {
    if (size) *size = stored;
    return ERROR_SUCCESS;
  }
  // The text abc is stored as four bytes; with room for three, the caller gets ERROR_MORE_DATA, a
  // size of 4 and an untouched buffer.
  if (*size < stored) {
    *size = stored;
    return ERROR_MORE_DATA;
  }
  if (stored) std::memcpy(data, v.data.data(), stored);
  *size = stored;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  if (reserved || (!data && size) || !valid_name_arg(name)) return ERROR_INVALID_PARAMETER;
  session_t s;
  resolved_t k = s->resolve(key);
  if (!k.valid) return ERROR_INVALID_HANDLE;
  // The handle must have been opened for writing, and the roots that hold nothing refuse writes.
  if (!(k.access & KEY_SET_VALUE) || !k.current_user) return ERROR_ACCESS_DENIED;
  reg_key_t* found = s->find_key(k.path);
  if (!found) return ERROR_FILE_NOT_FOUND;
  std::string folded = fold(name ? name : "");
  std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
  auto it = found->values.find(folded);
  // Setting the same type and bytes again returns here, which spares writing the whole file.
  if (it != found->values.end() && it->second.type == type && it->second.data == bytes) return ERROR_SUCCESS;
  // Kept to undo the change when the file cannot be written.
  bool existed = it != found->values.end();
  value_t previous = existed ? it->second : value_t{};
  value_t& v = found->values[folded];
  // Only a new value takes the caller's spelling; an existing one keeps its first.
  if (!existed) v.name = name ? name : "";
  v.type = type;
  v.data = std::move(bytes);
  if (!s->save()) {
    if (existed)
      found->values[folded] = std::move(previous);
    else
      found->values.erase(folded);
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY key, const char* name) {
  if (!valid_name_arg(name)) return ERROR_INVALID_PARAMETER;
  session_t s;
  resolved_t k = s->resolve(key);
  if (!k.valid) return ERROR_INVALID_HANDLE;
  if (!(k.access & KEY_SET_VALUE) || !k.current_user) return ERROR_ACCESS_DENIED;
  reg_key_t* found = s->find_key(k.path);
  if (!found) return ERROR_FILE_NOT_FOUND;
  std::string folded = fold(name ? name : "");
  auto it = found->values.find(folded);
  if (it == found->values.end()) return ERROR_FILE_NOT_FOUND;
  // Keeps name, type and data, so that a failed save can put the value back as it was.
  value_t previous = std::move(it->second);
  found->values.erase(it);
  if (!s->save()) {
    found->values[folded] = std::move(previous);
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

namespace platform {

// Asked for at each load, so a configuration folder that has changed takes effect after
// registry_reset.
std::string registry_file_path() { return config_folder() + "/" + kFolderName + "/" + kFileName; }

void registry_reset() {
  // Takes the lock directly, because a session_t would load the file first. The next registry call
  // reads it afresh.
  std::lock_guard<std::mutex> lock(store().mutex);
  store().reset();
}

void set_registry_log(registry_log_t log) { g_log.store(log ? log : &default_log); }

std::string registry_normalize(const std::string& file_text, int* problems) {
  // Works on its argument alone, without the store or its lock. The result has keys and values in
  // folded order, and comments and unreadable lines are gone.
  parse_result_t result = parse(file_text);
  if (problems) *problems = static_cast<int>(result.problems.size());
  return serialize(result.keys);
}

}  // namespace platform
