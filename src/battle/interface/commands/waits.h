// The screen's wait commands and its queue-idle node.
#pragma once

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
// runs its function once and ends itself.
class wait_drive_t : public suicider::node_t, public advancer::node_t {
 public:
  static constexpr int32_t kPriority = static_cast<int32_t>(0x80000004u);

  wait_drive_t(implement_t* body, std::function<void()> function);
  void advance(const inputter::state_t& state) override;

  implement_t* body;
  std::function<void()> function;
};

}  // namespace plovik::Interface
