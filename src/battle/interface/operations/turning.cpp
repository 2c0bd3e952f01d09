// Turning a unit's figure to one of the eight directions, leaning it a degree
// by the quarter of the screen it shows in.
#include <cmath>
#include <cstdint>

#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/screen.h"
#include "core/view/camera_snapshot.h"
#include "data/records.h"
#include "framework/graphics/d3d_application.h"
#include "platform/d3dx9/d3dx9math.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"

namespace plovik::Interface {

namespace {

constexpr float kOneDegree = 0.017453292f;

// The back buffer's size in pixels; the camera's viewport stands in before a
// device exists.
D3DXVECTOR2 back_buffer_size() {
  if (g_D3DApp)
    return {static_cast<float>(g_D3DApp->presentation.BackBufferWidth),
            static_cast<float>(g_D3DApp->presentation.BackBufferHeight)};
  const D3DVIEWPORT9& viewport = graphic::camera_snapshot.device.viewport;
  return {static_cast<float>(viewport.Width), static_cast<float>(viewport.Height)};
}

// +1 degree for a figure shown in the top-right or bottom-left quarter of the
// screen, -1 degree in the other two, so that figures lean away from the
// screen's centre line alike on either side.
float quarter_lean(const D3DXVECTOR3& world) {
  const graphic::device_snapshot_t& camera = graphic::camera_snapshot.device;
  D3DXVECTOR3 shown;
  D3DXVec3Project(&shown, &world, &camera.viewport, &camera.projection, &camera.view, &camera.world);
  const D3DXVECTOR2 size = back_buffer_size();
  const bool right = shown.x >= size.x / 2;
  const bool top = shown.y < size.y / 2;
  return right == top ? kOneDegree : -kOneDegree;
}

// A figure with a random facing keeps it, and a hugging one is posed by its
// hug: only the values read back from it change.
bool keeps_its_pose(const actor_t& actor) {
  const data::actor_record_t record = actor.record();
  return (record && record.has_flag(data::actor_flag::kRandomFacing)) || actor.is_held_by_hug();
}

void turn(actor_t& actor, int32_t direction, bool tilt, bool snap) {
  puppet::implement_t* body = actor.puppet ? actor.puppet->body : nullptr;
  puppet::holder_t* holder = body && !keeps_its_pose(actor) ? body->holder.get() : nullptr;
  if (tilt) {
    actor.yaw_offset = quarter_lean(actor.figure_position());
    if (holder) {
      holder->yaw_offset = actor.yaw_offset;
      if (snap) holder->snap();
    }
  }
  const float angle = facing_of_direction(direction);
  if (std::isnan(angle)) return;
  actor.facing_read_back = angle;
  if (holder) {
    holder->facing = actor.facing + angle;
    // Shown at once rather than turned to over the next frames.
    if (snap) holder->snap();
  }
}

}  // namespace

auto screen_t::turn_actor(unit_id_t id, int32_t direction, bool tilt, bool snap) -> command_t {
  return make_command<actor_callback_t>(
      body_ptr_, id, [direction, tilt, snap](actor_t& actor) { turn(actor, direction, tilt, snap); });
}

}  // namespace plovik::Interface
