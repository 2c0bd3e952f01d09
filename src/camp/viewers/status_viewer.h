// The camp's status panel at the right edge of the screen: the active
// player's name, level, experience, stats and equipment, and the newest live
// comparison with an item under the cursor (the new values in blue or red).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "camp/system.h"
#include "camp/viewers/base_status_viewer.h"
#include "core/nodes.h"
#include "data/camp_io.h"

class D3DFont_UserIcon;

namespace plovik::data {
class item_t;
}

namespace plovik::camp {

namespace detail {

// The party states the game-state interface gives when the panel is made.
struct status_viewer_t {
  std::vector<int32_t> party_states;
};

}  // namespace detail

class status_viewer_t : public detail::status_viewer_t,
                        public base_status_viewer_t,
                        public on_switch_player_t,
                        public advancer::node_t {
 public:
  static constexpr float kLineHeight = 24;
  static constexpr float kLeft = 926;
  static constexpr float kTop = 205;
  static constexpr float kRight = 1216;
  static constexpr uint32_t kBetterColour = 0xFF6AB5FFu;
  static constexpr uint32_t kWorseColour = 0xFFFF796Au;

  // One comparison; the handle compare returns owns it.
  struct equipment_t {
    int32_t key = 0;
    status_display_t status;
  };

  status_viewer_t(const std::shared_ptr<status_viewer_t>& self, system_t& system);
  ~status_viewer_t() override;

  // Rebuilds the header and the stat block.
  void refresh();
  // Shows the player's status with `candidate` (may be null) while the
  // handle lives and is the newest; `sign` colours the candidate's line.
  std::shared_ptr<void> compare(const data::item_t* candidate, uint8_t mode, int32_t sign);

  void on_switch_player(int32_t player) override;
  void advance(const inputter::state_t& state) override;

  // Whether the panel has room for the line of the special passive.
  static bool extra_line_due();

  std::shared_ptr<D3DFont_UserIcon> icon_sheet;
  texts_t header_widgets;
  texts_t stat_widgets;
  bool first_refresh = true;
  int32_t shown_key = 0;
  std::deque<std::weak_ptr<equipment_t>> comparisons;  // newest at the back

 private:
  void rebuild_stats();
  io_t& io() const;
};

}  // namespace plovik::camp
