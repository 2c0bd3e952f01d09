// The decisions' skill-list filters and finders.
#include "battle/logic/helpers/skill_filters.h"

#include <algorithm>

#include "data/tables.h"

namespace plovik::battle::logic {

namespace {

// Narrows and searches skill lists by the flag bits, types and ids of their skills. The keep
// functions copy matching entries into a new list in the old order, and the find functions return
// a copy of the first match or nothing. Flag tests go through `first_row_of()`, whose null view
// has to be ruled out before a flag is read. `plain_choice()` divides the skills with byte 80 bit
// 5 between `find_bit5()` and `find_bit5_special()`.
constexpr int kByte76 = 0;  // flag bytes are numbered from +76
constexpr int kByte77 = 1;
constexpr int kByte80 = 4;
constexpr uint8_t kBit1 = 0x02;
constexpr uint8_t kBit4 = 0x10;
constexpr uint8_t kBit5 = 0x20;
constexpr uint8_t kBit6 = 0x40;
constexpr uint8_t kBit7 = 0x80;
constexpr int32_t kAttackType = 2;

// The byte index counts from +76, so index 4 with mask 0x20 asks for bit 5 of byte 80.
bool has(data::skill_record_t row, int byte, uint8_t bit) { return (row.flags(byte) & bit) != 0; }

template <class Pred>
skill_list_entries_t keep_if(const skill_list_entries_t& list, Pred pred) {
  skill_list_entries_t kept;
  for (const skill_entry_t& entry : list)
    if (pred(entry)) kept.push_back(entry);
  return kept;
}

// The first entry whose first row passes `pred`.
template <class Pred>
std::optional<skill_entry_t> find_by_first_row(const skill_list_entries_t& list, Pred pred) {
  for (const skill_entry_t& entry : list) {
    const data::skill_record_t row = first_row_of(entry.entry.skill());
    // The null view is tested first, so a skill without rows is passed over and `pred` always gets
    // a real row.
    if (row && pred(row)) return entry;
  }
  return std::nullopt;
}

// Neither the "never chosen plainly" bit 7 of byte 80 nor bit 6 of byte 76.
bool plain_choice(data::skill_record_t row) { return !has(row, kByte80, kBit7) && !has(row, kByte76, kBit6); }

}  // namespace

data::skill_record_t first_row_of(int32_t skill_id) {
  const auto rows = data::skill_rows(skill_id);
  return rows.begin() == rows.end() ? data::skill_record_t() : *rows.begin();
}

skill_list_entries_t keep_usable(const skill_list_entries_t& list) {
  return keep_if(list, [](const skill_entry_t& e) {
    const data::skill_record_t row = first_row_of(e.entry.skill());
    return row && has(row, kByte80, kBit5) && !has(row, kByte77, kBit1);
  });
}

// A skill without rows is kept, since the loop finds no attack in it; `keep_known` is what drops
// such skills.
skill_list_entries_t keep_without_attack(const skill_list_entries_t& list) {
  return keep_if(list, [](const skill_entry_t& e) {
    for (const data::skill_record_t row : data::skill_rows(e.entry.skill()))
      if (row.type() == kAttackType) return false;
    return true;
  });
}

skill_list_entries_t keep_known(const skill_list_entries_t& list) {
  return keep_if(list,
                 [](const skill_entry_t& e) { return static_cast<bool>(first_row_of(e.entry.skill())); });
}

skill_list_entries_t keep_unlisted(const skill_list_entries_t& list, const std::set<int32_t>& ids,
                                   const std::set<int32_t>* more_ids) {
  return keep_if(list, [&](const skill_entry_t& e) {
    const int32_t id = e.entry.skill();
    return !ids.contains(id) && !(more_ids && more_ids->contains(id));
  });
}

// Removes every entry with the id, not just the first.
skill_list_entries_t keep_other(const skill_list_entries_t& list, int32_t id) {
  return keep_if(list, [id](const skill_entry_t& e) { return e.entry.skill() != id; });
}

// An attack row further down does not count here, although `keep_without_attack` would reject the
// same skill for it.
std::optional<skill_entry_t> find_attack(const skill_list_entries_t& list) {
  return find_by_first_row(list, [](data::skill_record_t row) {
    return has(row, kByte80, kBit5) && plain_choice(row) && row.type() == kAttackType;
  });
}

std::optional<skill_entry_t> find_bit4(const skill_list_entries_t& list) {
  return find_by_first_row(
      list, [](data::skill_record_t row) { return has(row, kByte80, kBit4) && plain_choice(row); });
}

// The type is not looked at, so a skill that `find_attack` accepts can be returned here too.
std::optional<skill_entry_t> find_bit5(const skill_list_entries_t& list) {
  return find_by_first_row(
      list, [](data::skill_record_t row) { return has(row, kByte80, kBit5) && plain_choice(row); });
}

// Either mark is enough: a byte 80 of 0xA0 has bits 5 and 7 and matches, and so does 0x20 when
// byte 76 holds 0x40.
std::optional<skill_entry_t> find_bit5_special(const skill_list_entries_t& list) {
  return find_by_first_row(
      list, [](data::skill_record_t row) { return has(row, kByte80, kBit5) && !plain_choice(row); });
}

}  // namespace plovik::battle::logic
