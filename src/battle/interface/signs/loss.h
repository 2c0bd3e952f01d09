// The loss sign: a level that every HP-type panel of the cockpit dims its
// numbers by, 1.0 hidden and 0.0 fully shown, running 2 per second of game
// time either way. While shown it also keeps the footers of the player's and
// the valets' figures hidden. Hidden again, it ends once its level is back
// at 1.
#pragma once

#include <memory>

#include "core/nodes.h"
#include "core/suicider.h"
#include "plib/pre_shared.h"

namespace plovik::Interface {

class cockpit_t;

class loss_t : public advancer::node_t,
               public suicider::node_t,
               public pre_shared::enable_pre_shared_from_this<loss_t> {
 public:
  static constexpr double kRate = 2.0;  // level per second

  // Registered with the cockpit's core, hidden.
  loss_t(const std::shared_ptr<loss_t>& self, cockpit_t& cockpit);
  static std::shared_ptr<loss_t> make(cockpit_t& cockpit);

  // Shows or hides the sign; `immediate` leaves the level one step short of
  // its end, so the next frame reaches it. The panels get the level at once.
  void set(bool shown, bool immediate);
  void advance(const inputter::state_t& state) override;
  // Hands the level to every panel whose own differs; nothing once the
  // cockpit has gone.
  void push_level() const;

  std::weak_ptr<cockpit_t> cockpit;
  double level = 1.0;
  // Present while shown; the footers stay hidden while it lives.
  std::shared_ptr<int> hold;
};

}  // namespace plovik::Interface
