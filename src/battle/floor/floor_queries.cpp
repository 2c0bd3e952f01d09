/*
 * Answers the scripts' questions about floors from the floor table, the battle texts and the field
 * table. Most queries fetch the record of one exact serial and fall back to a neutral answer when
 * there is none. Terrain and hunger go one step further: floor_field_path shortens the record's
 * folder path to a field name, and floor_field_row looks that name up. The two name queries share
 * one static buffer through hold, so a call to either can invalidate the text returned by the
 * other.
 */
#include <string_view>
#include <utility>

#include "battle/floor/floor_table.h"
#include "data/battle/btText.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "platform/base/mbcs.h"
#include "stratum/source/field_table.h"

namespace plovik::battle::floor {

namespace {

// Battle texts of the floor captions (group 0) and of dungeon names (group 1).
constexpr int32_t kNoticeGroup = 0;
constexpr int32_t kNameGroup = 1;
constexpr int32_t kLastFloorCaption = 169;
constexpr int32_t kTypeCaption = 165;  // plus the floor type

// The dungeon's name, or the empty text.
string_t dungeon_name(data::floor_record_t record) {
  return record ? text(kNameGroup, record.second_key()) : string_t();
}

// The last backslash of a code page 932 text, stepping over double-byte
// characters (whose second byte may be 0x5C); npos when none.
size_t last_backslash(std::string_view text) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    // In the pair 0x83 0x5C the second byte belongs to the character and is skipped. A lead byte
    // that ends the text has no partner, so nothing is skipped.
    if (IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size())
      ++i;
    else if (text[i] == '\\')
      found = i;
  }
  return found;
}

// Kept until the next call: the scripts copy the text at once.
const char* hold(string_t value) {
  static string_t held;
  held = std::move(value);
  return held.c_str();
}

}  // namespace

data::floor_record_t exact_floor_record(int32_t serial) {
  return data::find_record<data::floor_record_t>(data::table_id::floor, serial);
}

std::string floor_field_path(data::floor_record_t record) {
  const std::string_view path = record ? record.folder() : std::string_view();
  const size_t cut = last_backslash(path);
  // A path without a separator serves as both folder and file name. A null record ends up here
  // too, with an empty path that gives a lone backslash.
  if (cut == std::string_view::npos) return std::string(path) + '\\' + std::string(path);
  std::string_view folder = path.substr(0, cut);
  // Repeated separators before the file name are trimmed. Comparing with last_backslash confirms
  // that the final 0x5C is a real separator and not the second half of a character, which must
  // stay whole.
  while (!folder.empty() && folder.back() == '\\' && last_backslash(folder) == folder.size() - 1)
    folder.remove_suffix(1);
  const size_t folder_cut = last_backslash(folder);
  if (folder_cut != std::string_view::npos) folder.remove_prefix(folder_cut + 1);
  return std::string(folder) + '\\' + std::string(path.substr(cut + 1));
}

const uint8_t* floor_field_row(data::floor_record_t record) {
  return record ? stratum::find_field_row(floor_field_path(record)) : nullptr;
}

const char* get_floor_name(int32_t serial) {
  const data::floor_record_t record = exact_floor_record(serial);
  string_t name = dungeon_name(record);
  if (name.size() == 0) return "";
  // The flag is read from the table record, not from the floor word; with an empty caption the
  // plain name is returned.
  if (record.flags() & kLastFloor) {
    const string_t& caption = text(kNoticeGroup, kLastFloorCaption);
    if (caption.size() != 0) return hold(format_text(caption, "s", name.c_str()));
  }
  return hold(std::move(name));
}

const char* get_floor_name_ex(int32_t serial) {
  const string_t name = dungeon_name(exact_floor_record(serial));
  if (name.size() == 0) return "";
  // Type and number come from the floor in play, whatever serial was asked for, so a floor that
  // has changed form gets the caption of its present form. A word of 0x00010005 picks caption 166
  // and number 5.
  const auto word = static_cast<uint32_t>(data::get_ivalue(data::kFloorWord));
  const string_t& caption = text(kNoticeGroup, kTypeCaption + static_cast<int32_t>(word >> 16 & 0xFF));
  if (caption.size() == 0) return hold(name);
  return hold(format_text(caption, "si", name.c_str(), static_cast<int>(word & 0xFFFF)));
}

int32_t find_entry_floor_serial(int32_t id) {
  // At most two passes: a floor serial is first exchanged for its dungeon key, and the record
  // found under that key gives the answer.
  for (;;) {
    const data::floor_record_t record = data::find_floor_record(id);
    if (!record) return 0;
    if (data::is_dungeon_key(id)) return record.serial();
    id = record.second_key();
    if (!data::is_dungeon_key(id)) return 0;
  }
}

int32_t find_boss_floor_serial(int32_t id) {
  const data::floor_record_t first = data::find_floor_record(id);
  if (!first) return 0;
  const auto rows = data::records<data::floor_record_t>(data::table_id::floor);
  // The walk runs forward from the record found and stops where the dungeon key changes, so it
  // relies on a dungeon's rows being adjacent and does not see a boss floor before the starting
  // row.
  for (auto it = decltype(rows)::iterator(first.data()); it != rows.end(); ++it) {
    if ((*it).second_key() != first.second_key()) break;
    if ((*it).floor_type() == kBoss) return (*it).serial();
  }
  return 0;
}

int32_t get_terrain(int32_t serial) {
  const data::floor_record_t record = exact_floor_record(serial);
  if (!record) return 0;
  // Keys with a bit set in 20 to 23, such as 0x25100004, take their terrain from the field row;
  // without a row, or for other keys, the dungeon key itself is the answer.
  if (static_cast<uint32_t>(record.second_key()) & 0x00F00000u)
    if (const uint8_t* row = floor_field_row(record)) return data::field_record_t(row).id();
  return record.second_key();
}

int32_t get_floor_no(int32_t serial) {
  const data::floor_record_t record = exact_floor_record(serial);
  // An unknown serial comes back unchanged here, whereas get_floor_level answers 0.
  return record ? record.number() : serial;
}

int32_t get_floor_level(int32_t serial) {
  const data::floor_record_t record = exact_floor_record(serial);
  return record ? record.level() : 0;
}

bool is_accel_hungry(int32_t serial) {
  const uint8_t* row = floor_field_row(exact_floor_record(serial));
  return row && (data::field_record_t(row).flags() & 0x2u) != 0;
}

}  // namespace plovik::battle::floor
