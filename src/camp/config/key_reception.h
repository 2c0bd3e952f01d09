// The node that takes the next key for one action: a small menu (clear the
// action's key, back) while the raw keyboard or pad state is watched. The
// first newly pressed key that may be bound becomes the action's, the
// actions that used it lose it, the configuration is saved and the node
// closes; Escape leaves without a change.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/config/key_config_menu.h"
#include "core/nodes.h"

namespace plovik::camp {

class kc_reception_node_t : public key_config_base_t, public inputter::node_t {
 public:
  // Served before the menus.
  static constexpr int32_t kInputOrder = static_cast<int32_t>(0x80000004u);
  static constexpr int32_t kClearRow = 83;
  static constexpr int32_t kBackRow = 57;

  kc_reception_node_t(const std::shared_ptr<kc_reception_node_t>& self, system_t& system,
                      const chain_t& chain, int32_t device, int32_t action);
  ~kc_reception_node_t() override;

  void build() override;
  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;
  void cursor_moved(const any::CAny* value, handles_t& handles) override;
  void input(inputter::state_t& state) override;

  // One sub-step's newly pressed keys (scan codes 1-255) or pad buttons
  // (0-31), ascending; true when one was taken or Escape closed the node.
  bool receive_keys(inputter::state_t& state, const uint8_t* now, const uint8_t* before);
  bool receive_buttons(inputter::state_t& state, const uint8_t* now, const uint8_t* before);

  int32_t device;
  int32_t action;
  std::shared_ptr<void> help_page;
  bool first_help_pending = true;
  bool ready = false;
  // The last refusal notice, shown while held.
  std::shared_ptr<void> notice;

 private:
  // Binds `value` (a normalized key or a button) after clearing `others`.
  bool take(inputter::state_t& state, int32_t value, const std::vector<int32_t>& others);
  void refuse(const std::string& key_name);
};

}  // namespace plovik::camp
