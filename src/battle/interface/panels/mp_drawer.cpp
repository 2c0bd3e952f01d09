/*
 * Shows a value as a row of filled and empty pips. set_mp only stores the limited pair, so the
 * pips follow it when build_pips runs again, whereas update_loss changes the alpha of the pips
 * already there. A flash uses an extra pip kept out of `pips`, so neither of them touches it.
 */
#include "battle/interface/panels/mp_drawer.h"

#include <algorithm>
#include <cmath>

#include "battle/interface/panels/panel_widgets.h"
#include "core/containers.h"
#include "core/core.h"
#include "widget/image_box.h"

namespace plovik::Interface {

namespace {

constexpr int32_t kMpBaseImage = 1101;
constexpr int32_t kEmptyPip = 1003;
constexpr int32_t kFilledPip = 1004;
const D3DXVECTOR2 kMpOrigin{280.0f, 10.0f};
constexpr double kFlashSeconds = 0.75;

}  // namespace

D3DXVECTOR2 pip_position(int32_t index) {
  // Pip 0 sits at (76, 9) and pip 3 at (112, 21). The test is for non-zero because -1 % 2 is -1 in
  // C++.
  return {static_cast<float>(76 + 12 * index), index % 2 != 0 ? 21.0f : 9.0f};
}

// ---------------------------------------------------------------- flash

class mp_drawer_t::flash_t : public advancer::node_t, public suicider::node_t {
 public:
  explicit flash_t(std::shared_ptr<widget::image_box_t> pip) : pip(std::move(pip)) {}

  void advance(const inputter::state_t& state) override {
    if (!state.running) return;
    elapsed += state.step;
    // Checked before drawing, so c stays below 1 and the alpha above 0.
    if (elapsed >= kFlashSeconds) {
      suicide();
      return;
    }
    // The root makes the change quick at first: after a quarter of the time c is already 0.5,
    // giving scale 2.5 and alpha 0.5.
    const double c = std::sqrt(elapsed / kFlashSeconds);
    const auto scale = static_cast<float>(1.0 + 3.0 * c);
    pip->set_scale(D3DXVECTOR2(scale, scale)).set_alpha(1.0 - c);
  }

  std::shared_ptr<widget::image_box_t> pip;
  double elapsed = 0;
};

// ---------------------------------------------------------------- panel

mp_drawer_t::mp_drawer_t(const std::shared_ptr<mp_drawer_t>& self, core::core_t* core, int32_t value,
                         int32_t maximum, bool build_now)
    : widgets_drawer_t(self, core, panel_priority::kMp) {
  base = add(make_picture(kMpBaseImage, {0, 0}, 0.0));
  // Must come before build_pips, which reads the stored pair.
  set_mp(value, maximum);
  set_origin(kMpOrigin.x, kMpOrigin.y);
  if (build_now) build_pips();
}

bool mp_drawer_t::set_mp(int32_t v, int32_t m) {
  // A negative maximum becomes 0, which keeps the clamp bounds ordered and the later cast to
  // size_t from wrapping.
  const int32_t top = std::max(m, 0);
  const int32_t shown = std::clamp(v, 0, top);
  const bool changed = shown != value || top != maximum;
  value = shown;
  maximum = top;
  return changed;
}

void mp_drawer_t::build_pips() {
  base->set_alpha(1.0);
  pips.clear();
  pips.reserve(static_cast<size_t>(maximum));
  for (int32_t i = 0; i < maximum; ++i)
    pips.push_back(add(make_picture(i < value ? kFilledPip : kEmptyPip, pip_position(i), loss_factor)));
}

void mp_drawer_t::update_loss() {
  for (const auto& pip : pips) pip->set_alpha(loss_factor);
}

void mp_drawer_t::mp_flash(int32_t index, core::core_t* on) {
  if (!on) return;
  // The picture is added to this panel, but the flash that drives it is handed to `on`.
  auto flash = std::make_shared<flash_t>(add(make_picture(kFilledPip, pip_position(index), 1.0)));
  if (on->advancers) on->advancers->add(std::shared_ptr<advancer::node_t>(flash));
  on->adopt(flash);
}

}  // namespace plovik::Interface
