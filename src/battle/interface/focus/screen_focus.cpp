// The facade's camera focus and hug commands: each runs on the screen body or
// on a unit's figure when its turn in the chain comes.
#include <memory>

#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"

namespace plovik::Interface {

auto screen_t::set_scope_actor(unit_id_t unit) -> command_t {
  implement_t* body = &this->body();
  return make_command<callback_t>(body, [body, unit] { body->set_scope_target(unit); });
}

auto screen_t::follow_actor(unit_id_t unit) -> command_t {
  implement_t* body = &this->body();
  return make_command<callback_t>(body, [body, unit] { body->set_focus(unit); });
}

auto screen_t::begin_hug(unit_id_t unit, unit_id_t partner, bool instant) -> command_t {
  implement_t* body = &this->body();
  return make_command<actor_callback_t>(body, unit, [body, partner, instant](actor_t& actor) {
    const std::shared_ptr<actor_t> target = body->find_actor(partner);
    // A figure cannot cling to itself.
    if (target && target.get() != &actor) actor.begin_hug(*target, instant);
  });
}

auto screen_t::rehug(unit_id_t unit, unit_id_t partner) -> command_t {
  implement_t* body = &this->body();
  return make_command<actor_callback_t>(body, unit, [body, partner](actor_t& actor) {
    const std::shared_ptr<actor_t> target = body->find_actor(partner);
    if (target && target.get() != &actor) actor.restart_hug(*target);
  });
}

auto screen_t::end_hug(unit_id_t unit) -> command_t {
  return make_command<actor_callback_t>(&body(), unit, [](actor_t& actor) { actor.end_hug(); });
}

}  // namespace plovik::Interface
