// A rectangle filled with one colour.
#pragma once

#include <cstdint>

#include "core/nodes.h"
#include "widget/draw_helpers.h"
#include "widget/properties.h"

namespace plovik::widget {

// Call predraw before the first draw: corners starts as zeros and predraw fills it.
class solid_box_t final : public draw::node_t,
                          public writable_rect_t<solid_box_t>,
                          public writable_color_t<solid_box_t> {
 public:
  solid_box_t(const rect_t& rect, uint32_t color, double alpha);

  void predraw(const draw::state_t& state) override;
  void draw(const draw::state_t& state) override;

  D3DXVECTOR3 corners[4]{};
  color_vertex_t vertices[4]{};

 private:
  // The geometry_revision at which corners was last filled; a new rect reaches corners only after
  // that revision changes.
  uint32_t built_geometry_;
};

}  // namespace plovik::widget
