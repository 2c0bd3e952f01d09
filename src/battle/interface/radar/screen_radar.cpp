// The facade's radar operations: the radar the battle switches through its
// modes, taking it over, and the two commands that reach the floor map and
// the radar when their turn in a queue comes.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/radar/radar.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/stratum.h"

namespace plovik::Interface {

radar_widget_t* screen_t::radar() {
  cockpit_t* cockpit = body().cockpit.get();
  if (!cockpit) return nullptr;
  // Made hidden; an existing radar keeps its mode.
  if (!cockpit->radar) cockpit->set_radar_mode(1);
  return cockpit->radar.get();
}

std::shared_ptr<radar_widget_t> screen_t::take_radar() {
  cockpit_t* cockpit = body().cockpit.get();
  if (!cockpit) return nullptr;
  return cockpit->take_radar();
}

auto screen_t::touch_radar(std::vector<int32_t> cells) -> command_t {
  implement_t* body = &this->body();
  std::vector<stratum::grid_no> numbers(cells.size());
  std::transform(cells.begin(), cells.end(), numbers.begin(), [](int32_t n) { return stratum::grid_no{n}; });
  return make_command<callback_t>(body, [body, numbers = std::move(numbers)]() mutable {
    if (!body->floor) return;
    // Only cells of the floor: -1 and any other index off it are passed
    // over, whatever the floor's own marking would make of them.
    const int64_t count = stratum::grid_size().cells;
    std::erase_if(numbers, [count](stratum::grid_no n) { return n < 0 || n >= count; });
    body->floor->mark_visited_cells(numbers);
  });
}

auto screen_t::reset_radar_pings() -> command_t {
  implement_t* body = &this->body();
  return make_command<callback_t>(body, [weak = std::weak_ptr<cockpit_t>(body->cockpit)] {
    if (const std::shared_ptr<cockpit_t> cockpit = weak.lock()) cockpit->reset_radar_pings();
  });
}

}  // namespace plovik::Interface
