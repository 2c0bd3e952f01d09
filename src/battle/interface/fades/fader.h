// A figure's visibility controller: it fades the figure in or out after the
// show and hide requests that are in force, each for as long as its caller
// holds the request's handle.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "battle/interface/actor/actor.h"
#include "core/core.h"
#include "core/nodes.h"
#include "plib/pre_shared.h"

namespace plovik::Interface {

// Held by its actor only while a request is pending or the figure is not
// fully shown; the core lists it weakly among its advancers.
class actor_t::fader_t : public pre_shared::enable_pre_shared_from_this<fader_t>, public advancer::node_t {
 public:
  // The step an at-once request is applied with: any fade it would start
  // moves nothing, only the at-once values take effect.
  static constexpr double kAtOnceStep = 2.220446049250313e-16;
  // The time a fade lasts for a request with a negative order key, and for
  // the others.
  static constexpr double kUrgentFadeTime = 0.25;
  static constexpr double kFadeTime = 0.15;
  // With no request left the figure comes back at this rate per second.
  static constexpr double kReturnRate = 4.0;

  struct request_t {
    std::weak_ptr<void> handle;  // the request lives as long as it
    int32_t order_key = 0;       // the lowest key is in force
    bool hide = false;
    bool at_once = false;
    bool next_at_once = false;  // the change after this one happens at once
  };

  fader_t(const std::shared_ptr<fader_t>& self, core::core_t* core, std::weak_ptr<actor_t> actor);

  // Puts the request in force ahead of older ones with the same key; an
  // at-once request takes effect before this returns.
  void push(request_t request);
  // Whether the request in force is a hide request.
  bool is_hiding();
  void advance(const inputter::state_t& state) override;

  std::weak_ptr<actor_t> actor;
  std::shared_ptr<double> alpha;   // 1.0 fully shown
  std::deque<request_t> requests;  // ascending order key, the newest first among equals
  bool latch = false;              // the next change happens at once

 private:
  // The request in force, after dropping the expired ones in front; null
  // when none is left.
  const request_t* effective();
  // One frame of `dt` seconds; may detach the controller from its actor.
  void step(double dt);
};

}  // namespace plovik::Interface
