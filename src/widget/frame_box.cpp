/*
 * Draws a rectangle through a toolkit frame appearance. predraw must run before draw: it updates
 * the screen placement and the look's size, and draw then uses that stored position.
 */
#include "widget/frame_box.h"

#include <algorithm>

#include "menu2/render_guards.h"

namespace plovik::widget {

frame_box_t::frame_box_t(double a, const rect_t& r)
    : look(std::make_shared<menu2::CStandardFrameAppearance>(0.0f, 0.0f)) {
  alpha = a;
  rect = r;
  if (frame_blur_switch()) look->blur_behind = true;
  built_geometry_ = geometry_revision - 1;
}

void frame_box_t::predraw(const draw::state_t& state) {
  // Called before the revision test so that tracking happens on each predraw, even when the
  // geometry has changed as well.
  const bool moved = screen.track(state);
  if (!moved && built_geometry_ == geometry_revision) return;
  built_geometry_ = geometry_revision;
  screen.place(rect);
  look->SetSize(screen.width, screen.height);
}

void frame_box_t::draw(const draw::state_t& state) {
  // Opacity is capped at 1 before it reaches the look.
  const double a = std::min(1.0, alpha * state.alpha);
  if (!(a > 0.0) || !look) return;
  look->SetOpacityFactor(static_cast<float>(a));
  menu2::draw_scope_2d_t scope(false);
  menu2::DrawAppearance(*look, menu2::SDrawContext(screen.x, screen.y, 1.0f));
}

}  // namespace plovik::widget
