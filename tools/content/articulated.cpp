// The sample articulated figure: its XML sources are checked with the game's
// own project reader and copied, and its picture is drawn here.
#include <cmath>
#include <cstdio>
#include <string>

#include "commands.h"
#include "output.h"
#include "picture.h"
#include "platform/sstudio/ss_project.h"

namespace content {

int CompileArticulated(const char* source_path, const char* output_path) {
  std::string bytes;
  if (!ReadSourceFile(source_path, &bytes)) return 1;
  const std::string name(source_path);
  const std::string extension = name.substr(name.find_last_of('.') + 1);
  std::string error, notice;
  bool ok = false;
  if (extension == "sspj") {
    SsProject project;
    ok = SsParseProject(bytes.data(), bytes.size(), project, &error);
  } else if (extension == "ssae") {
    SsAnimePack pack;
    ok = SsParseAnimePack(bytes.data(), bytes.size(), pack, &error, &notice);
  } else if (extension == "ssce") {
    SsCellMap map;
    ok = SsParseCellMap(bytes.data(), bytes.size(), map, &error, &notice);
  } else {
    error = "not a project, anime pack or cell map (.sspj, .ssae, .ssce)";
  }
  if (!ok) {
    std::fprintf(stderr, "%s:1: %s\n", source_path, error.c_str());
    return 1;
  }
  // The sample is ours: a value the game would refuse is an error here.
  if (!notice.empty()) {
    std::fprintf(stderr, "%s: %s\n", source_path, notice.c_str());
    return 1;
  }
  return WriteContentFile(output_path, std::vector<uint8_t>(bytes.begin(), bytes.end())) ? 0 : 1;
}

int DrawArticulatedPicture(const char* output_path) {
  // 64 x 32: a round body with a darker rim on the left half, a bar with a
  // rounded hand on the right half (the cells of sample.ssce).
  picture_t picture(64, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const double d = std::hypot(x - 15.5, y - 15.5);
      if (d < 13)
        picture.at(x, y) = rgba_t{90, 150, 230, 255};
      else if (d < 15)
        picture.at(x, y) = rgba_t{40, 70, 140, 255};
    }
  for (int y = 12; y < 20; ++y)
    for (int x = 32; x < 56; ++x) picture.at(x, y) = rgba_t{230, 190, 150, 255};
  for (int y = 8; y < 24; ++y)
    for (int x = 52; x < 64; ++x)
      if (std::hypot(x - 57.5, y - 15.5) < 6) picture.at(x, y) = rgba_t{240, 200, 160, 255};
  const std::vector<uint8_t> png = EncodePng(picture);
  if (png.empty()) {
    std::fprintf(stderr, "%s: cannot be encoded\n", output_path);
    return 1;
  }
  return WriteContentFile(output_path, png) ? 0 : 1;
}

}  // namespace content
