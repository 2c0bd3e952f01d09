// The system layer as the scenario's buttons and pages see it: the menus the
// buttons open, whether saving and loading are allowed, the quick-save slot,
// the save layer's window commands (40400 quick save, 40200 quick load) and
// the top-level menus (system menu, message boxes, save and load menus). By
// default the entries the system layer fills in `ScenarioSystemLayer()`
// answer (none: closed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

class system_layer_services_t {
 public:
  virtual ~system_layer_services_t() = default;

  virtual bool InputHold() { return false; }
  virtual bool SystemMenuMayOpen();
  // Saving and loading allowed: system flags 1 and 0.
  virtual bool SavingAllowed();
  virtual bool LoadingAllowed();
  virtual bool QuickLoadSlotFilled();
  // True when the system menu opened.
  virtual bool ToggleSystemMenu();
  virtual void CloseToplevelMenus() {}
  virtual void OpenSaveMenu();
  virtual void OpenLoadMenu();
  // True when the save layer took the command.
  virtual bool SaveCommand(int32_t command);
  // The top-level menus: any open; a save or load menu open; the system
  // menu's chain closed (true when any was).
  virtual bool ToplevelMenuOpen();
  virtual bool SaveLoadMenuOpen();
  virtual bool CloseToplevelMenus(bool result);
};

// The installed services; never null (the default object when none is set).
system_layer_services_t& SystemLayerServices();
// Null puts the default back. The caller keeps the object alive.
void SetSystemLayerServices(system_layer_services_t* services);

// What the system layer above serves the default services; it fills these at
// start-up. An empty entry answers "none open" and closes nothing.
struct scenario_system_layer_t {
  std::function<size_t()> toplevel_menu_count;
  std::function<bool()> save_load_menu_open;
  std::function<bool(bool result)> close_toplevel_menus;
  // The system menu: may it open now; opened or closed.
  std::function<bool()> system_menu_may_open;
  std::function<bool()> toggle_system_menu;
  // The save and load menus the buttons open; whether the quick-load slot
  // holds a save (after a scan of the slots).
  std::function<bool()> open_save_menu;
  std::function<bool()> open_load_menu;
  std::function<bool()> quick_load_slot_filled;
  // The quick save and quick load commands (40400, 40200) run as the
  // window menu's own.
  std::function<void(int32_t command)> quick_command;
  // The same menus opened by a script (the save menu's switch as it asks).
  std::function<bool(bool switchable)> script_save_menu;
  std::function<bool()> script_load_menu;
};
scenario_system_layer_t& ScenarioSystemLayer();
