// The command menu of the facilities: a vertical list of commands, each
// opening its camp menu; unavailable commands are grey and explain why. The
// menus behind the commands come from one table, by command id.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "camp/facilities/facilitator.h"
#include "camp/menus/menu_node.h"

namespace plovik::camp {

class itemlike_plugin_t;

constexpr uint32_t kGreyRow = 0xFF808080u;

class command_menu_t : public menu_node_t {
 public:
  // Throws std::invalid_argument when the system's facility lists no commands.
  command_menu_t(const std::shared_ptr<command_menu_t>& self, system_t& system, const chain_t& chain);
  ~command_menu_t() override;

  void build() override;
  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;
  void cursor_moved(const any::CAny* value, handles_t& handles) override;

  command_facilitator_t* commands;
  std::shared_ptr<void> balloon_handle;
};

// What deciding an enabled command does; it plays its own sound.
using command_action_t = std::function<void(command_menu_t& menu, inputter::state_t& input)>;
// The commands' actions by id. A command without an entry answers "se003"
// and leaves the menu as it was.
std::map<text_id, command_action_t>& command_actions();

// Opens a child list of `menu`: "se001" when it opened, "se003" when not.
bool open_command_child(command_menu_t& menu, inputter::state_t& input,
                        const menu_node_t::factory_fn& factory);
// Opens an item-like list over `plugin` (rows decide themselves) the same way.
bool open_command_list(command_menu_t& menu, inputter::state_t& input,
                       std::unique_ptr<itemlike_plugin_t> plugin);

}  // namespace plovik::camp
