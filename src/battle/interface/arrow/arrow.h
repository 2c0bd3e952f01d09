// The aiming arrow: a flat ribbon over a parabolic arc from one world point
// to another, narrow at its start and widening into a head near its end,
// drawn in the 3-D layer's last render pass as a dark opaque shade and a
// half-transparent body (one for each culling side) framed by a soft
// outline. Its widths are laid out in back-buffer pixels under the camera of
// the moment it is made and turned back into world points, so it looks as
// drawn from that camera; nothing about it changes afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/nodes.h"
#include "platform/d3d9/d3d9types.h"
#include "platform/d3dx9/d3dx9math.h"

struct ID3DXLine;

namespace plovik::Interface {

class arrow_t : public render::node_t {
 public:
  struct vertex_t {
    float x, y, z;
    uint32_t diffuse;
  };

  // Samples along the arc (0 to kSteps, both ends included).
  static constexpr int32_t kSteps = 30;
  // The only pass the arrow draws in: the last one, over everything.
  static constexpr int32_t kPass = 7;
  // End points closer than this (world units; a cell is 5) give no arrow:
  // the arc would have no direction and its fit no solution.
  static constexpr float kShortest = 0.01f;

  // An arrow from `from` to `to` whose arc rises `height` above its chord at
  // the middle, under the camera last drawn (graphic::camera_snapshot); empty
  // when the end points (nearly) coincide, a coordinate is not a number, or
  // the camera cannot take screen points back into the world.
  static std::shared_ptr<arrow_t> make(D3DCOLOR colour, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                                       float height);
  ~arrow_t() override;

  void render(const render::pass_t& pass) override;

  // The sample where the head's base lies, 1 to kSteps - 1.
  int32_t head = 0;
  // Whether the pairs were ordered by x (an arc running mostly along z).
  bool steep = false;
  bool forward = false;
  std::vector<vertex_t> body;   // in the body colour
  std::vector<vertex_t> shade;  // the same points in the outline colour
  std::vector<uint16_t> indices;
  std::vector<D3DXVECTOR3> outline;  // closed: ends on its first point
  D3DCOLOR body_colour = 0;
  D3DCOLOR outline_colour = 0;
  ID3DXLine* line = nullptr;  // null when it could not be made

 private:
  arrow_t() = default;
  bool lay_out(D3DCOLOR colour, const D3DXVECTOR3& from, const D3DXVECTOR3& to, float height);
  void make_line();
  static void on_device_reset(bool after, bool succeeded, void* context);
};

}  // namespace plovik::Interface
