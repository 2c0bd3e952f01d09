// The camp the sample scene opens once its party is ready: road tests on
// their way elsewhere leave it at once.
#pragma once

#include <memory>

#include "camp/camp_entry.h"
#include "camp/facilities/facilities.h"
#include "camp/menus/command_menu.h"
#include "camp/menus/item_rows.h"
#include "camp/menus/itemlike_menu.h"
#include "camp/menus/menu_node.h"
#include "camp/menus/node.h"
#include "camp/system.h"
#include "core/nodes.h"
#include "widget/menu/menu.h"

namespace sample_road {

// The camp menu on top of the stack, as the kind asked for (null when the
// top is another kind or gone).
template <class Menu>
std::shared_ptr<Menu> top_menu() {
  auto& stack = plovik::camp::camp_menu_stack();
  return stack.empty() ? nullptr : std::dynamic_pointer_cast<Menu>(stack.back().lock());
}

// The input a key press hands a camp menu.
inline plovik::inputter::state_t key_input() {
  plovik::inputter::state_t input;
  input.accept_input = true;
  return input;
}

// The newest live camp menu (a submenu that just closed is still listed).
inline std::shared_ptr<plovik::camp::menu_node_t> top_camp_menu() {
  const auto& stack = plovik::camp::camp_menu_stack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (auto menu = it->lock(); menu && menu->widget) return menu;
  return nullptr;
}

// Decides `value` on a camp menu as the player's key would.
inline void decide_in_camp(plovik::camp::menu_node_t& menu, const any::CAny& value,
                           menu2::CMenu2Item* cell = nullptr) {
  plovik::inputter::state_t input;
  input.accept_input = true;
  menu2::CMenu2Item spare;
  menu.decide(cell ? *cell : spare, value, input, true);
}

// Closes the whole camp from one of its menus.
inline void leave_camp(plovik::camp::menu_node_t& menu) {
  plovik::inputter::state_t input;
  input.accept_input = true;
  menu.close(input, plovik::camp::kCloseCamp);
}

// Opens the command's list and decides the row of the item `id`; the list,
// or null when the row is missing.
inline std::shared_ptr<plovik::camp::itemlike_menu_t> decide_camp_row(plovik::camp::command_menu_t& commands,
                                                                      int32_t command, int32_t id) {
  decide_in_camp(commands, any::CAny(int64_t{command}));
  auto list = std::dynamic_pointer_cast<plovik::camp::itemlike_menu_t>(top_camp_menu());
  if (!list || !list->widget) return nullptr;
  for (int32_t row = 0;; ++row) {
    any::CAny* value = list->widget->item_data(row);
    menu2::CMenu2Item* cell = list->widget->text_cell(row);
    if (!value || !cell) return nullptr;
    const auto* pair = value->get_if<plovik::camp::row_value_t>();
    const auto* item = pair ? dynamic_cast<const plovik::camp::item_data_t*>(pair->first.get()) : nullptr;
    if (!item || item->item.id != id) continue;
    const any::CAny chosen = *value;  // deciding may rebuild the list
    decide_in_camp(*list, chosen, cell);
    return list;
  }
}

// Closes the party's camp when it stands with a menu; true when it did.
inline bool leave_party_camp() {
  plovik::camp::system_t* running = plovik::camp::running_system();
  if (!running || !dynamic_cast<plovik::camp::camp_t*>(running->facilitator.get())) return false;
  const auto& stack = plovik::camp::camp_menu_stack();
  const std::shared_ptr<plovik::camp::menu_node_t> top = stack.empty() ? nullptr : stack.back().lock();
  if (!top) return false;
  plovik::inputter::state_t input;
  input.accept_input = true;
  top->close(input, plovik::camp::kCloseCamp);
  return true;
}

}  // namespace sample_road
