// Portrait-model files come from other tools too: every reader of the kit's
// formats must take any bytes without a crash, and what it accepts must hold
// only indices in range and keys in order.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/l2d/backend/formats.h"

using namespace live2d::format;

namespace {
void check(const ModelData& m) {
  const auto parts = static_cast<int32_t>(m.parts.size());
  const auto drawables = static_cast<int32_t>(m.drawables.size());
  for (const DrawableDef& d : m.drawables) {
    if (d.part < -1 || d.part >= parts || d.texture < 0 || d.texture >= kMaxTextures) __builtin_trap();
    if (d.uvs.size() != d.vertices.size() || d.triangles.size() % 3) __builtin_trap();
    for (uint16_t t : d.triangles)
      if (t >= d.vertices.size() / 2) __builtin_trap();
    for (const KeyForm& k : d.keyforms) {
      if (k.param < 0 || k.param >= static_cast<int32_t>(m.params.size())) __builtin_trap();
      if (k.values.empty() || k.values.size() != k.offsets.size()) __builtin_trap();
      for (const auto& o : k.offsets)
        if (o.size() != d.vertices.size()) __builtin_trap();
    }
    for (int32_t c : d.clips)
      if (c < 0 || c >= drawables) __builtin_trap();
  }
}
}  // namespace

// The first byte picks the reader; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const size_t n = size - 1;
  std::string why;
  switch (data[0] % 5) {
    case 0:
      if (auto m = readModel(bytes, n, &why)) check(*m);
      break;
    case 1:
      if (auto m = readMotion(bytes, n, &why))
        for (const Curve& c : m->curves)
          for (size_t i = 1; i < c.times.size(); ++i)
            if (c.times[i] <= c.times[i - 1] || c.values.size() != c.times.size()) __builtin_trap();
      break;
    case 2:
      (void)readExpression(bytes, n, &why);
      break;
    case 3:
      (void)readPhysics(bytes, n, &why);
      break;
    default:
      (void)readPose(bytes, n, &why);
      break;
  }
  return 0;
}
