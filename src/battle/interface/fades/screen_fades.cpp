// The screen's commands that show, hide, pulse and scale one unit's figure.
#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/screen.h"

namespace plovik::Interface {

// `ignited`: show, else hide; `flag`: at once.
auto screen_t::ignite_actor(unit_id_t id, bool ignited, bool flag) -> command_t {
  // Both flags are captured by value, so the command keeps what was asked even when it runs after
  // this call has returned.
  return make_command<actor_callback_t>(
      body_ptr_, id, [ignited, flag](actor_t& actor) { actor.set_visible(ignited, flag); });
}

auto screen_t::time_alpha(unit_id_t id, double level, double end_time, double rise_time, double fall_time)
    -> command_t {
  return make_command<actor_callback_t>(body_ptr_, id,
                                        [level, end_time, rise_time, fall_time](actor_t& actor) {
                                          actor.time_alpha(level, end_time, rise_time, fall_time);
                                        });
}

// A NaN target leaves the scale as it is when the command runs. With `seconds` at 0 or below the
// target applies in one step; otherwise, given a core, a scaler moves the figure there over that
// time.
auto screen_t::scale_actor(unit_id_t id, float target, double seconds) -> command_t {
  return make_command<actor_callback_t>(body_ptr_, id,
                                        [target, seconds](actor_t& actor) { actor.scale(target, seconds); });
}

}  // namespace plovik::Interface
