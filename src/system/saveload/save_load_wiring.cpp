#include "system/saveload/save_load_wiring.h"

#include "system/saveload/save_menus.h"
#include "system/toplevel/camp_menu_services.h"

void register_save_load_menus() {
  auto& openers = plovik::camp::save_load_openers();
  openers.open_save_menu = open_save_menu;
  openers.open_load_menu = open_load_menu;
}
