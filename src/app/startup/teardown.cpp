#include "app/app_globals.h"
#include "app/frame/main_loop.h"
#include "app/frame/process.h"
#include "app/startup/startup.h"
#include "framework/graphics/d3d_application.h"
#include "framework/input/di_application.h"
#include "framework/sound/direct_sound.h"
#include "framework/sound/music.h"
#include "platform/dinput/raw_input.h"

void Teardown() {
  const startup_hooks_t& h = StartupHooks;
  // 1. Game reset: every process popped, then the scenario state and the
  // skinning workers of the code that owns them.
  CProcess::PopAll();
  if (h.reset_game) h.reset_game();
  if (h.free_script_host) h.free_script_host();                  // 2
  Quitting = 1;                                                  // 3
  if (h.dispose_portrait_manager) h.dispose_portrait_manager();  // 4
  if (h.release_mouse_cursor) h.release_mouse_cursor();          // 5
  if (h.release_fonts) h.release_fonts();                        // 6
  if (h.shutdown_gdiplus) h.shutdown_gdiplus();                  // 7
  platform::input::SetRawInputSink(nullptr, nullptr);
  DeleteDIApplication();    // 8
  DestroyD3DApplication();  // 9
  // A window left by an early exit goes before the sound device it owns.
  if (h.destroy_main_window) h.destroy_main_window(PresentParameters.hDeviceWindow);
  PresentParameters.hDeviceWindow = nullptr;
  DestroyMusicWindow();
  DestroyDirectSound();  // 10
  DeviceReady = 0;
  // 11. COM: nothing to uninitialise here.
}
