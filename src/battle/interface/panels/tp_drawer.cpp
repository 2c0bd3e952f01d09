/*
 * Turns TP into a whole percentage and lets an eased counter run toward it, with the number
 * rewritten as the counter steps. The panel registers itself with the core's advancers, because
 * its base class only lists it for drawing. It stays transparent until the loss update sets the
 * opacities.
 */
#include "battle/interface/panels/tp_drawer.h"

#include <algorithm>
#include <cmath>

#include "battle/interface/panels/panel_widgets.h"
#include "core/containers.h"
#include "core/core.h"
#include "widget/image_box.h"
#include "widget/image_text.h"

namespace plovik::Interface {

namespace {

constexpr int32_t kTpImage = 1103;
constexpr int32_t kTpFont = 5;
// The number ends 38 pixels left of the panel's origin at the right edge.
const D3DXVECTOR2 kTpNumberAt{-38.0f, 24.0f};
constexpr widget::align_t kTpNumberAlign{1, 1};
const D3DXVECTOR2 kTpOrigin{1280.0f, 10.0f};

}  // namespace

// Values strictly between empty and full map linearly from 1..m-1 onto 1..99: of 1000, 1 gives 1
// and 999 gives 99; 50 of 100 gives 50. A maximum of 2 would divide by zero, so its only middle
// value, 1, is given the ratio 1 and shows 99.
int32_t tp_percent(int32_t v, int32_t m) {
  int32_t p;
  if (v <= 0) {
    p = 0;
  } else if (v >= m) {
    p = 100;
  } else {
    // Only an empty gauge shows 0 and only a full one 100.
    const double r = m - 1 == 1 ? 1.0 : (static_cast<double>(v) - 1.0) / (static_cast<double>(m) - 2.0);
    p = static_cast<int32_t>(std::nearbyint(std::min(std::max(1.0 + 98.0 * r, 1.0), 99.0)));
  }
  return std::clamp(p, 0, 100);
}

tp_drawer_t::tp_drawer_t(const std::shared_ptr<tp_drawer_t>& self, core::core_t* core, int32_t value,
                         int32_t maximum, int32_t /*unused*/, bool build_now)
    : widgets_drawer_t(self, core, panel_priority::kGauge) {
  base = add(make_picture(kTpImage, {0, 0}, 0.0));
  number = add(make_number(kTpFont, kTpNumberAt, kTpNumberAlign, 0.0));
  // Runs before the early return, so the counter has its target even when the panel is not built
  // yet.
  set_tp(value, maximum);
  set_origin(kTpOrigin.x, kTpOrigin.y);
  if (core && core->advancers) core->advancers->add(std::shared_ptr<advancer::node_t>(self));
  if (!build_now) return;
  number->set_number(percent.shown());
  update_loss();
}

bool tp_drawer_t::set_tp(int32_t value, int32_t maximum) {
  const int32_t p = tp_percent(value, maximum);
  const bool changed = p != percent.target;
  percent.set(p, false);
  return changed;
}

void tp_drawer_t::update_loss() {
  // Only the number follows the loss factor; the base picture goes to full opacity.
  base->set_alpha(1.0);
  number->set_alpha(loss_factor);
}

void tp_drawer_t::advance(const inputter::state_t& state) {
  if (state.running && percent.step(state.step)) number->set_number(percent.shown());
}

}  // namespace plovik::Interface
