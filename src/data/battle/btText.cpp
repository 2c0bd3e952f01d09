/*
 * Loads texts keyed by group and id on first lookup, hands them out by reference, and builds
 * battle messages and printf-style texts. A lookup goes through find_group(), which runs load()
 * while the table is stale; load() decodes the document and parse() fills, per group, a map of
 * single texts and a map of variant lists. A message_t takes its wording from group 2, has its
 * display tags stripped at construction, and then gets its placeholders filled, with names coming
 * from group 1. reset() empties the shared table, so references handed out earlier must not be
 * kept across it.
 */
#include "data/battle/btText.h"

#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "data/game_id.h"
#include "data/log_line.h"
#include "plib/file_load.h"
#include "plib/pdl.h"
#include "plib/resource_path.h"
#include "plib/string_cast.h"

namespace plovik::battle {

namespace {

constexpr const char* kSource = "battle\\btText";

// Lookups return references, so a miss needs a string that outlives the call.
const string_t& empty_text() {
  static const string_t empty;
  return empty;
}

critical_section_t& load_lock() {
  static critical_section_t lock;
  return lock;
}

// Equal texts of one load share one block.
class text_pool_t {
 public:
  // insert() keeps the element already in the set when an equal text comes again, so the copy
  // returned is made from the first one seen.
  string_t intern(const string_t& text) { return *pool_.insert(text).first; }

 private:
  std::unordered_set<string_t, string_hash_t> pool_;
};

}  // namespace

text_t& texts() {
  static text_t instance;
  return instance;
}

void reset_texts() { texts().reset(); }

void text_t::reset() {
  critical_section_t::scoped_t lock(load_lock());
  groups_.clear();
  stale_ = true;
}

void text_t::load() {
  critical_section_t::scoped_t lock(load_lock());
  // Tested again under the lock: a caller that waited while another one loaded has nothing left to
  // do.
  if (!stale_) return;
  // Cleared before the file is read, so a failed load is not repeated at each lookup; reset()
  // allows another attempt.
  stale_ = false;
  DWORD size = 0;
  local_block_t<uint8_t> block;
  if (const char* path = GetResourcePath(RESOURCE_FOLDER::DATA, "btText"))
    block.reset(static_cast<uint8_t*>(LoadFile(path, &size, 0)));
  if (!block || size == 0) {
    data::log_line_t(kSource, 73, true) << "btText load error.";
    return;
  }
  pdl_status_t status = pdl_status_t::ok;
  pdlValue root = pdl_decode_range(block.get(), block.get() + size, false, &status);
  // A damaged document would give whatever came before the damage: refused whole.
  if (status != pdl_status_t::ok) root = pdlValue();
  parse(root);
}

void text_t::parse(const pdlValue& root) {
  // Also cleared here because parse() can be given a document directly; otherwise the next lookup
  // would load the file on top of it.
  stale_ = false;
  if (!root.is_object()) {
    data::log_line_t(kSource, 80, true) << "btText unknown root type.";
    return;
  }
  text_pool_t pool;
  for (const auto& [group_name, group_value] : root.members()) {
    // atoi gives 0 for a key that does not begin with a number, so such keys end up in group 0.
    const int32_t group = std::atoi(group_name.c_str());
    if (!group_value.is_object()) {
      data::log_line_t(kSource, 88, true) << "btText unknown group type.";
      continue;
    }
    // A group that already exists is extended, and an id that comes again takes the later text.
    group_t& entry = groups_[group];
    for (const auto& [id_name, value] : group_value.members()) {
      const int32_t id = std::atoi(id_name.c_str());
      if (value.is_array()) {
        const auto& elements = value.elements();
        // An empty array leaves the id absent; front() below needs at least one element.
        if (elements.empty()) continue;
        entry.texts[id] = pool.intern(elements.front().as_string());
        // For example [a, b, c] stores a as the single text and {a, b, c} as the list, while [a]
        // stores only the single text, which text_count() still reports as 1.
        if (elements.size() >= 2) {
          std::vector<string_t> list;
          list.reserve(elements.size());
          for (const pdlValue& element : elements) list.push_back(pool.intern(element.as_string()));
          entry.lists[id] = std::move(list);
        }
      } else if (value.is_text()) {
        entry.texts[id] = pool.intern(value.as_string());
      } else {
        data::log_line_t(kSource, 108, true) << "btText unknown value type. " << id_name.c_str();
      }
    }
  }
}

const text_t::group_t* text_t::find_group(int32_t group) {
  if (stale_) load();
  auto it = groups_.find(group);
  return it == groups_.end() ? nullptr : &it->second;
}

const string_t& text_t::text(int32_t group, int32_t id) {
  const group_t* g = find_group(group);
  if (!g) return empty_text();
  auto it = g->texts.find(id);
  return it == g->texts.end() ? empty_text() : it->second;
}

const string_t& text_t::text_item(int32_t group, int32_t id, int32_t index) {
  // Variant 0 comes from the single texts, so an id without a list still answers.
  if (index == 0) return text(group, id);
  const group_t* g = find_group(group);
  // Negative indexes have to stop here: the cast to size_t below would turn them into huge values.
  if (!g || index < 0) return empty_text();
  auto it = g->lists.find(id);
  if (it == g->lists.end() || static_cast<size_t>(index) >= it->second.size()) return empty_text();
  return it->second[static_cast<size_t>(index)];
}

int32_t text_t::text_count(int32_t id) {
  const group_t* g = find_group(2);
  if (!g) return 0;
  if (auto it = g->lists.find(id); it != g->lists.end()) return static_cast<int32_t>(it->second.size());
  return g->texts.count(id) ? 1 : 0;
}

const string_t& text(int32_t group, int32_t id) { return texts().text(group, id); }
const string_t& text_item(int32_t group, int32_t id, int32_t index) {
  return texts().text_item(group, id, index);
}
int32_t text_count(int32_t id) { return texts().text_count(id); }

namespace {

// Field widths and precisions above this are refused: a text never needs
// them, and a width of a billion would make the formatter allocate that much.
constexpr int kMaxFieldWidth = 255;

// Skips a run of digits; false when its value passes kMaxFieldWidth.
bool skip_field_width(std::string_view format, size_t& i) {
  // The limit is tested after each digit, so the value cannot overflow however long the run is:
  // "256" goes 2, 25, 256 and is refused. An empty run passes, as in "%d".
  int value = 0;
  for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
    value = value * 10 + (format[i] - '0');
    if (value > kMaxFieldWidth) return false;
  }
  return true;
}

}  // namespace

