// The death of a unit's figure: it fades out over half a second, or on the
// next live frame, and its actor leaves the screen.
#include <memory>

#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "core/core.h"

namespace plovik::Interface {

namespace {

// Opacity lost per second: a full fade lasts 0.5 s.
constexpr double kDeathFadeRate = 2.0;
// The smallest positive normal double: the first live frame with any game
// time takes an at-once fade below zero.
constexpr double kDeathAtOnceStart = 2.2250738585072014e-308;

class dead_t : public sustained_actor_command_t {
 public:
  dead_t(implement_t* body, unit_id_t unit, bool at_once)
      : sustained_actor_command_t(body, unit), at_once(at_once) {}

  void start_on_actor(actor_t& figure) override {
    alpha = figure.add_alpha_factor(at_once ? kDeathAtOnceStart : 1.0);
  }

  void advance(const inputter::state_t& state) override {
    if (!state.running) return;
    if (alpha) {
      *alpha -= kDeathFadeRate * state.step;
      if (*alpha > 0) return;
      body->remove_actor(unit);
      // The figure must stay invisible until the removal has taken effect,
      // so the factor goes only when the core's next advance begins.
      if (body->core)
        body->core->graveyard.push_back(std::move(alpha));
      else
        alpha.reset();
    }
    end();
  }

  std::shared_ptr<double> alpha;
  bool at_once;
};

}  // namespace

auto screen_t::dead(unit_id_t unit, bool at_once) -> command_t {
  return make_command<dead_t>(&body(), unit, at_once);
}

}  // namespace plovik::Interface
