/*
 * Makes fill functions that hold their inputs by value, so they can run after the call that made
 * them has returned. A generated floor's engine draws happen when the function is made, while a
 * rectangle's cells are laid out row by row when it runs.
 */
#include "stratum/source/map_fill.h"

#include <stdexcept>
#include <vector>

#include "plib/log.h"
#include "stratum/rogue/rogue_draws.h"

namespace plovik::stratum {

namespace {

[[noreturn]] void map_error() { throw std::domain_error("rouge map error."); }

}  // namespace

map_fill_t rogue_fill(const ROGUE::RogueParam& param, const std::array<uint32_t, 4>& seed) {
  return [param, seed](ROGUE::CRogueMap& map) {
    if (!map.CreateRogueMap(param, seed.data())) map_error();
  };
}

map_fill_t rogue_fill(int32_t room_id, engine128_t& engine) {
  const ROGUE::RogueParam param = generator_parameters(room_id, engine);
  return rogue_fill(param, {engine.x, engine.y, engine.z, engine.w});
}

map_fill_t rectangle_fill(int32_t width, int32_t height) {
  return [width, height](ROGUE::CRogueMap& map) {
    // Widened to 64 bits so that the product cannot overflow before it is compared.
    const int64_t cells_w = int64_t{width} + 4, cells_h = int64_t{height} + 5;
    if (width < 1 || height < 1 || cells_w * cells_h > ROGUE::kMaxCells) {
      LogPrintf("rectangle_fill: a room floor of %d x %d cells is empty or larger than a floor can be.",
                width, height);
      map_error();
    }
    const auto w = static_cast<size_t>(cells_w);
    // A 21 x 15 room takes 25 x 20 = 500 cells: 50 above, 15 rows of 25, and 75 below.
    std::vector<cell_t> cells(2 * w);
    cells.reserve(w * static_cast<size_t>(cells_h));
    const cell_t floor{1, kRoomCell, 1, 1, 0, {0, 0}};
    for (int32_t y = 0; y < height; ++y) {
      cells.resize(cells.size() + 2);
      cells.insert(cells.end(), static_cast<size_t>(width), floor);
      cells.resize(cells.size() + 2);
    }
    cells.resize(cells.size() + 3 * w);
    if (!map.CreateFromCells(static_cast<int>(cells_w), static_cast<int>(cells_h), std::move(cells)))
      map_error();
  };
}

}  // namespace plovik::stratum
