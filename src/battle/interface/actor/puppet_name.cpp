#include "battle/interface/actor/puppet_name.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "battle/interface/screen_math.h"
#include "platform/base/mbcs.h"

namespace plovik::Interface {

namespace {

// Whether a model's name stays inside its folder once joined to it. '/', ':'
// and '.' are never trail bytes; '\' is the trail byte of some double-byte
// characters and is no separator there.
bool is_plain_file_name(std::string_view name) {
  if (name.find_first_of("/:") != std::string_view::npos || name.find("..") != std::string_view::npos)
    return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (IsCp932LeadByte(c) && i + 1 < name.size())
      ++i;
    else if (c == '\\')
      return false;
  }
  return true;
}

}  // namespace

figure_source_t puppet_name(data::actor_record_t record, char (&buffer)[256]) {
  buffer[0] = '\0';
  const int32_t kind = record.figure_kind();
  if (kind == 'E') return figure_source_t::effect;
  if (kind == 'M') {
    const std::string_view name = record.name();
    if (!is_plain_file_name(name)) return figure_source_t::refused;
    const int length = sprintf256(buffer, "%s\\%.*s", record.folder_switch() < 0 ? "OBJ" : "ENEMY",
                                  static_cast<int>(name.size()), name.data());
    if (length > 0) platform::mbs_upper(buffer, static_cast<size_t>(length));
    return figure_source_t::file;
  }
  if (kind == 'S' && record.sprite() == -1) {
    static constexpr char kItemSprite[] = "BATTLE\\ITEM";
    std::memcpy(buffer, kItemSprite, sizeof kItemSprite);
    return figure_source_t::file;
  }
  sprintf256(buffer, "UNIT\\CH%03d", record.sprite());
  return figure_source_t::file;
}

}  // namespace plovik::Interface
