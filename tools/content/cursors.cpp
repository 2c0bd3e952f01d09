// Builds the cursor table "mainCursor.dat" from its text source. Each record
// is a block that starts with a "[cursor]" line and holds
//   name  = display name (UTF-8 here, Shift-JIS in the file)
//   image = picture name in the picture folder, or "*..." for the system cursor
//   cell  = WIDTH HEIGHT
//   kind  = KIND HOT_X HOT_Y FRAMES MILLISECONDS   (once per kind drawn)
// '#' starts a comment. Kinds not listed keep zero frames and a zero hot spot.
// The file is the records one after the other, 360 little-endian bytes each.
//
//   make_main_cursor SOURCE.txt OUTPUT.dat
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace {

constexpr size_t kRecordSize = 360;
constexpr size_t kDisplayNameSize = 64;
constexpr size_t kImageNameSize = 32;
constexpr int kKinds = 16;
constexpr long long kMaxCell = 256;
constexpr long long kMaxFrames = 64;
// Longer than this between frames is no animation any more; a typo.
constexpr long long kMaxMilliseconds = 60000;

struct record_t {
  std::string display_name;  // CP932
  std::string image_name;
  int32_t cell_width = 0, cell_height = 0;
  int32_t hot_spot[kKinds][2] = {};
  uint32_t frames[kKinds][2] = {};
  bool has_name = false, has_image = false, has_cell = false;
  bool has_kind[kKinds] = {};
  int first_line = 0;
};

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

class parser_t {
 public:
  explicit parser_t(const char* source) : source_(source) {}

  bool Parse(std::istream& in, std::vector<record_t>& records) {
    std::string text;
    while (std::getline(in, text)) {
      ++line_;
      if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
      text = Trim(text);
      if (text.empty()) continue;
      if (text == "[cursor]") {
        if (!records.empty() && !Complete(records.back())) return false;
        records.emplace_back();
        records.back().first_line = line_;
        continue;
      }
      if (records.empty()) return Fail("expected \"[cursor]\" before the first field");
      const size_t equals = text.find('=');
      if (equals == std::string::npos) return Fail("expected name = value");
      if (!Field(Trim(text.substr(0, equals)), Trim(text.substr(equals + 1)), records.back())) return false;
    }
    if (records.empty()) return Fail("no \"[cursor]\" record");
    return Complete(records.back());
  }

 private:
  bool Fail(const std::string& message) const {
    std::fprintf(stderr, "%s:%d: %s\n", source_, line_, message.c_str());
    return false;
  }

  // Whole-token integers within [low, high].
  bool Numbers(const std::string& value, size_t count, const char* what, std::vector<long long>& out) {
    std::istringstream words(value);
    std::string word;
    out.clear();
    while (words >> word) {
      char* end = nullptr;
      errno = 0;
      const long long n = std::strtoll(word.c_str(), &end, 10);
      if (*end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX)
        return Fail(std::string(what) + ": '" + word + "' is not a 32-bit integer");
      out.push_back(n);
    }
    if (out.size() != count)
      return Fail(std::string(what) + " needs " + std::to_string(count) + " numbers, got " +
                  std::to_string(out.size()));
    return true;
  }

  bool Field(const std::string& name, const std::string& value, record_t& r) {
    if (name == "name") {
      if (r.has_name) return Fail("field 'name' given twice");
      if (value.empty()) return Fail("the display name is empty");
      // Every character must survive the trip to Shift-JIS and back: the
      // converter puts '?' in place of what 932 cannot hold.
      std::string bytes = platform::utf8_to_cp932(value);
      if (platform::cp932_to_utf8(bytes) != value)
        return Fail("the display name '" + value + "' is not valid UTF-8 text that Shift-JIS can hold");
      if (bytes.size() >= kDisplayNameSize)
        return Fail("the display name takes " + std::to_string(bytes.size()) +
                    " bytes in Shift-JIS; at most " + std::to_string(kDisplayNameSize - 1) + " fit");
      r.display_name = std::move(bytes);
      r.has_name = true;
      return true;
    }
    if (name == "image") {
      if (r.has_image) return Fail("field 'image' given twice");
      if (value.empty()) return Fail("the image name is empty");
      if (value.size() >= kImageNameSize)
        return Fail("the image name '" + value + "' is longer than " + std::to_string(kImageNameSize - 1) +
                    " bytes");
      // A bare file name of the picture folder: no folders, no spaces, ASCII.
      for (size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-' || (c == '.' && i > 0) || (c == '*' && i == 0);
        if (!plain)
          return Fail("the image name '" + value + "' may hold only letters, digits, '_', '-' and '.'");
      }
      r.image_name = value;
      r.has_image = true;
      return true;
    }
    if (name == "cell") {
      if (r.has_cell) return Fail("field 'cell' given twice");
      std::vector<long long> n;
      if (!Numbers(value, 2, "cell", n)) return false;
      for (long long size : n)
        if (size < 1 || size > kMaxCell)
          return Fail("cell sizes must lie in 1.." + std::to_string(kMaxCell) + ", got " +
                      std::to_string(size));
      r.cell_width = static_cast<int32_t>(n[0]);
      r.cell_height = static_cast<int32_t>(n[1]);
      r.has_cell = true;
      return true;
    }
    if (name == "kind") {
      if (!r.has_cell) return Fail("'cell' must come before the kinds (hot spots lie inside the cell)");
      std::vector<long long> n;
      if (!Numbers(value, 5, "kind", n)) return false;
      const long long kind = n[0], x = n[1], y = n[2], count = n[3], ms = n[4];
      if (kind < 0 || kind >= kKinds) return Fail("kind " + std::to_string(kind) + " is not in 0..15");
      if (r.has_kind[kind]) return Fail("kind " + std::to_string(kind) + " given twice");
      if (x < 0 || x >= r.cell_width || y < 0 || y >= r.cell_height)
        return Fail("the hot spot (" + std::to_string(x) + ", " + std::to_string(y) + ") of kind " +
                    std::to_string(kind) + " lies outside the " + std::to_string(r.cell_width) + "x" +
                    std::to_string(r.cell_height) + " cell");
      if (count < 1 || count > kMaxFrames)
        return Fail("the frame count " + std::to_string(count) + " of kind " + std::to_string(kind) +
                    " is not in 1.." + std::to_string(kMaxFrames));
      if (ms < 0 || ms > kMaxMilliseconds)
        return Fail("the frame duration " + std::to_string(ms) + " of kind " + std::to_string(kind) +
                    " is not in 0.." + std::to_string(kMaxMilliseconds) + " ms");
      if (count >= 2 && ms == 0)
        return Fail("kind " + std::to_string(kind) + " has " + std::to_string(count) +
                    " frames but no frame duration: it would never animate");
      r.hot_spot[kind][0] = static_cast<int32_t>(x);
      r.hot_spot[kind][1] = static_cast<int32_t>(y);
      r.frames[kind][0] = static_cast<uint32_t>(count);
      r.frames[kind][1] = static_cast<uint32_t>(ms);
      r.has_kind[kind] = true;
      return true;
    }
    return Fail("unknown field '" + name + "'");
  }

  bool Complete(const record_t& r) {
    const char* missing = !r.has_name ? "name" : !r.has_image ? "image" : !r.has_cell ? "cell" : nullptr;
    if (!missing) return true;
    std::fprintf(stderr, "%s:%d: the record starting here has no '%s'\n", source_, r.first_line, missing);
    return false;
  }

  const char* source_;
  int line_ = 0;
};

void Put32(unsigned char* at, uint32_t v) {
  for (int b = 0; b < 4; ++b) at[b] = static_cast<unsigned char>(v >> (8 * b));
}

std::vector<unsigned char> Encode(const std::vector<record_t>& records) {
  std::vector<unsigned char> bytes(records.size() * kRecordSize, 0);
  for (size_t i = 0; i < records.size(); ++i) {
    const record_t& r = records[i];
    unsigned char* p = bytes.data() + i * kRecordSize;
    // The names were checked to leave room for their terminators; the rest
    // of each field stays zero.
    std::memcpy(p, r.display_name.data(), r.display_name.size());
    std::memcpy(p + 64, r.image_name.data(), r.image_name.size());
    Put32(p + 96, static_cast<uint32_t>(r.cell_width));
    Put32(p + 100, static_cast<uint32_t>(r.cell_height));
    for (int k = 0; k < kKinds; ++k) {
      Put32(p + 104 + k * 8, static_cast<uint32_t>(r.hot_spot[k][0]));
      Put32(p + 108 + k * 8, static_cast<uint32_t>(r.hot_spot[k][1]));
      Put32(p + 232 + k * 8, r.frames[k][0]);
      Put32(p + 236 + k * 8, r.frames[k][1]);
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_main_cursor SOURCE.txt OUTPUT.dat\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  std::vector<record_t> records;
  if (!parser_t(argv[1]).Parse(in, records)) return 1;
  const std::vector<unsigned char> bytes = Encode(records);
  // Written beside the target and renamed, so a failed write never leaves a
  // half table behind.
  const std::string temporary = std::string(argv[2]) + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "%s: cannot be written\n", temporary.c_str());
      out.close();
      std::remove(temporary.c_str());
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
