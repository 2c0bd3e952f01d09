#include "stratum/grid/stratum.h"

#include <exception>

#include "plib/log.h"
#include "stratum/grid/grid_size.h"

namespace plovik::stratum {

stratum_t::stratum_t() = default;
stratum_t::~stratum_t() = default;

bool stratum_t::build(draw::container_t& draw, advancer::container_t& advancers,
                      const fill_function_t& fill) {
  // The next floor of a battle is built on the same stratum: the floor before
  // goes first, and a build that fails leaves none.
  impl_.reset();
  try {
    impl_ = std::make_unique<implement_t>(draw, advancers, fill);
    return true;
  } catch (const std::exception& e) {
    LogPrintf("stratum: the floor was not built: %s", e.what());
  } catch (...) {
    LogPrintf("stratum: the floor was not built");
  }
  return false;
}

const cell_t& stratum_t::cell(grid_no n) const {
  const auto index = static_cast<uint32_t>(n);
  if (!impl_ || index >= grid_size().cells || index >= impl_->map->cells.size()) return outside_cell();
  return impl_->map->cells[index];
}

int32_t stratum_t::room_of(grid_no n) const { return stratum::room_of(cell(n), grid_size().cells); }

bool stratum_t::is_free(int32_t x, int32_t z) const {
  if (!impl_ || !impl_->grid().inside(x, z)) return false;
  const cell_t& c = impl_->grid().at(x, z);
  return c.kind != kWallCell && c.room <= 0;
}

int32_t stratum_t::occupant_at(int32_t x, int32_t z) const {
  if (!impl_ || !impl_->grid().inside(x, z)) return -1;
  const int32_t number = impl_->grid().at(x, z).room;
  return number >= 1 && static_cast<uint32_t>(number) <= impl_->room_count ? number - 1 : -1;
}

grid_rect_t stratum_t::room_rect(int32_t room) const {
  if (!impl_ || static_cast<uint32_t>(room) >= impl_->room_rects.size()) return {0, 0, 0, 0};
  return impl_->room_rects[static_cast<size_t>(room)];
}

const std::vector<grid_no>& stratum_t::room_doors(int32_t room) const {
  static const std::vector<grid_no> none;
  if (!impl_ || static_cast<uint32_t>(room) >= impl_->room_doors.size()) return none;
  return impl_->room_doors[static_cast<size_t>(room)];
}

void stratum_t::radar_layout(float* x, float* y, float* size_per_cell) const {
  *x = *y = *size_per_cell = 0.0f;
  if (!impl_) return;
  const ROGUE::CRogueMap& map = *impl_->map;
  map.RadarCorner(x, y);
  *size_per_cell = static_cast<float>(map.cell_size) * map.scale;
}

std::vector<grid_no> stratum_t::route(grid_no from, grid_no to, std::span<const grid_no> blocked) const {
  if (!impl_) return {};
  return impl_->routes.route(impl_->grid(), from, to, blocked);
}

passage_span_t stratum_t::passage_between(grid_no a, grid_no b, std::span<const grid_no> blocked) const {
  if (!impl_) return {};
  return impl_->routes.passage_between(impl_->grid(), a, b, blocked);
}

passage_span_t stratum_t::corridor_stretch(grid_no a, grid_no b, std::span<const grid_no> blocked) const {
  if (!impl_) return {};
  return impl_->routes.corridor_stretch(impl_->grid(), a, b, blocked);
}

}  // namespace plovik::stratum
