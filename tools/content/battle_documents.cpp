// The battle documents of the data folder, tagged data documents as the
// game decodes them.
//
// "battle-text SOURCE.txt OUTPUT.dat" (btText): groups of texts by id.
//   [1]                    a group by its number (1 names, 2 battle messages ...)
//   0x03000001 = 木の剣     an id and its text (UTF-8 here, Shift-JIS in the file);
//   0x02000001 = a | b     several variants are separated by " | "
// The root is an object of groups keyed by their decimal numbers, each an
// object of texts (or arrays of variants) keyed by decimal ids.
//
// "battle-config SOURCE.txt OUTPUT.dat" (btConfig): "id = value" lines; a
// value with a '.' is a real, else an integer. The root array holds id n at
// index n up to the last id given or the last block marker; the markers are
// put in by this tool, and every other id is 0.
//
// "battle-range SOURCE.txt OUTPUT.dat" (btRange): one section per range id
// and unit size, "[0x22000001 1]", then either a pattern
//   flags = 0x300          the flags word (absent: 0)
//   cells = 0 -1 0 -2      x y pairs of the one list used for every facing
//   square = -1 -1 1 1     appends every cell of x0..x1, y0..y1 to `cells`
//   north = 0 -1           with facings: the north list,
//   northeast = 1 -1       and the north-east one (both needed)
// or a reference "ref = ID VOLUME OPTION". The root is an object of ranges
// keyed by decimal ids, each an object of pattern arrays (flags, then one or
// two coordinate lists) or reference objects ("id", "volume", "option") keyed
// by decimal sizes.
//
// "battle-motion SOURCE.txt OUTPUT.dat" (btMotion): one section per motion
// id and race id (0: any race), "[0x23000001 0]", then
//   name = ATTACK0          the motion's name (absent: the null value)
//   part = 0x200 0.5        one element per line, in row order: the code,
//   part = 3 "se001" 1.0    then its arguments: "text", true, false, null,
//                           a real (with '.'), else an integer (hex allowed)
// The root is an object of motions keyed by decimal ids, each an object of
// rows keyed by decimal race ids; a row is the name, then one array per part.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "commands.h"
#include "data/battle/btConfig.h"
#include "output.h"
#include "platform/base/text_codec.h"
#include "plib/pdl.h"
#include "source_text.h"

namespace content {

namespace {

bool parse_id(const std::string& token, int64_t low, int64_t high, int64_t& out) {
  try {
    size_t used = 0;
    out = std::stoll(token, &used, 0);
    return used == token.size() && out >= low && out <= high;
  } catch (const std::exception&) {
    return false;
  }
}

// A text that Shift-JIS holds exactly, as its Shift-JIS bytes.
bool shift_jis(const source_text_t& source, const std::string& text, std::string& out) {
  out = platform::utf8_to_cp932(text);
  if (platform::cp932_to_utf8(out) == text) return true;
  return source.fail("'" + text + "' is not text that Shift-JIS can hold");
}

std::vector<std::string> variants(const std::string& value) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t bar; (bar = value.find(" | ", start)) != std::string::npos; start = bar + 3)
    out.push_back(Trim(value.substr(start, bar - start)));
  out.push_back(Trim(value.substr(start)));
  return out;
}

// One section of the range source.
struct range_source_t {
  uint32_t flags = 0;
  std::vector<int32_t> cells, north, northeast;
  bool has_cells = false, has_north = false, has_northeast = false;
  std::vector<int32_t> ref;  // id, volume, option
  int line = 0;
};

// Every blank-separated word of `value` as a 32-bit integer (hex allowed).
bool all_integers(const source_text_t& source, const std::string& name, const std::string& value,
                  std::vector<int32_t>& out) {
  std::istringstream words(value);
  std::string word;
  int64_t n = 0;
  out.clear();
  while (words >> word) {
    if (!parse_id(word, INT32_MIN, UINT32_MAX, n)) return source.fail(name + ": '" + word + "' is no number");
    out.push_back(static_cast<int32_t>(static_cast<uint32_t>(n)));
  }
  return true;
}

