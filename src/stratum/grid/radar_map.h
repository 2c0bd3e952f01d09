// The floor's radar map as the battle screen's radar sees it: the floor's
// auto-map picture drawn at a zoom in the scene's bottom-right corner or its
// middle, where it was last placed, and a repaint from the cells. A face, so
// that the radar can be tried over a map of the test's own.
#pragma once

#include <memory>

namespace plovik::stratum {

class stratum_t;

// Where the map was last drawn: its top-left corner and the size of one cell,
// in back-buffer pixels.
struct radar_placement_t {
  float x = 0;
  float y = 0;
  float cell = 0;
};

class radar_map_t {
 public:
  virtual ~radar_map_t() = default;
  // Draws the map tinted 0x60FFFFFF, `zoom` pixels a cell at scene scale 1,
  // centred in the scene or in its bottom-right corner.
  virtual void draw(float zoom, bool centred) = 0;
  virtual radar_placement_t placement() const = 0;
  // Paints the map's known cells again.
  virtual void redraw() = 0;
};

// The radar map of the floor `floor` builds; it draws nothing (and sits at
// the origin) while that floor is not built. The floor outlives the map.
std::unique_ptr<radar_map_t> floor_radar_map(stratum_t& floor);

}  // namespace plovik::stratum
