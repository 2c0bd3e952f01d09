#include "battle/interface/commands/waits.h"

#include <memory>
#include <utility>

#include "battle/interface/screen/implement.h"
#include "core/core.h"
#include "core/process/has_adv.h"

namespace plovik::Interface {

namespace {

// Whether the scenario layer has no request queued or still running: a
// started label keeps its completion pending, and the layer's busy token
// lives until the frame after the last label ended.
bool no_scenario_request(const core::has_adv_t* adv) {
  return !adv || (adv->calls.empty() && !adv->pending && !adv->token);
}

}  // namespace

void wait_time_t::advance(const inputter::state_t& state) {
  if (is_finished()) return;
  const bool open = gate == live ? state.running : state.advancing;
  if (!open) return;
  remaining -= state.step;
  if (remaining <= 0) end();
}

void wait_watch_t::advance(const inputter::state_t& state) {
  if (is_finished() || !state.running) return;
  if (watched.expired()) end();
}

void wait_adv_t::advance(const inputter::state_t& state) {
  if (is_finished() || !state.advancing) return;
  if (no_scenario_request(body ? body->adv : nullptr)) end();
}

wait_drive_t::wait_drive_t(implement_t* body, std::function<void()> function)
    : body(body), function(std::move(function)) {
  order = kPriority;
  if (body && body->first_queue) queue = body->first_queue;
}

std::shared_ptr<wait_drive_t> wait_drive_t::make(implement_t* body, std::function<void()> function) {
  auto node = std::make_shared<wait_drive_t>(body, std::move(function));
  core::core_t* core = body ? body->core : nullptr;
  if (core) {
    core->advancers->add(node);
    core->adopt(node);
    // The core stays busy until the node has run: a battle core that is
    // idle otherwise would suspend itself and never drive its queue.
    core->busy->entries.push_back(node);
  }
  return node;
}

void wait_drive_t::advance(const inputter::state_t&) {
  bool screen_gone = true;
  if (const std::shared_ptr<driver::container_t> first = queue.lock()) {
    if (first->has_running()) return;
    screen_gone = false;
  }
  std::function<void()> run = std::move(function);
  function = nullptr;
  // Ends first (the advancers' walk keeps this node alive for the call), so
  // a function that tears the screen or its core down finds nothing of this
  // node left to release. Without the queue the screen is gone: nothing to
  // run for it.
  suicide();
  if (run && !screen_gone) run();
}

}  // namespace plovik::Interface
