// Box overlays: filled translucent quads on cells, projected at most once per
// frame into pre-transformed vertices and drawn by two drawers as one indexed
// triangle list each; each drawer also pulses its alpha as an advancer.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/containers.h"
#include "stratum/grid/implement.h"
#include "stratum/overlay/projection.h"

namespace plovik::stratum {

class implement_t::base_box_n {
 public:
  struct vertex_t {
    float x, y, z, rhw;  // screen position, rhw always 1
    D3DCOLOR color;
  };
  static constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

  class drawer_t : public draw::node_t, public advancer::node_t {
   public:
    drawer_t(base_box_n& owner, const overlay::drawer_look_t& look);
    void draw(const draw::state_t& state) override;
    // While the step advances: the phase grows by 2 x elapsed seconds and
    // the factor becomes |cos(phase)|.
    void advance(const inputter::state_t& state) override;
    // The colour with its alpha times the factor, clamped to 0..255.
    D3DCOLOR pulsed_color() const;

    base_box_n* owner;
    bool depth_test;
    D3DCOLOR color;  // alpha already scaled
    double phase = 0;
    double factor = 1;
  };

  // `self` is the overlay's own shared reference; the drawers join `draws`
  // and `advancers` through it.
  base_box_n(const std::shared_ptr<void>& self, draw::container_t& draws, advancer::container_t& advancers,
             D3DCOLOR color);
  virtual ~base_box_n() = default;
  base_box_n(const base_box_n&) = delete;
  base_box_n& operator=(const base_box_n&) = delete;

  // On a newly published frame, rebuilds the vertex and index lists.
  virtual void project() = 0;

  std::vector<vertex_t> vertices;
  std::vector<uint16_t> indices;
  int32_t frame = 0;  // of the last projection; 0 never
  drawer_t first, second;
};

class implement_t::base_box_t : public implement_t::base_box_n {
 public:
  // `quads`: four world points each; an empty list becomes one unset quad.
  base_box_t(const std::shared_ptr<void>& self, draw::container_t& draws, advancer::container_t& advancers,
             std::vector<D3DXVECTOR3> quads, D3DCOLOR color);
  void project() override;

  std::vector<D3DXVECTOR3> quads;
  std::vector<D3DXVECTOR3> projected;
};

class implement_t::raw_grid_box_t : public implement_t::base_box_t {
 public:
  raw_grid_box_t(const std::shared_ptr<raw_grid_box_t>& self, draw::container_t& draws,
                 advancer::container_t& advancers, std::span<const grid_point_t> cells);
};

}  // namespace plovik::stratum
