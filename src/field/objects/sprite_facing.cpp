// Direction frames and facing snapping of sprite characters.
#include "field/objects/sprite_facing.h"

#include <cmath>

namespace dravel {

namespace {

constexpr float kDegreesPerRadian = 57.295776f;

float degrees_to_radians(int32_t degrees) { return static_cast<float>(degrees * M_PI / 180.0); }

}  // namespace

DirectionFrame PickDirectionFrame(int32_t mode, float degrees) {
  // q is the quarter of the circle counted from 0°, with edges at 90°, 180° and 270°.
  const int32_t q = static_cast<int32_t>(std::trunc(degrees / 90.0f));
  // k is the nearest multiple of 45°. 350° yields 8, which is why the nine-entry tables repeat
  // their first entry at the end.
  const int32_t k = static_cast<int32_t>(std::trunc((degrees + 22.5f) / 45.0f));
  const bool front = degrees < 180.0f;
  switch (mode) {
    case 1:
      return {1, false};
    case 2:
      return {1, front};
    case 4:
      return {q == 1 || q == 2 ? 1 : 3, front};
    case 8: {
      static constexpr int32_t kFrames[9] = {4, 3, 2, 1, 0, 1, 2, 3, 4};
      const int32_t n = k >= 0 && k <= 8 ? kFrames[k] : 4;
      // Frames 0 and 4 are never mirrored; the rest serve both sides. 90° gives k = 2, frame 2
      // mirrored; 270° gives k = 6, frame 2 unmirrored.
      return {n, front && n != 0 && n != 4};
    }
    case -1:
      return {0, false};
    case -2:
      return {static_cast<int32_t>(std::trunc(degrees / 180.0f)) == 1 ? 7 : 1, false};
    case -4: {
      // The negative modes use separate frames for each side and never mirror.
      static constexpr int32_t kFrames[4] = {5, 7, 1, 3};
      return {q >= 0 && q <= 3 ? kFrames[q] : 5, false};
    }
    case -8: {
      static constexpr int32_t kFrames[9] = {4, 5, 6, 7, 0, 1, 2, 3, 4};
      return {k >= 0 && k <= 8 ? kFrames[k] : 4, false};
    }
    default:
      return {0, false};
  }
}

float SnapFacing(float previous, float angle) {
  const int32_t c = static_cast<int32_t>(std::trunc(angle * kDegreesPerRadian));
  const int32_t p = static_cast<int32_t>(std::trunc(previous * kDegreesPerRadian));
  const auto in = [c](int32_t lo, int32_t hi) { return c >= lo && c <= hi; };
  // The previous side wins around 0°: coming from 200°, an angle of 10° becomes 359. As unsigned,
  // a negative previous value also counts as the upper side.
  if (c <= 20 || c >= 340) return degrees_to_radians(static_cast<uint32_t>(p) > 179u ? 359 : 1);
  if (in(70, 110)) return degrees_to_radians(91);
  if (in(160, 200)) return degrees_to_radians(p < 180 ? 179 : 181);
  if (in(250, 290)) return degrees_to_radians(269);
  // Near a diagonal the half circle of the previous facing decides. At 43° a previous 50° gives 46
  // and a previous 30° gives 44, so small movements across 45° don't switch the frame.
  if (in(25, 65)) return degrees_to_radians(p >= 45 && p <= 224 ? 46 : 44);
  if (in(115, 155)) return degrees_to_radians(p >= 135 && p <= 314 ? 136 : 134);
  if (in(205, 245)) return degrees_to_radians(p >= 45 && p <= 224 ? 224 : 226);
  if (in(295, 335)) return degrees_to_radians(p >= 135 && p <= 314 ? 314 : 316);
  return angle;
}

}  // namespace dravel
