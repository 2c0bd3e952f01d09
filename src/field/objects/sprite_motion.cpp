// Motion names, mirroring and phase keeping of sprite characters.
#include "field/objects/sprite_motion.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "field/objects/scene_object.h"
#include "field/objects/sprite_facing.h"

namespace dravel {

namespace {

constexpr float kDegreesPerRadian = 57.295776f;

// The number of conversions in a printf format ("%%" is none) and whether
// every one of them takes an integer.
int count_conversions(const std::string& format, bool* all_integer) {
  int count = 0;
  *all_integer = true;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    // Both percent signs are passed over together, or the second would be taken for the start of a
    // conversion.
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < format.size() && std::strchr("-+ #0123456789.hlLjzt", format[j])) ++j;
    ++count;
    // Flags, width or length modifiers disqualify a format: "%d" is accepted, "%02d" and "%ld" are
    // not, because the caller passes a plain int.
    if (j >= format.size() || !std::strchr("diouxXc", format[j]) || j != i + 1) *all_integer = false;
    i = j;
  }
  return count;
}

}  // namespace

bool IsDirectionalFormat(const std::string& format) {
  // The single conversion must end the format. "RUN_%d" passes and "%d_RUN" does not; "50%%" gets
  // past this line but has no conversion to count.
  if (format.size() < 2 || format[format.size() - 2] != '%') return false;
  bool integer = false;
  return count_conversions(format, &integer) == 1 && integer;
}

SpriteMotion ResolveSpriteMotion(const std::string& format, float previous_facing, float yaw,
                                 float camera_axis, int32_t mode) {
  // The difference of two wrapped angles can still be negative, hence the outer wrap: yaw 10° with
  // the camera at 350° gives -340°, then 20°.
  const float relative = WrapRadians(WrapRadians(yaw) - WrapRadians(camera_axis));
  SpriteMotion out;
  out.directional = IsDirectionalFormat(format);
  if (out.directional) {
    // The caller has to hand this facing back as previous_facing next time, or the snapping loses
    // its memory.
    out.facing = SnapFacing(previous_facing, relative);
    const DirectionFrame frame = PickDirectionFrame(mode, WrapDegrees(out.facing * kDegreesPerRadian));
    char name[32];
    // The format was checked above to take exactly one integer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    std::snprintf(name, sizeof name, format.c_str(), frame.frame);
#pragma GCC diagnostic pop
    out.name = name;
    out.mirror = frame.mirror;
  } else {
    // Without a direction frame the facing is not snapped, and the half circle alone decides the
    // mirror.
    out.facing = relative;
    out.mirror = WrapDegrees(relative * kDegreesPerRadian) < 180.0f;
    out.name = format;
  }
  return out;
}

double MotionStartTime(const std::string& current, const std::string& next, bool directional, double elapsed,
                       double dt) {
  const size_t length = directional && next.size() >= 2 ? next.size() - 2 : next.size();
  // Only the beginning is compared. Going from "RUN_1" to "RUN_3" compares "RUN" and keeps the
  // elapsed time; a plain "RUN" also matches a current "RUNNING".
  if (!current.empty() && current.size() >= length && strncasecmp(current.c_str(), next.c_str(), length) == 0)
    return elapsed;
  return std::fabs(dt);
}

}  // namespace dravel
