// The cockpit from the player unit (its first placement, a restore) and the
// MP figure after the scripts raised the MP.
#include <array>
#include <cstring>
#include <memory>

#include "battle/battle_screen.h"
#include "battle/mode/battle_mode.h"
#include "battle/mode/point_figure.h"
#include "battle/unit/player_points.h"
#include "battle/unit/player_unit.h"
#include "core/driver/driver.h"
#include "data/battle/btConfig.h"
#include "plib/log.h"

namespace plovik::battle {

namespace cockpit_local {

// The wait before the MP pip that rose at the floor's start flashes.
constexpr double kMpFlashDelay = 0.25;
// Config 3: the TP maximum.
constexpr uint32_t kTpMaximum = 3;
// The floor record's last four bytes.
constexpr size_t kFloorTailOffset = 164;

}  // namespace cockpit_local
using namespace cockpit_local;

void system_t::implement_t::refresh_cockpit(const unit_ptr& player) {
  auto* hero = dynamic_cast<unit::player_unit_t*>(player.get());
  if (!hero || !screen) {
    LogPrintf("refresh_cockpit: %s", hero ? "the battle has no screen" : "the unit is no player unit");
    return;
  }
  const unit::point_limits_t maxima{hero->max_hp(), unit::player_max_mp(), config_int(kTpMaximum, 1),
                                    unit::player_max_dp(*hero)};
  const unit::point_limits_t points = hero->points_within(maxima);
  const bool rose = mp_rose;
  mp_rose = false;
  const int32_t shown_mp = rose ? points.mp - 1 : points.mp;

  Interface::cockpit_setup_t setup;
  setup.race = hero->race_id();
  setup.level = hero->level();
  setup.figures = {point_figure(points.hp), shown_mp, points.tp, points.dp};
  setup.maxima = {point_figure(maxima.hp), maxima.mp, maxima.tp, maxima.dp};
  setup.floor_number = floor ? static_cast<int32_t>(floor->state_word & 0xFFFF) : 0;
  if (floor && floor->record)
    std::memcpy(setup.floor_tail.data(), floor->record.data() + kFloorTailOffset, setup.floor_tail.size());
  screen->setup_cockpit(setup);

  const auto queue_a = screen->driver_a();
  const auto marker = driver::push(queue_a, screen->set_marker_visible(general ? general->combined() : 0));
  driver::push(marker, screen->update_marker());
  if (rose) {
    auto node = driver::push(screen->driver_b(), screen->wait_time(kMpFlashDelay));
    node = driver::push(node, screen->change_mp(points.mp, maxima.mp));
    node = driver::push(node, screen->mp_flash(points.mp - 1));
    driver::push(node, screen->play_se("sc299", 1));
  }
  refresh_valet_panels(queue_a, true);
}

void system_t::implement_t::refresh_mp() {
  if (!player() || !screen) return;
  driver::push(screen->tail_a(), screen->change_mp(unit::player_mp(), unit::player_max_mp()));
}

}  // namespace plovik::battle
