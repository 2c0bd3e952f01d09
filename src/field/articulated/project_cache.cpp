/*
 * Loads sprite-animation projects and shares each one while someone holds it. On a miss GetProject
 * parses the file, fills the cell maps with their textures, and then builds the name tables, which
 * refer to the cell maps by index. Textures go through a second cache, so projects that use the
 * same image share it. One mutex covers both caches; the helpers that take caches_t run with it
 * held and must not lock it again. The tables point into the parsed data that project_t holds.
 */
#include "field/articulated/project_cache.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "field/articulated/path_key.h"
#include "framework/graphics/graphics_settings.h"
#include "plib/file_load.h"
#include "plib/log.h"

namespace articulated::shared {

namespace {

// Both caches remember objects only while someone holds them.
struct caches_t {
  std::mutex lock;
  std::unordered_map<std::string, std::weak_ptr<project_t>> projects;
  std::unordered_map<std::string, std::weak_ptr<texture_ref_t>> textures;
  size_t size_at_cleaning = 0;
};

caches_t& caches() {
  static caches_t c;
  return c;
}

template <class Map>
void drop_dead(Map& map) {
  // erase returns the next iterator, which keeps the walk valid while entries are removed.
  for (auto it = map.begin(); it != map.end();) it = it->second.expired() ? map.erase(it) : std::next(it);
}

bool read_file(const std::string& path, std::string& bytes) {
  loaded_file_t file = LoadFileOwned(path.c_str());
  if (!file) return false;
  bytes.assign(reinterpret_cast<const char*>(file.data()), file.size());
  return true;
}

std::string without_extension(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  const size_t dot = name.find_last_of('.');
  // A dot counts only after the last separator: "A.B\C" has no extension and comes back whole.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? name.substr(0, dot) : name;
}

// One image through the texture cache (caller holds the lock).
std::shared_ptr<texture_ref_t> load_texture(caches_t& c, const std::string& path, bool quiet) {
  const std::string key = ShortKey(CanonicalPath(path));
  // The lookup itself creates an empty entry on a miss. A failed load erases it again below, and a
  // good one fills it.
  if (auto live = c.textures[key].lock()) return live;
  const int32_t saved = LogEnabled.load();
  if (quiet) LogEnabled = 0;
  D3DTexture* loaded = nullptr;
  const HRESULT hr =
      LoadD3DTexture(path.c_str(), &loaded, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, MipMap ? 3 : 1);
  if (quiet) LogEnabled = saved;
  auto texture = std::make_shared<texture_ref_t>(SUCCEEDED(hr) ? loaded : nullptr);
  // A failure is not remembered, so the next request for this image tries the file again.
  if (!texture->get() || !texture->get()->texture) {
    c.textures.erase(key);
    return nullptr;
  }
  c.textures[key] = texture;
  return texture;
}

void build_cell_maps(caches_t& c, project_t& p) {
  const SsProject& d = *p.data;
  std::string image_folder = SsJoinPath(d.path, d.settings.imageBaseDirectory, "");
  if (!image_folder.empty() && image_folder.back() != '\\' && image_folder.back() != '/')
    image_folder += '\\';
  // Sized once before the loop, so the references taken to its elements stay valid.
  p.cell_maps.resize(d.cellMaps.size());
  for (size_t i = 0; i < d.cellMaps.size(); ++i) {
    const SsCellMap& map = d.cellMaps[i];
    cell_map_t& out = p.cell_maps[i];
    out.data = &map;
    // emplace keeps the first entry when two names are equal after upper-casing; the later cell
    // map is then reachable only by index.
    p.cell_map_names.emplace(UpperSjis(map.name), static_cast<int>(i));
    for (size_t k = 0; k < map.cells.size(); ++k)
      out.cells.emplace(UpperSjis(map.cells[k].name), static_cast<int>(k));
    if (map.imagePath.empty()) continue;
    const size_t slash = map.imagePath.find_last_of("\\/");
    // The bare file name in the image folder is tried first, with logging off because a miss here
    // is not final. The path as written comes second and does log.
    if (slash != std::string::npos)
      out.texture = load_texture(c, SsJoinPath(image_folder, "", map.imagePath.substr(slash + 1)), true);
    if (!out.texture) out.texture = load_texture(c, SsJoinPath(image_folder, "", map.imagePath), false);
    if (out.texture) {
      const D3DTexture* t = out.texture->get();
      // Turns a source pixel into a texture coordinate. An image 300 wide held as 256 used texels
      // in a 256-wide texture gives 256 / 300 / 256 = 1/300, so x = 300 maps to u = 1. Zero sizes
      // leave the scale at 0.
      if (t->source_width > 0 && t->texture_width > 0)
        out.u_scale = static_cast<float>(t->used_width) / static_cast<float>(t->source_width) /
                      static_cast<float>(t->texture_width);
      if (t->source_height > 0 && t->texture_height > 0)
        out.v_scale = static_cast<float>(t->used_height) / static_cast<float>(t->source_height) /
                      static_cast<float>(t->texture_height);
    }
  }
}

// Needs the part names of `tables` filled in already. It first links part animes to parts, then
// finds parents in a second pass, since an ancestor's part anime may stand later in the list.
void build_animation(const SsAnimePack& pack, const pack_t& tables, const SsAnimation& anime,
                     animation_t& out) {
  out.data = &anime;
  out.by_part.assign(pack.parts.size(), -1);
  out.part_animes.resize(anime.partAnimes.size());
  for (size_t i = 0; i < anime.partAnimes.size(); ++i) {
    part_anime_t& pa = out.part_animes[i];
    pa.data = &anime.partAnimes[i];
    auto found = tables.parts.find(UpperSjis(pa.data->partName));
    if (found != tables.parts.end()) {
      pa.part = found->second;
      // When several part animes name the same part, the first one represents it in by_part; the
      // others still keep their own part index.
      if (out.by_part[pa.part] < 0) out.by_part[pa.part] = static_cast<int>(i);
    }
    for (const SsAttribute& a : pa.data->attributes)
      if (a.kind >= 0 && a.kind < SsAttr_USER && !a.keys.empty()) pa.attributes.push_back(&a);
  }
  // Parents were checked at load: the walk ends within the part count.
  for (part_anime_t& pa : out.part_animes) {
    if (pa.part < 0) continue;
    // Ancestors without a part anime are skipped. If part 5 hangs on 3 and 3 on 0, and only 5 and
    // 0 are animated, the parent of 5 is the part anime of 0.
    for (int at = pack.parts[pa.part].parentIndex; at >= 0; at = pack.parts[at].parentIndex)
      if (out.by_part[at] >= 0) {
        pa.parent = out.by_part[at];
        break;
      }
  }
}

void build_tables(project_t& p) {
  const SsProject& d = *p.data;
  p.packs.resize(d.animePacks.size());
  for (size_t i = 0; i < d.animePacks.size(); ++i) {
    const SsAnimePack& pack = d.animePacks[i];
    pack_t& out = p.packs[i];
    out.data = &pack;
    p.pack_names.emplace(UpperSjis(pack.name), static_cast<int>(i));
    for (size_t k = 0; k < pack.parts.size(); ++k)
      out.parts.emplace(UpperSjis(pack.parts[k].name), static_cast<int>(k));
    for (size_t k = 0; k < pack.animations.size(); ++k)
      out.animations.emplace(UpperSjis(pack.animations[k].name), static_cast<int>(k));
    for (const std::string& name : pack.cellmapNames) {
      auto found = p.cell_map_names.find(UpperSjis(without_extension(name)));
      // An unknown name still takes a slot, as -1, because positions in this list must match those
      // in the pack's own list.
      out.cell_maps.push_back(found == p.cell_map_names.end() ? -1 : found->second);
    }
    out.animations_list.resize(pack.animations.size());
    for (size_t k = 0; k < pack.animations.size(); ++k)
      build_animation(pack, out, pack.animations[k], out.animations_list[k]);
  }
}

}  // namespace

std::shared_ptr<project_t> GetProject(const std::string& path) {
  caches_t& c = caches();
  // Held through the whole load, so two threads asking for one project cannot load it twice.
  std::lock_guard guard(c.lock);
  const std::string key = ShortKey(path);
  if (auto live = c.projects[key].lock()) return live;

  std::string why;
  std::vector<std::string> notices;
  auto data = SsLoadProject(path, read_file, &why, &notices);
  for (const std::string& notice : notices)
    LogPrintf("%s: %s", "articulated::shared::GetProject", notice.c_str());
  if (!data) {
    // Removes the empty entry left by the lookup; a later call tries the file again.
    c.projects.erase(key);
    LogPrintf("%s: error: %s \"%s\"", "articulated::shared::GetProject", "Articulated project load error.",
              path.c_str());
    if (!why.empty()) LogPrintf("%s: %s", "articulated::shared::GetProject", why.c_str());
    return nullptr;
  }
  auto project = std::make_shared<project_t>();
  project->data = std::move(data);
  // Must run before build_tables, which looks names up in the cell_map_names filled here.
  build_cell_maps(c, *project);
  build_tables(*project);
  // The cache holds only a weak pointer; the returned one keeps the project alive.
  c.projects[key] = project;
  const size_t size = c.projects.size() + c.textures.size();
  // Dead entries are swept only after the total has moved more than 15 from the last sweep: after
  // 20, at 36 or at 4. Adding on both sides keeps the unsigned sizes from wrapping below zero.
  if (size > c.size_at_cleaning + 15 || size + 15 < c.size_at_cleaning) {
    drop_dead(c.projects);
    drop_dead(c.textures);
    c.size_at_cleaning = c.projects.size() + c.textures.size();
  }
  return project;
}

size_t CachedProjectCount() {
  std::lock_guard guard(caches().lock);
  size_t n = 0;
  // Expired entries may wait in the map for the next sweep, so its size would count too many.
  for (auto& [key, weak] : caches().projects) n += !weak.expired();
  return n;
}

size_t CachedTextureCount() {
  std::lock_guard guard(caches().lock);
  size_t n = 0;
  for (auto& [key, weak] : caches().textures) n += !weak.expired();
  return n;
}

}  // namespace articulated::shared
