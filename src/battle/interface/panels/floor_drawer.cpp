/*
 * Shows a floor number over a base picture. The constructor makes both widgets and places the
 * panel, while build gives them their alpha and the number, either at once or when called later.
 */
#include "battle/interface/panels/floor_drawer.h"

#include <algorithm>

#include "battle/interface/panels/panel_widgets.h"
#include "widget/image_box.h"
#include "widget/image_text.h"

namespace plovik::Interface {

namespace {

constexpr int32_t kFloorImage = 1105;
constexpr int32_t kFloorFont = 6;
// The number ends 38 pixels left of the panel's origin at the right edge.
const D3DXVECTOR2 kFloorNumberAt{-38.0f, 24.0f};
constexpr widget::align_t kFloorNumberAlign{1, 1};
const D3DXVECTOR2 kFloorOrigin{1280.0f, 50.0f};

}  // namespace

// A floor number below 1 is stored as 1. Both widgets are made before build can run, since build
// uses them without a null check.
floor_drawer_t::floor_drawer_t(const std::shared_ptr<floor_drawer_t>& self, core::core_t* core,
                               int32_t floor_number, bool build_now)
    : widgets_drawer_t(self, core, panel_priority::kGauge), floor(std::max(floor_number, 1)) {
  base = add(make_picture(kFloorImage, {0, 0}, 0.0));
  number = add(make_number(kFloorFont, kFloorNumberAt, kFloorNumberAlign, 0.0));
  set_origin(kFloorOrigin.x, kFloorOrigin.y);
  if (build_now) build();
}

void floor_drawer_t::build() {
  base->set_alpha(1.0);
  number->set_number(floor).set_alpha(1.0);
}

}  // namespace plovik::Interface
