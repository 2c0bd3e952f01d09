// The on-disk record of the battle voice table "btVoice", declared once for
// the table's reader and the content compiler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plib/record_layout.h"

namespace plovik::sound {

// 44 bytes. The key's bytes are also its parts: line id (bytes 0-1), group (2) and
// situation (3). The priority counts in a situation's header record (line
// id 0) only; a leading "*" makes a name a sound effect's.
struct voice_layout {
  static constexpr size_t size = 44;
  static constexpr layout::field_t<int32_t> key{"key", 0};
  static constexpr layout::field_t<uint16_t> line{"line", 0};
  static constexpr layout::field_t<uint8_t> group{"group", 2};
  static constexpr layout::field_t<uint8_t> situation{"situation", 3};
  static constexpr layout::field_t<int16_t> priority{"priority", 4};
  static constexpr layout::field_t<uint8_t> flags{"flags", 6};  // bit 0: the voice flag
  static constexpr layout::text_field_t name0{"name0", 8, 12};
  static constexpr layout::text_field_t name1{"name1", 20, 12};
  static constexpr layout::text_field_t name2{"name2", 32, 12};
};
static_assert(layout::fits(voice_layout::size, voice_layout::priority, voice_layout::flags,
                           voice_layout::name2));

}  // namespace plovik::sound
