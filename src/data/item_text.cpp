// The texts of an item: one composer for every variant, with the icon and
// colour codes the camp and battle text viewers read, and the unidentified
// form that reveals nothing but the item's class.
#include <cstdio>
#include <string>

#include "data/battle/btText.h"
#include "data/bt_image.h"
#include "data/item.h"

namespace plovik::data {

namespace {

constexpr int32_t kSpecialWordText = 297;
constexpr int32_t kUnidentifiedText = 143;
constexpr int32_t kUnidentifiedFormatIndex = 4;
constexpr int32_t kNoDisplayId = 0x21FFFFFF;
constexpr char kSealedColour[] = "[ff8080]";
constexpr char kColourEnd[] = "[]";

// Property 1 to 9 -> text id of its word; 2 has none.
int32_t property_text_id(int32_t property) {
  if (property < 1 || property > 9 || property == 2) return 0;
  // Property 1 gives 296 and 3 gives 298. Property 2 would land on 297, the id used for the
  // special word.
  return 295 + property;
}

const string_t& text_of(int32_t group, int32_t id, int32_t index) {
  return battle::text_item(group, id, index);
}

void append_text(std::string& out, const string_t& text) { out.append(text.c_str(), text.size()); }

string_t to_text(const std::string& out) {
  return out.empty() ? string_t() : string_t(out.data(), static_cast<int32_t>(out.size()));
}

}  // namespace

// Assembles icon, colour, first property word, name, further words and level, in that order. The
// `first` and `next` arguments are text indices for the leading word and the later ones, given
// separately for weapons and protectors.
string_t item_t::build_text(int name_index, int first_weapon, int first_protector, int next_weapon,
                            int next_protector, bool icon, bool level_suffix, bool force) {
  if (id == 0) return {};
  std::string out;
  out.reserve(64);
  // May decide an undecided item and store the answer, so building a text can change the item,
  // even with `force`.
  const bool identified = is_identified();

  bool coloured = false;
  if (icon) {
    int32_t value = 0;
    // The category picks the icon when there is one, otherwise the item's own id. A value of 5 is
    // written as {05}; eight hex digits still fit the buffer.
    if (unit) value = GetImageTableValue(unit.category() != 0 ? unit.category() : id);
    char code[16];
    std::snprintf(code, sizeof code, "{%02x}", static_cast<unsigned>(value));
    out += code;
    // A sealed item is coloured once it is worn, even if still unidentified.
    if (is_equipment() && is_sealed() && (is_worn() || identified)) {
      out += kSealedColour;
      coloured = true;
    }
  }

  if (identified || force) {
    std::string prefix, suffix;
    if (has_slots()) {
      // Holds the words of both slots plus the special word.
      int32_t ids[3];
      size_t n = 0;
      for (int32_t property : append)
        if (const int32_t text_id = property_text_id(property)) ids[n++] = text_id;
      const size_t slots = static_cast<size_t>(slot_count());
      // Full slots leave no room for the special word. With a free one it moves to the front:
      // {298} becomes {297, 298}.
      if (n >= slots) {
        n = slots;
      } else if (has_special()) {
        for (size_t i = n; i > 0; --i) ids[i] = ids[i - 1];
        ids[0] = kSpecialWordText;
        ++n;
      }
      const bool weapon = type() == kTypeWeapon;
      const int first = weapon ? first_weapon : first_protector;
      const int next = weapon ? next_weapon : next_protector;
      bool have_first = false;
      for (size_t i = 0; i < n; ++i) {
        // The first non-empty word goes before the name, the others after it with a hyphen. Equal
        // indices also put a hyphen after the first word: short_text gives the pattern A-Name-B,
        // long_text AName-B.
        if (!have_first) {
          const string_t& word = text_of(0, ids[i], first);
          if (word.empty()) continue;
          append_text(prefix, word);
          if (first == next) prefix += '-';
          have_first = true;
        } else {
          const string_t& word = text_of(0, ids[i], next);
          if (word.empty()) continue;
          suffix += '-';
          append_text(suffix, word);
        }
      }
    }
    out += prefix;
    append_text(out, text_of(1, id, name_index));
    out += suffix;
    if (level_suffix && is_equipment() && level() != 0) {
      // Widened to 64 bits so that negating INT_MIN cannot overflow.
      const int64_t v = level();
      out += v > 0 ? " +" : " -";
      out += std::to_string(v > 0 ? v : -v);
    }
  } else {
    const int32_t display_id = unit ? unit.category() : 0;
    const string_t& format = text_of(0, kUnidentifiedText, kUnidentifiedFormatIndex);
    string_t class_name;
    // Without a usable category the class name stays empty and the general unidentified text is
    // used.
    if (display_id != 0 && display_id != kNoDisplayId) class_name = text_of(1, display_id, 0);
    // The format comes from the data files: used only with exactly one %s.
    if (!format.empty() && !class_name.empty() &&
        battle::format_conversions_match(std::string_view(format.c_str(), format.size()), "s")) {
      append_text(out, battle::format_text(format, "s", class_name.c_str()));
    } else {
      append_text(out, text_of(0, kUnidentifiedText, 0));
    }
  }

  // Closes the colour after the level suffix, so the whole text is tinted.
  if (coloured) out += kColourEnd;
  return to_text(out);
}

string_t item_t::short_text(bool icon, bool level_suffix) {
  return build_text(0, 3, 8, 3, 8, icon, level_suffix, false);
}

string_t item_t::long_text(bool icon, bool level_suffix) {
  return build_text(0, 5, 10, 3, 8, icon, level_suffix, false);
}

// `force` shows the real name and properties of an item that is still unidentified.
string_t item_t::floor_text() { return build_text(0, 5, 10, 3, 8, false, false, true); }

string_t item_t::status_text() {
  // A non-empty property name selects name index 3, otherwise 2.
  return build_text(property_name().empty() ? 2 : 3, 6, 11, 4, 9, false, false, false);
}

// The first non-empty text wins, the special one before the slots. Slot property p reads index p +
// 3, so 1 reads 4 and 3 reads 6; index 5 belongs to the special property.
string_t item_t::property_name() const {
  if (!is_equipment()) return {};
  if (has_special()) {
    const string_t& special = text_of(1, id, 5);
    if (!special.empty()) return special;
  }
  for (int32_t property : append) {
    if (property <= 0) continue;
    const string_t& name = text_of(1, id, property + 3);
    if (!name.empty()) return name;
  }
  return {};
}

string_t item_t::alternate_name() const {
  string_t name = property_name();
  if (!name.empty()) return name;
  return text_of(1, id, 1);
}

string_t item_t::display_name() {
  string_t text = long_text(true, true);
  // Equipment keeps its owner in the same field as the count, so it must be excluded first. A
  // count of 0 is shown as well, as x0.
  if (!is_equipment() && count() != 1) string_t::append_format(text, " x%d", count());
  return text;
}

}  // namespace plovik::data
