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
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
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

}  // namespace content