bool parse_range_field(const source_text_t& source, const std::string& name, const std::string& value,
                       range_source_t& range) {
  std::vector<int32_t> numbers;
  const auto pairs = [&](std::vector<int32_t>& list, bool& given) {
    if (!all_integers(source, name, value, numbers)) return false;
    if (numbers.size() % 2) return source.fail(name + " needs x y pairs");
    list.insert(list.end(), numbers.begin(), numbers.end());
    given = true;
    return true;
  };
  if (name == "flags") {
    int64_t flags = 0;
    if (!parse_id(value, 0, UINT32_MAX, flags)) return source.fail("'" + value + "' is no flags word");
    range.flags = static_cast<uint32_t>(flags);
    return true;
  }
  if (name == "cells") return pairs(range.cells, range.has_cells);
  if (name == "north") return pairs(range.north, range.has_north);
  if (name == "northeast") return pairs(range.northeast, range.has_northeast);
  if (name == "square") {
    if (!all_integers(source, name, value, numbers)) return false;
    if (numbers.size() != 4) return source.fail("square = x0 y0 x1 y1");
    if (numbers[2] < numbers[0] || numbers[3] < numbers[1] || numbers[2] - numbers[0] > 64 ||
        numbers[3] - numbers[1] > 64)
      return source.fail("a square runs from x0 y0 to x1 y1, at most 65 cells a side");
    for (int32_t y = numbers[1]; y <= numbers[3]; ++y)
      for (int32_t x = numbers[0]; x <= numbers[2]; ++x) range.cells.insert(range.cells.end(), {x, y});
    range.has_cells = true;
    return true;
  }
  if (name == "ref") {
    if (!all_integers(source, name, value, range.ref)) return false;
    if (range.ref.size() != 3) return source.fail("ref = ID VOLUME OPTION");
    return true;
  }
  return source.fail("'" + name + "' is no range field");
}

bool check_range(const source_text_t& source, const range_source_t& range) {
  const bool pattern = range.has_cells || range.has_north || range.has_northeast || range.flags;
  if (!range.ref.empty() && pattern)
    return source.fail_at(range.line, "a reference has no pattern of its own");
  if (range.has_cells && (range.has_north || range.has_northeast))
    return source.fail_at(range.line, "cells and facings do not mix");
  if (range.has_north != range.has_northeast)
    return source.fail_at(range.line, "facings need both north and northeast");
  return true;
}

void write_range(pdlWriter& sizes, int32_t size, const range_source_t& range) {
  const std::string key = std::to_string(size);
  if (!range.ref.empty()) {
    pdlWriter::scope_t ref = sizes.open_keyed_object(std::string_view(key));
    const char* names[] = {"id", "volume", "option"};
    for (size_t i = 0; i < 3; ++i) {
      ref.put_string(names[i]);
      ref.put_int(range.ref[i]);
    }
    return;
  }
  pdlWriter::scope_t pattern = sizes.open_keyed_array(std::string_view(key));
  pattern.put_uint(range.flags);
  const auto list = [&pattern](const std::vector<int32_t>& numbers) {
    pdlWriter::scope_t out = pattern.open_array();
    for (int32_t v : numbers) out.put_int(v);
  };
  if (range.has_cells) list(range.cells);
  if (range.has_north) {
    list(range.north);
    list(range.northeast);
  }
}

// One section of the motion source.
struct motion_source_t {
  bool has_name = false;
  std::string name;
  // Each element's words, as written.
  std::vector<std::vector<std::string>> parts;
};

// The words of a part line; a quoted text is one word, quotes kept.
bool motion_words(const source_text_t& source, const std::string& value, std::vector<std::string>& out) {
  out.clear();
  size_t i = 0;
  while (i < value.size()) {
    if (value[i] == ' ' || value[i] == '\t') {
      ++i;
      continue;
    }
    size_t end = i;
    if (value[i] == '"') {
      end = value.find('"', i + 1);
      if (end == std::string::npos) return source.fail("a text has no closing quote");
      ++end;
    } else {
      while (end < value.size() && value[end] != ' ' && value[end] != '\t') ++end;
    }
    out.push_back(value.substr(i, end - i));
    i = end;
  }
  if (out.empty()) return source.fail("a part needs its code");
  return true;
}

bool write_motion_value(const source_text_t& source, pdlWriter& part, const std::string& word) {
  if (word.front() == '"') {
    std::string bytes;
    if (!shift_jis(source, word.substr(1, word.size() - 2), bytes)) return false;
    part.put_string(std::string_view(bytes));
  } else if (word == "true" || word == "false") {
    part.put_bool(word == "true");
  } else if (word == "null") {
    part.put_null();
  } else if (word.find('.') != std::string::npos) {
    try {
      size_t used = 0;
      const double value = std::stod(word, &used);
      if (used != word.size()) throw std::invalid_argument(word);
      part.put_double(value);
    } catch (const std::exception&) {
      return source.fail("'" + word + "' is no number");
    }
  } else {
    int64_t n = 0;
    if (!parse_id(word, INT32_MIN, UINT32_MAX, n)) return source.fail("'" + word + "' is no number");
    if (n > INT32_MAX)
      part.put_uint(static_cast<uint32_t>(n));
    else
      part.put_int(static_cast<int32_t>(n));
  }
  return true;
}

}  // namespace

