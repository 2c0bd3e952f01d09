// The shared cache of sprite-animation projects: each project is loaded once,
// with the lookup tables the player walks and the textures of its cell maps.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "field/texture_ref.h"
#include "platform/sstudio/ss_project.h"

namespace articulated::shared {

// Names upper-cased (Shift-JIS aware) to an index.
using name_table_t = std::unordered_map<std::string, int>;

struct cell_map_t {
  const SsCellMap* data = nullptr;
  std::shared_ptr<texture_ref_t> texture;  // null when the image did not load
  float u_scale = 0, v_scale = 0;
  name_table_t cells;
};

struct part_anime_t {
  const SsPartAnime* data = nullptr;
  int part = -1;                               // index in the pack's parts, -1 when "partName" matched none
  int parent = -1;                             // index of the nearest animated ancestor's part anime, -1 none
  std::vector<const SsAttribute*> attributes;  // the known tags only
};

struct animation_t {
  const SsAnimation* data = nullptr;
  std::vector<part_anime_t> part_animes;
  std::vector<int> by_part;  // part index -> part anime index or -1
};

struct pack_t {
  const SsAnimePack* data = nullptr;
  name_table_t animations, parts;
  std::vector<int> cell_maps;  // the pack's cell-map list: project cell map index or -1
  std::vector<animation_t> animations_list;
};

struct project_t {
  std::shared_ptr<SsProject> data;
  std::vector<pack_t> packs;
  std::vector<cell_map_t> cell_maps;
  name_table_t pack_names, cell_map_names;
};

// The project of a canonical upper-cased path, loaded on first use; null
// (with the error line logged) when it cannot be read or parsed.
std::shared_ptr<project_t> GetProject(const std::string& path);

// Live entries of the two caches (tests).
size_t CachedProjectCount();
size_t CachedTextureCount();

}  // namespace articulated::shared
