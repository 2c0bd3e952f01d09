/*
 * Lends the scene a flag reader, a clock and a sound player through its hook table, and empties
 * the scene's objects and command queue at teardown.
 */
#include "script/scene/scene_wiring.h"

#include "app/startup/startup.h"
#include "app/window/main_window.h"
#include "framework/sound/direct_sound.h"
#include "plib/clock.h"
#include "plib/resource_path.h"
#include "script/host/system_flags.h"
#include "script/scene/scene.h"
#include "script/scene/scene_commands.h"

namespace {

void play_sound(const char* name, int32_t volume) {
  DirectSound* sound = GetDirectSound();
  // A null name is looked up as an empty one; without a sound device or a path nothing plays.
  const char* path = GetResourcePath(RESOURCE_FOLDER::SOUND, name ? name : "");
  if (sound && path) sound->PlayWaveOnce(volume, path, 0, 1.0f);
}

}  // namespace

void ReleaseScene() {
  RemoveSceneObjects(nullptr);
  SceneCommands().queue.clear();
}

void InstallScene() {
  scene_hooks_t& hooks = SceneHooks();
  hooks.system_flag = Script_GetSystemFlag;
  hooks.clock = GetMonotonicTime;
  hooks.play_sound = play_sound;
}
