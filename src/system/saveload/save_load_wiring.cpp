#include "system/saveload/save_load_wiring.h"

#include "app/hooks/save_game_hooks.h"
#include "camp/camp_services.h"
#include "script/system_layer_services.h"
#include "system/flows/system_flows.h"
#include "system/save/save_slots.h"
#include "system/save/slot_menu.h"
#include "system/saveload/save_menus.h"
#include "system/sysmenu/messagebox.h"
#include "system/sysmenu/sysmenu_hooks.h"

namespace {

bool quick_save_exists() {
  ScanSaveSlots(false);
  return save_slot_table()[0].used != 0;
}

// The window procedure's entries. The flow plays its own sounds, "se003"
// for a command that names no slot included.
bool save_load_by_command(UINT command, int ask, int notice) {
  SaveLoadByCommand(command, ask, notice);
  return true;
}
bool nothing_to_save() { return !HasGameToSave(kSaveCommandBase); }
void restart_and_notify() { RestartAndNotify(); }
void quit_and_notify() { QuitAndNotify(); }

}  // namespace

void register_save_load_menus() {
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
  scenario.quick_load_slot_filled = quick_save_exists;
  // The bar's QSAVE and QLOAD are the window menu's quick save and load.
  scenario.quick_command = [](int32_t command) {
    SaveLoadByCommand(static_cast<uint32_t>(command), command == kLoadCommandBase ? 1 : -1, -1);
  };

  // The menus' cells run the save and load flows.
  save_load_services_t& services = save_load_services();
  services.save_and_notify = [](int32_t slot, bool system_menu, std::function<void(int32_t)> done) {
    SaveAndNotify(slot, 0, system_menu, 0, 0, false, [done](SAVELOAD_RESULT r) { done(r); });
  };
  services.load_and_notify = [](int32_t slot, bool system_menu, std::function<void(int32_t)> done) {
    LoadAndNotify(slot, 0, system_menu, 0, 0, false, [done](SAVELOAD_RESULT r) { done(r); });
  };
  services.system_flag = [](int32_t flag) {
    const auto& read = SysmenuHooks().system_flag;
    return !read || read(flag);
  };
  services.notice = [](const std::string& text, bool system_menu) {
    open_messagebox(system_menu, text, SystemText("お知らせ").c_str(), 0, nullptr);
  };

  // The window menu's save and load items, its quick commands, タイトルに戻る
  // and quitting.
  SaveGameHooks() = {
      .save_load_by_command = save_load_by_command,
      .quick_save_exists = quick_save_exists,
      .nothing_to_save = nothing_to_save,
      .refresh_save_item_texts = UpdateSlotMenu,
      .restart_and_notify = restart_and_notify,
      .quit_and_notify = quit_and_notify,
  };
}
