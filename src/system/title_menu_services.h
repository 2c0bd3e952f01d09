// The menus the title screen opens: the memory menu (an older list menu) and
// the window menu's load pop-up. The default object opens the real ones;
// tests install a double.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

// One entry of the memory menu: its text and whether it can be chosen.
struct memory_menu_entry_t {
  std::string text;
  bool enabled;
};

class title_menu_services_t {
 public:
  virtual ~title_menu_services_t() = default;

  // An older list menu is active.
  virtual bool ListMenuActive();
  // The window menu's load items as a pop-up at the pointer, for `window`
  // (the main window when null).
  virtual void ShowLoadPopup(HWND window);

  virtual void OpenMemoryMenu(const std::vector<memory_menu_entry_t>& entries);
  virtual bool MemoryMenuOpen();
  virtual void CloseMemoryMenu();
  // The entry chosen since the last call, −1 none.
  virtual int32_t TakeMemoryChoice();
};

// Never null: the default object when none is set.
title_menu_services_t& TitleMenuServices();
// Null puts the default back; the caller keeps the object alive.
void SetTitleMenuServices(title_menu_services_t* services);
