// A rectangle in a start colour with a band along one edge that blends to an
// end colour at that edge.
#pragma once

#include <cstdint>

#include "core/nodes.h"
#include "widget/draw_helpers.h"
#include "widget/properties.h"

namespace plovik::widget {

class gradation_box_t final : public draw::node_t,
                              public writable_rect_t<gradation_box_t>,
                              public writable_dir_t<gradation_box_t> {
 public:
  // A NaN band width blends across the whole rectangle.
  gradation_box_t(const rect_t& rect, directional_t dir, uint32_t start_color, uint32_t end_color,
                  double alpha, float band_width);

  void predraw(const draw::state_t& state) override;
  void draw(const draw::state_t& state) override;

  // The direction is read by the geometry refresh.
  uint32_t& dir_revision() { return geometry_revision; }

  const uint32_t start_color;
  const uint32_t end_color;
  const double alpha;
  const float band_width;
  D3DXVECTOR3 corners[6]{};
  color_vertex_t vertices[6]{};

 private:
  uint32_t built_geometry_;
};

}  // namespace plovik::widget
