// One figure's marker: its visibility rules, holds and floor region.
#include "battle/interface/actor/marker.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/interface/screen/implement.h"
#include "stratum/grid/stratum.h"

namespace plovik::Interface {

namespace {

constexpr int32_t kPlayerMarkerKind = 13;
// The unit kinds whose sighting is remembered.
bool marker_kind_remembered(int32_t kind) { return kind >= 1 && kind <= 6; }

int32_t current_player_region = -2;

// Weak holds are appended at the end, so the expired ones are dropped from
// there: once the last entry lives, some hold lives.
void drop_expired_holds(std::vector<std::weak_ptr<void>>& holds) {
  while (!holds.empty() && holds.back().expired()) holds.pop_back();
}

}  // namespace

// While non-zero, being marked no longer makes a marker visible; an earlier reveal and the mask
// still do.
uint8_t marker_freeze = 0;

// The bit of the screen's mask that shows a kind, or -1 for none: a mask of 0x44 has bits 2 and 6
// set and so shows kinds 1, 5 and 6.
int32_t marker_mask_bit(int32_t kind) {
  switch (kind) {
    case 1:
      return 2;
    case 2:
      return 5;
    case 3:
      return 4;
    case 4:
      return 3;
    case 5:
    case 6:
      return 6;
    default:
      return kind >= 7 && kind <= 12 ? 1 : -1;
  }
}

int32_t player_region() { return current_player_region; }

void marker_t::init(unit_id_t unit_id, int32_t made_kind, bool record_kind_3) {
  unit = unit_id;
  base_kind = made_kind;
  kind = record_kind_3 ? 3 : made_kind;
  revealed = kind == kPlayerMarkerKind;
}

// The region is looked up only when the cell changes; the player kind's marker also publishes it
// for player_region.
void marker_t::set_cell(const stratum::stratum_t& floor, cell_t new_cell) {
  if (new_cell == cell) return;
  cell = new_cell;
  region = floor.occupant_at(new_cell.x, new_cell.y);
  if (kind == kPlayerMarkerKind) current_player_region = region;
}

void marker_t::update_visibility(implement_t& screen) {
  if (kind == 0) {
    visible = false;
    return;
  }
  if (kind == kPlayerMarkerKind || revealed) {
    visible = true;
    return;
  }
  // A marked unit shows once no hold lives. Kinds 1 to 6 are then also revealed, so they stay
  // visible after the mark goes, until reset or a change to another kind of marker clears it.
  if (marked && marker_freeze == 0) {
    drop_expired_holds(holds);
    if (holds.empty()) {
      visible = true;
      if (marker_kind_remembered(kind)) {
        revealed = true;
        screen.reveal(unit);
      }
      return;
    }
  }
  const uint32_t mask = screen.marker_mask;
  const int32_t bit = marker_mask_bit(kind);
  visible = mask != 0 && bit >= 0 && ((mask >> bit) & 1u) != 0;
}

// The player kind stays revealed, so it is hidden only until the next update_visibility. The
// others lose the flag and their entry in the screen's set together, as the two must agree.
void marker_t::reset(implement_t& screen) {
  visible = false;
  if (kind == kPlayerMarkerKind) {
    revealed = true;
    return;
  }
  revealed = false;
  screen.conceal(unit);
}

void marker_t::add_hold(implement_t& screen, const std::weak_ptr<void>& hold) {
  drop_expired_holds(holds);
  holds.push_back(hold);
  update_visibility(screen);
}

void marker_t::add_radar_hold(const std::weak_ptr<void>& hold) {
  drop_expired_holds(radar_holds);
  radar_holds.push_back(hold);
}

bool marker_t::radar_holds_empty() {
  drop_expired_holds(radar_holds);
  return radar_holds.empty();
}

// Visibility keeps its old value until the next update_visibility.
void marker_t::set_kind(implement_t& screen, int32_t new_kind) {
  kind = new_kind;
  if (marker_kind_remembered(new_kind)) return;
  revealed = false;
  screen.conceal(unit);
}

}  // namespace plovik::Interface
