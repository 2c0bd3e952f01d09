// The camera following the focus figure, and the scope figure the spotlight
// frames: the goal snaps to a figure it already sits on, closes in on one it
// does not (slower near the end), leads a watched figure's movement and
// keeps still while a camera hold lives.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen_math.h"
#include "core/layer3d/layer3d.h"
#include "core/view/camera_snapshot.h"
#include "core/view/view.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::Interface {

namespace {

// Closer than this the camera counts as on the figure.
constexpr float kOnTarget = 0.001f;
// Within this distance the camera slows down, to no less than a quarter.
constexpr float kSlowDistance = 5.0f;
constexpr float kSlowestShare = 0.25f;
// How far ahead of a watched moving figure the camera looks.
constexpr float kLead = 2.5f;
constexpr float kHalfPi = 1.5707964f;

core::has_3d_t::view_t* layer_view(const implement_t& body) {
  return body.layer3d ? body.layer3d->view.get() : nullptr;
}

// Drops the expired entries at the end; true while a live one is left.
bool live_entry_left(std::vector<std::weak_ptr<void>>& list) {
  while (!list.empty() && list.back().expired()) list.pop_back();
  return !list.empty();
}

float gap_between(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return D3DXVec3Length(&d);
}

int32_t mode_for(const D3DXVECTOR3& figure, const D3DXVECTOR3& goal) {
  return gap_between(figure, goal) < kOnTarget ? 1 : -1;
}

// Moves the goal toward `point`: a jump once there, the default rates from
// afar, a gentler share of them close by.
void approach(core::has_3d_t::view_t& view, const D3DXVECTOR3& point) {
  const D3DXVECTOR3 goal = view.goal();
  if (point == goal) return;
  const float w = gap_between(point, goal);
  if (w < kOnTarget) {
    view.set_camera(0.0f, point);
  } else if (w < kSlowDistance) {
    const float share = std::max(std::sqrt(w / kSlowDistance), kSlowestShare);
    const auto& rates = view.default_rates.look_at;
    view.move_camera(point, D3DXVECTOR3(rates[0] * share, rates[1] * share, rates[2] * share));
  } else {
    view.move_camera_default(point);
  }
}

// (x, y) in back-buffer pixels of a world point under the camera last drawn.
D3DXVECTOR2 pixel_point(const D3DXVECTOR3& world) {
  const graphic::device_snapshot_t& camera = graphic::camera_snapshot.device;
  D3DXVECTOR3 projected;
  D3DXVec3Project(&projected, &world, &camera.viewport, &camera.projection, &camera.view, &camera.world);
  return {projected.x, projected.y};
}

}  // namespace

void implement_t::set_focus(unit_id_t unit) {
  const std::shared_ptr<actor_t> actor = find_actor(unit);
  if (!actor) {
    follow.focus.reset();
    return;
  }
  if (follow.focus.lock() != actor) {
    follow.focus = actor;
    follow.last = actor->figure_position();
    follow.offset = D3DXVECTOR3(0, 0, 0);
    follow.leading = false;
    follow.state = 0;
  }
  if (follow.state < 1) {
    const core::has_3d_t::view_t* view = layer_view(*this);
    follow.state = view ? mode_for(actor->figure_position(), view->goal()) : -1;
  }
}

bool implement_t::camera_free() {
  if (follow.focus.expired()) return false;
  return !live_entry_left(holds);
}

void implement_t::set_scope_target(unit_id_t unit) {
  if (std::shared_ptr<actor_t> actor = find_actor(unit)) follow.scope = actor;
}

D3DXVECTOR2 implement_t::scope_offset() {
  const std::shared_ptr<actor_t> target = follow.scope.lock();
  const core::has_3d_t::view_t* view = layer_view(*this);
  if (!target || !view) return {0, 0};
  const D3DXVECTOR3 position = target->figure_position();
  const D3DXVECTOR3 goal = view->goal();
  if (position == goal) return {0, 0};
  return pixel_point(position) - pixel_point(goal);
}

void implement_t::follow_focus() {
  const std::shared_ptr<actor_t> actor = follow.focus.lock();
  if (!actor) return;
  if (live_entry_left(holds)) {
    follow.state = 0;
    return;
  }
  core::has_3d_t::view_t* view = layer_view(*this);
  if (!view) return;

  const D3DXVECTOR3 q = actor->figure_position();
  if (follow.state == 0) follow.state = mode_for(q, view->goal());

  D3DXVECTOR3 point = q;
  if (!live_entry_left(actor->watches)) {
    if (follow.leading) {
      follow.offset = D3DXVECTOR3(0, 0, 0);
      follow.leading = false;
      follow.last = q;
    }
  } else {
    if (q != follow.last) {
      // (0, 0, lead) turned about the vertical axis toward the movement.
      const float yaw = std::atan2(-(q.z - follow.last.z), q.x - follow.last.x) + kHalfPi;
      follow.offset = D3DXVECTOR3(kLead * sin_f(yaw), 0, kLead * cos_f(yaw));
      follow.last = q;
      follow.leading = true;
    }
    if (follow.leading) point = q + follow.offset;
  }

  if (follow.state < 1)
    approach(*view, point);
  else
    view->set_camera(0.0f, q);
}

}  // namespace plovik::Interface
