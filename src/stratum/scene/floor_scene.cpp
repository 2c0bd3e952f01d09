/*
 * Dresses a built floor with its environment, field record and models. The path is split once, and
 * its folder and name feed the file lookups; a probe of the files present then steers both the
 * choice for each cell and the fallbacks. Inner cells are placed first, then the wall band, then
 * water. A failed model turns the result false without stopping the rest, while a missing field
 * map ends the load early. The loader closure puts all of this off until the 3-D layer runs it.
 */
#include "stratum/scene/floor_scene.h"

#include <cmath>

#include "field/field_extend.h"
#include "field/field_wiring.h"
#include "plib/log.h"
#include "stratum/scene/floor_path.h"
#include "stratum/scene/tile_choice.h"
#include "stratum/scene/tile_files.h"
#include "stratum/scene/tile_placer.h"
#include "stratum/scene/variant_draw.h"
#include "stratum/source/field_table.h"

namespace plovik::stratum {
namespace {

// The camera elevation, zoom and field of view of a floor without an
// environment file.
constexpr float kDefaultElevation = 0.87266463f;  // 50°
constexpr float kDefaultZoom = 70.0f;
constexpr float kDefaultFieldOfView = 0.43633232f;  // 25°

bool load_environment(SFieldEnvironment& environment, const floor_path_t& path) {
  const std::string file = environment_file(path);
  if (!file.empty() && LoadFieldExtend(environment, file.c_str())) return true;
  LogPrintf("floor scene: no environment file \"%s\"; the default camera is used", file.c_str());
  // Resetting the whole struct first leaves nothing behind from earlier contents or a failed load.
  environment = SFieldEnvironment();
  environment.camera.pitch = kDefaultElevation;
  environment.camera.distance = kDefaultZoom;
  environment.perspective.fov = kDefaultFieldOfView;
  return false;
}

// Places the "%02d" tiles of the scene: a kind without variants falls back
// to solid wall; false when solid wall has none either or the model fails.
class tiles_t {
 public:
  tiles_t(const floor_path_t& path, const tile_files_t& files, tile_placer_t& placer,
          variant_draw_t& variants)
      : path_(path), files_(files), placer_(placer), variants_(variants) {}

  bool place(int32_t kind, int x, int y) {
    // The fallback comes before the draw, so the variant is drawn for the kind that is really
    // placed. `kind` indexes the array unchecked and must be a valid tile kind.
    if (files_.variants[static_cast<size_t>(kind)] == 0) kind = kSolidWallTile;
    const int32_t count = files_.variants[static_cast<size_t>(kind)];
    if (count == 0) {
      // Logged once per tiles_t, since a floor lacking this tile could fail at many cells.
      if (!reported_)
        LogPrintf("floor scene: \"%s\" has no solid wall tile for cell (%d, %d)", path_.base().c_str(), x, y);
      reported_ = true;
      return false;
    }
    // The draw is an offset from 'a': a draw of 2 picks letter 'c'.
    const char letter = static_cast<char>('a' + variants_.draw(kind, count));
    return placer_.place(tile_file(path_, kind, letter), x, y);
  }

 private:
  const floor_path_t& path_;
  const tile_files_t& files_;
  tile_placer_t& placer_;
  variant_draw_t& variants_;
  bool reported_ = false;
};

// The band of solid wall around the floor: four rectangles (ends exclusive),
// each row by row; where they overlap a cell gets a tile from each.
bool place_border(tiles_t& tiles, int width, int height) {
  // The band's inner edge covers the grid's outermost cells, which the main loop skips. For a 10
  // by 8 floor the first rectangle spans x -5..14 and y -4..0, 100 tiles.
  const int rects[4][4] = {{-5, -4, width + 5, 1},
                           {-5, height - 1, width + 5, height + 1},
                           {-5, -3, 1, height},
                           {width - 1, -3, width + 5, height}};
  bool ok = true;
  for (const auto& r : rects)
    for (int y = r[1]; y < r[3]; ++y)
      for (int x = r[0]; x < r[2]; ++x) ok = tiles.place(kSolidWallTile, x, y) && ok;
  return ok;
}

// Water tiles every six cells under the floor and its border; one that does
// not load is left out.
void place_water(tile_placer_t& placer, const floor_path_t& path, int width, int height) {
  const std::string file = water_file(path);
  // A 40 by 30 floor gives w 52 and h 37, so 9 by 7 tiles. The first sits at x -130, z 87.5; each
  // step moves 30 units, with rows going toward negative z.
  const float w = static_cast<float>(width + 12), h = static_cast<float>(height + 7);
  const int nx = static_cast<int>(std::ceil(w / 6.0f)), ny = static_cast<int>(std::ceil(h / 6.0f));
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const D3DXVECTOR3 at((static_cast<float>(6 * i) - w / 2.0f) * 5.0f, 0.0f,
                           (static_cast<float>(6 * j) - (h / 2.0f - 1.0f)) * -5.0f);
      placer.place_at(file, at);
    }
}

}  // namespace

