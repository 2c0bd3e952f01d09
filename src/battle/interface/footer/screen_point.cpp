/*
 * Converts world points to back-buffer pixels and those to logical coordinates, using the camera
 * snapshot and the scene rectangle and scale current at each call.
 */
#include "battle/interface/footer/screen_point.h"

#include "core/view/camera_snapshot.h"
#include "framework/graphics/d3d_application.h"
#include "plib/rounding.h"
#include "plib/saturate.h"

namespace plovik::Interface::screen_point {

void project(D3DXVECTOR3* points, size_t count) {
  const graphic::device_snapshot_t& camera = graphic::camera_snapshot.device;
  D3DXVec3ProjectArray(points, sizeof(D3DXVECTOR3), points, sizeof(D3DXVECTOR3), &camera.viewport,
                       &camera.projection, &camera.view, &camera.world, static_cast<unsigned>(count));
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int32_t rounded(float value) { return saturate_int32(round_half_even(value)); }

// A scale of zero or less counts as 1, so the divisions below never meet zero.
double scene_scale() { return SceneScale > 0.0 ? SceneScale : 1.0; }

placement_t placement() {
  return {static_cast<double>(SceneRect.left), static_cast<double>(SceneRect.top), scene_scale()};
}

// With left 100 and scale 1.5, pixel 400 becomes 200.
float logical_x(double pixel) { return static_cast<float>((pixel - SceneRect.left) / scene_scale()); }
float logical_y(double pixel) { return static_cast<float>((pixel - SceneRect.top) / scene_scale()); }

void set_draw_key(draw::node_t& node, draw::priority_id priority, float depth) {
  // An unchanged key returns early and spares the containers a new sort.
  if (node.priority == priority && node.depth == depth) return;
  node.priority = priority;
  node.depth = depth;
  draw::touch_order();
}

}  // namespace plovik::Interface::screen_point
