// A figure's opacity: the factors it multiplies, showing and hiding it with a
// half-second fade or at once, and the timed opacity pulse.
#include <memory>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/actor/marker.h"
#include "battle/interface/fades/fade_nodes.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "puppet/body/puppet.h"

namespace plovik::Interface {

namespace {

// Full opacity in half a second.
constexpr double kFadeRate = 2.0;

// Ends the running fade, which lets its copy of the factor go at once. Only
// start_fade sets the handle, always from a fade node.
void end_fade(actor_t& actor) {
  const std::shared_ptr<void> running = actor.fade.lock();
  actor.fade.reset();
  if (running) std::static_pointer_cast<fade_node_t>(running)->suicide();
}

// Starts a fade of `factor` and remembers it as the actor's fade. Without a
// core nothing would advance it: the factor takes its end value at once.
template <class Fade>
void start_fade(actor_t& actor, std::shared_ptr<double> factor, double end_value) {
  core::core_t* core = actor.screen ? actor.screen->core : nullptr;
  if (!core) {
    *factor = end_value;
    return;
  }
  auto node = make_object<Fade>(std::move(factor), kFadeRate);
  actor.fade = std::static_pointer_cast<fade_node_t>(node);
  enlist(core, node);
}

}  // namespace

std::shared_ptr<double> actor_t::add_alpha_factor(double value) {
  // A figure always has its puppet; a factor without one counts for nothing.
  if (!puppet) return std::make_shared<double>(value);
  return puppet->add_factor(value);
}

void actor_t::set_visible(bool show, bool at_once) {
  if (at_once && screen) marker.reset(*screen);
  if (show) {
    if (!hide_factor) return;
    end_fade(*this);
    if (!at_once) start_fade<fadein_t>(*this, hide_factor, 1.0);
    hide_factor.reset();
    return;
  }
  if (!hideable) return;
  if (at_once) {
    hide_factor = add_alpha_factor(0.0);
    if (screen) marker.add_hold(*screen, hide_factor);
    return;
  }
  if (!hide_factor) hide_factor = add_alpha_factor(1.0);
  end_fade(*this);
  if (screen) marker.add_hold(*screen, hide_factor);
  start_fade<fadeout_t>(*this, hide_factor, 0.0);
}

void actor_t::time_alpha(double level, double end_time, double rise_time, double fall_time) {
  core::core_t* core = screen ? screen->core : nullptr;
  // Without a core the pulse would never end: nothing to show.
  if (!core) return;
  enlist(core, make_object<alpha_timer_t>(add_alpha_factor(1.0), level, end_time, rise_time, fall_time));
}

}  // namespace plovik::Interface
