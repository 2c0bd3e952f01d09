// The facade's sign operations: each command hands its arguments to the
// cockpit when its turn in a queue comes, and does nothing once the cockpit
// has gone with its screen.
#include <memory>
#include <utility>

#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "battle/interface/signs/pop_signs.h"

namespace plovik::Interface {

namespace {

template <class F>
interface_t::command_t sign_command(implement_t& body, F apply) {
  return make_command<callback_t>(
      &body, [weak = std::weak_ptr<cockpit_t>(body.cockpit), apply = std::move(apply)]() mutable {
        if (const std::shared_ptr<cockpit_t> cockpit = weak.lock()) apply(*cockpit);
      });
}

}  // namespace

// The battle already calls this from a command of its own.
void screen_t::show_alert(bool shown) {
  if (body().cockpit) body().cockpit->show_alert(shown);
}

auto screen_t::show_loss(bool shown, bool flag) -> command_t {
  return sign_command(body(), [shown, flag](cockpit_t& cockpit) { cockpit.show_loss(shown, flag); });
}

auto screen_t::miasma(int32_t level, bool immediate) -> command_t {
  return sign_command(body(),
                      [level, immediate](cockpit_t& cockpit) { cockpit.set_miasma(level, immediate); });
}

// The floor's turn warnings thicken the veil: warning 0 is its first level
// (level 0 is the clear floor); all at once when the battle gives every
// warning it owes in one go.
auto screen_t::floor_warning(int32_t stage, bool quiet) -> command_t {
  const int32_t level = stage < 0 ? 0 : stage + 1;
  return miasma(level, quiet);
}

auto screen_t::pop_kotodama(int32_t id, area_t area) -> command_t {
  const int32_t image = pop_kotodama_t::image_of(static_cast<uint32_t>(id));
  return sign_command(body(), [image, area](cockpit_t& cockpit) { cockpit.pop_kotodama(image, area); });
}

// The youkon sign is the kotodama sign without an id; the amount goes to the
// log line the battle writes beside it.
auto screen_t::pop_youkon(int32_t, area_t area) -> command_t {
  return sign_command(
      body(), [area](cockpit_t& cockpit) { cockpit.pop_kotodama(pop_kotodama_t::kPlainImage, area); });
}

auto screen_t::pop_exclamation(cell_t cell) -> command_t {
  return sign_command(body(), [cell](cockpit_t& cockpit) { cockpit.pop_exclamation(cell); });
}

}  // namespace plovik::Interface
