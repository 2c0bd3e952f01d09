// Portrait-model files come from other tools too: every reader of the kit's
// formats must take any bytes without a crash, and what it accepts must hold
// only indices in range and keys in order.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/l2d/backend/formats.h"
#include "script/l2d/model_setting.h"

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
// Every getter over every index the file names (and one past), every group;
// the part of every expression must be one the model has (or part 0).
void walk(ModelSettingJson& s, int32_t parts) {
  (void)s.getModelName(), (void)s.getModelFile(), (void)s.getPhysicsFile(), (void)s.getPoseFile();
  for (int i = -1; i <= s.getTextureCount(); ++i) (void)s.getTextureFile(i);
  for (int i = -1; i <= s.getInitParamCount(); ++i) (void)s.getInitParamId(i), (void)s.getInitParamValue(i);
  for (int i = -1; i <= s.getInitPartsVisibleCount(); ++i)
    (void)s.getInitPartsVisibleId(i), (void)s.getInitPartsVisibleValue(i);
  for (int i = -1; i <= s.getHitAreaCount(); ++i)
    (void)s.getHitAreaId(i), (void)s.getHitAreaName(i), (void)s.getHitAreaOffsetX(i),
        (void)s.getHitAreaScaleY(i);
  for (int i = -1; i <= s.getExpressionCount(); ++i)
    (void)s.getExpressionName(i), (void)s.getExpressionFile(i), (void)s.getExpressionPartsIndex(i),
        (void)s.getExpressionLipId(i), (void)s.getExpressionLipScale(i), (void)s.hasExpressionLipWeight(i);
  for (int i = 0; i < s.getExpressionCount(); ++i) {
    const int part = s.getExpressionPart(i, parts);
    if (part < -1 || (part > 0 && part >= parts)) __builtin_trap();
  }
  std::map<std::string, float> layout;
  (void)s.getLayout(layout);
  for (const char* group : {"idle", "tap", "", "motions"}) {
    for (int i = -1; i <= s.getMotionCount(group); ++i) {
      (void)s.getMotionFile(group, i), (void)s.getMotionSound(group, i), (void)s.getMotionFadeIn(group, i);
      (void)s.getMotionFadeOut(group, i), (void)s.getMotionJumpIndex(group, i),
          (void)s.getMotionLipId(group, i);
      (void)s.getMotionLipOffset(group, i), (void)s.getMotionLipWeight(group, i),
          (void)s.getMotionMemo(group, i);
      (void)s.hasMotionMemo(group, i), (void)s.hasMotionGroup(group);
    }
  }
}

}  // namespace

// The first byte picks the reader; the rest is the file. A settings file
// may be followed by a NUL and the model data it is read against.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const size_t n = size - 1;
  std::string why;
  switch (data[0] % 6) {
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
    case 4:
      (void)readPose(bytes, n, &why);
      break;
    default: {
      const char* cut = static_cast<const char*>(std::memchr(bytes, 0, n));
      const size_t length = cut ? static_cast<size_t>(cut - bytes) : n;
      int32_t parts = 0;
      if (cut)
        if (auto m = readModel(cut + 1, n - length - 1, &why)) {
          check(*m);
          parts = static_cast<int32_t>(m->parts.size());
        }
      ModelSettingJson settings(bytes, length);
      walk(settings, parts);
      break;
    }
  }
  return 0;
}
