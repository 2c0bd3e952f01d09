// The start-up figure's measured program: the game as it ships (linked with
// the game's libraries only, not the benchmark library), with the launcher
// skipped; it reports through the pipe whose descriptor is its one argument
// when its first frame has been presented, then quits.
#include <stdlib.h>
#include <unistd.h>

#include "app/device/display_modes.h"
#include "app/frame/main_loop.h"
#include "app/startup/startup.h"
#include "app/startup/subsystems.h"
#include "platform/win32/quit_signals.h"

namespace {

int report_fd = -1;

void report_and_quit() {
  if (report_fd >= 0) {
    const char done = 1;
    if (write(report_fd, &done, 1) != 1) _exit(3);
    close(report_fd);
    report_fd = -1;
  }
  PostQuitMessage(0);
}

HRESULT (*real_present)() = nullptr;
HRESULT present_then_report() {
  const HRESULT hr = real_present();
  report_and_quit();
  return hr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  report_fd = std::atoi(argv[1]);
  // Without a display the game refuses SDL's offscreen driver unless asked
  // for it.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platform::win32::InstallQuitSignals();
  RegisterSubsystems();
  // The launcher is not shown; what its environment page settles without a
  // window (the device check, the mode, the depth format) is still done.
  StartupHooks.run_launcher = [] {
    RefreshDisplayModeList(nullptr);
    return INT_PTR{1};
  };
  StartupHooks.unclean_exit_notice = nullptr;
  real_present = FrameServices.present;
  FrameServices.present = present_then_report;
  return ExitCodeFor(RunProgram());
}
