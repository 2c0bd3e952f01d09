#include "system/saveload/save_load_wiring.h"

#include "camp/camp_services.h"
#include "script/scenario_services.h"
#include "system/save/save_slots.h"
#include "system/saveload/save_menus.h"
#include "system/sysmenu/sysmenu_hooks.h"
#include "system/toplevel/camp_menu_services.h"

void register_save_load_menus() {
  auto& openers = plovik::camp::save_load_openers();
  openers.open_save_menu = open_save_menu;
  openers.open_load_menu = open_load_menu;
  // The system menu's save and load items open the menus of its chain.
  SysmenuHooks().open_save_menu = [] { return open_save_menu(false, false); };
  SysmenuHooks().open_load_menu = [] { return open_load_menu(false); };
  // And the message window's SAVE, LOAD and QLOAD buttons.
  scenario_system_layer_t& scenario = ScenarioSystemLayer();
  scenario.open_save_menu = [] { return open_save_menu(false, false); };
  scenario.open_load_menu = [] { return open_load_menu(false); };
  // The camp's save and load commands; the camp plays its own sounds.
  plovik::camp::services_t& camp = plovik::camp::services();
  camp.open_save_menu = [] { return open_save_menu(false, false); };
  camp.open_load_menu = [] { return open_load_menu(false); };
  // And the scripts' _SaveMenu and _LoadMenu.
  scenario.script_save_menu = [](bool switchable) { return open_save_menu(true, switchable); };
  scenario.script_load_menu = [] { return open_load_menu(true); };
  scenario.quick_load_slot_filled = [] {
    ScanSaveSlots(false);
    return save_slot_table()[0].used != 0;
  };
}
