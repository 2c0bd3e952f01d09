// The developer console's program-wide parts: the auto-save switch, the
// reading of a typed floor jump and the console's registration with the
// floor's controller.
#pragma once

#include <cstdint>
#include <string_view>

namespace plovik::battle {

// The auto-save switch (0 off): the script data is saved after a command or
// a turn while it is on or a battle runs.
int32_t& auto_save_switch();

// A floor jump typed as digits and a final "f" or "F".
struct floor_jump_t {
  enum kind_t : uint8_t { none, digits, too_large };
  kind_t kind = none;
  int32_t number = 0;
};
// The number of the digits that end the text before its final "f" or "F":
// none without such digits, too_large for a number no int32 holds.
floor_jump_t parse_floor_jump(std::string_view typed);

// The save after a command, a turn or a radar switch: the pending save record
// takes the game data as it stands (no slot is written) while the console's
// auto-save switch is on or a battle runs.
void save_after_command();

// The controller's console and after-command save seams.
void register_console();

}  // namespace plovik::battle
