// Placing a figure for the frame: its alpha and output colour from the
// combined factors, its size and world point, its depth key, the glow record,
// the pull toward the camera and the holder's and shadow's pose.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/graphic/projection.h"
#include "core/layer3d/layer3d.h"
#include "core/view/camera_snapshot.h"
#include "puppet/body/implement.h"
#include "puppet/body/units.h"

namespace plovik::puppet {

namespace {

// Moves the placement toward the eye by `d` and scales its size alike, so the
// figure looks the same but sorts and clips nearer to the camera.
void pull_placement(D3DXVECTOR3& place, float& width, float& height, float d) {
  if (!(d > 0.0f)) return;
  float ratio = 1.0f;
  if (!graphic::project_to_screen(place, ratio, d)) return;
  width *= ratio;
  height *= ratio;
}

uint32_t shaded_channel(uint32_t colour, int shift, float brightness) {
  const uint32_t channel = (colour >> shift) & 0xFFu;
  if (brightness >= 1.0f) return channel << shift;
  if (brightness > 0.0f)
    return static_cast<uint32_t>(rounded_byte(channel * static_cast<double>(brightness))) << shift;
  return 0;
}

}  // namespace

void implement_t::pose(const render::pass_t* view) {
  evaluate_factors();
  const bool was_visible = visible;
  visible = fade > 0.0f;
  if (!was_visible && !visible) {
    alpha = 0;
    return;
  }
  const int32_t old_alpha = alpha;
  alpha = static_cast<int32_t>(colour >> 24);
  // A hidden figure (a NaN fade among them) has no alpha at all.
  if (!visible)
    alpha = 0;
  else if (fade < 1.0f)
    alpha = rounded_byte(alpha * static_cast<double>(fade));
  if (old_alpha == 0 && alpha == 0) return;

  const D3DCOLOR output = (static_cast<uint32_t>(alpha) << 24) | shaded_channel(colour, 16, brightness) |
                          shaded_channel(colour, 8, brightness) | shaded_channel(colour, 0, brightness);

  width = base_scale * scale_x;
  height = base_scale * scale_y;
  world = D3DXVECTOR3(position.x + anchor.x * width, position.y + anchor.y * height,
                      position.z + anchor.z * width);

  const graphic::device_snapshot_t& camera = view ? view->snapshot : graphic::camera_snapshot.device;
  D3DXVECTOR3 projected;
  D3DXVec3Project(&projected, &world, &camera.viewport, &camera.projection, &camera.view, &camera.world);
  const float key = depth_key(projected.z);
  if (key != render::node_t::priority) {
    render::node_t::priority = key;
    render::touch_order();
  }

  if (glow_lift != 0.0f) {
    if (!glow) glow = std::make_unique<glow_t>();
    glow->y_offset = anchor.y * height;
    glow->width = width;
    glow->height = height;
    glow->world = world;
  } else {
    glow.reset();
  }

  D3DXVECTOR3 place = world;
  float size[2] = {width, height};
  pull_placement(place, size[0], size[1], std::max(depth_bias * height - anchor.y * height, 0.0f));
  if (holder) holder->pose(view, place, size, lean, output);
  if (shadow) {
    shadow->position = world;
    shadow->width = width;
  }
}

void implement_t::prerender(const graphic::device_snapshot_t& snapshot) {
  frame_view_.snapshot = snapshot;
  frame_view_.pass = 0;
  frame_view_.frame = layer ? layer->frame : 0;
  frame_view_.fog = layer ? layer->fog : false;
  pose(&frame_view_);
  if (!shadow) return;
  shadow->set_alpha(alpha);
  if (alpha > 0) shadow->update(shadow->position, shadow->width);
}

bool implement_t::override_placement(D3DXVECTOR3& place, float& w, float& h) const {
  if (!glow) return false;
  place = glow->world;
  w = glow->width;
  h = glow->height;
  pull_placement(place, w, h, std::max((glow_lift + depth_bias) * glow->height - glow->y_offset, 0.0f));
  return true;
}

}  // namespace plovik::puppet