int CompileBattleText(const char* source_path, const char* output_path) {
  source_text_t source;
  if (!source.open(source_path)) return 1;
  // Group -> id -> variants (Shift-JIS), both in ascending order.
  std::map<int32_t, std::map<int32_t, std::vector<std::string>>> groups;
  std::map<int32_t, std::vector<std::string>>* group = nullptr;
  std::string line;
  while (source.next(line)) {
    if (line.front() == '[' && line.back() == ']') {
      int64_t number = 0;
      if (!parse_id(Trim(line.substr(1, line.size() - 2)), INT32_MIN, INT32_MAX, number))
        return source.fail("a group is [number]"), 1;
      group = &groups[static_cast<int32_t>(number)];
      continue;
    }
    if (!group) return source.fail("a text before the first [group]"), 1;
    std::string name, value;
    if (!source.field(line, name, value)) return 1;
    int64_t id = 0;
    if (!parse_id(name, INT32_MIN, UINT32_MAX, id)) return source.fail("'" + name + "' is no id"), 1;
    std::vector<std::string>& texts = (*group)[static_cast<int32_t>(static_cast<uint32_t>(id))];
    if (!texts.empty()) return source.fail("the id " + name + " is given twice"), 1;
    for (const std::string& text : variants(value)) {
      std::string bytes;
      if (!shift_jis(source, text, bytes)) return 1;
      texts.push_back(std::move(bytes));
    }
  }
  pdlWriter writer(pdlWriter::object_root);
  for (const auto& [number, texts] : groups) {
    pdlWriter::scope_t group_scope = writer.open_keyed_object(std::to_string(number));
    for (const auto& [id, list] : texts) {
      const std::string key = std::to_string(id);
      if (list.size() == 1) {
        group_scope.put_string(std::string_view(key));
        group_scope.put_string(std::string_view(list.front()));
        continue;
      }
      pdlWriter::scope_t array = group_scope.open_keyed_array(std::string_view(key));
      for (const std::string& text : list) array.put_string(std::string_view(text));
    }
  }
  return WriteContentFile(output_path, writer.finish()) ? 0 : 1;
}

int CompileBattleConfig(const char* source_path, const char* output_path) {
  source_text_t source;
  if (!source.open(source_path)) return 1;
  std::map<uint32_t, std::variant<int32_t, double>> values;
  std::string line;
  while (source.next(line)) {
    std::string name, value;
    if (!source.field(line, name, value)) return 1;
    int64_t id = 0;
    if (!parse_id(name, 0, 0xFFFF, id)) return source.fail("'" + name + "' is no configuration id"), 1;
    const auto& markers = plovik::battle::kConfigMarkerIds;
    if (std::find(markers.begin(), markers.end(), static_cast<uint32_t>(id)) != markers.end())
      return source.fail("id " + name + " holds a block marker"), 1;
    if (values.count(static_cast<uint32_t>(id))) return source.fail("id " + name + " is given twice"), 1;
    try {
      size_t used = 0;
      if (value.find('.') != std::string::npos) {
        values[static_cast<uint32_t>(id)] = std::stod(value, &used);
      } else {
        const long long n = std::stoll(value, &used, 0);
        if (n < INT32_MIN || n > INT32_MAX) throw std::out_of_range(value);
        values[static_cast<uint32_t>(id)] = static_cast<int32_t>(n);
      }
      if (used != value.size()) throw std::invalid_argument(value);
    } catch (const std::exception&) {
      return source.fail("'" + value + "' is no number"), 1;
    }
  }
  uint32_t count = plovik::battle::kConfigMarkerIds.back() + 1;
  if (!values.empty()) count = std::max(count, values.rbegin()->first + 1);
  pdlWriter writer(pdlWriter::array_root);
  for (uint32_t id = 0; id < count; ++id) {
    const auto& markers = plovik::battle::kConfigMarkerIds;
    if (std::find(markers.begin(), markers.end(), id) != markers.end()) {
      writer.put_uint(plovik::battle::kConfigMarker);
    } else if (auto it = values.find(id); it == values.end()) {
      writer.put_int(0);
    } else if (const int32_t* n = std::get_if<int32_t>(&it->second)) {
      writer.put_int(*n);
    } else {
      writer.put_double(std::get<double>(it->second));
    }
  }
  return WriteContentFile(output_path, writer.finish()) ? 0 : 1;
}

