// An action's warp: the owner unit's figure vanishes at one cell and appears
// at another for as long as an executor of the warp lives, then jumps back.
// The act layer fills it per action; the battle screen runs it.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/battle_screen.h"

namespace plovik::Interface {

class warp_t {
 public:
  // Where the figure goes and comes back to.
  struct description_t {
    int32_t first = 0;  // filled by the rules; not read by the screen
    cell_t origin;
    int32_t origin_facing = 0;  // direction 0 to 7
    cell_t destination;
    int32_t destination_facing = 0;
  };
  class executor_t;  // the screen's running jump

  int32_t player_flags = 0;  // the player unit's flag word (0 without one)
  unit_id_t owner = 0;
  std::shared_ptr<description_t> description;
  std::weak_ptr<executor_t> running;
  int32_t sequence = 0;
};

}  // namespace plovik::Interface
