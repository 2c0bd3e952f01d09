// Which sprite animation a sprite character plays: the motion name printed
// from its format with the direction frame, the mirror switch, and the start
// time that keeps a motion's phase when only its direction frame changes.
#pragma once

#include <cstdint>
#include <string>

namespace dravel {

struct SpriteMotion {
  std::string name;
  float facing;  // the camera-relative facing kept for the next update
  bool mirror;
  bool directional;  // the name came from a direction-frame format
};

// The motion of `format` for an object of `yaw` seen along the camera axis
// `camera_axis` (radians), after the facing `previous_facing`. A format whose
// second-to-last character is "%" and that holds exactly one integer
// conversion is printed with the direction frame of `mode`; any other format
// is the name as written.
SpriteMotion ResolveSpriteMotion(const std::string& format, float previous_facing, float yaw,
                                 float camera_axis, int32_t mode);

// Whether `format` is printed with a direction frame (see above).
bool IsDirectionalFormat(const std::string& format);

// Where a newly selected animation starts: the elapsed time of the current
// one when the current name is not empty and its first L characters equal
// the new name's (case-insensitively; L = the new name's length, less 2 for
// a directional name), else |dt|.
double MotionStartTime(const std::string& current, const std::string& next, bool directional, double elapsed,
                       double dt);

}  // namespace dravel
