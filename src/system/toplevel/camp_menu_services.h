// What the camp asks of the system layer: its system-menu care hears when
// the top-level menus open and close. (The camp's save and load commands
// reach the menus through the camp's services, filled by the save menus'
// wiring.)
#pragma once

#include "core/core_host.h"

namespace plovik::camp {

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
