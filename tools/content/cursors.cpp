// The "cursors" family: the cursor table "mainCursor.dat" from its text
// source. Each record is a block that starts with a "[cursor]" line and holds
//   name  = display name (UTF-8 here, Shift-JIS in the file)
//   image = picture name in the picture folder, or "*..." for the system cursor
//   cell  = WIDTH HEIGHT
//   kind  = KIND HOT_X HOT_Y FRAMES MILLISECONDS   (once per kind drawn)
// '#' starts a comment. Kinds not listed keep zero frames and a zero hot spot.
// The file is the records one after the other, laid out as the shell reads
// them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cursor/cursor_layout.h"
#include "commands.h"
#include "output.h"
#include "platform/base/text_codec.h"
#include "source_text.h"

namespace content {

namespace {

using layout_t = cursor_layout;
constexpr size_t kDisplayNameSize = layout_t::display_name.width;
constexpr size_t kImageNameSize = layout_t::image_name.width;
constexpr int kKinds = static_cast<int>(layout_t::kKinds);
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

class parser_t {
 public:
  explicit parser_t(source_text_t& source) : source_(source) {}

  bool Parse(std::vector<record_t>& records) {
    std::string text, name, value;
    while (source_.next(text)) {
      if (text == "[cursor]") {
        if (!records.empty() && !Complete(records.back())) return false;
        records.emplace_back();
        records.back().first_line = source_.line();
        continue;
      }
      if (records.empty()) return Fail("expected \"[cursor]\" before the first field");
      if (!source_.field(text, name, value) || !Field(name, value, records.back())) return false;
    }
    if (records.empty()) return Fail("no \"[cursor]\" record");
    return Complete(records.back());
  }

 private:
  bool Fail(const std::string& message) const { return source_.fail(message); }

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
      std::vector<int32_t> n;
      if (!source_.integers(value, 2, "cell", n)) return false;
      for (const int32_t size : n)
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
      std::vector<int32_t> n;
      if (!source_.integers(value, 5, "kind", n)) return false;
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
    return source_.fail_at(r.first_line, std::string("the record starting here has no '") + missing + "'");
  }

  source_text_t& source_;
};

std::vector<uint8_t> Encode(const std::vector<record_t>& records) {
  using plovik::layout::write;
  std::vector<uint8_t> bytes(records.size() * layout_t::size, 0);
  for (size_t i = 0; i < records.size(); ++i) {
    const record_t& r = records[i];
    uint8_t* p = bytes.data() + i * layout_t::size;
    // The names were checked to leave room for their terminators.
    write(p, layout_t::display_name, r.display_name);
    write(p, layout_t::image_name, r.image_name);
    write(p, layout_t::cell_width, r.cell_width);
    write(p, layout_t::cell_height, r.cell_height);
    for (size_t k = 0; k < layout_t::kKinds; ++k) {
      write(p, layout_t::hot_spot_x, r.hot_spot[k][0], k);
      write(p, layout_t::hot_spot_y, r.hot_spot[k][1], k);
      write(p, layout_t::frame_count, r.frames[k][0], k);
      write(p, layout_t::frame_milliseconds, r.frames[k][1], k);
    }
  }
  return bytes;
}

}  // namespace

int CompileCursors(const char* source_path, const char* output_path) {
  source_text_t source;
  if (!source.open(source_path)) return 1;
  std::vector<record_t> records;
  if (!parser_t(source).Parse(records)) return 1;
  return WriteContentFile(output_path, Encode(records)) ? 0 : 1;
}

}  // namespace content