int CompileBattleRange(const char* source_path, const char* output_path) {
  source_text_t source;
  if (!source.open(source_path)) return 1;
  // Range id -> size -> its source, both in ascending order.
  std::map<int32_t, std::map<int32_t, range_source_t>> ranges;
  range_source_t* range = nullptr;
  std::string line;
  while (source.next(line)) {
    if (line.front() == '[' && line.back() == ']') {
      if (range && !check_range(source, *range)) return 1;
      std::istringstream words(line.substr(1, line.size() - 2));
      std::string id_word, size_word, extra;
      int64_t id = 0, size = 0;
      if (!(words >> id_word >> size_word) || (words >> extra) ||
          !parse_id(id_word, INT32_MIN, UINT32_MAX, id) || !parse_id(size_word, 1, 64, size))
        return source.fail("a range is [id size]"), 1;
      auto& sizes = ranges[static_cast<int32_t>(static_cast<uint32_t>(id))];
      if (sizes.count(static_cast<int32_t>(size)))
        return source.fail("the range " + id_word + " " + size_word + " is given twice"), 1;
      range = &sizes[static_cast<int32_t>(size)];
      range->line = source.line();
      continue;
    }
    if (!range) return source.fail("a field before the first [id size]"), 1;
    std::string name, value;
    if (!source.field(line, name, value) || !parse_range_field(source, name, value, *range)) return 1;
  }
  if (range && !check_range(source, *range)) return 1;
  pdlWriter writer(pdlWriter::object_root);
  for (const auto& [id, sizes] : ranges) {
    pdlWriter::scope_t sizes_scope = writer.open_keyed_object(std::to_string(id));
    for (const auto& [size, entry] : sizes) write_range(sizes_scope, size, entry);
  }
  return WriteContentFile(output_path, writer.finish()) ? 0 : 1;
}

int CompileBattleMotion(const char* source_path, const char* output_path) {
  source_text_t source;
  if (!source.open(source_path)) return 1;
  // Motion id -> race id -> its source, both in ascending order.
  std::map<int32_t, std::map<int32_t, motion_source_t>> motions;
  motion_source_t* motion = nullptr;
  std::string line;
  std::vector<std::string> words;
  while (source.next(line)) {
    if (line.front() == '[' && line.back() == ']') {
      std::istringstream header(line.substr(1, line.size() - 2));
      std::string id_word, race_word, extra;
      int64_t id = 0, race = 0;
      if (!(header >> id_word >> race_word) || (header >> extra) ||
          !parse_id(id_word, INT32_MIN, UINT32_MAX, id) || !parse_id(race_word, INT32_MIN, UINT32_MAX, race))
        return source.fail("a motion is [id race]"), 1;
      auto& races = motions[static_cast<int32_t>(static_cast<uint32_t>(id))];
      const auto key = static_cast<int32_t>(static_cast<uint32_t>(race));
      if (races.count(key))
        return source.fail("the motion " + id_word + " " + race_word + " is given twice"), 1;
      motion = &races[key];
      continue;
    }
    if (!motion) return source.fail("a field before the first [id race]"), 1;
    std::string name, value;
    if (!source.field(line, name, value)) return 1;
    if (name == "name") {
      if (motion->has_name) return source.fail("a motion has one name"), 1;
      motion->has_name = true;
      if (!shift_jis(source, value, motion->name)) return 1;
    } else if (name == "part") {
      if (!motion_words(source, value, words)) return 1;
      motion->parts.push_back(words);
    } else {
      return source.fail("'" + name + "' is no motion field"), 1;
    }
  }
  pdlWriter writer(pdlWriter::object_root);
  for (const auto& [id, races] : motions) {
    pdlWriter::scope_t races_scope = writer.open_keyed_object(std::to_string(id));
    for (const auto& [race, entry] : races) {
      pdlWriter::scope_t row = races_scope.open_keyed_array(std::to_string(race));
      if (entry.has_name)
        row.put_string(std::string_view(entry.name));
      else
        row.put_null();
      for (const std::vector<std::string>& part_words : entry.parts) {
        pdlWriter::scope_t part = row.open_array();
        for (const std::string& word : part_words)
          if (!write_motion_value(source, part, word)) return 1;
      }
    }
  }
  return WriteContentFile(output_path, writer.finish()) ? 0 : 1;
}

}  // namespace content
