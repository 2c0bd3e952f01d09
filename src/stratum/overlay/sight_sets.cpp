/*
 * Builds sets of sight lines by asking the floor for one line per start. The floor caches lines
 * weakly, so the pointers held here keep them alive.
 */
#include "stratum/overlay/sight_sets.h"

#include "stratum/overlay/overlay_geometry.h"

namespace plovik::stratum {

// `self` goes unused because the set registers no draw nodes of its own.
implement_t::grid_dir_t::grid_dir_t(const std::shared_ptr<grid_dir_t>& /*self*/, implement_t& floor,
                                    const grid_rect_t& area, int32_t dir) {
  for (grid_point_t start : overlay::facing_starts(area, dir))
    lines.push_back(floor.sight_line(start, dir, overlay::kFacingColor));
}

implement_t::grid_oblique_t::grid_oblique_t(const std::shared_ptr<grid_oblique_t>& /*self*/,
                                            implement_t& floor, const grid_rect_t& area) {
  for (const overlay::diagonal_start_t& d : overlay::diagonal_starts(area))
    lines.push_back(floor.sight_line(d.start, d.dir, overlay::kDiagonalColor));
}

}  // namespace plovik::stratum