// Walks the format one conversion at a time: flags, width, precision, optional "I32", then the
// letter, whose class must equal the next character of `classes`. "%-5d: %s" matches "is"; "%s"
// against "i" fails.
bool format_conversions_match(std::string_view format, std::string_view classes) {
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    // A lone '%' at the end has no conversion letter and is refused; "%%" prints a percent sign
    // and uses no argument.
    if (++i >= format.size()) return false;
    if (format[i] == '%') continue;
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) ++i;
    if (!skip_field_width(format, i)) return false;
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (!skip_field_width(format, i)) return false;
    }
    // "I32", the 32-bit size some data texts give their integers.
    const bool sized = format.substr(i, 3) == "I32";
    if (sized) i += 3;
    if (i >= format.size()) return false;
    char wanted;
    switch (format[i]) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o':
      case 'c':
        wanted = 'i';
        break;
      case 's':
        wanted = 's';
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        wanted = 'f';
        break;
      default:
        return false;  // '*', length modifiers, %n, %p and the rest
    }
    if (sized && wanted != 'i') return false;
    if (next >= classes.size() || classes[next] != wanted) return false;
    ++next;
  }
  // Too few conversions fail as well: "%d" against "ii" ends with next at 1, not 2.
  return next == classes.size();
}

// Expects a format that format_conversions_match() accepted. "I32" is dropped only inside a
// conversion, so "I32 %I32d" becomes "I32 %d".
string_t printf_format(const string_t& format) {
  std::string_view in(format.c_str(), format.size());
  if (in.find("I32") == std::string_view::npos) return format;
  std::string out;
  out.reserve(in.size());
  bool in_conversion = false;
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (!in_conversion) {
      out += c;
      if (c == '%') {
        if (i + 1 < in.size() && in[i + 1] == '%') {
          out += in[++i];
        } else {
          in_conversion = true;
        }
      }
      continue;
    }
    if (c == 'I' && in.substr(i, 3) == "I32") {
      // Together with the loop's own step this passes all three characters; the conversion stays
      // open for its letter.
      i += 2;
      continue;
    }
    out += c;
    // A conversion ends at its letter; flags, widths and the precision do not.
    if (std::string_view("-+ #0123456789.").find(c) == std::string_view::npos) in_conversion = false;
  }
  return string_t(out.c_str());
}

string_t format_text(const string_t& format, std::string_view classes, ...) {
  // Checks the format against `classes` only; the caller must pass arguments that agree with
  // `classes` in number, order and type.
  if (!format_conversions_match(std::string_view(format.c_str(), format.size()), classes)) return format;
  string_t result;
  const string_t usable = printf_format(format);
  va_list args;
  va_start(args, classes);
  string_t::vformat(result, usable.c_str(), args);
  va_end(args);
  return result;
}

// ---- Battle messages ----

