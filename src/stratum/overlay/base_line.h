// Line overlays: strips of world points (two-point segments or closed
// five-point squares) drawn as screen-wide lines by the D3DX line drawer,
// projected at most once per frame, each visible strip drawn by two draw
// nodes in one batched draw apiece.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers.h"
#include "platform/d3dx9/d3dx9line.h"
#include "stratum/grid/implement.h"
#include "stratum/overlay/projection.h"

namespace plovik::stratum {

template <>
class implement_t::base_line_t<0> {
 public:
  class drawer_t : public draw::node_t {
   public:
    drawer_t(base_line_t& owner, const overlay::drawer_look_t& look);
    void draw(const draw::state_t& state) override;

    base_line_t* owner;
    bool depth_test;
    D3DCOLOR color;  // alpha already scaled
  };

  using points_t = std::shared_ptr<const std::vector<D3DXVECTOR3>>;

  // `self` is the overlay's own shared reference (made before construction),
  // through which the drawers join `draws`. `width_factor` multiplies the
  // scene scale; `layer` is 1 for sight lines, 0 otherwise.
  base_line_t(const std::shared_ptr<void>& self, draw::container_t& draws, points_t points,
              uint32_t per_strip, D3DCOLOR color, float width_factor, int32_t layer);
  virtual ~base_line_t();
  base_line_t(const base_line_t&) = delete;
  base_line_t& operator=(const base_line_t&) = delete;

  // Projects every point when the 3-D layer published a new frame and
  // lists the strips with a point on the scene.
  void project();
  uint32_t strip_count() const { return static_cast<uint32_t>(points->size() / per_strip); }

  ID3DXLine* line = nullptr;
  float width_factor;
  points_t points;
  uint32_t per_strip;
  std::vector<D3DXVECTOR3> projected;
  std::vector<DWORD> visible;  // strip numbers
  int32_t frame = 0;           // of the last projection; 0 never
  D3DCOLOR color;
  drawer_t first, second;

 private:
  // The line drawer, made when a device exists; its width follows the scene scale.
  bool ready_line();
  static void on_device_reset(bool after, bool succeeded, void* context);
  bool creation_failed_ = false;
};

template <int N>
class implement_t::base_line_t : public implement_t::base_line_t<0> {
 public:
  static_assert(N == 2 || N == 5, "strips of two or five points");
  base_line_t(const std::shared_ptr<void>& self, draw::container_t& draws, points_t points, D3DCOLOR color,
              float width_factor, int32_t layer)
      : base_line_t<0>(self, draws, std::move(points), N, color, width_factor, layer) {}
};

}  // namespace plovik::stratum
