// The facade's figure moves: each makes its lasting command, unstarted.
#include <cmath>
#include <memory>
#include <utility>

#include "battle/interface/makers.h"
#include "battle/interface/moves/fall.h"
#include "battle/interface/moves/horizontal.h"
#include "battle/interface/moves/move_command.h"
#include "battle/interface/moves/slides.h"
#include "battle/interface/moves/step.h"
#include "battle/interface/moves/vertical.h"
#include "battle/interface/screen/screen.h"

namespace plovik::Interface {

// Seconds are per cell: run_t passes them on negated, and the move multiplies them by its distance
// at the start, so 0.2 over three cells lasts 0.6 s.
auto screen_t::run(unit_id_t id, cell_t target, double seconds) -> command_t {
  return make_command<run_t>(body_ptr_, id, target, seconds);
}

// Unlike run, the time covers the whole move however far the target is, and no motion is
// requested.
auto screen_t::fly(unit_id_t id, cell_t target, double seconds) -> command_t {
  return make_command<fly_t>(body_ptr_, id, target, seconds);
}

auto screen_t::launch(unit_id_t id) -> command_t { return make_command<launch_t>(body_ptr_, id); }

auto screen_t::toss(unit_id_t id, float height, double seconds, double span) -> command_t {
  return make_command<toss_t>(body_ptr_, id, height, seconds, span);
}

auto screen_t::hiscale(unit_id_t id, std::weak_ptr<void> watched, float reference_height, float scale)
    -> command_t {
  // The watched object stays weakly referenced, so this call does not extend its life.
  return make_command<hiscale_t>(body_ptr_, id, std::move(watched), reference_height, scale);
}

// Here k is the time scale of the fall; NaN means 1, and zero or less is raised to the least
// scale.
auto screen_t::subside(unit_id_t id, double k) -> command_t {
  return make_command<subside_t>(body_ptr_, id, k);
}

auto screen_t::drop(unit_id_t id, double k) -> command_t { return make_command<drop_t>(body_ptr_, id, k); }

// The constructor takes the distance before the hops, the reverse of the order here. The hop goes
// to the way out, and the unset back hop becomes three quarters of it, so 40 out gives 30 back;
// the unset back time becomes 0.1 s.
auto screen_t::step(unit_id_t id, cell_t cell, int32_t direction, float hop, std::shared_ptr<warp_t> warp,
                    float distance, double out_seconds, double hold_seconds) -> command_t {
  const float unset = std::nanf("");
  return make_command<step_t>(body_ptr_, id, cell, direction, distance, hop, unset, out_seconds, hold_seconds,
                              std::nan(""), std::move(warp));
}

// Here the hop belongs to the way back and the way out is flat. A NaN hop therefore gives no hop
// at all, being a share of the zero out hop.
auto screen_t::step(unit_id_t id, cell_t cell, int32_t direction, float hop, float distance,
                    double out_seconds, double hold_seconds, double back_seconds) -> command_t {
  return make_command<step_t>(body_ptr_, id, cell, direction, distance, 0.0f, hop, out_seconds, hold_seconds,
                              back_seconds, nullptr);
}

auto screen_t::move2(unit_id_t id, cell_t target, int32_t end_direction, bool smoke, double seconds)
    -> command_t {
  return make_command<move2_t>(body_ptr_, id, target, end_direction, smoke, seconds);
}

auto screen_t::recipro(unit_id_t id, cell_t home, float_point_t turn, double out_seconds, double hold_seconds,
                       double back_seconds) -> command_t {
  return make_command<recipro_t>(body_ptr_, id, home, turn, out_seconds, hold_seconds, back_seconds);
}

auto screen_t::unit_wait(unit_id_t id, std::weak_ptr<void> watched) -> command_t {
  return make_command<unit_wait_t>(body_ptr_, id, std::move(watched));
}

}  // namespace plovik::Interface
