/*
 * Moves one level between 1 and 0 and copies it to the cockpit's panels, which redraw when it
 * differs from their own. The hold pointer doubles as the direction: set creates or drops it, and
 * advance lowers the level while it exists and raises it otherwise. The cockpit is held weakly, so
 * the sign never keeps it alive.
 */
#include "battle/interface/signs/loss.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/footer/footer.h"
#include "battle/interface/panels/dp_drawer.h"
#include "battle/interface/panels/mp_drawer.h"
#include "battle/interface/panels/pc_drawer.h"
#include "battle/interface/panels/tp_drawer.h"
#include "battle/interface/panels/vl_drawer.h"
#include "battle/interface/signs/sign_parts.h"

namespace plovik::Interface {

namespace {

void give_level(has_update_loss_t* panel, double level) {
  if (!panel || panel->loss_factor == level) return;
  panel->loss_factor = level;
  panel->update_loss();
}

}  // namespace

loss_t::loss_t(const std::shared_ptr<loss_t>& self, cockpit_t& cockpit)
    : enable_pre_shared_from_this(self), cockpit(cockpit.weak_from_this()) {
  signs::join(cockpit.core, self, self);
}

std::shared_ptr<loss_t> loss_t::make(cockpit_t& cockpit) {
  return pre_shared::make_pre_shared<loss_t>(cockpit);
}

void loss_t::set(bool shown, bool immediate) {
  // A second show keeps the existing hold, so the footers are asked to hide once per showing.
  if (shown && !hold) {
    hold = std::make_shared<int>(0);
    if (const std::shared_ptr<cockpit_t> owner = cockpit.lock(); owner && owner->implement)
      hold_footer_hidden(*owner->implement, hold);
  } else if (!shown) {
    hold.reset();
  }
  // The exact ends would stall advance, which skips a level of 0 while shown and returns at 1
  // while hidden, before it can end the sign. The smallest positive normal double and the double
  // just below 1 still pass those tests, and the next step with time in it clamps them to 0 or 1.
  if (immediate) level = shown ? std::numeric_limits<double>::min() : std::nextafter(1.0, 0.0);
  push_level();
}

void loss_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  if (hold) {
    if (level > 0.0) {
      // A step of 0.1 s takes off 0.2, so a full run lasts half a second.
      level = std::max(level - kRate * state.step, 0.0);
      push_level();
    }
    return;
  }
  if (level >= 1.0) return;
  level += kRate * state.step;
  if (level < 1.0) {
    push_level();
    return;
  }
  level = 1.0;
  // Ending drops the core's reference: this one keeps the sign for its last
  // push.
  const std::shared_ptr<loss_t> keep = shared_from_this();
  suicide();
  push_level();
}

void loss_t::push_level() const {
  const std::shared_ptr<cockpit_t> owner = cockpit.lock();
  if (!owner) return;
  give_level(owner->player_panel.get(), level);
  give_level(owner->mp_panel.get(), level);
  give_level(owner->tp_panel.get(), level);
  give_level(owner->dp_panel.lock().get(), level);
  // The temporary from lock lives until the call returns, which keeps the panel alive during its
  // update; an expired one yields null and is skipped.
  for (const auto& [valet, panel] : owner->valet_panels) give_level(panel.lock().get(), level);
}

}  // namespace plovik::Interface
