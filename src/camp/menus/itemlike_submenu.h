// A menu opened for one row whose own rows are commands named by text ids:
// each command acts, a command that acted pushes the script data, and one
// that closes nothing explains itself with its group 3 text.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/menus/itemlike_menu.h"

namespace plovik::camp {

class itemlike_submenu_ex : public itemlike_submenu_t {
 public:
  using itemlike_submenu_t::itemlike_submenu_t;

  // The command `id` on this menu's row: a close action (0 to 6), another
  // value >= 0 for done without closing, or negative for not done.
  virtual int32_t act(int32_t id, inputter::state_t& input, bool flag) = 0;
  // Shows the viewers that explain the command `id` (0 for a row without one).
  virtual void cursor_text(int32_t id, handles_t& handles);

  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;
  void cursor_moved(const any::CAny* value, handles_t& handles) override;

  // The explanation shown for a command that closed nothing.
  std::shared_ptr<void> notice;
};

}  // namespace plovik::camp
