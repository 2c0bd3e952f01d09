// The running floor's camera and screen as road tests read them: which screen
// the floor uses, where the camera looks and whether it has come to rest on
// the player's cell, and a camera move with a light left running.
#pragma once

#include <cmath>
#include <limits>
#include <memory>

#include "battle/battle_screen.h"
#include "battle/interface/screen/screen.h"
#include "battle/mode/battle_mode.h"
#include "core/driver/driver.h"
#include "core/layer3d/layer3d.h"
#include "platform/d3d9/d3d9types.h"
#include "stratum/grid/coordinates.h"

namespace sample_road {

// The floor shows through the battle screen, installed while it lives.
inline bool floor_uses_screen(plovik::battle::system_t::implement_t& floor) {
  using plovik::Interface::screen_t;
  auto* screen = dynamic_cast<screen_t*>(floor.screen.get());
  return screen && &plovik::Interface::interface() == screen;
}

// Where the camera is against where it rests behind the player: its look-at
// point's ground distance from the player's cell, and how far its yaw and
// distance are from the field's; the yaw it is heading for.
struct camera_rest_t {
  float apart = std::numeric_limits<float>::quiet_NaN();
  float yaw_left = std::numeric_limits<float>::quiet_NaN();
  float distance_left = std::numeric_limits<float>::quiet_NaN();
  float yaw_target = std::numeric_limits<float>::quiet_NaN();

  bool at_rest() const { return apart < 0.05f && std::abs(yaw_left) < 0.01f && std::abs(distance_left) < 0.05f; }
};

inline camera_rest_t camera_rest(plovik::battle::system_t::implement_t& floor) {
  camera_rest_t rest;
  const auto hero = floor.player();
  if (!hero || !floor.layer || !floor.layer->view) return rest;
  const auto& view = *floor.layer->view;
  const D3DXVECTOR3 at = plovik::stratum::world_of_point({*hero->x, *hero->z}, 0.0f);
  const auto& camera = view.current.camera;
  rest.apart = std::hypot(camera.x - at.x, camera.z - at.z);
  rest.yaw_left = camera.yaw - view.defaults.view[0];
  rest.distance_left = camera.distance - view.defaults.view[2];
  rest.yaw_target = view.target_camera->yaw - view.defaults.view[0];
  return rest;
}

// How many of the scene's own lights are on.
inline int scene_lights_on(plovik::battle::system_t::implement_t& floor) {
  if (!floor.layer || !floor.layer->view) return 0;
  int on = 0;
  for (const auto& slot : floor.layer->view->lights) on += slot.enabled != 0;
  return on;
}

// Left running on the screen when the floor is released: a slow look far
// away, a long wait on the first queue after it and a light kept while
// `owner` lives. Answers the first queue, to watch it go.
inline std::weak_ptr<plovik::driver::container_t> leave_camera_move(plovik::battle::system_t::implement_t& floor,
                                                                    const std::shared_ptr<void>& owner) {
  plovik::Interface::interface_t& screen = *floor.screen;
  const auto queue = screen.driver_a();
  auto node = plovik::driver::push(queue, screen.look_at({200.0f, 0.0f, 200.0f}, 600.0f));
  node = plovik::driver::push(node, screen.wait_time(30.0));
  plovik::driver::push(node, screen.callback([] {}));
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Position = {0.0f, 10.0f, 0.0f};
  light.Range = 100.0f;
  light.Attenuation1 = 1.0f;
  plovik::driver::push(queue, screen.light(owner, light, 0.5, 0.5));
  return queue;
}

}  // namespace sample_road
