// The youkon menus: the submenu of one valet (distribute, return, back), the
// yes/no confirmation that precedes a change to a valet and reports it
// afterwards, and the youkon table the valet menus show beside the balloon.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "camp/menu_node.h"

namespace plovik::camp {

// Command ids of the youkon submenu (also their labels).
enum : int32_t { kDistributeYoukon = 75, kReturnYoukon = 74 };

// Shows the valet's youkon table for youkon index `index` (4: all) with
// pending `values` (null: none) and a try-out `change`, while the handle
// lives. The figures fill this; empty, nothing is shown.
using youkon_figure_fn = std::function<std::shared_ptr<void>(system_t& system, int32_t valet, int32_t index,
                                                             const int32_t* values, int32_t change)>;
youkon_figure_fn& youkon_figure();
std::shared_ptr<void> show_youkon_figure(system_t& system, int32_t valet, int32_t index,
                                         const int32_t* values, int32_t change);

// Asks the question of group 0 text `format` (one %s: the valet's name);
// on yes runs `action` and reports the valet's change, then ends `menu`
// when `close` is set or rebuilds it once the report is read; on no
// rebuilds it (close clear) or leaves it waiting.
void confirm_valet_action(int32_t format, int32_t valet, std::function<void()> action, bool close,
                          menu_node_t& menu);

// Drops the input the list has queued and not yet acted on.
void reset_input_state(widget_t& widget);

// Every youkon point of the valet back into the pool, which keeps within its
// limit (config 162): points above it are lost.
void return_youkon(int32_t valet);

class youkon_sub_menu_t : public menu_node_t {
 public:
  static constexpr int32_t kTextSize = 25;

  youkon_sub_menu_t(const std::shared_ptr<youkon_sub_menu_t>& self, system_t& system, const chain_t& chain,
                    int32_t valet);

  void build() override;
  void cursor_moved(const any::CAny* value, handles_t& handles) override;
  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;

  int32_t valet;
  point_t position;
};

}  // namespace plovik::camp
