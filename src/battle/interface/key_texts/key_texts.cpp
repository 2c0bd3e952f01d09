#include "battle/interface/key_texts/key_texts.h"

#include <optional>
#include <regex>
#include <string>

#include "battle/interface/key_texts/key_substitution.h"
#include "battle/key_config.h"
#include "core/input/input.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"

namespace plovik::Interface {

namespace {

// "btText" groups: the generic texts (id = command, list element = input
// kind) and the keyboard's key names (id = DirectInput code).
constexpr int32_t kGenericGroup = 0;
constexpr int32_t kKeyNameGroup = 5;
// The substitution list: patterns and replacements by index.
constexpr int32_t kPatternGroup = 6;
constexpr int32_t kReplacementGroup = 7;
// The key name command 348 offers beside its key on the keyboard: Escape.
constexpr int32_t kEscapeKeyName = 1;

// The key table's keys of the first direction set in the order the
// direction command names them: up, left, down, right.
constexpr int32_t kDirectionKeys[] = {51, 50, 53, 52};

// The commands with key-based texts are the operation guide's rows 1 to 10
// (ids 342 to 351); 344 names the direction keys.
constexpr int32_t kDirectionCommand = 344;

constexpr const char* kAlternativeSeparator = " / ";
constexpr const char* kCombinationSeparator = " + ";
constexpr const char* kNoText = "-";

string_t generic_text(int32_t command, int32_t kind) {
  return battle::text_item(kGenericGroup, command, kind);
}

// The direction keys' names: run together when each is one character long,
// else joined as alternatives (repeats kept).
string_t direction_keys_text(bool parenthesize) {
  string_t names[std::size(kDirectionKeys)];
  bool single = true;
  for (size_t i = 0; i < std::size(kDirectionKeys); ++i) {
    names[i] = key_text(battle::kKeyboardDevice, kDirectionKeys[i]);
    single = single && names[i].length() == 1;
  }
  string_t result;
  int32_t written = 0;
  for (const string_t& name : names) {
    if (name.empty()) continue;
    if (written++ > 0 && !single) result += kAlternativeSeparator;
    result += name;
  }
  if (parenthesize && !single && written > 0) result = string_t("(") + result + ")";
  return result;
}

// Everything from the first "/" on, with the white space before it, is cut.
void strip_alternatives(string_t& text) {
  static const std::wregex kAlternatives(L"\\s*/.+");
  text = to_string_t(std::regex_replace(to_wstring(text), kAlternatives, L""));
}

std::optional<key_substitution_t>& process_list() {
  static std::optional<key_substitution_t> list;
  return list;
}

key_substitution_t build_list() {
  key_substitution_t list;
  for (int32_t i = 0; i < static_cast<int32_t>(key_substitution_t::kMaxPairs); ++i) {
    const string_t& pattern = battle::text(kPatternGroup, i);
    const string_t& replacement = battle::text(kReplacementGroup, i);
    if (pattern.empty() || replacement.empty()) continue;
    list.add(to_wstring(pattern), to_wstring(replacement));
  }
  return list;
}

}  // namespace

string_t key_text(int32_t device, int32_t key) { return battle::key_text_table_t().text(device, key); }

string_t join_key_texts(std::initializer_list<string_t> texts, bool parenthesize) {
  string_t result;
  const string_t* written[3] = {};
  size_t count = 0;
  for (const string_t& text : texts) {
    if (text.empty() || count == std::size(written)) continue;
    bool repeated = false;
    for (size_t i = 0; i < count; ++i) repeated = repeated || *written[i] == text;
    if (repeated) continue;
    if (count > 0) result += kAlternativeSeparator;
    result += text;
    written[count++] = &text;
  }
  if (parenthesize && count > 1) result = string_t("(") + result + ")";
  return result;
}

string_t device_key_text(int32_t command, int32_t kind, bool parenthesize) {
  if (kind != kKeyboardKind && kind != kPadKind) return generic_text(command, kind);
  const bool keyboard = kind == kKeyboardKind;
  const int32_t device = keyboard ? battle::kKeyboardDevice : battle::kPadDevice;
  const auto key = [device](int32_t number) { return key_text(device, number); };
  switch (command) {
    case 342:
      return key(2);
    case 343:
      return key(3);
    case kDirectionCommand:
      if (keyboard && battle::key_text_table_t().keyboard_layout() != battle::kDefaultDirections)
        return direction_keys_text(parenthesize);
      return generic_text(command, kind);
    case 345:
      return key(1);
    case 346:
      return key(4);
    case 347:
      return key(5);
    case 348:
      return keyboard ? join_key_texts({key(6), battle::text(kKeyNameGroup, kEscapeKeyName)}, parenthesize)
                      : key(6);
    case 349:
      return join_key_texts({key(11), key(12), key(13)}, parenthesize);
    case 350:
      return join_key_texts({key(7), key(8)}, parenthesize);
    case 351:
      return join_key_texts({key(9), key(10)}, parenthesize);
    default:
      return generic_text(command, kind);
  }
}

string_t command_key_text(const key_text_mode_t& mode, int32_t command) {
  int32_t alternative = 0;
  int32_t combination = 0;
  if (mode.modifier != 0 && (mode.kind == kKeyboardKind || mode.kind == kPadKind)) {
    // 343 with 345 as its alternative and 342 held with it; 345 to 347
    // with the direction keys.
    if (command == 343) {
      alternative = 345;
      combination = 342;
    } else if (command >= 345 && command <= 347) {
      combination = kDirectionCommand;
    }
  }
  string_t text = device_key_text(command, mode.kind, combination != 0);
  if (text.empty()) return kNoText;
  if (mode.strip) strip_alternatives(text);
  if (alternative != 0) {
    const string_t other = device_key_text(alternative, mode.kind, false);
    if (!other.empty()) text = other + kAlternativeSeparator + text;
  }
  if (combination != 0) {
    const string_t other = device_key_text(combination, mode.modifier == 1 ? 0 : mode.kind, true);
    if (!other.empty()) text = text + kCombinationSeparator + other;
  }
  if (mode.kind == kPadKind && input::pad_attached()) substitute_key_names(text);
  return text;
}

string_t control_key_text(int32_t kind, int32_t modifier, bool strip, int32_t command) {
  return command_key_text({kind, modifier, strip}, command);
}

void substitute_key_names(string_t& text) {
  const key_substitution_t& list = key_substitutions();
  if (list.size() == 0 || text.empty()) return;
  std::wstring wide = to_wstring(text);
  list.apply(wide);
  text = to_string_t(wide);
}

void substitute_key_names(std::string& text) {
  string_t bytes(text);
  substitute_key_names(bytes);
  text = bytes.to_std_string();
}

const key_substitution_t& key_substitutions() {
  std::optional<key_substitution_t>& list = process_list();
  if (!list) list = build_list();
  return *list;
}

void reset_key_substitutions() { process_list().reset(); }

}  // namespace plovik::Interface
