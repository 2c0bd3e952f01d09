// The short-lived node that arranges the valet panels as a block: the DP
// panel on top (made when missing) and the valets below it in party order.
// The placement happens once, when the relocater ends: on its first advance,
// when a driver run reaches it, or when the cockpit ends it at once.
#pragma once

#include <memory>

#include "core/driver/driver.h"
#include "core/nodes.h"
#include "core/suicider.h"
#include "plib/pre_shared.h"

namespace plovik::Interface {

class cockpit_t;

class valet_relocater_t : public advancer::node_t,
                          public suicider::node_t,
                          public suicider::has_on_suicide,
                          public driver::has_on_drive_t,
                          public pre_shared::enable_pre_shared_from_this<valet_relocater_t> {
 public:
  // Listed in the cockpit's core's advancers and owned by its self-ending
  // list (nothing happens without a core).
  valet_relocater_t(const std::shared_ptr<valet_relocater_t>& self, cockpit_t& cockpit, bool immediate);

  void advance(const inputter::state_t& state) override;
  void on_drive() override;
  // Places the panels unless the scene is clearing its list.
  void on_suicide(bool by_owner) override;

  std::weak_ptr<cockpit_t> cockpit;
  bool pending = true;
  // Raising it is the one change a pending relocater takes: the placement
  // jumps instead of sliding.
  bool immediate;
};

// The arrangement itself: valets sorted by party index (absent ones last)
// then unit id, the DP panel made when missing, rebuilt from the DP table of
// (visible, total) panels and placed at y 50, the valets in slots 1, 2, ...
void relocate_valet_panels(cockpit_t& cockpit, bool immediate);

}  // namespace plovik::Interface
