// The facade's aura operation.
#include <memory>

#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"

namespace plovik::Interface {

// The change is packed into an actor command: the lambda keeps its own copy of the request and
// flag, and passes both halves to set_aura when it is called.
interface_t::command_t screen_t::change_aura(unit_id_t id, aura_request_t aura, bool on) {
  return make_command<actor_callback_t>(
      &body(), id, [aura, on](actor_t& actor) { actor.set_aura(aura.first, aura.second, on); });
}

}  // namespace plovik::Interface
