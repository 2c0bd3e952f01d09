#include "battle/interface/warp/executor.h"

#include <cmath>
#include <memory>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/commands/waits.h"
#include "battle/interface/fades/fade_nodes.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/warp/scale_nodes.h"
#include "core/driver/driver.h"
#include "data/records.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"

namespace plovik::Interface {

namespace {

constexpr const char* kWarpJumpSound = "sb036";

// A figure of the actor's record standing where the actor stands and looking
// as it looks (colour and brightness, not its fades), drawn on its own.
std::shared_ptr<puppet::puppet_t> warp_copy_of(actor_t& figure) {
  if (!figure.puppet || !figure.puppet->body) return {};
  std::shared_ptr<puppet::puppet_t> copy =
      actor_t::make_puppet(figure.record(), figure.mirror, figure.screen, 1.0f);
  if (!copy) return {};
  const puppet::implement_t& from = *figure.puppet->body;
  puppet::implement_t& to = *copy->body;
  to.position = from.position;
  to.anchor = from.anchor;
  if (from.holder && to.holder) {
    to.holder->facing = from.holder->facing;
    to.holder->yaw_offset = from.holder->yaw_offset;
    to.holder->snap();
  }
  to.copy_colour_factors(figure.puppet->colour_factors());
  to.copy_brightness_factors(figure.puppet->brightness_factors());
  to.lean = from.lean;
  to.set_scale_alpha(from.depth_bias, 1.0f);
  return copy;
}

// Turns the figure to a direction 0 to 7; any other leaves it as it is. A
// figure of random facing, or one held by a hug, changes its read-back yaw
// only.
void face_warped(actor_t& figure, int32_t direction) {
  const float angle = stratum::dir_angle(stratum::dir_offset(direction));
  if (std::isnan(angle)) return;
  figure.facing_read_back = angle;
  if (figure.record().has_flag(data::actor_flag::kRandomFacing) || figure.is_held_by_hug()) return;
  if (figure.puppet && figure.puppet->body && figure.puppet->body->holder)
    figure.puppet->body->holder->facing = figure.facing + angle;
}

}  // namespace

warp_t::executor_t::executor_t(const std::shared_ptr<executor_t>& self, actor_t& figure,
                               std::shared_ptr<const description_t> description)
    : enable_pre_shared_from_this(self), actor(figure.weak_from_this()), description(std::move(description)) {
  const description_t& warp = *this->description;
  const float lift = warp.destination_facing == kSouth ? kSouthLift : kLift;
  const std::shared_ptr<puppet::puppet_t> copy =
      jump(figure, warp.destination, warp.destination_facing, lift);
  if (!copy || !figure.is_hiding()) return;
  // A hidden figure leaves an unseen copy, and is shown while it is away.
  visibility = copy->add_factor(0.0);
  figure.request_show(visibility, true, true, kShowKey);
}

warp_t::executor_t::~executor_t() {
  const std::shared_ptr<actor_t> figure = actor.lock();
  if (figure) {
    const description_t& warp = *description;
    const std::shared_ptr<puppet::puppet_t> copy = jump(*figure, warp.origin, warp.origin_facing, 0.0f);
    implement_t* body = figure->screen;
    if (copy && visibility && body && body->second_queue) {
      std::shared_ptr<double> shown = copy->add_factor(1.0);
      driver::push(body->second_queue, make_command<wait_time_t>(body, kReturnHold, wait_time_t::live))
          ->push(make_command<callback_t>(body, [shown = std::move(shown)]() mutable { shown.reset(); }));
    }
  }
  // The show request expires: the figure hides again as it was.
  visibility.reset();
}

std::shared_ptr<puppet::puppet_t> warp_t::executor_t::jump(actor_t& figure, cell_t cell, int32_t facing,
                                                           float lift) {
  core::core_t* core = figure.screen ? figure.screen->core : nullptr;
  float grown = 1.0f;
  if (const std::shared_ptr<scale_up_t> growing = grow.lock()) {
    grown = growing->value;
    growing->suicide();
  }
  std::shared_ptr<puppet::puppet_t> copy = warp_copy_of(figure);
  // Without a core nothing would advance the ramps: the copy goes at once
  // and the figure keeps its size.
  if (core) {
    if (copy) enlist(core, std::make_shared<scale_down_t>(copy, figure.scale_now * grown, kScaleTime));
    auto growing = std::make_shared<scale_up_t>(figure, kScaleTime);
    enlist(core, growing);
    grow = growing;
  }
  figure.set_base_position(stratum::world_of_point(cell));
  face_warped(figure, facing);
  if (figure.puppet && figure.puppet->body)
    figure.puppet->body->set_scale_alpha(figure.record().base_bias() + lift, 1.0f);
  if (figure.screen && figure.screen->play_sound) figure.screen->play_sound(kWarpJumpSound, 1.0f);
  return copy;
}

std::shared_ptr<warp_t::executor_t> executor_for(warp_t& warp, actor_t& actor) {
  if (actor.unit != warp.owner || !warp.description) return {};
  if (std::shared_ptr<warp_t::executor_t> running = warp.running.lock()) return running;
  std::shared_ptr<warp_t::executor_t> made = make_object<warp_t::executor_t>(actor, warp.description);
  warp.running = made;
  return made;
}

}  // namespace plovik::Interface
