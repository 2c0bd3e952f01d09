/*
 * Each accessor returns a reference to its one function-local static, so writes persist.
 */
#include "effect/backdrop/scene_settings.h"

SceneSettings& GetSceneSettings() {
  static SceneSettings settings;
  return settings;
}

SceneCamera& GetSceneCamera() {
  static SceneCamera camera;
  return camera;
}

float& SceneFieldOfView() {
  static float radians = 0;
  return radians;
}
