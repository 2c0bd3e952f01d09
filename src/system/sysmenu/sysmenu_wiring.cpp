#include "system/sysmenu/sysmenu_wiring.h"

#include "app/window/main_window.h"
#include "script/scenario_services.h"
#include "system/sysmenu/system_menu.h"
#include "system/toplevel/toplevel_menu.h"

void register_sysmenu() {
  MainWindowHooks.toggle_system_menu = toggle_system_menu;
  MainWindowHooks.system_menu_can_open = can_open_system_menu;
  MainWindowHooks.system_message_box_open = is_messagebox_open;
  MainWindowHooks.quit_box_open = is_end_messagebox_open;

  scenario_system_layer_t& scenario = ScenarioSystemLayer();
  scenario.system_menu_may_open = can_open_system_menu;
  scenario.toggle_system_menu = toggle_system_menu;
}
