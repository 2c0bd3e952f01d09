#include "battle/interface/commands/command.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "battle/interface/screen/implement.h"
#include "core/containers.h"
#include "core/core.h"
#include "core/layer3d/layer3d.h"
#include "core/nodes.h"

namespace plovik::Interface {

namespace {

// The 3-D layer's render container; null for a layer of another kind.
render::container_t* render_container(implement_t* body) {
  return body && body->layer3d ? &body->layer3d->renders : nullptr;
}

}  // namespace

has_actors_t::has_actors_t(std::vector<unit_id_t> units) : units(std::move(units)) {
  std::sort(this->units.begin(), this->units.end());
}

void moment_command_t::on_start() {
  execute();
  // The work may have released the queue; finishing then starts nothing.
  end();
}

void callback_t::execute() {
  if (function) function();
}

void moment_actor_command_t::execute() {
  if (!body) return;
  if (const std::shared_ptr<actor_t> actor = body->find_actor(unit)) act_on_actor(*actor);
}

void actor_callback_t::act_on_actor(actor_t& actor) {
  if (function) function(actor);
}

void sustained_command_t::on_start() {
  // The containers keep weak references; the queue's running list owns the
  // command until it finishes.
  const std::shared_ptr<driver::node_t> self = shared_from_this();
  core::core_t* core = body ? body->core : nullptr;
  if (core) {
    if (auto advanced = std::dynamic_pointer_cast<advancer::node_t>(self)) core->advancers->add(advanced);
    if (auto drawn = std::dynamic_pointer_cast<draw::node_t>(self)) core->draws->add(drawn);
  }
  if (render::container_t* renders = render_container(body))
    if (auto rendered = std::dynamic_pointer_cast<render::node_t>(self)) renders->add(rendered);
}

void sustained_command_t::on_finish() {
  core::core_t* core = body ? body->core : nullptr;
  if (core) {
    if (auto* advanced = dynamic_cast<advancer::node_t*>(this)) core->advancers->remove(advanced);
    if (auto* drawn = dynamic_cast<draw::node_t*>(this)) core->draws->remove(drawn);
  }
  if (render::container_t* renders = render_container(body))
    if (auto* rendered = dynamic_cast<render::node_t*>(this)) renders->remove(rendered);
}

void sustained_actor_command_t::on_start() {
  std::shared_ptr<actor_t> found = body ? body->find_actor(unit) : nullptr;
  if (!found) {
    // Nothing to move: the chain goes on at once.
    actor.reset();
    end();
    return;
  }
  actor = found;
  sustained_command_t::on_start();
  start_on_actor(*found);
}

void sustained_actor_command_t::on_finish() {
  sustained_command_t::on_finish();
  // A command ended before the driver started it never took its actor.
  const std::shared_ptr<actor_t> target = started ? actor.lock() : body ? body->find_actor(unit) : nullptr;
  if (target) finish_on_actor(*target);
}

}  // namespace plovik::Interface
