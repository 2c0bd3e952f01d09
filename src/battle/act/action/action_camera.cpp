// The action's camera: the move before the user acts, and the follow of the
// strike. Each move first clears what the camera still had pending.
#include <cmath>
#include <optional>
#include <vector>

#include "battle/act/action/action_steps.h"
#include "battle/act/context/context.h"
#include "battle/act/support/centres.h"
#include "battle/act/support/look_at.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::battle::act {
namespace {

constexpr double kCameraTime = 0.3;
constexpr double kFollowLead = 0.2;

float_point_t centre_of(const area4_t& area) {
  centre_cache_t cache;
  // Returned by value, so the centre outlives the local cache.
  return *cache.of(area);
}

// Half the height of the unit's figure: where the camera looks at it.
float mid_height(Interface::interface_t& screen, unit_id unit) {
  return screen.actor_extent(unit).second * 0.5f;
}

// The area's centre is a flat point: its y becomes the world's z, and the height takes the world's
// y. look_at_units undoes this swap.
D3DXVECTOR3 point_of(const area4_t& area, float height) {
  const float_point_t c = centre_of(area);
  return D3DXVECTOR3(c.x, height, c.y);
}

// The centre of the sphere around the points; none when the points give
// none (no points, or a point off the grid).
std::optional<D3DXVECTOR3> sphere_centre(const std::vector<D3DXVECTOR3>& points) {
  D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
  float radius = 0.0f;
  // The empty test comes first, so D3DX is not called without points. The call can succeed and
  // still give a NaN or infinite centre, which is turned down here so that the caller falls back
  // to an area.
  if (points.empty() ||
      FAILED(D3DXComputeBoundingSphere(points.data(), static_cast<DWORD>(points.size()), sizeof(D3DXVECTOR3),
                                       &centre, &radius)) ||
      !std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z))
    return std::nullopt;
  return centre;
}

// The camera on the sphere's centre, else on the area's centre.
node_ptr look_at_units(Interface::interface_t& screen, const std::vector<D3DXVECTOR3>& points,
                       const area4_t& area, float height) {
  if (const std::optional<D3DXVECTOR3> centre = sphere_centre(points))
    return look_at_point(screen, float_point_t{centre->x, centre->z}, centre->y);
  return look_at_area(screen, area, height);
}

// Leaves a mark in the context, so that a later aim_camera which reaches the camera_pending case
// flushes this move.
void remember(build_t& build) {
  build.context.camera_pending = 1;
  build.context.camera_area = build.facing;
}

// The camera on the whole action: all its units framed, or the user.
void frame_action(build_t& build, const node_ptr& cleared) {
  Interface::interface_t& screen = build.screen;
  const action_t& action = build.action;
  const user_t& user = action.user;
  std::vector<D3DXVECTOR3> points;
  // Without the framing bit, or with bit 0x04 of the camera byte set, the points stay empty and
  // look_at_units falls back to the user's own area.
  if ((build.row(kFrameByte) & 0x20) && !(build.row(kCameraByte) & 0x04)) {
    points.reserve(action.subjects.size() + 1);
    points.push_back(point_of(user.area_before, mid_height(screen, user.unit_id)));
    for (const subject_t& subject : action.subjects)
      points.push_back(point_of(subject.area_before, mid_height(screen, subject.unit_id)));
  }
  driver::push(cleared, look_at_units(screen, points, user.area_before, mid_height(screen, user.unit_id)));
}

}  // namespace

// The cases are tried in order and the first match wins. A camera byte of 0x06 takes case 2 here
// through bit 0x02; its bit 0x04 keeps frame_action on the user and later makes follow_camera move
// to the strike.
void aim_camera(build_t& build) {
  Interface::interface_t& screen = build.screen;
  context_t& context = build.context;
  const action_t& action = build.action;
  // A lambda, because each call pushes a node: only a case that really touches the camera may add
  // one.
  const auto clear = [&] { return driver::push(build.b2(), screen.clear_pending()); };

  if (action.user.ally_flags & 0x01) {
    driver::push(clear(), look_at_area(screen, action.user.area_before, 0.0f));
    context.camera_pending = 0;
  } else if (build.row(kCameraByte) & 0x02) {
    build.camera_case = 2;
    // Returns before the rebase and remember, so the timeline and camera_pending stay as they
    // were. camera_case is already 2, which still holds back the plain clear in follow_camera.
    if (!action.camera_allowed) {
      const node_ptr cleared = clear();
      driver::push(cleared, screen.wait_time(0.0));
      driver::push(cleared, screen.clear_pending());
      return;
    }
    // Framing comes before the rebase because clear() hangs its node on the base present at the
    // time of the call.
    frame_action(build, clear());
    build.timeline->rebase(kCameraTime);
    remember(build);
  } else if (context.camera_pending) {
    context.flush_camera(clear());
    build.timeline->rebase(kCameraTime);
  } else if ((build.row(kMarkedCameraByte) & 0x04) && (build.user_byte(71) & 0x10)) {
    // Set before the search, so it stays 4 even when no subject has the ally bit and the camera
    // does not move. Otherwise only the first such subject is looked at.
    build.camera_case = 4;
    for (const subject_t& subject : action.subjects)
      if (subject.ally_flags & 0x01) {
        driver::push(clear(), look_at_area(screen, subject.area_before, 0.0f));
        remember(build);
        break;
      }
  } else if (build.row(kReleaseByte) & 0x04) {
    clear();
    context.camera_pending = 0;
  }
}

void follow_camera(build_t& build) {
  Interface::interface_t& screen = build.screen;
  const action_t& action = build.action;
  if (!(build.row(kCameraByte) & 0x04)) {
    // Cases 2 and 4 keep the camera where the opening left it; the others have it cleared here.
    if ((build.row(kFrameByte) & 0x08) && build.camera_case != 2 && build.camera_case != 4) {
      driver::push(build.b2(), screen.clear_pending());
      remember(build);
    }
    return;
  }
  // The follow starts 0.2 ahead of the reaction: react 0.5 gives 0.3, while react 0.1 would give
  // -0.1 and is held at 0.
  const double t = std::fmax(build.times.react - kFollowLead, 0.0);
  const node_ptr cleared = driver::push(build.b_at(t), screen.clear_pending());
  if (!action.camera_allowed) {
    driver::push(cleared, screen.wait_time(0.0));
  } else {
    std::vector<D3DXVECTOR3> points;
    if (build.row(kFrameByte) & 0x20) {
      points.reserve(action.subjects.size() + 1);
      // The strike's origin is taken at ground level and the subjects where they stand after the
      // action, unlike the opening, which uses the areas before it. With no points the camera
      // looks at the origin area.
      points.push_back(point_of(action.origin_area, 0.0f));
      for (const subject_t& subject : action.subjects)
        points.push_back(point_of(subject.area_after, mid_height(screen, subject.unit_id)));
    }
    driver::push(cleared, look_at_units(screen, points, action.origin_area, 0.0f));
  }
  // Reached with the camera disallowed too, so the pending mark is set even when only the clear
  // and the zero wait were pushed.
  remember(build);
}

}  // namespace plovik::battle::act
