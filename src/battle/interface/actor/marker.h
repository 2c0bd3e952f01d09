// A figure's marker: whether the unit shows on the radar and the map, from
// its marker kind, the screen's marker mask, being marked and what hides it;
// and the player's current floor region.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "battle/battle_screen.h"

namespace plovik::stratum {
class stratum_t;
}

namespace plovik::Interface {

class implement_t;

// The mask bit a marker kind answers to (kinds 0, 13 and above: none, -1).
int32_t marker_mask_bit(int32_t kind);

// The player's floor region as the player's marker last recorded it (-2
// before any).
int32_t player_region();

// While set, being marked no longer makes a unit visible.
extern uint8_t marker_freeze;

struct marker_t {
  static constexpr int32_t kUnset = std::numeric_limits<int32_t>::min();

  int32_t base_kind = 0;
  int32_t kind = 0;
  bool visible = false;
  bool marked = false;
  bool revealed = false;
  std::vector<std::weak_ptr<void>> holds;
  std::vector<std::weak_ptr<void>> radar_holds;
  cell_t cell{kUnset, kUnset};
  int32_t region = -2;
  unit_id_t unit = 0;

  // `kind` as made; kind 3 instead when the figure's record asks for it.
  void init(unit_id_t unit_id, int32_t made_kind, bool record_kind_3);
  void set_cell(const stratum::stratum_t& floor, cell_t new_cell);
  void update_visibility(implement_t& screen);
  void reset(implement_t& screen);
  void add_hold(implement_t& screen, const std::weak_ptr<void>& hold);
  void add_radar_hold(const std::weak_ptr<void>& hold);
  bool radar_holds_empty();
  void set_kind(implement_t& screen, int32_t new_kind);
};

}  // namespace plovik::Interface
