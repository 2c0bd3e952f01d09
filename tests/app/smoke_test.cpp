// The whole program in-process on the offscreen driver: start-up with a fresh
// HOME, a few frames, a posted quit, and what a clean end leaves behind.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "app/app_globals.h"
#include "app/frame/main_loop.h"
#include "app/frame/process.h"
#include "app/startup/startup.h"
#include "app/window/main_window.h"
#include "framework/graphics/d3d_application.h"
#include "platform/base/registry.h"
#include "platform/dialog/dialog.h"
#include "platform/win32/window_class.h"
#include "plib/log.h"
#include "plib/registry.h"
#include "support/scoped_home.h"

namespace smoke_test {

constexpr int kFrames = 5;

// Counts its updates and posts the quit message after the last one.
class quit_after_t : public CProcess {
 public:
  quit_after_t() : CProcess("Smoke") { instance = this; }
  ~quit_after_t() override { instance = nullptr; }
  bool Update(double step) override {
    if (step > 0) ++timed_updates;
    if (++updates == kFrames) PostQuitMessage(0);
    return true;
  }
  static inline quit_after_t* instance = nullptr;
  static inline int updates = 0;
  static inline int timed_updates = 0;
};

// The GL driver that the window system loads is unloaded again when the last
// window goes; its own small leaks would then show up without a library name
// and escape the suppressions for system libraries. Pinning the loaded driver
// keeps them attributed to it.
void pin_gl_driver() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so")) {
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

LRESULT plain_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(window, message, wparam, lparam);
}

// A plain visible window when the shell has no main window of its own yet.
HWND plain_main_window() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = plain_procedure;
  wc.lpszClassName = "ostrawen_9_smoke";
  RegisterClassExA(&wc);
  return CreateWindowExA(0, "ostrawen_9_smoke", "ostrawen_9", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                         CW_USEDEFAULT, 1280, 720, nullptr, nullptr, nullptr, nullptr);
}

TEST(Smoke, StartsRunsFramesAndQuitsCleanly) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  scoped_home_t home;
  platform::registry_reset();
  ResetLogFilePath();
  ResetAppGlobals();
  ResetFrameState();
  platform::dialog::UseDisplay(false);
  // Windows left by earlier tests of this process would look like a running copy.
  platform::win32::ResetWindowSystem();
  ResetMainWindowState();

  const startup_hooks_t saved = StartupHooks;
  register_app();
  if (!StartupHooks.create_main_window) StartupHooks.create_main_window = plain_main_window;
  StartupHooks.exec_start_script = [](const char*, const char* label) {
    EXPECT_STREQ(label, "top");
    pin_gl_driver();
    new quit_after_t();
  };
  quit_after_t::updates = quit_after_t::timed_updates = 0;

  const startup_result_t result = RunProgram();
  StartupHooks = saved;
  FrameServices = DefaultFrameServices();

  EXPECT_EQ(result, startup_result_t::quit);
  EXPECT_EQ(quit_after_t::updates, kFrames);
  EXPECT_GE(quit_after_t::timed_updates, kFrames - 1);  // only the very first may be "no time yet"
  EXPECT_EQ(quit_after_t::instance, nullptr);           // the teardown popped it
  EXPECT_EQ(CProcess::Count(), 0u);
  EXPECT_EQ(g_D3DApp, nullptr);
  EXPECT_EQ(Quitting, 1);

  DWORD safety = 7;
  EXPECT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, "main", "SafetyQuit", &safety, 0, nullptr));
  EXPECT_EQ(safety, 0u);
  // A second start now sees a clean previous run.
  platform::registry_reset();
  EXPECT_EQ(ReadMainSetting("SafetyQuit", 1), 0u);

  // The header lines in order (after the machine report when this process
  // had not examined the machine before), then the device sections.
  const std::string log = scoped_home_t::read_file(home.user_folder() / "ostrawen_9.log");
  size_t at = 0;
  for (const char* mark :
       {"Product:         ostrawen_9", "\r\nTime:", "\r\nExecutePath:", "\r\nWritePath:", "\r\nLogPath:",
        "ostrawen_9.log\r\n", "\r\n[DirectSound]\r\n", "\r\n[Direct3D]\r\n", "\r\n[DirectInput]\r\n"}) {
    const size_t found = log.find(mark, at);
    EXPECT_NE(found, std::string::npos) << mark;
    if (found != std::string::npos) at = found;
  }

  platform::registry_reset();
  ResetLogFilePath();
  ResetAppGlobals();
}

}  // namespace
