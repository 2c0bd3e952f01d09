// Motion names printed from formats with the direction frame, the mirror
// switch, formats used as written, and where a new animation starts.
#include "field/objects/sprite_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sprite_motion_test {

float deg(float d) { return d * static_cast<float>(M_PI) / 180.0f; }

TEST(SpriteMotion, NamesAndMirrorFromTheCameraRelativeFacing) {
  struct case_t {
    const char* format;
    int32_t mode;
    float yaw, camera, previous;  // degrees
    const char* name;
    bool mirror;
    bool directional;
  };
  for (const case_t& k : std::vector<case_t>{
           {"RUN_%d", 4, 100, 0, 0, "RUN_1", true, true},
           {"RUN_%d", 4, 300, 0, 0, "RUN_3", false, true},
           // Relative to the camera: 130° − 30° is 100° again.
           {"RUN_%d", 4, 130, 30, 0, "RUN_1", true, true},
           {"RUN_%d", 4, 10, 70, 0, "RUN_3", false, true},
           {"WALK_%d", 8, 180, 0, 0, "WALK_0", false, true},
           {"RUN", 4, 100, 0, 0, "RUN", true, false},
           {"RUN", 4, 300, 0, 0, "RUN", false, false},
           // Only one integer conversion is printed; anything else is a name.
           {"RUN_%s", 4, 100, 0, 0, "RUN_%s", true, false},
           {"A%dB%d", 4, 100, 0, 0, "A%dB%d", true, false},
           {"RUN_%%d", 4, 100, 0, 0, "RUN_%%d", true, false},
           {"%", 4, 100, 0, 0, "%", true, false},
       }) {
    const dravel::SpriteMotion m =
        dravel::ResolveSpriteMotion(k.format, deg(k.previous), deg(k.yaw), deg(k.camera), k.mode);
    EXPECT_EQ(m.name, k.name) << k.format << " at " << k.yaw;
    EXPECT_EQ(m.mirror, k.mirror) << k.format << " at " << k.yaw;
    EXPECT_EQ(m.directional, k.directional) << k.format;
  }
}

TEST(SpriteMotion, DirectionalFacingIsSnappedAndKept) {
  const dravel::SpriteMotion first = dravel::ResolveSpriteMotion("RUN_%d", 0.0f, deg(100), 0.0f, 4);
  EXPECT_NEAR(first.facing, deg(91), 1e-5f);
  // Near 180° the previous facing decides which side of the boundary it takes.
  const dravel::SpriteMotion near_back =
      dravel::ResolveSpriteMotion("RUN_%d", first.facing, deg(185), 0.0f, 8);
  EXPECT_NEAR(near_back.facing, deg(179), 1e-5f);
  const dravel::SpriteMotion plain = dravel::ResolveSpriteMotion("RUN", 0.0f, deg(185), 0.0f, 8);
  EXPECT_NEAR(plain.facing, deg(185), 1e-4f);
}

TEST(SpriteMotion, NewAnimationStartsAtThePhaseOfTheOldDirectionFrame) {
  struct case_t {
    const char* current;
    const char* next;
    bool directional;
    double dt, expected;
  };
  for (const case_t& k : std::vector<case_t>{
           {"RUN_1", "RUN_3", true, 0.016, 0.7},
           {"run_1", "RUN_3", true, 0.016, 0.7},
           {"RUN_3", "STAND_3", true, 0.016, 0.016},
           {"RUN_3", "STAND_3", true, -0.25, 0.25},  // a start time given to PlayMotion
           {"", "RUN_1", true, -0.5, 0.5},
           {"RUN", "RUNNER", false, 0.016, 0.016},
           {"RUNNER", "RUN", false, 0.016, 0.7},
       }) {
    EXPECT_DOUBLE_EQ(dravel::MotionStartTime(k.current, k.next, k.directional, 0.7, k.dt), k.expected)
        << k.current << " -> " << k.next;
  }
}

}  // namespace
