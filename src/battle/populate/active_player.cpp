// The active player switched on a running floor, and the figures the floor
// scripts ask the screen to load ahead.
#include "battle/battle_screen.h"
#include "battle/mode/battle_lifetime.h"
#include "battle/mode/battle_mode.h"
#include "battle/scene/main.h"
#include "battle/unit/unit.h"
#include "core/process/process_body.h"
#include "data/queries.h"

namespace plovik::battle {
namespace active_player_local {

constexpr int32_t kSouth = 4;
constexpr int32_t kOwnFigure = 0x21FFFFFF;  // the record's own id is its figure

}  // namespace active_player_local

bool system_t::implement_t::switch_active_player(int32_t character_id) {
  // A camp over the floor takes the switch at any time; the floor itself
  // only while it waits for the player's command.
  if (!main_ready() && !process::camp_process().body) return false;
  if (const unit_ptr standing = player()) {
    const entry_t entry =
        add_player(character_id, {standing->cells.x0, standing->cells.y0}, standing->dir, false);
    if (!entry) return false;
    save_after_setup();
    command_ran() = false;
    return true;
  }
  return static_cast<bool>(place_party(character_id, {-1, -1}, active_player_local::kSouth).player);
}

void system_t::implement_t::preload(int32_t unit_id) {
  const data::unit_record_t record = data::find_unit_record(unit_id);
  if (!record || !screen) return;
  screen->preload_figure(record.category() == active_player_local::kOwnFigure ? record.id()
                                                                              : record.category());
}

}  // namespace plovik::battle
