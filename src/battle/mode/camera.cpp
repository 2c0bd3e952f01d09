// The scripts' camera calls: back to the player, and framing the bosses (or a
// point near the player) with optional view offsets, field of view and a
// point light lasting until the next look at the player.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "app/app_globals.h"
#include "battle/battle_screen.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "core/driver/driver.h"
#include "core/layer3d/layer3d.h"
#include "platform/d3d9/d3d9types.h"
#include "platform/d3dx9/d3dx9math.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/grid_size.h"

namespace plovik::battle {

namespace camera_local {

// Marks a value as not given; the camera calls test for it with std::isnan or pass it on to the
// screen.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kWideAspect = 16.0 / 9.0;
// A boss framing lifts the target by this many world units per unit of dy.
constexpr float kLiftPerUnit = 5.0f;
// The boss light's rise and fall.
constexpr double kLightRise = 0.5;
constexpr double kLightFall = 0.5;
// Index of the distance among the view rates, matching its place as third argument of camera_view.
constexpr size_t kDistanceOffset = 2;

double screen_aspect() {
  return ScreenHeight == 0 ? kWideAspect
                           : static_cast<double>(ScreenWidth) / static_cast<double>(ScreenHeight);
}

// The view's own default time for a distance change, or 1.0 while there is no layer or view. It
// stands in where a script gave no duration.
double distance_duration(const system_t::implement_t& battle) {
  return battle.layer && battle.layer->view ? battle.layer->view->default_rates.view[kDistanceOffset] : 1.0;
}

float base_view_distance(const system_t::implement_t& battle) {
  if (battle.layer && battle.layer->view) return battle.layer->view->field.camera.distance;
  return SFieldEnvironment().camera.distance;
}

// Only x and z are converted from grid cells; y is passed through and must already be in world
// units.
Interface::world_point_t world_of_grid(float x, float y, float z) {
  const stratum::grid_size_t& size = stratum::grid_size();
  return {stratum::grid_to_world_axis(x, static_cast<int>(size.width), false), y,
          stratum::grid_to_world_axis(z, static_cast<int>(size.height), true)};
}

// The four corner cells of every boss with HP of at least 1, as (x, 0, y).
std::vector<D3DXVECTOR3> boss_corners(const system_t::implement_t& battle) {
  std::vector<D3DXVECTOR3> points;
  auto coordinate = [](int value) {
    return value == std::numeric_limits<int>::min() ? kNaN : static_cast<float>(value);
  };
  for (const auto& [id, unit] : battle.units) {
    // Written as a negated comparison so that an HP that is not a number also leaves the boss out.
    if (!unit || !(unit->type & unit::type_word::kBoss) || !(unit->hp() >= 1.0)) continue;
    const h_rect_t<int>& a = unit->area();
    const float x0 = coordinate(a.x0), y0 = coordinate(a.y0);
    // x1 and y1 lie one past the last cell: an area from 3 to 5 has its corners in cells 3 and 4.
    // The lowest int is tested before the subtraction, which would overflow on it.
    const float x1 = a.x1 == std::numeric_limits<int>::min() ? kNaN : static_cast<float>(a.x1 - 1);
    const float y1 = a.y1 == std::numeric_limits<int>::min() ? kNaN : static_cast<float>(a.y1 - 1);
    points.emplace_back(x0, 0.0f, y0);
    points.emplace_back(x0, 0.0f, y1);
    points.emplace_back(x1, 0.0f, y0);
    points.emplace_back(x1, 0.0f, y1);
  }
  return points;
}

}  // namespace camera_local
using namespace camera_local;

// The result tells whether there is a player, not whether the camera moved: without a screen
// nothing is queued, and without a player the camera turns to the world origin.
bool system_t::implement_t::look_player(float seconds) {
  double t = skip_held() ? 0.0 : seconds;
  const unit_ptr hero = player();
  if (!screen) return hero != nullptr;
  Interface::interface_t& shown = *screen;
  // Pending commands are cleared first, and each later command is pushed onto this node, so none
  // of them is queued ahead of the clearing.
  const auto head = driver::push(shown.driver_a(), shown.clear_pending());
  // Dropping the token ends the boss lighting.
  if (boss_light) driver::push(head, shown.callback(std::static_pointer_cast<void>(std::move(boss_light))));
  const auto rate = static_cast<float>(t);
  driver::push(head, shown.camera_lens(kNaN, kNaN, rate));
  // With no time given, the view offsets return over one and a half times the default distance
  // time, 1.5 when that is 1.0. The lens and the look get the NaN itself.
  const double offsets_rate = std::isnan(t) ? 1.5 * distance_duration(*this) : t;
  driver::push(head, shown.camera_view(0.0f, 0.0f, 0.0f, static_cast<float>(offsets_rate)));
  if (hero)
    driver::push(head, shown.look_at_area(hero->area(), kNaN, rate));
  else
    driver::push(head, shown.look_at({0.0f, 0.0f, 0.0f}, rate));
  return hero != nullptr;
}

// A non-zero boss frames all living bosses together; its value picks none of them. False comes
// back only when no bounding sphere can be made, before anything is queued, so the running camera
// and light are left alone.
bool system_t::implement_t::look_boss(int32_t boss, const std::array<float, 9>& values) {
  const float dx = values[0], dy = values[1], dz = values[2];
  const float angle1 = values[3], angle2 = values[4], distance = values[5];
  double fov = values[6];
  const float brightness = values[7];
  double duration = skip_held() ? 0.0 : values[8];

  Interface::world_point_t target;
  if (boss != 0) {
    const std::vector<D3DXVECTOR3> points = boss_corners(*this);
    D3DXVECTOR3 centre;
    float radius = 0.0f;
    if (points.empty() || FAILED(D3DXComputeBoundingSphere(points.data(), static_cast<DWORD>(points.size()),
                                                           sizeof(D3DXVECTOR3), &centre, &radius)))
      return false;
    // In a boss framing dx and dz are offsets in grid cells, added before the conversion: a centre
    // of 10 with dx 2 aims at cell 12.
    const float x = std::isnan(dx) ? centre.x : centre.x + dx;
    const float z = std::isnan(dz) ? centre.z : centre.z + dz;
    // The corners all have y = 0, so the height comes from dy alone: dy 2 lifts the target by 10
    // world units.
    target = world_of_grid(x, std::isnan(dy) ? 0.0f : kLiftPerUnit * dy, z);
  } else {
    // The cached player only: the unit map is not searched.
    if (const unit_ptr hero = player_ref.lock()) {
      const stratum::float_point_t c = stratum::center_of(hero->area());
      target = world_of_grid(c.x, 0.0f, c.y);
    }
    // Here a given value replaces the coordinate and is in world units; it is not added to the
    // player's position.
    if (!std::isnan(dx)) target.x = dx;
    if (!std::isnan(dy)) target.y = dy;
    if (!std::isnan(dz)) target.z = dz;
  }
  if (!screen) return true;

  Interface::interface_t& shown = *screen;
  const auto head = driver::push(shown.driver_a(), shown.clear_pending());
  driver::push(head, shown.look_at(target, static_cast<float>(duration)));
  // One given value is enough to queue the change; the others go along as NaN.
  if (!std::isnan(angle1) || !std::isnan(angle2) || !std::isnan(distance))
    driver::push(head, shown.camera_view(angle1, angle2, distance, static_cast<float>(duration)));
  if (!std::isnan(fov)) {
    const double aspect = screen_aspect();
    // On screens narrower than 16:9 the field of view grows when a distance is given too. At 4:3
    // the factor is sqrt(1.333), about 1.155, so 40 becomes about 46.2.
    if (!std::isnan(distance) && aspect < kWideAspect) fov *= std::sqrt(kWideAspect / aspect);
    // Replaced only now, after the look and the view were queued with the NaN; just the lens gets
    // this longer time.
    if (std::isnan(duration)) duration = 2.0 * distance_duration(*this);
    driver::push(head, shown.camera_lens(static_cast<float>(fov), kNaN, static_cast<float>(duration)));
  }
  if (!std::isnan(brightness)) {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {brightness, brightness, brightness, 1.0f};
    const float r = std::isnan(distance) ? base_view_distance(*this) : distance;
    // The range is the squared distance, 900 for a distance of 30, capped at the largest range
    // Direct3D 9 allows.
    light.Range = std::min(r * r, std::sqrt(FLT_MAX));
    // The other two attenuation factors stay zero, so the light falls off as brightness over
    // distance: 30 at a distance of 30 gives 1.
    light.Attenuation1 = 1.0f;
    // Repeated framings share one token, so they address the same light until look_player gives
    // the token up.
    if (!boss_light) boss_light = std::make_shared<int>(0);
    driver::push(head, shown.light(boss_light, light, kLightRise, kLightFall));
  }
  return true;
}

}  // namespace plovik::battle
