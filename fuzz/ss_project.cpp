// Sprite-animation projects come from any authoring tool: the project, anime
// pack and cell-map readers must take any bytes without a crash, and what they
// accept must hold together (parents in range and acyclic, keys in time order,
// positive frame rates), so the player can walk it without checks of its own.
#include "platform/sstudio/ss_project.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check_pack(const SsAnimePack& pack) {
  const auto n = static_cast<int32_t>(pack.parts.size());
  for (const SsPart& part : pack.parts) {
    int32_t at = part.parentIndex, steps = 0;
    while (at != -1) {
      if (at < 0 || at >= n || ++steps > n) __builtin_trap();
      at = pack.parts[at].parentIndex;
    }
  }
  for (const SsAnimation& anime : pack.animations) {
    if (!(anime.settings.fps > 0) || anime.settings.frameCount < 0) __builtin_trap();
    for (const SsPartAnime& pa : anime.partAnimes)
      for (const SsAttribute& attribute : pa.attributes) {
        for (size_t i = 1; i < attribute.keys.size(); ++i)
          if (attribute.keys[i - 1].time > attribute.keys[i].time) __builtin_trap();
        for (const SsKeyframe& key : attribute.keys) {
          const SsKeyframe* at = SsKeyAt(attribute, key.time);
          if (!at || at->time != key.time) __builtin_trap();
          const SsKeyframe* next = SsKeyAfter(attribute, key.time);
          if (next && next->time <= key.time) __builtin_trap();
          if (next) {
            SsCurve curve = key.curve;
            curve.startTime += static_cast<float>(key.time);
            curve.endTime += static_cast<float>(next->time);
            (void)SsInterpolate(key.ipType, curve, 0.5f, key.number, next->number,
                                static_cast<float>(key.time), static_cast<float>(next->time));
          }
        }
      }
  }
}

}  // namespace

// The input holds the project, the pack and the cell map one after the other,
// split at the first two "\n--\n".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string_view parts[3];
  std::string_view rest = all;
  for (int i = 0; i < 2; ++i) {
    const size_t cut = rest.find("\n--\n");
    parts[i] = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 4);
  }
  parts[2] = rest;

  std::string error, notice;
  SsAnimePack pack;
  if (SsParseAnimePack(parts[1].data(), parts[1].size(), pack, &error, &notice)) check_pack(pack);
  // A notice is one line whatever the file holds.
  if (notice.size() > 300 || notice.find('\n') != std::string::npos) __builtin_trap();
  SsCellMap map;
  (void)SsParseCellMap(parts[2].data(), parts[2].size(), map, &error, &notice);
  if (notice.size() > 300 || notice.find('\n') != std::string::npos) __builtin_trap();

  auto reader = [&](const std::string& path, std::string& bytes) {
    if (path == "p.sspj")
      bytes.assign(parts[0]);
    else if (path.ends_with(".ssae"))
      bytes.assign(parts[1]);
    else if (path.ends_with(".ssce"))
      bytes.assign(parts[2]);
    else
      return false;
    return true;
  };
  std::string why;
  std::vector<std::string> notices;
  auto project = SsLoadProject("p.sspj", reader, &why, &notices);
  if (!project && why.empty()) __builtin_trap();
  // At most one notice per file read.
  if (project && notices.size() > project->animePacks.size() + project->cellMaps.size()) __builtin_trap();
  if (project)
    for (const SsAnimePack& p : project->animePacks) check_pack(p);
  return 0;
}
