// The save menu and the load menu, and their openers.
#pragma once

#include "system/saveload/save_load_menu2.h"

class save_menu_t : public save_load_menu2_t {
 public:
  save_menu_t(bool system_menu, bool switchable, int32_t initial_page)
      : save_load_menu2_t(system_menu, kSaveMenuKind, switchable, initial_page) {}
  void act(int32_t slot) override;
  bool read_header(int32_t slot, SaveSlotHeader& header) const override;
  // Normal slots only.
  bool accept(int32_t slot, const SaveSlotHeader& header) const override;
};

class load_menu_t : public save_load_menu2_t {
 public:
  load_menu_t(bool system_menu, bool switchable, int32_t initial_page)
      : save_load_menu2_t(system_menu, kLoadMenuKind, switchable, initial_page) {}
  void act(int32_t slot) override;
  bool read_header(int32_t slot, SaveSlotHeader& header) const override;
  // Used slots up to the interrupt slot.
  bool accept(int32_t slot, const SaveSlotHeader& header) const override;
};

// Both menus: the slot table's entry for slots 0 to 110, else a reset entry.
bool ReadSaveLoadHeader(int32_t slot, SaveSlotHeader& header);

// Refused (false, nothing opened) while a save or load menu a script opened
// is registered.
bool open_save_menu(bool from_script, bool switchable);
bool open_load_menu(bool from_script);
