#include "system/toplevel/camp_menu_services.h"

#include "system/toplevel/system_voice.h"
#include "system/toplevel/toplevel_listeners.h"

namespace plovik::camp {

namespace {

save_load_openers_t defaults() {
  save_load_openers_t openers;
  openers.play_sound = [](const char* name) { PlaySystemSound(name); };
  return openers;
}

bool answer(bool opened) {
  const auto& play = save_load_openers().play_sound;
  if (play) play(opened ? "se001" : "se003");
  return opened;
}

}  // namespace

save_load_openers_t& save_load_openers() {
  static save_load_openers_t openers = defaults();
  return openers;
}

void reset_save_load_openers() { save_load_openers() = defaults(); }

bool open_save_menu_from_camp() {
  const auto& open = save_load_openers().open_save_menu;
  return answer(open && open(false, false));
}

bool open_load_menu_from_camp() {
  const auto& open = save_load_openers().open_load_menu;
  return answer(open && open(false));
}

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
