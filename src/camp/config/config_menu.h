// The camp's options: the options menu (key configuration, battle options,
// back) and the battle options page, on which the player switches the
// battle's skip, text and exclamation flags and picks how item lists are
// tidied. Every change takes effect at once and is stored under "main".
#pragma once

#include <cstdint>
#include <memory>

#include "camp/menus/menu_node.h"
#include "plib/basic_string.h"

namespace plovik::camp {

// Where an options list goes: right of the nearest list along the chain,
// 7 pixels in, at y 133; unset without one.
point_t options_position(menu_node_t& node);
// The balloon's show handle, or none without a balloon viewer.
std::shared_ptr<void> show_balloon(system_t& system);
// The low 32 bits of an integer row value; `fallback` for any other kind.
int32_t row_id(const any::CAny& value, int32_t fallback);
// Marks a decided row whose child menu opened.
void mark_opened(menu2::CMenu2Item& item);

class config_menu_t : public menu_node_t {
 public:
  config_menu_t(const std::shared_ptr<config_menu_t>& self, system_t& system, const chain_t& chain);
  ~config_menu_t() override;

  void build() override;
  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;
  void cursor_moved(const any::CAny* value, handles_t& handles) override;

  std::shared_ptr<void> balloon;
  point_t position;
};

class any_config_menu_t : public menu_node_t {
 public:
  any_config_menu_t(const std::shared_ptr<any_config_menu_t>& self, system_t& system, const chain_t& chain);
  ~any_config_menu_t() override;

  void build() override;
  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;
  void cursor_moved(const any::CAny* value, handles_t& handles) override;

  std::shared_ptr<void> balloon;
  point_t position;
  // Rebuilds the page when the settings dialog closed; from the first build.
  std::shared_ptr<void> settings_listener;
};

// The tidying modes' labels and the help page of one (title and body, byte
// text): the mode's description and, except for mode 2, the line about the
// Shift key.
string_t tidy_mode_label(int32_t mode);
struct tidy_help_t {
  string_t title;
  string_t body;
};
tidy_help_t tidy_mode_help(int32_t mode);

// The options command of a command menu: the options menu on `chain`.
std::shared_ptr<config_menu_t> open_config_menu(system_t& system, const chain_t& chain);

}  // namespace plovik::camp
