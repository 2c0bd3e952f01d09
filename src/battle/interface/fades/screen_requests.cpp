// The screen's show and hide requests on one unit's figure, and whether a
// hide request holds the figure hidden.
#include <memory>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"

namespace plovik::Interface {

auto screen_t::show_actor(unit_id_t id, std::weak_ptr<void> handle, bool at_once, bool next_at_once,
                          int32_t order_key) -> command_t {
  // The command holds the handle weakly, so waiting in the chain does not keep its object alive;
  // it may have expired by the time the figure gets the request.
  return make_command<actor_callback_t>(
      &body(), id, [handle = std::move(handle), at_once, next_at_once, order_key](actor_t& actor) {
        actor.request_show(handle, at_once, next_at_once, order_key);
      });
}

auto screen_t::hide_actor(unit_id_t id, std::weak_ptr<void> handle, bool at_once, bool next_at_once,
                          int32_t order_key) -> command_t {
  return make_command<actor_callback_t>(
      &body(), id, [handle = std::move(handle), at_once, next_at_once, order_key](actor_t& actor) {
        actor.request_hide(handle, at_once, next_at_once, order_key);
      });
}

// Answers at the moment of the call instead of through a command, so a show or hide request whose
// command has not run yet does not count. A unit without a figure is not busy.
bool screen_t::is_actor_busy(unit_id_t id) {
  const std::shared_ptr<actor_t> actor = body().find_actor(id);
  return actor && actor->is_hiding();
}

}  // namespace plovik::Interface
