// The screen's camera moves, shakes and scene lights: each operation makes an
// instant command that sets the 3-D layer's targets and rates when it runs;
// the layer moves the camera by itself every frame.
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "battle/battle_screen.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "core/layer3d/layer3d.h"
#include "core/view/view.h"
#include "platform/d3dx9/d3dx9math.h"
#include "stratum/grid/coordinates.h"

namespace plovik::Interface {

namespace {

using view_t = core::has_3d_t::view_t;

// An instant command running `work` on the layer's view (nothing without one).
std::shared_ptr<driver::node_t> camera_callback(implement_t& body, std::function<void(view_t&)> work) {
  // The lambda keeps the body as a plain pointer, so the body must still exist when the command
  // runs. Layer and view are looked up at that time, not when the command is made, so either may
  // be missing at first.
  implement_t* const owner = &body;
  return make_command<callback_t>(owner, [owner, work = std::move(work)] {
    if (owner->layer3d && owner->layer3d->view) work(*owner->layer3d->view);
  });
}

// One NaN coordinate drops the whole move, so the view is not given a partly unknown target. A NaN
// rate is no error: it selects the default move.
void look_at_world(view_t& view, const D3DXVECTOR3& at, float rate) {
  if (std::isnan(at.x) || std::isnan(at.y) || std::isnan(at.z)) return;
  if (std::isnan(rate))
    view.move_camera_default(at);
  else
    view.set_camera(rate, at);
}

// INT_MIN becomes NaN and other values their float, so 7 gives 7.0f. If the NaN is still in the
// world point, look_at_world ignores the move.
float grid_coordinate(int32_t value) { return value == INT_MIN ? NAN : static_cast<float>(value); }

}  // namespace

auto screen_t::look_at(world_point_t point, float rate) -> command_t {
  return camera_callback(body(), [point, rate](view_t& view) {
    look_at_world(view, D3DXVECTOR3(point.x, point.y, point.z), rate);
  });
}

// The cell becomes floats when the command is made, but the world point is worked out only when it
// runs.
auto screen_t::look_at_cell(cell_t cell, float height, float rate) -> command_t {
  const stratum::float_point_t at{grid_coordinate(cell.x), grid_coordinate(cell.y)};
  return camera_callback(body(), [at, height, rate](view_t& view) {
    look_at_world(view, stratum::world_of_float_point(at, height), rate);
  });
}

auto screen_t::look_at_area(area_t area, float height, float rate) -> command_t {
  return camera_callback(body(), [area, height, rate](view_t& view) {
    look_at_world(view, stratum::world_of_rect(area, height), rate);
  });
}

// The NaN rate makes look_at_world take the default move.
auto screen_t::look_at_area(area_t area, float height) -> command_t {
  return look_at_area(area, height, NAN);
}

auto screen_t::look_at_point(float x, float y, float height) -> command_t {
  return camera_callback(body(), [x, y, height](view_t& view) {
    look_at_world(view, stratum::world_of_float_point({x, y}, height), NAN);
  });
}

auto screen_t::camera_view(float yaw, float pitch, float distance, float rate) -> command_t {
  implement_t* const owner = &body();
  // The sticky state belongs to the screen's body, so successive camera_view commands use the same
  // one; camera_lens has a separate one.
  return camera_callback(body(),
                         [owner, values = std::array<float, 3>{yaw, pitch, distance}, rate](view_t& view) {
                           core::update_view(view, values, rate, owner->view_sticky);
                         });
}

auto screen_t::camera_lens(float fov, float second, float rate) -> command_t {
  implement_t* const owner = &body();
  return camera_callback(body(), [owner, values = std::array<float, 2>{fov, second}, rate](view_t& view) {
    core::update_lens(view, values, rate, owner->lens_sticky);
  });
}

auto screen_t::shake(float amplitude, double seconds) -> command_t {
  return camera_callback(body(), [amplitude, seconds](view_t& view) { view.add_shake(amplitude, seconds); });
}

auto screen_t::light(std::shared_ptr<void> owner, const D3DLIGHT9& record, double rise, double fall)
    -> command_t {
  // This does not go through camera_callback, because implement_t::light checks for the layer and
  // its view itself.
  implement_t* const screen = &body();
  // The command lets go of the owner once it has run, so the light's fade
  // follows the caller's references only.
  return make_command<callback_t>(screen, [screen, owner = std::move(owner), record, rise, fall]() mutable {
    // The exchange empties the capture, which is why the lambda is mutable. A second run would
    // pass a null owner, for which implement_t::light returns at once.
    screen->light(std::exchange(owner, nullptr), record, rise, fall);
  });
}

}  // namespace plovik::Interface
