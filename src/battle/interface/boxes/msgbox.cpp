/*
 * Sets up, shows and takes down the list menu that both message boxes share, and wraps the two
 * boxes as makers. A box first runs make_menu, is filled by its maker and is then opened. The
 * player's answer leads to finish, which ends the box, and the box's on_suicide calls close_menu.
 */
#include "battle/interface/boxes/msgbox.h"

#include <cmath>
#include <utility>

#include "core/core.h"
#include "menu2/menu2.h"
#include "widget/menu/menu.h"

namespace plovik::Interface {

namespace {

// The boxes' icon sheet.
constexpr const char* kIconSheet = "battle\\bt_icons16";

}  // namespace

has_menu_t::has_menu_t(core::core_t& core) : core(core) {}

has_menu_t::~has_menu_t() = default;

void has_menu_t::make_menu() {
  const float unset = std::nanf("");
  menu = std::make_shared<widget::menu::menu_t>(kBoxInputPriority, kBoxFontSize, false,
                                                D3DXVECTOR2(unset, unset), unset, -1, widget::align_t{0, 0});
  menu->inputter::node_t::order = kBoxInputPriority;
  menu->set_icons(kIconSheet);
}

// Needs make_menu to have run, as the menu is used here without a null check.
void has_menu_t::open(const std::shared_ptr<has_menu_t>& self) {
  menu->priority = kBoxDrawPriority;
  menu->depth = 1.0f;
  draw::touch_order();
  inputter::touch_order();
  menu->show();
  core.draws->add(menu);
  core.inputters->add(menu);
  core.adopt(self);
}

void has_menu_t::finish(inputter::state_t& state) {
  state.accept_input = false;
  core.hold_input_back();
  suicide();
}

// A second call finds the menu pointer empty and does nothing.
void has_menu_t::close_menu() {
  if (!menu) return;
  core.draws->remove(menu.get());
  core.inputters->remove(menu.get());
  // Not drawn by the toolkit's root either, from this frame on.
  menu->toolkit().visible = false;
  menu->group_token.reset();
  core.graveyard.push_back(std::move(menu));
  menu.reset();
}

interface_t::box_makers_t battle_box_makers() {
  interface_t::box_makers_t makers;
  makers.notice = [](core::core_t& core, const std::string& text, interface_t::completion_t done) {
    // The lock turns the weak pointer into a shared one, which is null when an empty text opened
    // no box.
    return std::shared_ptr<void>(open_notice(core, text, std::move(done)).lock());
  };
  makers.query = [](core::core_t& core, const std::string& question, const std::string& yes_label,
                    interface_t::answer_t answer, bool yes_by_default) {
    return std::weak_ptr<void>(open_query(core, question, yes_label, std::move(answer), yes_by_default));
  };
  return makers;
}

}  // namespace plovik::Interface
