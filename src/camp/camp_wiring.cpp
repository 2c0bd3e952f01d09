// Registers what the camp serves the others: the battle's camp entries, the
// game-state reset's hooks, and the scenario's variables the camp reads.
#include "battle/camp_link.h"
#include "camp/camp_entry.h"
#include "camp/camp_services.h"
#include "camp/menu_node.h"
#include "camp/system.h"
#include "data/game_state.h"
#include "script/script_vars.h"
#include "script/system_flags.h"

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

  camp::services_t& services = camp::services();
  services.get_script_var = [](const char* name) { return GetScriptVar(name); };
  services.set_script_var = [](const char* name, int32_t value) { SetScriptVar(name, value); };
  services.system_flag = Script_GetSystemFlag;
}
