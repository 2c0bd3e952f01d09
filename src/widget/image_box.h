// A picture of the image table ("btImage") drawn at a position and scale,
// and the gauge that shows the part of such a picture its value fills.
#pragma once

#include <cstdint>
#include <memory>

#include "core/graphic/file_texture.h"
#include "core/nodes.h"
#include "data/bt_image.h"
#include "widget/draw_helpers.h"
#include "widget/properties.h"

namespace plovik::widget {

namespace detail {

// The picture's source, its quad and its vertices.
class image_quad_t {
 public:
  // Loads the record and texture of `id` and works out the local quad and
  // the whole picture's texture coordinates (all 0 without a record).
  void set_source(int32_t id);
  // quad := local quad × scale + position; the corners and texture
  // coordinates of the whole picture.
  void place(const D3DXVECTOR2& position, const D3DXVECTOR2& scale);
  void draw_quad(const draw::state_t& state, uint32_t color, double alpha, bool round,
                 const D3DXVECTOR2& scale);

  data::image_entry_t record;
  std::shared_ptr<graphic::file_texture_t> texture;
  rect_t local;
  rect_t quad;
  // The whole picture: left u, top v, right u, bottom v.
  float uv[4]{};
  D3DXVECTOR3 corners[4]{};
  float corner_uv[4][2]{};
  texture_vertex_t vertices[4]{};
};

template <class W>
class image_box_base_t : public draw::node_t,
                         public image_quad_t,
                         public writable_position_t<W, D3DXVECTOR2>,
                         public writable_scale_t<W, D3DXVECTOR2>,
                         public writable_color_t<W>,
                         public writable_round_t<W> {
 public:
  image_box_base_t(int32_t id, const D3DXVECTOR2& at, double opacity, float factor) {
    this->position = at;
    this->scale = D3DXVECTOR2(factor, factor);
    this->alpha = opacity;
    built_geometry = this->geometry_revision - 1;
    set_image(id);
  }

  W& set_image(int32_t id) {
    set_source(id);
    ++this->geometry_revision;
    return static_cast<W&>(*this);
  }

  void draw(const draw::state_t& state) override {
    draw_quad(state, this->color, this->alpha, this->round, this->scale);
  }

 protected:
  uint32_t built_geometry;
};

}  // namespace detail

class image_box_t final : public detail::image_box_base_t<image_box_t> {
 public:
  image_box_t(int32_t id, const D3DXVECTOR2& position, double alpha, float scale);
  void predraw(const draw::state_t& state) override;
};

class image_gauge_t final : public detail::image_box_base_t<image_gauge_t>,
                            public writable_value_t<image_gauge_t>,
                            public writable_range_t<image_gauge_t>,
                            public writable_dir_t<image_gauge_t> {
 public:
  image_gauge_t(int32_t id, directional_t dir, const D3DXVECTOR2& position, float scale, double alpha);
  void predraw(const draw::state_t& state) override;

  // The direction is read by the cut.
  uint32_t& dir_revision() { return content_revision; }
  // The part of the picture shown: (value - minimum) / (maximum - minimum),
  // 1 for an empty range.
  double fill() const;

 private:
  uint32_t cut_content_;
};

}  // namespace plovik::widget
