// The "title" family: the title screen's data files from their text sources.
//
//   make_content title items SOURCE.txt OUTPUT.dat       item groups, "[item]" records:
//     id = N   pictures = NORMAL [HOVERED [PRESSED]]   layer = N   flags = N
//     grid = COLUMNS ROWS MAX_CELLS LAYOUT   cell = W H   step = DX DY   at = X Y
//     sources = X0 Y0 X1 Y1 X2 Y2   script = NAME ("*" the title)   label = NAME
//     result = N   right = N   tie = N   page = N
//   make_content title animations SOURCE.txt OUTPUT.dat  "[animation]" records:
//     item = ID   looks = BITS   time = START DURATION [ELAPSED]
//     kind = move|scale|rotate|colour   easing = 0..22   reverse = 0|1   values = P1 [P2 [P3 [P4]]]
//   make_content title names SOURCE.txt OUTPUT.dat       "entry = TEXT" lines, one 64-byte record each
//   make_content title pages SOURCE.txt OUTPUT.dat       "pages = MAX0 MAX1 ...": one word per title mode
//   make_content title code SOURCE.txt OUTPUT.dat        "code = N": the scramble code
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "output.h"
#include "platform/base/text_codec.h"
#include "source_text.h"
#include "system/title_records.h"

namespace content {

namespace {

namespace layout = plovik::layout;
using I = title_item_layout;
using A = title_animation_layout;

struct int_field_t {
  const char* name;
  std::vector<layout::field_t<int32_t>> fields;  // one number each
  std::vector<size_t> indexes;                   // element of each field
};

// Numbers of an item record, by source field.
const std::vector<int_field_t>& item_numbers() {
  static const std::vector<int_field_t> table = {
      {"id", {I::id}, {0}},
      {"layer", {I::layer}, {0}},
      {"flags", {I::flags}, {0}},
      {"grid", {I::columns, I::rows, I::max_cells, I::layout}, {0, 0, 0, 0}},
      {"cell", {I::cell_width, I::cell_height}, {0, 0}},
      {"step", {I::step_x, I::step_y}, {0, 0}},
      {"at", {I::x, I::y}, {0, 0}},
      {"sources", {I::source, I::source, I::source, I::source, I::source, I::source}, {0, 1, 2, 3, 4, 5}},
      {"result", {I::result}, {0}},
      {"right", {I::right_value}, {0}},
      {"tie", {I::name_tie}, {0}},
      {"page", {I::page}, {0}},
  };
  return table;
}

bool words_of(const std::string& value, std::vector<std::string>& out) {
  std::istringstream in(value);
  std::string word;
  out.clear();
  while (in >> word) out.push_back(word);
  return true;
}

bool floats(const source_text_t& source, const std::string& value, size_t least, size_t most,
            const std::string& what, std::vector<float>& out) {
  std::vector<std::string> words;
  words_of(value, words);
  out.clear();
  for (const std::string& word : words) {
    char* end = nullptr;
    errno = 0;
    const float f = std::strtof(word.c_str(), &end);
    if (*end != '\0' || errno != 0) return source.fail(what + ": '" + word + "' is not a number");
    out.push_back(f);
  }
  if (out.size() < least || out.size() > most)
    return source.fail(what + " needs " + std::to_string(least) + " to " + std::to_string(most) + " numbers");
  return true;
}

bool text_field(const source_text_t& source, uint8_t* record, const layout::text_field_t& field,
                const std::string& value) {
  if (!layout::write(record, field, value))
    return source.fail(std::string(field.name) + " '" + value + "' is longer than " +
                       std::to_string(field.width - 1) + " bytes");
  return true;
}

// Reads "[tag]" records with `field` handling each "name = value" line.
// A new record starts from `init`'s defaults.
template <class Field>
bool records(source_text_t& source, const char* tag, size_t size, void (*init)(uint8_t*), Field field,
             std::vector<uint8_t>& out) {
  std::string line, name, value;
  while (source.next(line)) {
    if (line == std::string("[") + tag + "]") {
      out.resize(out.size() + size, 0);
      init(out.data() + out.size() - size);
      continue;
    }
    if (out.empty()) return source.fail(std::string("expected \"[") + tag + "]\" before the first field");
    if (!source.field(line, name, value) || !field(out.data() + out.size() - size, name, value)) return false;
  }
  if (out.empty()) return source.fail(std::string("no \"[") + tag + "]\" record");
  return true;
}

// An item record unless told otherwise: one cell, not chosen, no right
// value, no name tie, the title script.
void item_defaults(uint8_t* r) {
  for (const auto& f : {I::columns, I::rows, I::max_cells, I::layout}) layout::write(r, f, 1);
  for (const auto& f : {I::result, I::right_value, I::name_tie}) layout::write(r, f, -1);
  layout::write(r, I::script, "*");
}

// An animation of the normal and hovered looks unless told otherwise.
void animation_defaults(uint8_t* r) { layout::write(r, A::flags, 1); }

bool item_field(source_text_t& source, uint8_t* r, const std::string& name, const std::string& value) {
  for (const int_field_t& f : item_numbers()) {
    if (name != f.name) continue;
    std::vector<int32_t> n;
    if (!source.integers(value, f.fields.size(), name, n)) return false;
    for (size_t k = 0; k < n.size(); ++k) layout::write(r, f.fields[k], n[k], f.indexes[k]);
    return true;
  }
  if (name == "pictures") {
    std::vector<std::string> words;
    words_of(value, words);
    if (words.empty() || words.size() > 3) return source.fail("pictures needs one to three names");
    for (size_t k = 0; k < words.size(); ++k)
      if (!text_field(source, r, I::picture[k], words[k])) return false;
    return true;
  }
  if (name == "script") return text_field(source, r, I::script, value);
  if (name == "label") return text_field(source, r, I::label, value);
  return source.fail("unknown field '" + name + "'");
}

bool animation_field(source_text_t& source, uint8_t* r, const std::string& name, const std::string& value) {
  std::vector<int32_t> n;
  std::vector<float> f;
  if (name == "item" || name == "looks" || name == "easing" || name == "reverse") {
    if (!source.integers(value, 1, name, n)) return false;
    if (name == "easing" && (n[0] < 0 || n[0] > 22)) return source.fail("easing is not in 0..22");
    layout::write(r,
                  name == "item"     ? A::item_id
                  : name == "looks"  ? A::flags
                  : name == "easing" ? A::easing
                                     : A::reverse,
                  n[0]);
    return true;
  }
  if (name == "time") {
    if (!floats(source, value, 2, 3, name, f)) return false;
    layout::write(r, A::start, f[0]);
    layout::write(r, A::duration, f[1]);
    layout::write(r, A::elapsed, f.size() > 2 ? f[2] : 0.0f);
    return true;
  }
  if (name == "values") {
    if (!floats(source, value, 1, 4, name, f)) return false;
    for (size_t k = 0; k < f.size(); ++k) layout::write(r, A::value, f[k], k);
    return true;
  }
  if (name == "kind") {
    const char* kinds[] = {"move", "scale", "rotate", "colour"};
    for (int32_t k = 0; k < 4; ++k)
      if (value == kinds[k]) {
        layout::write(r, A::kind, k + 1);
        return true;
      }
    return source.fail("kind '" + value + "' is not move, scale, rotate or colour");
  }
  return source.fail("unknown field '" + name + "'");
}

bool names(source_text_t& source, std::vector<uint8_t>& out) {
  std::string line, name, value;
  while (source.next(line)) {
    if (!source.field(line, name, value)) return false;
    if (name != "entry") return source.fail("unknown field '" + name + "'");
    const std::string bytes = platform::utf8_to_cp932(value);
    if (platform::cp932_to_utf8(bytes) != value)
      return source.fail("'" + value + "' cannot be held in Shift-JIS");
    if (bytes.size() >= 64) return source.fail("'" + value + "' takes more than 63 bytes");
    out.resize(out.size() + 64, 0);
    std::memcpy(out.data() + out.size() - 64, bytes.data(), bytes.size());
  }
  if (out.empty()) return source.fail("no entry");
  return true;
}

void put_word(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool one_line(source_text_t& source, const char* expected, std::string& value) {
  std::string line, name;
  if (!source.next(line)) return source.fail(std::string("no '") + expected + "' line");
  if (!source.field(line, name, value)) return false;
  if (name != expected) return source.fail("unknown field '" + name + "'");
  if (source.next(line)) return source.fail("one line only");
  return true;
}

bool pages(source_text_t& source, std::vector<uint8_t>& out) {
  std::string value;
  if (!one_line(source, "pages", value)) return false;
  std::vector<std::string> words;
  words_of(value, words);
  std::vector<int32_t> n;
  if (words.empty() || !source.integers(value, words.size(), "pages", n))
    return source.fail("pages needs numbers");
  for (int32_t v : n) put_word(out, static_cast<uint32_t>(v));
  return true;
}

bool code(source_text_t& source, std::vector<uint8_t>& out) {
  std::string value;
  if (!one_line(source, "code", value)) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long n = std::strtoull(value.c_str(), &end, 0);
  if (*end != '\0' || errno != 0 || n == 0 || n > 0xFFFFFFFFull)
    return source.fail("code must be a 32-bit number other than 0");
  put_word(out, static_cast<uint32_t>(n));
  return true;
}

}  // namespace

int CompileTitle(const char* kind, const char* source_path, const char* output_path) {
  source_text_t source;
  if (!source.open(source_path)) return 1;
  std::vector<uint8_t> out;
  bool ok = false;
  const std::string k = kind;
  if (k == "items")
    ok = records(
        source, "item", I::size, item_defaults,
        [&](uint8_t* r, const std::string& n, const std::string& v) { return item_field(source, r, n, v); },
        out);
  else if (k == "animations")
    ok = records(
        source, "animation", A::size, animation_defaults,
        [&](uint8_t* r, const std::string& n, const std::string& v) {
          return animation_field(source, r, n, v);
        },
        out);
  else if (k == "names")
    ok = names(source, out);
  else if (k == "pages")
    ok = pages(source, out);
  else if (k == "code")
    ok = code(source, out);
  else
    return source.fail_at(0, "unknown title file kind '" + k + "'") ? 0 : 2;
  return ok && WriteContentFile(output_path, out) ? 0 : 1;
}

}  // namespace content