// Two passes over the text, each left to right without rescanning what it
// wrote: "<wTEXT>" (TEXT at least one character, no '>') becomes TEXT, then
// the display tags "<d>", "<s>", "<w>", "<i>", each with at most one more
// character before its '>', go.
std::wstring message_t::clean(std::wstring text) {
  std::wstring unwrapped;
  unwrapped.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == L'<' && i + 1 < text.size() && text[i + 1] == L'w') {
      const size_t close = text.find(L'>', i + 2);
      // An empty "<w>" is not unwrapped here; the second pass removes it as a display tag.
      if (close != std::wstring::npos && close > i + 2) {
        unwrapped.append(text, i + 2, close - (i + 2));
        i = close + 1;
        continue;
      }
    }
    unwrapped.push_back(text[i++]);
  }
  std::wstring result;
  result.reserve(unwrapped.size());
  const size_t n = unwrapped.size();
  for (size_t i = 0; i < n;) {
    if (unwrapped[i] == L'<' && i + 2 < n &&
        std::wstring_view(L"dswi").find(unwrapped[i + 1]) != std::wstring_view::npos) {
      if (unwrapped[i + 2] == L'>') {
        i += 3;
        continue;
      }
      // Takes tags such as "<d1>". Placeholders like "<skill>" or "<str>" survive, because their
      // '>' comes later than the fourth character.
      if (i + 3 < n && unwrapped[i + 3] == L'>') {
        i += 4;
        continue;
      }
    }
    result.push_back(unwrapped[i++]);
  }
  return result;
}

// An absent id or variant gives an empty message. Tags are stripped before any fill, so text
// inserted later keeps whatever tags it holds.
message_t::message_t(int32_t id, int32_t variant) : text_(clean(to_wstring(text_item(2, id, variant)))) {}

message_t message_t::from_text(std::wstring text) {
  message_t message;
  message.text_ = clean(std::move(text));
  return message;
}

message_t& message_t::replace(int32_t kind, const wchar_t* text, const wchar_t* colour) {
  // Indexed by replace_kind_t: the order here and the bound of 8 below must change together with
  // that enum.
  static constexpr std::wstring_view kPlaceholders[] = {L"<unit>", L"<skill>", L"<item>", L"<item2>",
                                                        L"<trap>", L"<num>",   L"<str>",  L"<col>"};
  if (kind < 0 || kind >= 8) return *this;
  std::wstring insert = text ? text : L"";
  // With kItemColour, "Herb" becomes "[ffff40]Herb[]"; a null text still leaves the colour and
  // "[]".
  if (colour) insert = colour + insert + L"[]";
  if (kind == placeholder_item) {
    // The count rises even when the message has no "<item>", so the second and third item fills
    // both look for "<item2>".
    if (item_fills_ > 0) kind = placeholder_item2;
    ++item_fills_;
  }
  const std::wstring_view placeholder = kPlaceholders[kind];
  // Inserted literally: a name holding "$&" or "$1" is shown as written.
  std::wstring out;
  out.reserve(text_.size() + insert.size());
  size_t from = 0;
  // The search runs over the old text only, so a placeholder inside the inserted text is not
  // expanded by this call.
  for (size_t at; (at = text_.find(placeholder, from)) != std::wstring::npos;
       from = at + placeholder.size()) {
    out.append(text_, from, at - from);
    out += insert;
  }
  // Each match moves `from` past a non-empty placeholder, so 0 means none was found and the text
  // can stay as it is.
  if (from == 0) return *this;
  out.append(text_, from, std::wstring::npos);
  text_ = std::move(out);
  return *this;
}

message_t& message_t::replace_text(int32_t kind, const string_t& text, const wchar_t* colour) {
  const std::wstring wide = to_wstring(text);
  return replace(kind, wide.c_str(), colour);
}

message_t& message_t::replace_unit(int32_t unit_id) {
  return replace_text(placeholder_unit, text(1, unit_id), nullptr);
}

// Unlike replace_unit() and replace_skill(), picks the placeholder from the id itself; an id of
// none of the four kinds leaves the message unchanged.
message_t& message_t::replace_name(int32_t game_id) {
  const uint32_t kind = data::id_kind(game_id);
  const string_t& name = text(1, game_id);
  if (kind == data::kind_unit) return replace_text(placeholder_unit, name, nullptr);
  if (kind == data::kind_trap) return replace_text(placeholder_trap, name, kTrapColour);
  if (data::is_item_id(game_id)) return replace_text(placeholder_item, name, kItemColour);
  if (data::is_skill_id(game_id)) return replace_text(placeholder_skill, name, kSkillColour);
  return *this;
}

message_t& message_t::replace_skill(int32_t skill_id) {
  return replace_text(placeholder_skill, text(1, skill_id), kSkillColour);
}

message_t& message_t::replace_num(int32_t number) {
  const std::wstring digits = std::to_wstring(number);
  return replace(placeholder_num, digits.c_str(), nullptr);
}

message_t& message_t::replace_str(const basic_string_t<char>& text) {
  const std::wstring wide = string_cast_t<wchar_t, char>()(text);
  return replace(placeholder_str, wide.c_str(), nullptr);
}

// A null text removes the placeholder. No colour is passed, so no "[]" is added after the inserted
// text.
message_t& message_t::replace_col(const wchar_t* text) {
  return replace(placeholder_col, text ? text : L"", nullptr);
}

}  // namespace plovik::battle
