// Projection of overlay points with the frame the 3-D layer published, the
// scene-rectangle test of what is on screen, and the look both drawers of an
// overlay share (priorities and alphas).
#pragma once

#include <climits>
#include <cstdint>
#include <span>
#include <vector>

#include "core/layer3d/published_frame.h"
#include "core/nodes.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::stratum::overlay {

// The first drawer shows a mark where walls do not hide it (depth test on);
// the second shows it faintly through walls (depth test off). Sight lines
// take layer 1, every other overlay layer 0.
inline constexpr draw::priority_id kFirstPriority = INT_MIN + 3;
inline constexpr draw::priority_id kSecondPriority = 4;
inline constexpr uint32_t kFirstAlpha = 191;  // out of 255
inline constexpr uint32_t kSecondAlpha = 64;

struct drawer_look_t {
  draw::priority_id priority;
  bool depth_test;
  D3DCOLOR color;
};
// The look of drawer 0 (first) or 1 (second) of an overlay of `color` on `layer`.
drawer_look_t drawer_look(int drawer, D3DCOLOR color, int32_t layer);

// The colour with its alpha multiplied by numerator / 255 (integer).
inline D3DCOLOR scale_alpha(D3DCOLOR color, uint32_t numerator) {
  return (color & 0x00FFFFFFu) | (((color >> 24) * numerator / 255u) << 24);
}

// Screen x, y and depth of each point; a point behind the eye or unset
// projects to NaN, which no scene test passes.
void project_points(std::span<const D3DXVECTOR3> points, const core::layer3d::published_frame_t& frame,
                    std::vector<D3DXVECTOR3>& out);
// Inside the scene rectangle [left, right) x [top, bottom).
bool on_scene(const D3DXVECTOR3& screen);
// Whether any of the projected points of a strip or quad is on the scene.
bool any_on_scene(std::span<const D3DXVECTOR3> screen);

}  // namespace plovik::stratum::overlay
