// effect_preview ID SECONDS FOLDER: the effect of that id rendered headless
// over a plain floor, 30 frames a second, into FOLDER/frame_0000.png ….
// Status 2 for bad arguments, 1 when rendering fails.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "effect/factory/effect_factory.h"
#include "effect/sound/sound_effect.h"
#include "plib/resource_path.h"
#include "preview.h"

// The catalogue's wiring binds its effects to their ids.
void register_effect_catalogue();

namespace {

CEffect* create_effect(int32_t id, const float position[3]) { return CreateEffectAt(id, position); }

// SDL unloads the GL driver with its window; what the driver keeps until the
// process ends would then show in a leak check under no module's name. The
// driver stays loaded for the life of the process instead.
void keep_gl_driver_loaded() {
  for (const char* name :
       {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    dlopen(name, RTLD_NOW | RTLD_NODELETE);
}

}  // namespace

int main(int argc, char** argv) {
  effect_preview::options_t options;
  std::string error;
  if (!effect_preview::ParseArguments(argc, argv, &options, &error)) {
    std::fprintf(stderr, "effect_preview: %s\n", error.c_str());
    return 2;
  }
  // Headless unless the caller picked a video driver.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  keep_gl_driver_loaded();
  // Textures and sounds come from the game folder beside the program.
  InstallFolderTables();
  InstallDelayedSounds();
  register_effect_catalogue();
  const int32_t frames = effect_preview::RenderFrames(options, create_effect, &error);
  if (frames < 0) {
    std::fprintf(stderr, "effect_preview: %s\n", error.c_str());
    return 1;
  }
  std::printf("%d frames of effect %d in %s\n", static_cast<int>(frames), static_cast<int>(options.id),
              options.folder.c_str());
  return 0;
}
