// The speaker name table "mainName.dat": how a speaker's name is shown (its
// format, its indent in name-font sizes and its text attribute).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plib/record_layout.h"

struct speaker_name_t {
  std::string name;
  std::string format;  // exactly one "%s"; "%s" when the file's was not usable
  int32_t indent = 0;
  int32_t attribute = -1;
};

namespace speaker_name_layout {
constexpr size_t kSize = 72;
constexpr plovik::layout::text_field_t name{"name", 0, 32};
constexpr plovik::layout::text_field_t format{"format", 32, 32};
constexpr plovik::layout::field_t<int32_t> indent{"indent", 64};
constexpr plovik::layout::field_t<int32_t> attribute{"attribute", 68};
static_assert(plovik::layout::fits(kSize, name, format, indent, attribute));
}  // namespace speaker_name_layout

// Whether a format holds exactly one "%s" and no other conversion ("%%" is
// a plain percent sign). Inline: the content compiler checks its sources
// with the same rule.
inline bool IsSingleTextFormat(std::string_view format) {
  int texts = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 >= format.size()) return false;
    const char next = format[++i];
    if (next == 's')
      ++texts;
    else if (next != '%')
      return false;
  }
  return texts == 1;
}
// The records of a file's bytes; the default table when there is not one
// whole record.
std::vector<speaker_name_t> ParseSpeakerNames(const uint8_t* bytes, size_t size);
// The shown form of a name through its record's format (at most 255 bytes).
std::string FormatSpeakerName(const speaker_name_t& record, std::string_view name);

// Null: the first record (the default, loading the table). Otherwise the
// first record from index 1 on with exactly that name, else the first.
const speaker_name_t* FindSpeakerName(const char* name);
// The same lookup in a given (non-empty) table.
const speaker_name_t* FindSpeakerNameIn(const std::vector<speaker_name_t>& names, const char* name);
// Forgets the loaded table so that the next lookup reads the file again.
void ResetSpeakerNames();
