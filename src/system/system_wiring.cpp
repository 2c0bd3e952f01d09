// The system layer's wiring: the title's script functions join the script
// API's registration; the staff roll adds its own; the top-level menus answer
// the shell, the engine core and the scenario engine.
#include "system/system_wiring.h"

#include "script/api/script_bindings.h"
#include "system/save/save_wiring.h"
#include "system/saveload/save_load_wiring.h"
#include "system/staff_wiring.h"
#include "system/sysmenu/sysmenu_wiring.h"
#include "system/title_functions.h"
#include "system/toplevel/toplevel_wiring.h"

void register_system() {
  plovik::script_api::AddLaterScriptFunctions(TitleScriptFunctions());
  register_staff_roll();
  register_toplevel();
  register_sysmenu();
  register_save_system();
  register_save_load_menus();
}
