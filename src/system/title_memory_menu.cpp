// The memory menu: an older list menu of a gallery entry's scenes, the
// enabled ones in white and the locked ones in grey.
#include <cmath>
#include <memory>
#include <string>

#include "app/app_globals.h"
#include "menu/menu.h"
#include "plib/resource_path.h"
#include "system/title_device_services.h"
#include "system/title_menu_services.h"
#include "system/title_resource_path.h"
#include "system/title_state.h"

namespace {

struct memory_menu_t {
  CMenu* menu = nullptr;
  int32_t count = 0;
  // Outlives the menu: on_event closes the menu first, then leaves the choice here for
  // TakeMemoryChoice.
  int32_t chosen = -1;
};
memory_menu_t memory;

void close_menu() {
  // The menu may have been deleted elsewhere, so the pointer is checked before it is deleted.
  if (memory.menu && CMenu::IsAlive(memory.menu)) delete memory.menu;
  memory.menu = nullptr;
  memory.count = 0;
}

int32_t on_event(CMenu* menu, int32_t code, intptr_t, void*) {
  if (code == kMenuDecide) {
    const CMenuItem* row = menu->At(-1);
    // A locked row only plays a sound; the menu stays open and nothing is chosen.
    if (row->flags & kMenuItemDisabled) {
      TitleDeviceServices().PlaySound("se003");
      return 0;
    }
    // Read before close_menu deletes the menu; neither the menu nor its row may be touched
    // afterwards.
    const int32_t entry = menu->current;
    close_menu();
    memory.chosen = entry;
    TitleDeviceServices().PlaySound("se001");
    return 0;
  }
  if (code == kMenuCancel) {
    close_menu();
    memory.chosen = -1;
    TitleDeviceServices().PlaySound("se002");
    // Keeps press_right from acting until a right button release clears the guard, so a right
    // click that cancels the menu doesn't also choose a title item.
    if (TitleState* state = CurrentTitleState()) state->right_guard = true;
  }
  return 0;
}

}  // namespace

bool title_menu_services_t::ListMenuActive() { return CMenu::Active() != nullptr; }

void title_menu_services_t::OpenMemoryMenu(const std::vector<memory_menu_entry_t>& entries) {
  close_menu();
  // Forgets an untaken choice, which would otherwise be reported against the new entries.
  memory.chosen = -1;
  // A font height of 24 gives 28.8, cut to rows of 28.
  const int32_t row_height = static_cast<int32_t>(std::trunc(1.2 * MessageFontHeight));
  CMenu* menu = CMenu::Create(std::make_unique<CMenu>(), -1, row_height, on_event, nullptr, 0);
  if (!menu) return;
  if (const char* frame = TitleResourcePath(int32_t(RESOURCE_FOLDER::PICTURE), "frame.png"))
    CMenu::SetFrame(menu, frame);
  for (const memory_menu_entry_t& entry : entries) {
    CMenuItem row;
    row.text = entry.text;
    row.flags = entry.enabled ? 0 : kMenuItemDisabled;
    row.color = entry.enabled ? 0xFFFFFFFFu : 0xFF808080u;
    menu->AddItem(row);
  }
  menu->Activate();
  memory.menu = menu;
  memory.count = static_cast<int32_t>(entries.size());
}

bool title_menu_services_t::MemoryMenuOpen() { return memory.menu != nullptr && CMenu::IsAlive(memory.menu); }

void title_menu_services_t::CloseMemoryMenu() {
  close_menu();
  memory.chosen = -1;
}

// Reading clears the choice, so PollMemoryMenu sees it once. Entry 0 is a valid choice, hence −1
// for none.
int32_t title_menu_services_t::TakeMemoryChoice() {
  const int32_t chosen = memory.chosen;
  memory.chosen = -1;
  return chosen;
}
