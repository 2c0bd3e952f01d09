// Where a figure's panels land on screen: world points projected with the
// camera as last drawn, rounded to back-buffer pixels and taken into the
// logical 1280 x 720 screen; and the draw key of a panel kept current.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/nodes.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::Interface::screen_point {

// Projects `count` points in place into back-buffer pixels (z the depth).
void project(D3DXVECTOR3* points, size_t count);
// A depth strictly between the near and far planes.
inline bool in_view(float depth) { return depth > 0.0f && depth < 1.0f; }
// A pixel coordinate rounded half to even, held at the int32 bounds.
int32_t rounded(float value);
// A back-buffer pixel taken into the logical screen.
float logical_x(double pixel);
float logical_y(double pixel);
// The back buffer's pixels per logical pixel.
double scene_scale();
// Where the logical screen sits in the back buffer: a panel's matrix made
// for one placement is made again when the window's placement changes.
struct placement_t {
  double left = 0.0, top = 0.0, scale = 0.0;
  friend bool operator==(const placement_t&, const placement_t&) = default;
};
placement_t placement();
// Sets the node's draw key; a change makes the draw containers sort again.
void set_draw_key(draw::node_t& node, draw::priority_id priority, float depth);

}  // namespace plovik::Interface::screen_point
