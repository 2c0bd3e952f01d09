// Registers what the camp serves the others: the battle's camp entries and
// the game-state reset's hooks. The scenario fills the camp's own table.
#include "battle/camp_link.h"
#include "camp/camp_entry.h"
#include "camp/menu_node.h"
#include "camp/system.h"
#include "data/game_state.h"

void register_camp() {
  using namespace plovik;
  battle::camp_table_t& table = battle::camp_table();
  table.open_facility = &camp::open_facility;
  table.open_from_floor = [](int32_t kind, int32_t argument) -> std::shared_ptr<void> {
    return camp::open_from_floor(kind, argument, battle::camp_link().camp_io());
  };
  table.switch_player = [](int32_t player) {
    if (camp::system_t* running = camp::running_system()) running->switch_player(player);
  };

  data::game_state_hooks_t& hooks = data::game_state_hooks();
  hooks.release_process_bodies = [] { camp::release_process_body(); };
  hooks.clear_camp_keep_map = [] { camp::camp_menu_stack().clear(); };
}
