/*
 * Draws a rectangle through a CBalloon it owns. predraw carries the rectangle through the pass
 * transform into the balloon, but only after a move or a new geometry revision; draw then applies
 * the opacity and shows it. predraw has to come first, as it gives the balloon its place and size.
 */
#include "widget/balloon_box.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/d3d_application.h"
#include "menu2/bokeh.h"

namespace plovik::widget {

balloon_box_t::balloon_box_t(const rect_t& r)
    : balloon(CBalloon::CreateFramed(0, 0, 0, 0, nullptr, nullptr, kBalloonFlags)) {
  rect = r;
  alpha = 1.0;
  // One behind the current revision, so the first predraw builds even when the transform equals
  // the kept default.
  built_geometry_ = geometry_revision - 1;
}

balloon_box_t& balloon_box_t::set_blur(bool on) {
  if (on == blur) return *this;
  blur = on;
  // blur_rect is worked out only in a rebuild, so switching the blur has to force one.
  ++geometry_revision;
  if (!on) blur_holder.reset();
  return *this;
}

void balloon_box_t::predraw(const draw::state_t& state) {
  const bool moved = screen.track(state);
  if (!moved && built_geometry_ == geometry_revision) return;
  built_geometry_ = geometry_revision;
  screen.place(rect);
  if (!balloon) return;
  const int32_t w = static_cast<int32_t>(screen.width);
  const int32_t h = static_cast<int32_t>(screen.height);
  balloon->anchor_x = static_cast<int32_t>(round_even(screen.x + screen.width / 2));
  balloon->anchor_y = static_cast<int32_t>(round_even(screen.y + screen.height / 2));
  balloon->box = RECT{0, 0, 0, 0};
  balloon->SetSize(w, h);
  balloon->no_tail = 1;
  if (blur) {
    const double s = SceneScale;
    // Half the width plus a scaled margin: at SceneScale 1 a width of 200 gives 112, so the blur
    // reaches 12 pixels past each side.
    const int32_t dx = static_cast<int32_t>(s * 12 + static_cast<double>(w) * 0.5);
    const int32_t dy = static_cast<int32_t>(s * 12 + static_cast<double>(h) * 0.5);
    blur_rect =
        RECT{balloon->anchor_x - dx, balloon->anchor_y - dy, balloon->anchor_x + dx, balloon->anchor_y + dy};
  }
}

void balloon_box_t::draw(const draw::state_t& state) {
  const double a = std::min(1.0, alpha * state.alpha);
  if (!(a > 0.0) || !balloon) return;
  if (blur) menu2::bokeh_t::apply(blur_holder, blur_rect, static_cast<float>(2 * a));
  balloon->frame_color = (static_cast<uint32_t>(a * 255) << 24) | 0xFFFFFFu;
  // Shown for this one call only; with the flag back on, CBalloon::DrawAll does not draw it a
  // second time.
  balloon->flags &= ~kHiddenFlag;
  balloon->Draw();
  balloon->flags |= kHiddenFlag;
}

}  // namespace plovik::widget
