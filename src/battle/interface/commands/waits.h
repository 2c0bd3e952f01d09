// The screen's wait commands and its queue-idle node.
//
// The frame state's flags as the waits read them (see the core's state
// maker): the frame's game time is `step` (the step's time while the core
// advances game state, 0 while paused, held, inactive or not on top); the
// live flag is `running` (set in normal running and while paused, clear when
// the core or its window is inactive); the on-top flag is `advancing` (set
// only in normal running with the core's process on top and not held), not
// `top`, which stays set while a paused core is on top.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/interface/commands/command.h"
#include "core/suicider.h"

namespace plovik::Interface {

// Finishes once the frames' game time adds up to the given seconds; counts
// only frames whose gate flag (live, or on top) is set.
class wait_time_t : public sustained_command_t, public advancer::node_t {
 public:
  enum gate_t : uint8_t { on_top = 0, live = 1 };
  wait_time_t(implement_t* body, double seconds, gate_t gate = live)
      : sustained_command_t(body), remaining(seconds), gate(gate) {}
  void advance(const inputter::state_t& state) override;

  double remaining;
  gate_t gate;
};

// Finishes on the first live frame on which the watched object is gone.
class wait_watch_t : public sustained_command_t, public advancer::node_t {
 public:
  wait_watch_t(implement_t* body, std::weak_ptr<void> watched)
      : sustained_command_t(body), watched(std::move(watched)) {}
  void advance(const inputter::state_t& state) override;

  std::weak_ptr<void> watched;
};

// A wait_watch_t that every unit's find-node operation matches.
class odd_t : public wait_watch_t {
 public:
  using wait_watch_t::wait_watch_t;
};

// Finishes on the first on-top frame with no scenario request queued.
class wait_adv_t : public sustained_command_t, public advancer::node_t {
 public:
  using sustained_command_t::sustained_command_t;
  void advance(const inputter::state_t& state) override;
};

// Not a command: owned by the core until the first queue runs nothing, then
// runs its function once and ends itself. Made through make(), which hands
// it to the core; the constructor alone registers nothing.
class wait_drive_t : public suicider::node_t, public advancer::node_t {
 public:
  static constexpr int32_t kPriority = static_cast<int32_t>(0x80000004u);

  wait_drive_t(implement_t* body, std::function<void()> function);
  // A node listed in the core's advancers and owned by its self-ending list,
  // so it runs even when the caller drops the result.
  static std::shared_ptr<wait_drive_t> make(implement_t* body, std::function<void()> function);
  void advance(const inputter::state_t& state) override;

  implement_t* body;
  std::function<void()> function;
  // The queue whose idleness it waits for; once it is gone the node ends
  // without running the function.
  std::weak_ptr<driver::container_t> queue;
};

}  // namespace plovik::Interface
