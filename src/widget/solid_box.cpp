/*
 * Rebuilds the corners from rect only when geometry_revision differs from the value last built,
 * then scales the colour's alpha and draws two triangles.
 */
#include "widget/solid_box.h"

namespace plovik::widget {

solid_box_t::solid_box_t(const rect_t& r, uint32_t c, double a) {
  rect = r;
  color = c;
  alpha = a;
  // One off the current revision, so the first predraw sees a mismatch and fills the corners.
  built_geometry_ = geometry_revision - 1;
}

void solid_box_t::predraw(const draw::state_t& /*state*/) {
  if (built_geometry_ == geometry_revision) return;
  built_geometry_ = geometry_revision;
  corners[0] = {rect.left, rect.top, 0.0f};
  corners[1] = {rect.right, rect.top, 0.0f};
  corners[2] = {rect.right, rect.bottom, 0.0f};
  corners[3] = {rect.left, rect.bottom, 0.0f};
}

void solid_box_t::draw(const draw::state_t& state) {
  const uint32_t c = scale_alpha(color, alpha * state.alpha);
  if (invisible(c)) return;
  place_corners(state, corners, 4, vertices, sizeof(color_vertex_t), state.point);
  for (color_vertex_t& v : vertices) v.color = c;
  draw_color_fan(vertices, 2);
}

}  // namespace plovik::widget
