// The screen's camera moves, shakes and scene lights.
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"

namespace plovik::Interface {

auto screen_t::look_at(world_point_t, float) -> command_t { return {}; }
auto screen_t::look_at_cell(cell_t, float, float) -> command_t { return {}; }
auto screen_t::look_at_area(area_t, float, float) -> command_t { return {}; }
auto screen_t::look_at_area(area_t, float) -> command_t { return {}; }
auto screen_t::look_at_point(float, float, float) -> command_t { return {}; }
auto screen_t::camera_view(float, float, float, float) -> command_t { return {}; }
auto screen_t::camera_lens(float, float, float) -> command_t { return {}; }
auto screen_t::shake(float, double) -> command_t { return {}; }
auto screen_t::light(std::shared_ptr<void>, const D3DLIGHT9&, double, double) -> command_t { return {}; }

void implement_t::light(const std::shared_ptr<void>&, const D3DLIGHT9&, double, double) {}

}  // namespace plovik::Interface
