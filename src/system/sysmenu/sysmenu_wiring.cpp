/*
 * Connects the menu and message-box functions to the hook tables of the camp interface, the shell
 * and the scenario engine, which call them without knowing their types. It also turns a camp
 * notice or question into a registered box with a true or false answer.
 */
#include "system/sysmenu/sysmenu_wiring.h"

#include "app/hooks/toplevel_menu_hooks.h"
#include "battle/battle_screen.h"
#include "platform/dialog/dialog.h"
#include "script/system_layer_services.h"
#include "system/sysmenu/messagebox.h"
#include "system/sysmenu/system_menu.h"
#include "system/toplevel/toplevel_menu.h"

std::shared_ptr<void> show_camp_message_box(const std::string& text, bool question,
                                            std::function<void(bool yes)> answered) {
  // Results narrow to a bool: OK (1) and yes (6) give true, no (7) gives false.
  auto box = std::make_shared<messagebox_t>(false, text.c_str(), nullptr, question ? MB_YESNO : MB_OK,
                                            [answered = std::move(answered)](int result) {
                                              if (answered)
                                                answered(result == kAnswerOk || result == kAnswerYes);
                                            });
  register_toplevel_menu(box);
  return box;
}

void register_sysmenu() {
  // The camp's notices and questions, until the battle screen shows its own.
  plovik::Interface::message_box_hooks().show = show_camp_message_box;
  // The whole table is assigned, so a member not named here falls back to its default.
  TopLevelMenuHooks() = {
      .any_open = [] { return toplevel_menu_count() != 0; },
      .save_load_menu_open = is_toplevel_menu_open,
      .system_menu_can_open = can_open_system_menu,
      .toggle_system_menu = toggle_system_menu,
      .message_box_open = is_messagebox_open,
      .quit_box_open = is_end_messagebox_open,
  };

  scenario_system_layer_t& scenario = ScenarioSystemLayer();
  scenario.system_menu_may_open = can_open_system_menu;
  scenario.toggle_system_menu = toggle_system_menu;
}
