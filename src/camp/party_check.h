// The question asked after the party was edited: confirm the change, keep
// it, put the old party back or go on editing. The balloon lists the party a
// choice leads to and that party's figures stand in a row; Y, R and N answer
// from the keyboard.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "camp/menus/menu_node.h"
#include "camp/viewers/figures.h"
#include "core/nodes.h"

namespace plovik::camp {

using party_t = std::vector<int32_t>;

class party_check_menu_t : public menu_node_t, public inputter::node_t {
 public:
  // Served before the lists.
  static constexpr int32_t kInputOrder = static_cast<int32_t>(0x80000003u);
  // Row payloads (also the texts of the choices, but for confirm and back
  // after OK, labelled 15 and 16).
  enum : int32_t { kBack = 57, kConfirm = 92, kKeep = 93, kRestore = 94 };
  // Keyboard scan codes of the shortcuts.
  enum : uint32_t { kKeyYes = 0x15, kKeyRestore = 0x13, kKeyNo = 0x31 };

  // `before`: the party when the party menu opened; `after`: as the player
  // left it; `ok`: left through the OK row.
  party_check_menu_t(const std::shared_ptr<party_check_menu_t>& self, system_t& system, const chain_t& chain,
                     party_t before, party_t after, bool ok);
  ~party_check_menu_t() override;

  void build() override;
  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;
  void cursor_moved(const any::CAny* value, handles_t& handles) override;
  // The Y, R and N shortcuts, every frame.
  void input(inputter::state_t& state) override;

  party_t before;
  party_t after;
  bool ok;
  // The figures of the party listed now.
  figures_t shown_figures;
  // Figures made transparent, held until a newer figure of the race replaces them.
  std::map<gameid::RACE_ID, std::shared_ptr<void>> leaving_figures;
};

// Opens the check above `list`; true when it was made with its list (the
// input is then taken and the list's cursor kept).
bool open_party_check(menu_node_t& list, inputter::state_t& input, const party_t& before,
                      const party_t& after, bool ok);

}  // namespace plovik::camp
