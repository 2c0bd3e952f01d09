#include "battle/interface/actor/marker.h"

namespace plovik::Interface {

uint8_t marker_freeze = 0;

int32_t marker_mask_bit(int32_t) { return -1; }
int32_t player_region() { return -2; }

void marker_t::init(unit_id_t unit_id, int32_t made_kind, bool) {
  unit = unit_id;
  base_kind = kind = made_kind;
}
void marker_t::set_cell(const stratum::stratum_t&, cell_t) {}
void marker_t::update_visibility(implement_t&) {}
void marker_t::reset(implement_t&) {}
void marker_t::add_hold(implement_t&, const std::weak_ptr<void>&) {}
void marker_t::add_radar_hold(const std::weak_ptr<void>&) {}
bool marker_t::radar_holds_empty() { return true; }
void marker_t::set_kind(implement_t&, int32_t) {}

}  // namespace plovik::Interface
