#include "script/scene/scene_wiring.h"

#include "app/startup/startup.h"
#include "app/window/main_window.h"
#include "framework/sound/direct_sound.h"
#include "plib/clock.h"
#include "plib/resource_path.h"
#include "script/scene/scene.h"
#include "script/scene/scene_commands.h"

namespace {

void (*free_before)() = nullptr;

// The scene's planes and textures go before the device does.
void release_scene() {
  RemoveSceneObjects(nullptr);
  SceneCommands().queue.clear();
  if (free_before) free_before();
}

void play_sound(const char* name, int32_t volume) {
  DirectSound* sound = GetDirectSound();
  const char* path = GetResourcePath(RESOURCE_FOLDER::SOUND, name ? name : "");
  if (sound && path) sound->PlayWaveOnce(volume, path, 0, 1.0f);
}

}  // namespace

void InstallScene() {
  if (StartupHooks.free_script_host != release_scene) {
    free_before = StartupHooks.free_script_host;
    StartupHooks.free_script_host = release_scene;
  }
  scene_hooks_t& hooks = SceneHooks();
  hooks.system_flag = [](int32_t flag) {
    return MainWindowHooks.system_flag && MainWindowHooks.system_flag(flag);
  };
  hooks.clock = GetMonotonicTime;
  hooks.play_sound = play_sound;
}
