// The key configuration menus: the device menu (keyboard or pad), the list of
// a device's actions with their current keys, a row that restores the
// device's default keys, and back. Every change is saved at once to the key
// configuration the battle reads.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/menus/menu_node.h"

namespace plovik::battle {
class key_config_t;
}

namespace plovik::camp {

// What every key configuration menu has: the process-wide key configuration
// (not owned) and the balloon kept visible.
class key_config_base_t : public menu_node_t {
 public:
  key_config_base_t(const std::shared_ptr<key_config_base_t>& self, system_t& system, const chain_t& chain);
  ~key_config_base_t() override;

  battle::key_config_t* config;
  std::shared_ptr<void> balloon;
};

class key_config_menu_t : public key_config_base_t {
 public:
  key_config_menu_t(const std::shared_ptr<key_config_menu_t>& self, system_t& system, const chain_t& chain);

  void build() override;
  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;
  void cursor_moved(const any::CAny* value, handles_t& handles) override;

  point_t position;
};

class kc_targets_menu_t : public key_config_base_t {
 public:
  // The restore-defaults row's value (its low 32 bits).
  static constexpr int64_t kRestoreRow = INT32_MIN;

  kc_targets_menu_t(const std::shared_ptr<kc_targets_menu_t>& self, int32_t device, system_t& system,
                    const chain_t& chain);

  void build() override;
  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;
  void cursor_moved(const any::CAny* value, handles_t& handles) override;

  // Asks, then puts back this device's default keys and saves.
  void restore_defaults();

  int32_t device;
  point_t position;
  // The notice after a restore, shown while held.
  std::shared_ptr<void> notice;
};

// The actions a device's list shows, in order: 31 on the keyboard, 13 on the pad.
std::vector<int32_t> listed_actions(int32_t device);
// The help page of an action: its name and its explanation.
std::shared_ptr<void> action_help(system_t& system, int32_t action);

}  // namespace plovik::camp
