// Sprite-animation projects written by tests: a project file, anime packs
// built from small XML pieces, one cell map over a 16 x 16 picture, and a
// player on the recording device.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../framework/graphics/app_fixture.h"
#include "field/articulated/articulated.h"
#include "field/articulated/render_preprocess.h"

namespace articulated_test {

inline std::string part(const std::string& name, int index, int parent, const std::string& extra = "") {
  return "<value><name>" + name + "</name><arrayIndex>" + std::to_string(index) +
         "</arrayIndex><parentIndex>" + std::to_string(parent) + "</parentIndex>" + extra + "</value>";
}
// A drawn part: "normal", given blend type, with cell c0 and HIDE false from frame 0.
inline std::string key(int time, const std::string& value, const std::string& ip = "none",
                       const std::string& curve = "") {
  return "<key time=\"" + std::to_string(time) + "\" ipType=\"" + ip + "\">" +
         (curve.empty() ? "" : "<curve>" + curve + "</curve>") + "<value>" + value + "</value></key>";
}
inline std::string attribute(const std::string& tag, const std::string& keys) {
  return "<attribute tag=\"" + tag + "\">" + keys + "</attribute>";
}
inline std::string cell(const std::string& name, int map_id = 0) {
  return "<mapId>" + std::to_string(map_id) + "</mapId><name>" + name + "</name>";
}
// The attributes that make a part visible with cell c0 from frame 0.
inline std::string shown() { return attribute("CELL", key(0, cell("c0"))) + attribute("HIDE", key(0, "0")); }
inline std::string part_anime(const std::string& name, const std::string& attributes) {
  return "<partAnime><partName>" + name + "</partName><attributes>" + attributes +
         "</attributes></partAnime>";
}
inline std::string anime(const std::string& name, int frames, const std::string& part_animes, int fps = 10,
                         const std::string& sort = "prio") {
  return "<anime><name>" + name + "</name><settings><fps>" + std::to_string(fps) + "</fps><frameCount>" +
         std::to_string(frames) + "</frameCount><sortMode>" + sort + "</sortMode></settings><partAnimes>" +
         part_animes + "</partAnimes></anime>";
}
inline std::string pack(const std::string& name, const std::string& parts, const std::string& animes) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><SpriteStudioAnimePack><settings><fps>10</fps>"
         "<frameCount>10</frameCount><sortMode>prio</sortMode></settings><name>" +
         name + "</name><Model><partList>" + parts +
         "</partList></Model><cellmapNames><value>map.ssce</value></cellmapNames><animeList>" + animes +
         "</animeList></SpriteStudioAnimePack>";
}
// The cell map: c0 is the whole 16 x 16 picture, c1 an 8 x 4 corner; the
// image path names a sub-folder the picture is not in, so the name-only try
// finds it.
inline std::string cell_map(const std::string& extra = "") {
  return "<SpriteStudioCellMap><name>map</name><imagePath>sub/pic.bmp</imagePath><pixelSize>16 "
         "16</pixelSize>" +
         extra +
         "<cells><cell><name>c0</name><pos>0 0</pos><size>16 16</size><pivot>0 0</pivot></cell>"
         "<cell><name>c1</name><pos>8 12</pos><size>8 4</size><pivot>0 0</pivot></cell></cells>"
         "</SpriteStudioCellMap>";
}

inline void write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Writes project "name" with the packs given (file i is pack<i>.ssae) and
// returns the project file's path.
inline std::string write_project(const std::filesystem::path& folder, const std::vector<std::string>& packs,
                                 const std::string& map = cell_map(), const std::string& name = "proj") {
  std::string list;
  for (size_t i = 0; i < packs.size(); ++i) {
    list += "<value>pack" + std::to_string(i) + ".ssae</value>";
    write(folder / "anim" / ("pack" + std::to_string(i) + ".ssae"), packs[i]);
  }
  write(folder / "anim" / "map.ssce", map);
  std::vector<uint32_t> pixels(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) pixels[y * 16 + x] = x < 8 ? 0xFFFF0000 : 0xFF0000FF;
  write(folder / "img" / "pic.bmp", d3dapp_test::bmp32(16, 16, pixels));
  const std::filesystem::path project = folder / (name + ".sspj");
  write(project,
        "<?xml version=\"1.0\"?><SpriteStudioProject><settings><animeBaseDirectory>anim</animeBaseDirectory>"
        "<cellMapBaseDirectory>anim</cellMapBaseDirectory><imageBaseDirectory>img</imageBaseDirectory></"
        "settings>"
        "<cellmapNames><value>map.ssce</value></cellmapNames><animepackNames>" +
            list + "</animepackNames></SpriteStudioProject>");
  return project.string();
}

}  // namespace articulated_test
