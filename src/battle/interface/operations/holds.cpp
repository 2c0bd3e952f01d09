// What a unit's figure keeps or is held by: objects that live as long as the
// figure, and holds on its marker and on its place on the radar.
#include <memory>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"

namespace plovik::Interface {

auto screen_t::keep_with_actor(unit_id_t id, std::shared_ptr<void> object) -> command_t {
  return make_command<actor_callback_t>(body_ptr_, id, [object = std::move(object)](actor_t& actor) {
    if (object) actor.retained.push_back(object);
  });
}

// While the object lives, being marked does not show the unit: its marker
// follows the marker mask.
auto screen_t::hide_marker(unit_id_t id, std::weak_ptr<void> object) -> command_t {
  implement_t* body = body_ptr_;
  return make_command<actor_callback_t>(
      body, id, [body, object = std::move(object)](actor_t& actor) { actor.marker.add_hold(*body, object); });
}

// While the object lives, the radar leaves the unit's marker out.
auto screen_t::watch_from_actor(unit_id_t id, std::weak_ptr<void> object) -> command_t {
  return make_command<actor_callback_t>(
      body_ptr_, id, [object = std::move(object)](actor_t& actor) { actor.marker.add_radar_hold(object); });
}

}  // namespace plovik::Interface
