// The default services' answers about the top-level menus come from the system
// layer's entries.
#include "script/host/system_flags.h"
#include "script/system_layer_services.h"

// Entries start out empty, and calling an empty std::function throws, so the methods below test an
// entry before they call it.
scenario_system_layer_t& ScenarioSystemLayer() {
  static scenario_system_layer_t layer;
  return layer;
}

bool system_layer_services_t::ToplevelMenuOpen() {
  const auto& count = ScenarioSystemLayer().toplevel_menu_count;
  // The menu count is asked for afresh on each call, so nothing here can go stale.
  return count && count() != 0;
}

bool system_layer_services_t::SaveLoadMenuOpen() {
  const auto& open = ScenarioSystemLayer().save_load_menu_open;
  return open && open();
}

bool system_layer_services_t::CloseToplevelMenus(bool result) {
  const auto& close = ScenarioSystemLayer().close_toplevel_menus;
  return close && close(result);
}

bool system_layer_services_t::SystemMenuMayOpen() {
  const auto& may = ScenarioSystemLayer().system_menu_may_open;
  return may && may();
}

// These two read the script's system flags directly and so work without any entry filled.
bool system_layer_services_t::SavingAllowed() { return Script_GetSystemFlag(1); }
bool system_layer_services_t::LoadingAllowed() { return Script_GetSystemFlag(0); }

bool system_layer_services_t::QuickLoadSlotFilled() {
  const auto& filled = ScenarioSystemLayer().quick_load_slot_filled;
  return filled && filled();
}

void system_layer_services_t::OpenSaveMenu() {
  // The entry's bool result is dropped, so the caller does not learn whether the menu opened.
  if (const auto& open = ScenarioSystemLayer().open_save_menu) open();
}

void system_layer_services_t::OpenLoadMenu() {
  if (const auto& open = ScenarioSystemLayer().open_load_menu) open();
}

bool system_layer_services_t::ToggleSystemMenu() {
  const auto& toggle = ScenarioSystemLayer().toggle_system_menu;
  // False covers both a menu that was just closed and an entry that is not filled.
  return toggle && toggle();
}

// True means only that a handler was there to run the command; the handler returns nothing, so its
// outcome stays unknown here. The number is passed on unchecked.
bool system_layer_services_t::SaveCommand(int32_t command) {
  const auto& run = ScenarioSystemLayer().quick_command;
  if (!run) return false;
  run(command);
  return true;
}
