/*
 * Fades a figure toward what its foremost live request asks. A request creates the controller if
 * the actor has none and is sorted in by key; each live frame then drops expired requests at the
 * front and moves the opacity factor one step. Once nothing is asked and the figure is fully
 * shown, the controller gives up the factor and leaves both the actor and the core's advancers.
 */
#include "battle/interface/fades/fader.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "core/containers.h"

namespace plovik::Interface {

namespace {

bool request_expired(const actor_t::fader_t::request_t& request) { return request.handle.expired(); }

}  // namespace

actor_t::fader_t::fader_t(const std::shared_ptr<fader_t>& self, core::core_t* core,
                          std::weak_ptr<actor_t> actor)
    : enable_pre_shared_from_this(self), actor(std::move(actor)) {
  if (const std::shared_ptr<actor_t> figure = this->actor.lock()) alpha = figure->add_alpha_factor(1.0);
  if (core) core->advancers->add(std::shared_ptr<advancer::node_t>(self));
}

void actor_t::fader_t::push(request_t request) {
  const bool at_once = request.at_once;
  requests.push_front(std::move(request));
  // Stable: among equal keys the newest, pushed in front, stays first.
  std::stable_sort(requests.begin(), requests.end(),
                   [](const request_t& a, const request_t& b) { return a.order_key < b.order_key; });
  while (!requests.empty() && request_expired(requests.back())) requests.pop_back();
  // The step serves whichever request is in force, which need not be the new one if a lower key is
  // ahead of it.
  if (at_once) step(kAtOnceStep);
}

const actor_t::fader_t::request_t* actor_t::fader_t::effective() {
  while (!requests.empty() && request_expired(requests.front())) requests.pop_front();
  // The pointer leads into the deque, so it holds only until the requests next change.
  return requests.empty() ? nullptr : &requests.front();
}

bool actor_t::fader_t::is_hiding() {
  const request_t* in_force = effective();
  return in_force && in_force->hide;
}

void actor_t::fader_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  step(state.step);
}

void actor_t::fader_t::step(double dt) {
  if (!alpha) return;
  double& f = *alpha;
  const request_t* in_force = effective();
  // With a frame of 0.05 s an urgent fade moves by 0.05 / 0.25 = 0.2, so a full one takes five
  // such frames.
  const double time = in_force && in_force->order_key < 0 ? kUrgentFadeTime : kFadeTime;
  if (in_force && in_force->hide) {
    if (f > 0) {
      f = latch || in_force->at_once ? 0.0 : std::max(0.0, f - dt / time);
      // Stored after the latch was used, so the flag acts on the next step that changes the
      // opacity, whether this request or a later one causes it.
      latch = in_force->next_at_once;
    }
    return;
  }
  if (f < 1) {
    if (!in_force) {
      f = latch ? 1.0 : std::min(1.0, f + kReturnRate * dt);
    } else {
      f = latch || in_force->at_once ? 1.0 : std::min(1.0, f + dt / time);
      latch = in_force->next_at_once;
    }
  }
  if (f < 1 || in_force) return;
  // Fully shown with nothing asked: the controller is no longer needed.
  alpha.reset();
  const std::shared_ptr<actor_t> figure = actor.lock();
  // The actor may be gone or may already hold another controller, which must not be detached in
  // place of this one.
  if (!figure || figure->fader.get() != this) return;
  // The actor's reference may be the last one: keep this alive until the
  // call returns.
  const std::shared_ptr<fader_t> self = std::move(figure->fader);
  if (figure->screen && figure->screen->core) figure->screen->core->advancers->remove(this);
}

namespace {

void push_request(actor_t& actor, actor_t::fader_t::request_t entry) {
  // An expired handle means the request is already over, so no controller is created for it.
  if (entry.handle.expired()) return;
  if (!actor.fader)
    actor.fader =
        make_object<actor_t::fader_t>(actor.screen ? actor.screen->core : nullptr, actor.weak_from_this());
  // An at-once request may finish the controller's work and detach it.
  const std::shared_ptr<actor_t::fader_t> running = actor.fader;
  running->push(std::move(entry));
}

}  // namespace

void actor_t::request_show(const std::weak_ptr<void>& handle, bool at_once, bool next_at_once,
                           int32_t order_key) {
  // The third value is `hide`: false here, true in request_hide; otherwise the two build the same
  // request.
  push_request(*this, {handle, order_key, false, at_once, next_at_once});
}

void actor_t::request_hide(const std::weak_ptr<void>& handle, bool at_once, bool next_at_once,
                           int32_t order_key) {
  push_request(*this, {handle, order_key, true, at_once, next_at_once});
}

// An actor without a controller has no request in force and so is not hiding.
bool actor_t::is_hiding() { return fader && fader->is_hiding(); }

}  // namespace plovik::Interface
