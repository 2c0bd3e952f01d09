// The model files of a floor folder and which of them exist: the variant
// count of every tile kind, the passage pieces and the water tile.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "stratum/scene/floor_path.h"

namespace plovik::stratum {

// Tile kinds 0 to 14; 5 is room floor and 14 solid wall.
inline constexpr int32_t kTileKinds = 15;
inline constexpr int32_t kRoomFloorTile = 5;
inline constexpr int32_t kSolidWallTile = 14;
// The passage piece every passage cell can fall back to: 5 "a".
inline constexpr int32_t kCrossingPiece = 5;

// The full paths of a floor's files, resolved in the map-mesh read folder
// (".x" added); empty when no folder table is installed.
std::string environment_file(const floor_path_t& path);
std::string tile_file(const floor_path_t& path, int32_t kind, char letter);
std::string piece_file(const floor_path_t& path, int32_t piece, char letter);
std::string water_file(const floor_path_t& path);

struct tile_files_t {
  // Per kind the letters "a", "b", ... present before the first missing one.
  std::array<int32_t, kTileKinds> variants{};
  bool any_tile = false;
  bool passage_set = false;      // piece 5 "a"
  bool straight_pieces = false;  // piece 1 "a"
  bool water = false;            // water tile 1 "a"
};

// Looks for every tile, passage piece and water file of the folder.
tile_files_t probe_tile_files(const floor_path_t& path);

}  // namespace plovik::stratum
