/*
 * Turns the fixed-size records of "mainName.dat" into a table, looks speakers up in it and builds
 * the shown name from a record's format. The table is read on the first lookup and kept until it
 * is reset. Record 0 is the fallback for names that have no record of their own.
 */
#include "script/message/speaker_names.h"

#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/resource_path.h"

namespace {

std::vector<speaker_name_t>& table() {
  static std::vector<speaker_name_t> names;
  return names;
}

std::string field_text(const uint8_t* record, const plovik::layout::text_field_t& field) {
  const std::string_view text = plovik::layout::read(record, field);
  if (text.size() == field.width) {
    // No terminator inside the field: the text stops one byte short of it.
    LogPrintf("mainName.dat: %s field without its end; cut", field.name);
    return std::string(text.substr(0, field.width - 1));
  }
  return std::string(text);
}

}  // namespace

std::vector<speaker_name_t> ParseSpeakerNames(const uint8_t* bytes, size_t size) {
  namespace L = speaker_name_layout;
  std::vector<speaker_name_t> out;
  // A trailing partial record is dropped: 150 bytes at 72 each give 2 records and leave 6 unused.
  // Null bytes give none.
  const size_t count = bytes ? size / L::kSize : 0;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = bytes + i * L::kSize;
    speaker_name_t entry;
    entry.name = field_text(record, L::name);
    entry.format = field_text(record, L::format);
    if (!IsSingleTextFormat(entry.format)) entry.format = "%s";
    entry.indent = plovik::layout::read(record, L::indent);
    entry.attribute = plovik::layout::read(record, L::attribute);
    out.push_back(std::move(entry));
  }
  // The result is never empty. The lookups rely on this when they take front(), and
  // FindSpeakerName can read an empty table as not yet loaded.
  if (out.empty()) out.push_back({"*", "%s", 0, -1});
  return out;
}

// Format "[%s]" with "Ann" gives "[Ann]", and "%%" gives one percent sign. A percent sign at the
// very end is copied as it is.
std::string FormatSpeakerName(const speaker_name_t& record, std::string_view name) {
  std::string out;
  for (size_t i = 0; i < record.format.size(); ++i) {
    const char c = record.format[i];
    if (c == '%' && i + 1 < record.format.size()) {
      const char next = record.format[++i];
      if (next == 's')
        out.append(name);
      else
        out.push_back(next);
    } else {
      out.push_back(c);
    }
  }
  if (out.size() > 255) out.resize(255);
  return out;
}

// The pointer goes into the cached table, so it must not be kept across ResetSpeakerNames.
const speaker_name_t* FindSpeakerName(const char* name) {
  std::vector<speaker_name_t>& names = table();
  if (names.empty()) {
    DWORD size = 0;
    const char* path = GetResourcePath(RESOURCE_FOLDER::DATA, "mainName.dat");
    loaded_file_t file(path ? LoadFile(path, &size) : nullptr, size);
    names = ParseSpeakerNames(file.data(), file ? size : 0);
  }
  return FindSpeakerNameIn(names, name);
}

const speaker_name_t* FindSpeakerNameIn(const std::vector<speaker_name_t>& names, const char* name) {
  if (!name) return &names.front();
  // Starts at 1 because record 0 is the fallback and is not matched by its name.
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i].name == name) return &names[i];
  }
  return &names.front();
}

void ResetSpeakerNames() { table().clear(); }
