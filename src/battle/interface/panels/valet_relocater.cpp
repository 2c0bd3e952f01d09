/*
 * Defers the arrangement of the valet panels to the end of a short-lived node. Both an advance and
 * a driver run merely end the node, and its ending callback does the placing, so the different
 * triggers share one path. The arrangement collects the live panels, sorts them, settles the DP
 * panel and then hands out slots.
 */
#include "battle/interface/panels/valet_relocater.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/panels/dp_drawer.h"
#include "battle/interface/panels/vl_drawer.h"
#include "core/containers.h"
#include "core/core.h"
#include "data/queries.h"
#include "data/valet.h"

namespace plovik::Interface {

namespace {

const D3DXVECTOR2 kDpPlace{0.0f, 50.0f};

// Sort key and panel of one valet. As unsigned, -1 becomes 4294967295, larger than any real party
// index.
struct placed_valet_t {
  // The party index as unsigned: a valet outside the party (-1) sorts last.
  uint32_t index;
  unit_id_t unit;
  std::shared_ptr<vl_drawer_t> panel;
};

}  // namespace

valet_relocater_t::valet_relocater_t(const std::shared_ptr<valet_relocater_t>& self, cockpit_t& owner,
                                     bool immediate)
    : enable_pre_shared_from_this(self), cockpit(owner.weak_from_this()), immediate(immediate) {
  core::core_t* core = owner.core;
  if (!core) return;
  if (core->advancers) core->advancers->add(std::shared_ptr<advancer::node_t>(self));
  core->adopt(std::shared_ptr<suicider::node_t>(self));
}

void valet_relocater_t::advance(const inputter::state_t& /*state*/) { suicide(); }

void valet_relocater_t::on_drive() { suicide(); }

void valet_relocater_t::on_suicide(bool by_owner) {
  if (by_owner || !pending) return;
  // Cleared before the placement, so a second ending cannot arrange the panels again. The cockpit
  // is held weakly, and nothing is placed once it is gone.
  pending = false;
  if (const std::shared_ptr<cockpit_t> owner = cockpit.lock()) relocate_valet_panels(*owner, immediate);
}

void relocate_valet_panels(cockpit_t& cockpit, bool immediate) {
  std::vector<placed_valet_t> valets;
  int32_t visible = 0;
  for (const auto& [unit, weak] : cockpit.valet_panels) {
    std::shared_ptr<vl_drawer_t> panel = weak.lock();
    if (!panel) continue;
    // Counts only attached, shown panels in the normal look, while the total passed on below
    // includes every live panel.
    if (!panel->own_display && panel->shown && panel->attached()) ++visible;
    valets.push_back({data::party_index(static_cast<int32_t>(unit)), unit, std::move(panel)});
  }
  std::sort(valets.begin(), valets.end(), [](const placed_valet_t& a, const placed_valet_t& b) {
    return std::tie(a.index, a.unit) < std::tie(b.index, b.unit);
  });

  std::shared_ptr<dp_drawer_t> dp = cockpit.dp_panel.lock();
  if (!dp || !dp->attached()) {
    dp = pre_shared::make_pre_shared<dp_drawer_t>(cockpit.core, cockpit.loss_factor());
    cockpit.dp_panel = dp;
  }
  if (dp->attached()) dp->move_to(kDpPlace, immediate, false);
  const bool rebuilt = dp->rebuild(data::devil_info(visible, static_cast<int32_t>(valets.size())));
  // The counter's set stands left of the "or", so it receives its target even when the rebuild
  // alone already calls for a redraw.
  if (dp->counter.set(dp->shown_value(cockpit.dp_value), false) || rebuilt) dp->redraw();

  // A panel that ignores its placement still uses up a slot: with the second of three hidden, the
  // third goes to slot 3.
  for (size_t i = 0; i < valets.size(); ++i) valets[i].panel->place(static_cast<int32_t>(i + 1), immediate);
}

}  // namespace plovik::Interface
