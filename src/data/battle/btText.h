// The battle texts "btText": names of game objects, battle messages with
// variants and interface labels, held as maps from group and id to text; and
// the battle message builder that strips display tags and fills placeholders.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plib/basic_string.h"
#include "plib/critical_section.h"
#include "plib/pdl.h"

namespace plovik::battle {

class text_t {
 public:
  struct group_t {
    std::unordered_map<int32_t, string_t> texts;
    std::unordered_map<int32_t, std::vector<string_t>> lists;  // the variants, in file order
  };

  // Reads the file when stale (under the load lock); the tables stay empty
  // when it cannot be read.
  void load();
  // Adds the groups of a decoded document (warning about what it cannot use);
  // the table then counts as loaded.
  void parse(const pdlValue& root);
  void reset();
  bool stale() const { return stale_; }

  const string_t& text(int32_t group, int32_t id);
  const string_t& text_item(int32_t group, int32_t id, int32_t index);
  int32_t text_count(int32_t id);

 private:
  const group_t* find_group(int32_t group);

  std::unordered_map<int32_t, group_t> groups_;
  bool stale_ = true;
};

text_t& texts();
void reset_texts();

// The text of an id of a group; the shared empty text when absent.
const string_t& text(int32_t group, int32_t id);
// Index 0: the id's text; n > 0: variant n when the id has that many.
const string_t& text_item(int32_t group, int32_t id, int32_t index);
// Variants of a battle message (group 2): the list's length, 1 for a lone
// text, 0 when absent.
int32_t text_count(int32_t id);

// printf over a text from the data files only when its conversions are
// exactly `classes` in order ('i' an integer conversion d, i, u, x, X, o or c;
// 's' a text; 'f' a real), with no '*' widths and no length modifiers but
// the 32-bit "I32" of an integer ("%I32i"); any other text comes back as it
// is, so a stray "%s" never reads a missing argument.
bool format_conversions_match(std::string_view format, std::string_view classes);
// A matched format as this printf takes it: "I32" sizes dropped.
string_t printf_format(const string_t& format);
string_t format_text(const string_t& format, std::string_view classes, ...);

// Placeholder kinds of a battle message.
enum replace_kind_t : int32_t {
  placeholder_unit = 0,
  placeholder_skill = 1,
  placeholder_item = 2,
  placeholder_item2 = 3,
  placeholder_trap = 4,
  placeholder_num = 5,
  placeholder_str = 6,
  placeholder_col = 7,
};

// One battle message being built.
class message_t {
 public:
  message_t() = default;
  // Battle message `id` (group 2), variant `variant`, with its display tags stripped.
  message_t(int32_t id, int32_t variant);
  // A message from a given wide text, cleaned the same way.
  static message_t from_text(std::wstring text);

  // Replaces every occurrence of the kind's placeholder by the text (empty
  // for null), wrapped in colour + text + "[]" when a colour is given. The
  // text is inserted as it is written. The first item fill takes "<item>",
  // later ones "<item2>". Kinds 8 and above change nothing.
  message_t& replace(int32_t kind, const wchar_t* text, const wchar_t* colour);
  message_t& replace_text(int32_t kind, const string_t& text, const wchar_t* colour);
  message_t& replace_unit(int32_t unit_id);
  // By the id's kind: unit, trap, item or skill, each with its colour.
  message_t& replace_name(int32_t game_id);
  message_t& replace_skill(int32_t skill_id);
  message_t& replace_num(int32_t number);
  message_t& replace_col(const wchar_t* text);
  // "<str>" takes the byte text widened, without colour.
  message_t& replace_str(const basic_string_t<char>& text);

  std::wstring str() const { return text_; }
  const std::wstring& view() const { return text_; }
  int32_t item_fills() const { return item_fills_; }

 private:
  static std::wstring clean(std::wstring text);

  std::wstring text_;
  int32_t item_fills_ = 0;
};

// Colour codes of the inserted names.
inline constexpr wchar_t kTrapColour[] = L"[40ff40]";
inline constexpr wchar_t kItemColour[] = L"[ffff40]";
inline constexpr wchar_t kSkillColour[] = L"[ff80ff]";

}  // namespace plovik::battle
