// The sample portrait model: its JSON sources are checked with the kit's own
// readers and copied, and its texture is drawn here.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "commands.h"
#include "output.h"
#include "picture.h"
#include "platform/l2d/backend/formats.h"
#include "platform/l2d/l2d_json.h"

namespace content {

namespace {

// The settings file: one JSON object naming at least the model data.
bool check_settings(const std::string& bytes, std::string* error) {
  const auto json = live2d::Json::parseFromBytes(bytes.data(), bytes.size(), error);
  if (!json) return false;
  const live2d::Value root = json->getRoot();
  // The map test comes first, so the lookup runs on an object only. The name under "model" must be
  // a string, but whether it leads to a file is not tested.
  if (!root.isMap() || !root["model"].isString()) {
    *error = "not a settings object naming its \"model\"";
    return false;
  }
  return true;
}

// Only the reader's success counts: what it parses is dropped, and the caller writes the source
// bytes. The kind is matched by exact spelling, and an unknown one fails with the list of accepted
// words.
bool check(const char* kind, const std::string& bytes, std::string* error) {
  namespace f = live2d::format;
  const char* data = bytes.data();
  const size_t size = bytes.size();
  if (std::strcmp(kind, "settings") == 0) return check_settings(bytes, error);
  if (std::strcmp(kind, "model") == 0) return f::readModel(data, size, error).has_value();
  if (std::strcmp(kind, "motion") == 0) return f::readMotion(data, size, error).has_value();
  if (std::strcmp(kind, "expression") == 0) return f::readExpression(data, size, error).has_value();
  if (std::strcmp(kind, "physics") == 0) return f::readPhysics(data, size, error).has_value();
  if (std::strcmp(kind, "pose") == 0) return f::readPose(data, size, error).has_value();
  *error = std::string("unknown kind ") + kind + " (settings, model, motion, expression, physics, pose)";
  return false;
}

// The box is half-open, so x1 and y1 lie outside it. The centre is the midpoint of the covered
// pixel indices: 0 to 128 gives cx 63.5 and rx 64, so pixels 0 and 127 lie equally far from it and
// the shape is symmetric. An empty box draws nothing, as the loops never reach the division by a
// zero radius. There is no clipping here, so callers keep the box within the picture.
void fill_ellipse(picture_t& p, int x0, int y0, int x1, int y1, rgba_t colour) {
  const double cx = (x0 + x1 - 1) / 2.0, cy = (y0 + y1 - 1) / 2.0;
  const double rx = (x1 - x0) / 2.0, ry = (y1 - y0) / 2.0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double dx = (x - cx) / rx, dy = (y - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) p.at(x, y) = colour;
    }
}

void fill_rect(picture_t& p, int x0, int y0, int x1, int y1, rgba_t colour) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) p.at(x, y) = colour;
}

}  // namespace

int CompilePortraitModelFile(const char* kind, const char* source_path, const char* output_path) {
  std::ifstream in(source_path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", source_path);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  std::string error;
  if (!check(kind, bytes, &error)) {
    // The line is given as 1 for every failure, as check hands back a message without a position.
    std::fprintf(stderr, "%s:1: %s\n", source_path, error.c_str());
    return 1;
  }
  // The output is the source byte for byte, so its layout and any members the readers ignore are
  // kept.
  return WriteContentFile(output_path, std::vector<uint8_t>(bytes.begin(), bytes.end())) ? 0 : 1;
}

int DrawPortraitModelTexture(const char* output_path) {
  // 256 x 256, in the regions the model's drawables map: back hair, face,
  // dress, eye, mouth, arm and fringe.
  picture_t p(256, 256);
  const rgba_t hair{70, 45, 60, 255}, hair_light{110, 70, 95, 255}, skin{250, 222, 200, 255};
  fill_ellipse(p, 0, 0, 128, 128, hair);
  fill_ellipse(p, 132, 4, 252, 124, skin);
  fill_rect(p, 16, 128, 112, 256, rgba_t{70, 110, 190, 255});
  // Later shapes overwrite earlier ones: this ellipse widens the top of the dress to 128 pixels,
  // and the ribbon has to follow both dress shapes to stay visible.
  fill_ellipse(p, 0, 128, 128, 200, rgba_t{70, 110, 190, 255});
  fill_rect(p, 56, 140, 72, 256, rgba_t{235, 235, 245, 255});  // the dress's ribbon
  fill_ellipse(p, 128, 128, 160, 160, rgba_t{255, 255, 255, 255});
  // Drawn inside the white ellipse, so it must come after it.
  fill_ellipse(p, 136, 132, 152, 156, rgba_t{60, 40, 90, 255});
  fill_ellipse(p, 160, 128, 192, 160, rgba_t{170, 40, 60, 255});
  fill_ellipse(p, 194, 128, 222, 192, skin);
  // The fringe: a band of hair with a jagged lower edge.
  for (int y = 192; y < 256; ++y)
    for (int x = 128; x < 256; ++x) {
      const int tooth = (x - 128) % 32;
      // Each tooth is 32 pixels wide. The edge is at 252 for tooth 0, rises to 236 at 16 and is
      // back at 251 for 31, so the band always ends above row 256. The colour changes every 8
      // columns, starting with the light one at x 128.
      const int edge = 236 + std::abs(tooth - 16);
      if (y < edge) p.at(x, y) = (x / 8) % 2 ? hair : hair_light;
    }
  const std::vector<uint8_t> png = EncodePng(p);
  if (png.empty()) {
    std::fprintf(stderr, "%s: cannot be encoded\n", output_path);
    return 1;
  }
  return WriteContentFile(output_path, png) ? 0 : 1;
}

}  // namespace content
