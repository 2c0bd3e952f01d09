/*
 * Ties an object's lifetime to the top-level listener list: construction adds it, destruction
 * removes it under the same function and key, and each notice is cast back to the object and
 * passed to its hooks.
 */
#include "system/toplevel/camp_menu_services.h"

#include "system/toplevel/toplevel_listeners.h"

namespace plovik::camp {

system_menu_care_t::system_menu_care_t() { add_toplevel_listener(&system_menu_care_t::on_toplevel, key()); }

system_menu_care_t::~system_menu_care_t() {
  remove_toplevel_listener(&system_menu_care_t::on_toplevel, key());
}

void system_menu_care_t::on_toplevel(bool opened, bool interrupted, plovik::core::core_t* self, int) {
  auto* care = reinterpret_cast<system_menu_care_t*>(self);
  if (opened)
    care->on_menus_opened();
  else if (!interrupted)
    care->on_menus_closed();
}

}  // namespace plovik::camp
