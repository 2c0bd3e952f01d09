/*
 * Builds a six-corner outline from the rectangle and draws it as a colour fan. predraw recomputes
 * the corners when the geometry revision moves, while draw applies the pass transform and both
 * colours on each call, so fading needs no rebuild.
 */
#include "widget/gradation_box.h"

#include <algorithm>
#include <cmath>

namespace plovik::widget {

namespace {

// The inner line of the band: `width` from `edge` toward `opposite`, held
// between the two (the opposite edge when the width is NaN).
float inner_line(float edge, float opposite, float width) {
  if (std::isnan(width)) return opposite;
  // From edge 10 toward 50, width 15 gives 25 and width 60 is held at 50; from edge 50 toward 10,
  // width 15 gives 35.
  const float line = opposite >= edge ? edge + width : edge - width;
  return std::max(std::min(line, std::max(edge, opposite)), std::min(edge, opposite));
}

}  // namespace

gradation_box_t::gradation_box_t(const rect_t& r, directional_t d, uint32_t start, uint32_t end, double a,
                                 float width)
    : start_color(start), end_color(end), alpha(a), band_width(width) {
  rect = r;
  dir = d;
  built_geometry_ = geometry_revision - 1;
}

void gradation_box_t::predraw(const draw::state_t& /*state*/) {
  if (built_geometry_ == geometry_revision) return;
  built_geometry_ = geometry_revision;
  const float l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  auto set = [this](D3DXVECTOR3 a, D3DXVECTOR3 b, D3DXVECTOR3 c, D3DXVECTOR3 d, D3DXVECTOR3 e,
                    D3DXVECTOR3 f) {
    corners[0] = a;
    corners[1] = b;
    corners[2] = c;
    corners[3] = d;
    corners[4] = e;
    corners[5] = f;
  };
  // In each case the first four corners bound the plain part and the last two lie on the blended
  // edge. draw colours by index, so this order must be kept.
  switch (dir) {
    case kUp: {
      const float y = inner_line(t, b, band_width);
      set({r, y, 0}, {r, b, 0}, {l, b, 0}, {l, y, 0}, {l, t, 0}, {r, t, 0});
      break;
    }
    case kRight: {
      const float x = inner_line(r, l, band_width);
      set({x, b, 0}, {l, b, 0}, {l, t, 0}, {x, t, 0}, {r, t, 0}, {r, b, 0});
      break;
    }
    case kDown: {
      const float y = inner_line(b, t, band_width);
      set({l, y, 0}, {l, t, 0}, {r, t, 0}, {r, y, 0}, {r, b, 0}, {l, b, 0});
      break;
    }
    default: {
      const float x = inner_line(l, r, band_width);
      set({x, t, 0}, {r, t, 0}, {r, b, 0}, {x, b, 0}, {l, b, 0}, {l, t, 0});
      break;
    }
  }
}

void gradation_box_t::draw(const draw::state_t& state) {
  const double factor = alpha * state.alpha;
  const uint32_t start = scale_alpha(start_color, factor);
  const uint32_t end = scale_alpha(end_color, factor);
  // One visible colour is enough to draw, since the band still shows a blend.
  if (invisible(start) && invisible(end)) return;
  place_corners(state, corners, 6, vertices, sizeof(color_vertex_t), state.point);
  for (int i = 0; i < 6; ++i) vertices[i].color = i < 4 ? start : end;
  // Six vertices form four triangles around the first, which sits on the inner line.
  draw_color_fan(vertices, 4);
}

}  // namespace plovik::widget
