/*
 * Connects the top-level menus to the engine core's host, the scenario layer and the game reset by
 * filling their function slots, which then forward to the registry and the listener list.
 */
#include "system/toplevel/toplevel_wiring.h"

#include "core/core_host.h"
#include "script/replay/game_reset.h"
#include "script/system_layer_services.h"
#include "system/toplevel/toplevel_listeners.h"
#include "system/toplevel/toplevel_menu.h"

void register_toplevel() {
  plovik::core::host_t& host = plovik::core::host();
  host.toplevel_menu_count = [] { return toplevel_menu_count(); };
  host.add_toplevel_listener = [](toplevel_listener_t callback, plovik::core::core_t* core) {
    add_toplevel_listener(callback, core);
  };
  host.remove_toplevel_listener = [](toplevel_listener_t callback, plovik::core::core_t* core) {
    remove_toplevel_listener(callback, core);
  };

  scenario_system_layer_t& scenario = ScenarioSystemLayer();
  scenario.toplevel_menu_count = [] { return toplevel_menu_count(); };
  scenario.save_load_menu_open = is_toplevel_menu_open;
  scenario.close_toplevel_menus = close_toplevel_menus;
  // A game reset closes the script's save and load menus, then whatever
  // else is open.
  GameResetHooks().close_toplevel_menus = [] {
    // Each of the first two calls closes at most one menu; the last takes what remains, system
    // menu chain included. All pass true, so the listeners hear of an interrupted close.
    close_script_save_menu();
    close_script_load_menu();
    close_all_toplevel_menus();
  };
}
