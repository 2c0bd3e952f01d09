// What the camp asks of the system layer: its menu's save and load entries
// open the save and load menus, and its system-menu care hears when the
// top-level menus open and close.
#pragma once

#include <functional>

#include "core/core_host.h"

namespace plovik::camp {

// The save and load menus, filled by them when they exist; an empty entry
// refuses. Tests put doubles in.
struct save_load_openers_t {
  std::function<bool(bool from_script, bool switchable)> open_save_menu;
  std::function<bool(bool from_script)> open_load_menu;
  // The accept and refusal sounds; PlaySystemSound by default.
  std::function<void(const char* name)> play_sound;
};
save_load_openers_t& save_load_openers();
// Puts the defaults back (tests).
void reset_save_load_openers();

// The camp menu's entries: "se001" when the menu opened, "se003" when it was
// refused. The result tells which.
bool open_save_menu_from_camp();
bool open_load_menu_from_camp();

// The camp's system-menu care: listens while it exists, and acts only when
// the last top-level menu closed without an interruption (a load or a reset
// leaves the camp to whoever interrupted it).
class system_menu_care_t {
 public:
  system_menu_care_t();
  virtual ~system_menu_care_t();
  system_menu_care_t(const system_menu_care_t&) = delete;
  system_menu_care_t& operator=(const system_menu_care_t&) = delete;

 protected:
  virtual void on_menus_opened() {}
  virtual void on_menus_closed() = 0;

 private:
  // The listener list names its entries by a core; the care passes itself
  // under that name and is the only one to read it back.
  static void on_toplevel(bool opened, bool interrupted, plovik::core::core_t* self, int value);
  plovik::core::core_t* key() { return reinterpret_cast<plovik::core::core_t*>(this); }
};

}  // namespace plovik::camp
