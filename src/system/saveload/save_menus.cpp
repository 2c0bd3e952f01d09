/*
 * Gives the save menu and the load menu their own slot rules and actions on top of the shared
 * menu, and opens them or swaps one for the other. A decided slot goes to a flow in the services,
 * which reports through a completion: result 0 closes menus, while another result leaves this one
 * open with its marks cleared. Slot headers come from the slot table. A menu is built first and
 * registered after, both when opened and when switched to.
 */
#include "system/saveload/save_menus.h"

#include "menu2/widgets.h"
#include "system/save/save_slots.h"

namespace {

// A script's menu is known by system_menu() being false; both openers refuse while one is
// registered.
bool script_menu_open() {
  for (const auto& menu : toplevel_menus())
    if ((menu->kind() == toplevel_kind_t::save_menu || menu->kind() == toplevel_kind_t::load_menu) &&
        !menu->system_menu())
      return true;
  return false;
}

}  // namespace

bool ReadSaveLoadHeader(int32_t slot, SaveSlotHeader& header) {
  if (!IsSlot(slot)) {
    // The reset leaves no earlier contents in the caller's header. False can thus mean a bad index
    // or an empty slot.
    ResetSlotEntry(header);
    return false;
  }
  header = save_slot_table()[static_cast<size_t>(slot)];
  return header.used != 0;
}

bool save_menu_t::read_header(int32_t slot, SaveSlotHeader& header) const {
  return ReadSaveLoadHeader(slot, header);
}
bool load_menu_t::read_header(int32_t slot, SaveSlotHeader& header) const {
  return ReadSaveLoadHeader(slot, header);
}

// The header is ignored, so an empty slot is as acceptable as a used one.
bool save_menu_t::accept(int32_t slot, const SaveSlotHeader&) const { return IsNormalSlot(slot); }
bool load_menu_t::accept(int32_t slot, const SaveSlotHeader& header) const {
  return header.used != 0 && slot >= 0 && slot <= kInterruptSlot;
}

void save_menu_t::act(int32_t slot) {
  // cancel() passes -1 here when no slot operation is under way.
  if (slot < 0) {
    close(false);
    return;
  }
  const auto& flow = save_load_services().save_and_notify;
  if (!flow) {
    play("se003");
    return;
  }
  red_mark = slot;
  std::weak_ptr<toplevel_menu_t> self = weak_from_this();
  // Copied now because the completion needs it even when the menu is already gone.
  const bool chain = system_menu();
  flow(slot, chain, [self, chain](int32_t result) {
    const auto menu = std::static_pointer_cast<save_menu_t>(self.lock());
    if (result == 0) {
      if (chain)
        close_toplevel_menus(false);
      else if (menu)
        menu->close(false);
    } else if (menu) {
      // The menu stays open after a failed save, so the mark must go.
      menu->red_mark = -1;
    }
  });
}

void load_menu_t::act(int32_t slot) {
  if (slot < 0) {
    close(false);
    return;
  }
  const auto& flow = save_load_services().load_and_notify;
  if (!flow) {
    play("se003");
    return;
  }
  load_mark = slot;
  std::weak_ptr<toplevel_menu_t> self = weak_from_this();
  flow(slot, system_menu(), [self](int32_t result) {
    if (result == 0) {
      // Runs without looking at the menu, so a finished load closes the menus even if this one has
      // gone.
      close_toplevel_menus(true);
      return;
    }
    // A slot found damaged by the load now shows as such: the cells are read
    // from the slot table again.
    if (const auto menu = std::static_pointer_cast<load_menu_t>(self.lock())) menu->set_mode(menu->mode(), true, -1);
  });
}

void save_load_menu2_t::switch_to_other() {
  const bool to_save = !is_save();
  const save_load_services_t& services = save_load_services();
  // Without a hook the switch is allowed.
  const bool allowed = services.system_flag ? services.system_flag(to_save ? 1 : 0) : true;
  if (!allowed) {
    if (services.notice)
      services.notice(to_save ? "\x83\x5A\x81\x5B\x83\x75\x8B\xD6\x8E\x7E\x82\xC5\x82\xB7\x81\x42"
                              : "\x83\x8D\x81\x5B\x83\x68\x8B\xD6\x8E\x7E\x82\xC5\x82\xB7\x81\x42",
                      system_menu());
    play("se001");
    return;
  }
  // Page and cursor are read before close(), so the other menu can open on the same cell.
  menu2::CMenu2* grid = page_grid(current_page());
  const menu2::cell_t kept = grid ? grid->GetCursor() : menu2::cell_t{0, 0};
  const int32_t page = current_page();
  const bool chain = system_menu(), switchable_flag = switchable();
  // Keeps this menu alive to the end of the call.
  const std::shared_ptr<toplevel_menu_t> hold = shared_from_this();
  close(false);
  std::shared_ptr<save_load_menu2_t> other;
  if (to_save)
    other = std::make_shared<save_menu_t>(chain, switchable_flag, page);
  else
    other = std::make_shared<load_menu_t>(chain, switchable_flag, page);
  other->build(&kept);
  register_toplevel_menu(other);
  menu2::GetRootWidgets().force_mouse_event = true;
  play("se001");
}

bool open_save_menu(bool from_script, bool switchable) {
  if (script_menu_open()) return false;
  auto menu = std::make_shared<save_menu_t>(!from_script, switchable, -1);
  menu->build();
  register_toplevel_menu(menu);
  return true;
}

bool open_load_menu(bool from_script) {
  if (script_menu_open()) return false;
  auto menu = std::make_shared<load_menu_t>(!from_script, false, -1);
  menu->build();
  register_toplevel_menu(menu);
  return true;
}
