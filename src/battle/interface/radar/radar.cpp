// The radar's state: its marker styles and icon cells, its display modes and
// zoom, being taken over, and its clocks.
#include "battle/interface/radar/radar.h"

#include <algorithm>
#include <cmath>

#include "battle/interface/screen/implement.h"
#include "core/graphic/file_texture.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/radar_map.h"
#include "stratum/grid/stratum.h"

namespace plovik::Interface {

namespace radar_state_parts {

// The mip levels the picture is loaded with while mip maps are on (the
// radar samples level 0 only: its mip filter is off).
constexpr uint32_t kMipLevels = 4;
// The whole floor fits this many pixels at this share, at most so many
// pixels a cell.
constexpr double kWholeFloorPixels = 720.0;
constexpr double kWholeFloorShare = 0.75;
constexpr double kLargestWholeFloorZoom = 8.0;

constexpr int32_t kNoLimit = 2147483647;

// By marker kind.
constexpr std::array<radar_t::style_t, radar_t::kKinds> kStyles = {{
    {0x00000000u, 0.0f, 0, -1, false},
    {0xFF00FF00u, 1.25f, 4, 1, false},
    {0xFFFFC000u, 0.75f, 0, 2, false},
    {0xFF00FF00u, 0.75f, 0, 2, false},
    {0xFF00FF00u, 0.75f, 0, 3, false},
    {0x60FF8000u, 0.75f, 0, 1, false},
    {0xFFFF8000u, 0.75f, 0, 1, false},
    {0xFFFF0000u, 0.75f, 0, 1, false},
    {0xFFFF0000u, 0.75f, kNoLimit, 1, false},
    {0xFFFF0000u, 0.75f, 0, 1, false},
    {0xFFFF0000u, 2.0f, 0, 1, false},
    {0xFFFF0000u, 3.0f, 0, 1, false},
    {0xFFFFFFFFu, 0.75f, 0, 1, false},
    {0xFFFFFFFFu, 1.25f, 4, 1, true},
}};

// The picture is 64 x 64 pixels holding four 32 x 32 icons.
constexpr float texel(int pixel) { return static_cast<float>(pixel) / 64.0f; }
constexpr std::array<radar_t::icon_t, 4> kIcons = {{
    {texel(0), texel(32), texel(0), texel(32)},
    {texel(32), texel(64), texel(0), texel(32)},
    {texel(0), texel(32), texel(32), texel(64)},
    {texel(32), texel(64), texel(32), texel(64)},
}};

}  // namespace radar_state_parts

const std::array<radar_t::style_t, radar_t::kKinds>& radar_t::styles() { return radar_state_parts::kStyles; }
const std::array<radar_t::icon_t, 4>& radar_t::icons() { return radar_state_parts::kIcons; }

radar_t::radar_t(implement_t* screen)
    : screen(screen), texture(graphic::make_file_texture(kPicture, radar_state_parts::kMipLevels)) {
  draw::node_t::priority = kPriority;
  draw::node_t::depth = 1.0f;
  if (screen && screen->floor) map = stratum::floor_radar_map(*screen->floor);
}

radar_t::~radar_t() = default;

int32_t radar_t::mode() const { return map ? display_mode : 1; }

float radar_t::whole_floor_zoom(uint32_t width, uint32_t height) {
  using namespace radar_state_parts;
  const uint32_t longest = std::max(width, height);
  if (longest == 0) return static_cast<float>(kLargestWholeFloorZoom);
  const double fit = kWholeFloorPixels / static_cast<double>(longest) * kWholeFloorShare;
  return static_cast<float>(std::round(std::min(fit, kLargestWholeFloorZoom)));
}

void radar_t::set_mode(int32_t new_mode) {
  if (new_mode == 0) new_mode = 2;
  if (new_mode == display_mode) return;
  const int32_t previous = display_mode;
  display_mode = new_mode;
  if (new_mode == 2) {
    zoom = default_zoom;
  } else if (new_mode == 3) {
    const stratum::grid_size_t& floor = stratum::grid_size();
    zoom = whole_floor_zoom(floor.width, floor.height);
  }
  // While hidden the map was not kept up to date on screen.
  if (previous == 1 && map) map->redraw();
}

std::shared_ptr<radar_t> radar_t::take() {
  frozen = true;
  return shared_from_this();
}

void radar_t::advance(const inputter::state_t& state) {
  if (frozen || !state.running) return;
  ping_clock += state.step;
  for (ping_t& ping : pings) ping.age += state.step;
  blink_clock += state.step;
}

}  // namespace plovik::Interface
