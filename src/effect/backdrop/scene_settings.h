// What the scripts set for the backdrop scene: the particle settings, the
// camera's turn and the field of view. They are global records that outlive
// the scene: a scene started later uses them as they are.
#pragma once

#include <cstdint>
#include <string>

// The particles: their kind (0 flakes, 1 floating lights, 2 tumbling bits,
// 3 thin streaks; any other kind spawns nothing), speed and size scales,
// emission rate factor, picture, and the box around the view direction they
// start in.
struct SceneSettings {
  int32_t kind = 4;
  float speed = 0;
  float size = 0;
  double rate = 0;
  std::string texture_name;
  float half_extent_x = 0;
  float top = 0;
  float half_extent_z = 0;
  float bottom = 0;
};

// Yaw, pitch and roll in radians.
struct SceneOrientation {
  float yaw = 0;
  float pitch = 0;
  float roll = 0;
};

// The camera turns from one orientation to another over a duration.
struct SceneCamera {
  SceneOrientation from;
  SceneOrientation to;
  double duration = 0;
  double elapsed = 0;
};

// The records, made on first use.
SceneSettings& GetSceneSettings();
SceneCamera& GetSceneCamera();
// The camera's vertical field of view in radians; 0 stands for 60°.
float& SceneFieldOfView();
