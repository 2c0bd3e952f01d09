// Registers what the camp serves the others: the battle's camp entries and
// the game-state reset's hooks. The scenario fills the camp's own table.
#include "battle/battle_holder.h"
#include "battle/camp_link.h"
#include "battle/key_config.h"
#include "camp/camp_entry.h"
#include "camp/facilities/facilities.h"
#include "camp/facilities/youkon_menus.h"
#include "camp/menus/itemlike_menu.h"
#include "camp/menus/menu_node.h"
#include "camp/system.h"
#include "camp/valets/valet_figures.h"
#include "data/game_state.h"
#include "framework/input/di_application.h"

void register_camp() {
  using namespace plovik;
  camp::register_facilities();
  battle::camp_table_t& table = battle::camp_table();
  table.open_facility = &camp::open_facility;
  table.open_from_floor = [](int32_t kind, int32_t argument) -> std::shared_ptr<void> {
    return camp::open_from_floor(kind, argument, battle::camp_link().camp_io());
  };
  table.switch_player = [](int32_t player) {
    if (camp::system_t* running = camp::running_system()) running->switch_player(player);
  };
  table.open_menu = [](int32_t kind, const std::shared_ptr<camp::io_t>& io,
                       int32_t argument) -> std::weak_ptr<void> {
    return camp::open_from_floor(kind, argument, io);
  };

  // The lists' number keys are the key configuration's ten shortcuts.
  camp::pushed_shortcut_binding() = []() -> int32_t {
    const DIApplication* devices = g_DIApplication;
    if (!devices) return -1;
    const auto& shortcuts = battle::key_config_t::instance().shortcuts;
    for (size_t i = 0; i < shortcuts.size(); ++i) {
      const battle::key_binding_t& binding = shortcuts[i];
      if ((binding.key != 0 && devices->IsKeyPushed(binding.key)) ||
          (binding.button != 0 && devices->IsButtonPushed(binding.button - 1u)))
        return static_cast<int32_t>(i);
    }
    return -1;
  };

  camp::youkon_figure() = [](camp::system_t&, int32_t valet, int32_t index, const int32_t* values,
                             int32_t change) {
    return camp::show_youkon_figure(valet, index, values, change);
  };

  data::game_state_hooks_t& hooks = data::game_state_hooks();
  // The floor goes with the camp: a battle kept past a game reset would end
  // after the graphics device and release its textures into nothing.
  hooks.release_process_bodies = [] {
    camp::release_process_body();
    battle::battle_holder.reset();
  };
  hooks.clear_camp_keep_map = [] { camp::camp_menu_stack().clear(); };
}
