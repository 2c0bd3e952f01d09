// The cockpit's radar: made hidden on first use and kept, its mode switched
// by the battle, taken over for good by a battle event, and the player's
// pings started again.
#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/radar/radar.h"
#include "core/core.h"

namespace plovik::Interface {

void cockpit_t::set_radar_mode(int32_t mode) {
  if (!radar) {
    radar = std::make_shared<radar_t>(implement);
    if (core) {
      if (core->advancers) core->advancers->add(radar);
      if (core->draws) core->draws->add(radar);
    }
  }
  radar->set_mode(mode);
}

std::shared_ptr<radar_t> cockpit_t::take_radar() {
  set_radar_mode(radar ? radar->display_mode : 1);
  return radar->take();
}

void cockpit_t::reset_radar_pings() {
  if (radar) radar->ping_counters[radar_t::kPlayerKind] = 0;
}

}  // namespace plovik::Interface
