// The floor-turn warnings: warning i is due once the player has taken the
// turn count of config value 50 + 2i; config value 49 says how many exist.
#include <algorithm>
#include <cstdint>
#include <string>

#include "battle/battle_screen.h"
#include "battle/floor/floor_table.h"
#include "battle/mode/battle_mode.h"
#include "core/driver/driver.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"

namespace plovik::battle {

namespace turn_warnings_local {

constexpr uint32_t kWarningCount = 49;
constexpr uint32_t kFirstThreshold = 50;
// Battle message of warning 0; the others follow.
constexpr int32_t kFirstWarningMessage = 232;
// No warning is waiting.
constexpr uint32_t kNoneDue = 0x7FFFFFFF;

uint32_t threshold(int32_t i) {
  return static_cast<uint32_t>(std::max(config_int(kFirstThreshold + 2u * static_cast<uint32_t>(i), 0), 0));
}

}  // namespace turn_warnings_local
using namespace turn_warnings_local;

void system_t::implement_t::check_floor_turns(bool all) {
  turns_at_last_check = player_turns;
  if (floor && floor->floor_type() == floor::kRest) return;
  const int32_t count = config_int(kWarningCount, 0);

  auto give = [&](int32_t i) {
    next_warning_turn = 0;
    warned_turn = player_turns;
    if (screen) {
      const auto queue = screen->driver_b();
      if (!all) {
        const std::string text = to_string_t(message_t(kFirstWarningMessage + i, 0).str()).to_std_string();
        driver::push(queue, screen->log(text));
      }
      driver::push(queue, screen->floor_warning(i, all));
    }
    warning_final = i + 1 >= count;
  };

  if (next_warning_turn == 0) {
    next_warning_turn = kNoneDue;
    next_warning_index = -1;
    for (int32_t i = count - 1; i >= 0; --i) {
      const uint32_t due = threshold(i);
      if (due <= warned_turn) break;
      if (player_turns < due) {
        next_warning_turn = due;
        next_warning_index = i;
        continue;
      }
      give(i);
      if (!all) break;
    }
  } else if (next_warning_turn <= player_turns && next_warning_turn < kNoneDue) {
    give(next_warning_index);
  }
}

}  // namespace plovik::battle