bool load_floor_scene(implement_t& floor, field_work_t& work, const Xorshift::xorshift_t<128>& seeds,
                      int32_t mode, std::string_view path, bool /*flag*/) {
  const floor_path_t where = split_floor_path(path);
  // Set before any early return, so the floor has its field record even when no model is loaded.
  floor.field = field_record(where.base());
  bool ok = load_environment(work.environment, where);

  const tile_files_t files = probe_tile_files(where);
  // A folder without numbered tiles is no failure in itself: the result is that of the environment
  // alone. Passage pieces or water do not count as tiles here.
  if (!files.any_tile) return ok;
  if (!work.map) {
    LogPrintf("floor scene: the 3-D layer has no field map to load \"%s\" into", where.base().c_str());
    return false;
  }

  const cell_grid_t grid = floor.grid();
  tile_placer_t placer(work, floor.width, floor.height);
  variant_draw_t variants(seeds, mode);
  tiles_t tiles(where, files, placer, variants);
  // The outermost cells are left out because choose_tile reads all eight neighbours.
  for (int y = 1; y + 1 < grid.height; ++y)
    for (int x = 1; x + 1 < grid.width; ++x) {
      const tile_choice_t choice = choose_tile(grid, x, y, files.passage_set, files.straight_pieces);
      if (choice.family == tile_choice_t::tile) {
        // Placing comes before `&& ok`; the other way round, the first failure would skip every
        // later tile.
        ok = tiles.place(choice.number, x, y) && ok;
      } else if (!placer.place(piece_file(where, choice.number, choice.letter), x, y)) {
        ok = false;
        // The plain crossing piece stands in for one that failed, unless it was itself the one
        // that failed. The result stays false even if the substitute loads.
        if (choice.number != kCrossingPiece || choice.letter != 'a')
          placer.place(piece_file(where, kCrossingPiece, 'a'), x, y);
      }
    }
  // Without solid wall tiles the band is left out and does not affect the result.
  if (files.variants[kSolidWallTile] > 0) ok = place_border(tiles, grid.width, grid.height) && ok;
  if (files.water) place_water(placer, where, grid.width, grid.height);
  return ok;
}

bool stratum_t::load_scene(field_work_t& work, const Xorshift::xorshift_t<128>& seeds, int32_t mode,
                           std::string_view folder, bool flag) {
  if (!impl_) {
    LogPrintf("floor scene: no floor is built to dress with \"%.*s\"", static_cast<int>(folder.size()),
              folder.data());
    return false;
  }
  return load_floor_scene(*impl_, work, seeds, mode, folder, flag);
}

core::has_3d_t::implement_t::loader_t make_scene_loader(stratum_t& floor,
                                                        const Xorshift::xorshift_t<128>& seeds, int32_t mode,
                                                        std::string folder, bool flag) {
  // The floor is captured by reference and must outlive the loader; seeds and folder are the
  // closure's own copies.
  return [&floor, seeds, mode, folder = std::move(folder), flag](
             core::has_3d_t::view_t& view, const core::has_3d_t::implement_t::field_ptr& field,
             std::vector<core::has_3d_t::implement_t::model_ptr>& models) {
    // A null field or one of another type gives a null map, which load_floor_scene reports if
    // there are tiles to place.
    auto* adapter = dynamic_cast<field_adapter_t*>(field.get());
    field_work_t work{view.field, adapter ? adapter->map() : nullptr, models};
    return floor.load_scene(work, seeds, mode, folder, flag);
  };
}

}  // namespace plovik::stratum
