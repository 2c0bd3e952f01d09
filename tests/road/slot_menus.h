// The save and load menus and the system layer's boxes as road tests answer
// them: the front box's answer, the open save or load menu, a slot's cell.
#pragma once

#include <memory>
#include <string>

#include "platform/base/text_codec.h"
#include "system/saveload/save_load_menu2.h"
#include "system/sysmenu/messagebox.h"
#include "system/toplevel/toplevel_menu.h"

namespace sample_road {

// Answers the front box when there is one, handing out its first line
// (UTF-8); false when no box is in front.
inline bool answer_front_box(int result, std::string* first_line = nullptr) {
  if (toplevel_menus().empty()) return false;
  const auto box = std::dynamic_pointer_cast<messagebox_t>(toplevel_menus().front());
  if (!box) return false;
  const menu2::CMenu2Item* line = box->menu()->GetItem({0, 0});
  if (first_line) *first_line = line ? platform::cp932_to_utf8(line->text) : "";
  box->finish(result);
  return true;
}

// The open save or load menu (a system menu may stand beside it), or null.
inline save_load_menu2_t* open_slot_menu() {
  for (const auto& menu : toplevel_menus())
    if (auto* found = dynamic_cast<save_load_menu2_t*>(menu.get())) return found;
  return nullptr;
}

// Decides the slot's cell on its page, as a click on it would.
inline void decide_slot(save_load_menu2_t& menu, int32_t slot) {
  menu.select_page(slot / 10);
  menu2::CMenu2* grid = menu.page_grid(menu.current_page());
  const menu2::cell_t cell{(slot % 10) / 5, slot % 5};
  grid->SetCursorCell(cell.column, cell.row);
  grid->Decide(true, &cell, false);
}

}  // namespace sample_road
