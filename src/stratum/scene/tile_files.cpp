/*
 * Builds the names of a floor's files and finds out which exist. Each name is the floor's base
 * plus a suffix, resolved in the map-mesh folder. The probe uses the same name builders as the
 * scene loader, so both look for the same files. A name that does not resolve becomes an empty
 * string, which counts as absent.
 */
#include "stratum/scene/tile_files.h"

#include <cstdio>

#include "plib/archive.h"
#include "plib/resource_path.h"

namespace plovik::stratum {
namespace {

std::string map_mesh_path(const std::string& relative) {
  const char* full = GetResourcePath(RESOURCE_FOLDER::MAP_MESH, relative);
  return full ? std::string(full) : std::string();
}

bool exists(const std::string& path) { return !path.empty() && FileExists(path.c_str()); }

}  // namespace

std::string environment_file(const floor_path_t& path) { return map_mesh_path(path.base() + "_env.txt"); }

std::string tile_file(const floor_path_t& path, int32_t kind, char letter) {
  char suffix[24];
  // Kind 3 with letter 'b' gives "_03b".
  std::snprintf(suffix, sizeof suffix, "_%02d%c", static_cast<int>(kind), letter);
  return map_mesh_path(path.base() + suffix);
}

std::string piece_file(const floor_path_t& path, int32_t piece, char letter) {
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "_bg%02d%c", static_cast<int>(piece), letter);
  return map_mesh_path(path.base() + suffix);
}

std::string water_file(const floor_path_t& path) { return map_mesh_path(path.base() + "_water01a"); }

tile_files_t probe_tile_files(const floor_path_t& path) {
  tile_files_t files;
  // Counting stops at the first gap: with a, b and d present the count is 2.
  for (int32_t kind = 0; kind < kTileKinds; ++kind) {
    int32_t n = 0;
    while (n < 26 && exists(tile_file(path, kind, static_cast<char>('a' + n)))) ++n;
    files.variants[static_cast<size_t>(kind)] = n;
    if (n > 0) files.any_tile = true;
  }
  files.passage_set = exists(piece_file(path, kCrossingPiece, 'a'));
  files.straight_pieces = exists(piece_file(path, 1, 'a'));
  files.water = exists(water_file(path));
  return files;
}

}  // namespace plovik::stratum
