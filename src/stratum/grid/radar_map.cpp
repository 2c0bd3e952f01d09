// The radar map over a floor object: the floor's rogue map draws, places and
// repaints the radar pictures.
#include "stratum/grid/radar_map.h"

#include "stratum/grid/implement.h"
#include "stratum/grid/stratum.h"
#include "stratum/rogue/rogue_map.h"

namespace plovik::stratum {

namespace floor_radar_parts {

class floor_radar_map_t final : public radar_map_t {
 public:
  explicit floor_radar_map_t(stratum_t& floor) : floor_(floor) {}

  void draw(float zoom, bool centred) override {
    if (ROGUE::CRogueMap* map = rogue_map()) map->DrawRadar(zoom, centred);
  }
  radar_placement_t placement() const override {
    radar_placement_t at;
    floor_.radar_layout(&at.x, &at.y, &at.cell);
    return at;
  }
  void redraw() override {
    if (ROGUE::CRogueMap* map = rogue_map()) map->RedrawOpenMap();
  }

 private:
  ROGUE::CRogueMap* rogue_map() {
    implement_t* grid = floor_.implementation();
    return grid ? grid->map.get() : nullptr;
  }

  stratum_t& floor_;
};

}  // namespace floor_radar_parts

std::unique_ptr<radar_map_t> floor_radar_map(stratum_t& floor) {
  return std::make_unique<floor_radar_parts::floor_radar_map_t>(floor);
}

}  // namespace plovik::stratum
