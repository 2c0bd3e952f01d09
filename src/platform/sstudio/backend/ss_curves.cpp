// Tags, blend codes, key lookup by bisection and the interpolation curves.
#include <algorithm>
#include <cstring>

#include "platform/sstudio/ss_project.h"

namespace {

// The position of each tag is its SsAttributeKind value, so the two lists must change together. An
// entry too few would leave a null at the end, which the strcmp in SsAttributeKindOf would then
// read.
constexpr const char* kTags[SsAttr_count] = {
    "CELL", "POSX", "POSY", "POSZ", "ROTX", "ROTY", "ROTZ", "SCLX", "SCLY", "ALPH", "PRIO",
    "FLPH", "FLPV", "HIDE", "VCOL", "VERT", "PVTX", "PVTY", "ANCX", "ANCY", "SIZX", "SIZY",
    "IFLH", "IFLV", "UVTX", "UVTY", "UVRZ", "UVSX", "UVSY", "BNDR", "USER",
};

// The cubic Bezier of four control values at s.
float bezier(float p0, float p1, float p2, float p3, float s) {
  const float r = 1 - s;
  return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
}

}  // namespace

const char* SsAttributeTag(int32_t kind) { return kind >= 0 && kind < SsAttr_count ? kTags[kind] : nullptr; }

int32_t SsAttributeKindOf(const char* tag) {
  if (!tag) return SsAttr_unknown;
  for (int32_t i = 0; i < SsAttr_count; ++i)
    if (std::strcmp(tag, kTags[i]) == 0) return i;
  return SsAttr_unknown;
}

// The two enums number the same blends differently, so a plain cast would not do: SsBlendType_mul
// is 1 while SsBlend_mul is 4.
int32_t SsBlendCodeOf(int32_t blend_type) {
  switch (blend_type) {
    case SsBlendType_mix:
      return SsBlend_mix;
    case SsBlendType_mul:
      return SsBlend_mul;
    case SsBlendType_add:
      return SsBlend_add;
    case SsBlendType_sub:
      return SsBlend_sub;
    default:
      return SsBlend_none;
  }
}

float SsDefaultInheritRate(int32_t kind) {
  switch (kind) {
    case SsAttr_FLPH:
    case SsAttr_FLPV:
    case SsAttr_HIDE:
    case SsAttr_IFLH:
    case SsAttr_IFLV:
      return 0.0f;
    default:
      return 1.0f;
  }
}

const SsKeyframe* SsKeyAt(const SsAttribute& attribute, int32_t frame) {
  const auto& keys = attribute.keys;
  // Finds the first key later than `frame`, which relies on the keys being sorted by time. With
  // keys at 0, 10, 10 and 20 and frame 10, `after` is the key at 20, so the second key at 10 is
  // returned.
  auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                [](int32_t f, const SsKeyframe& k) { return f < k.time; });
  return after == keys.begin() ? nullptr : &*(after - 1);
}

const SsKeyframe* SsKeyAfter(const SsAttribute& attribute, int32_t frame) {
  const auto& keys = attribute.keys;
  auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                [](int32_t f, const SsKeyframe& k) { return f < k.time; });
  return after == keys.end() ? nullptr : &*after;
}

float SsInterpolate(int32_t ipType, const SsCurve& curve, float t, float start, float end, float start_time,
                    float end_time) {
  switch (ipType) {
    case SsInterpolationType_linear:
      return start + (end - start) * t;
    case SsInterpolationType_acceleration:
      return start + (end - start) * t * t;
    case SsInterpolationType_deceleration:
      // Mirrors the acceleration curve: at t = 0.5 this has covered 0.75 of the way, acceleration
      // only 0.25.
      return start + (end - start) * (1 - (1 - t) * (1 - t));
    case SsInterpolationType_hermite: {
      const float t2 = t * t, t3 = t2 * t;
      const float h00 = 2 * t3 - 3 * t2 + 1, h01 = 3 * t2 - 2 * t3, h10 = t3 - 2 * t2 + t, h11 = t3 - t2;
      return h00 * start + h01 * end + h10 * (curve.startValue - start) + h11 * (curve.endValue - end);
    }
    case SsInterpolationType_bezier: {
      // Find the curve parameter whose time is the target time by halving steps.
      const float p0 = start_time, p1 = curve.startTime, p2 = curve.endTime, p3 = end_time;
      const float target = p0 + (p3 - p0) * t;
      // The halving needs time to rise with s. The midpoint 0.5 picks the half to start in, then
      // seven steps shrink from 0.125 to 1/512.
      float s = bezier(p0, p1, p2, p3, 0.5f) > target ? 0.25f : 0.75f;
      float step = 0.125f;
      for (int i = 0; i < 7; ++i, step *= 0.5f) s += target < bezier(p0, p1, p2, p3, s) ? -step : step;
      // The curve's values are offsets from their own key's value, unlike its times, which arrive
      // absolute.
      return bezier(start, start + curve.startValue, end + curve.endValue, end, s);
    }
    // No interpolation and an unrecognised type (-1) both hold the earlier key's value.
    default:
      return start;
  }
}
