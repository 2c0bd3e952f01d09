// The facade's aura and trap indicator operations.
#include <memory>

#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"

namespace plovik::Interface {

interface_t::command_t screen_t::change_aura(unit_id_t id, aura_request_t aura, bool on) {
  return make_command<actor_callback_t>(
      &body(), id, [aura, on](actor_t& actor) { actor.set_aura(aura.first, aura.second, on); });
}

interface_t::command_t screen_t::trap_indicator(unit_id_t id, int32_t effect_id, float size) {
  return make_command<actor_callback_t>(
      &body(), id, [effect_id, size](actor_t& actor) { actor.hold_trap_indicator(effect_id, size); });
}

}  // namespace plovik::Interface
