// Start-up time and the cost of an empty frame.
//
// StartupToFirstFrame_VersusBareWindow: a fresh process (startup_child_program,
// the game linked as it ships, without the benchmark library) runs the whole
// start-up with the launcher skipped and reports through a pipe when its first
// frame has been presented; the time is taken from the fork to that report, so
// it includes loading and static set-up. Its peer is bare_window_program, which links SDL alone,
// opens a window with an OpenGL 3.3 context and presents once. The two are
// started alternately, and the figure is the median of the per-round ratios.
// EmptyFrame: the CPU time of one frame with nothing on the process stack, on
// the offscreen device.
//
// Run headless: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/frame/main_loop.h"
#include "app/frame/process.h"
#include "framework/graphics/d3d_application.h"
#include "paired.h"
#include "platform/base/registry.h"
#include "platform/win32/window.h"
#include "plib/log.h"

namespace {

// Seconds from fork to the child's report; failed() when it did not report.
// The descriptor goes as the program's one argument.
double time_child(const std::string& program, const std::string& home) {
  int fds[2];
  if (pipe(fds) != 0) return bench::failed();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    setenv("HOME", home.c_str(), 1);
    const std::string arg = std::to_string(fds[1]);
    execl(program.c_str(), program.c_str(), arg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char done = 0;
  const bool reported = read(fds[0], &done, 1) == 1;
  const auto end = std::chrono::steady_clock::now();
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!reported) return bench::failed();
  return std::chrono::duration<double>(end - start).count();
}

std::string fresh_home() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/startup-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return "/tmp";
  return pattern;
}

void StartupToFirstFrame_VersusBareWindow(benchmark::State& state) {
  const std::string home = fresh_home();
  bench::compare_alternately(
      state, [&] { return time_child(STARTUP_CHILD_PROGRAM, home); },
      [&] { return time_child(BARE_WINDOW_PROGRAM, home); });
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}
BENCHMARK(StartupToFirstFrame_VersusBareWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// One frame with nothing on the stack on the offscreen GL device (clear and
// present included), and the same frame with the device calls answered at
// once (the frame's own work). The clock advances a 60 Hz frame per reading,
// as it does between real frames: back-to-back frames would each sleep 1 ms
// (the short-step rule), and that system call is not the frame's work.
double sixty_hertz_clock() {
  static double now = 1.0;
  return now += 1.0 / 60.0;
}

void EmptyFrame(benchmark::State& state) {
  if (!CreateD3DApplication()) {
    state.SkipWithError("no Direct3D interface");
    return;
  }
  platform::win32::unique_window_t window(platform::win32::CreateGLWindow("frame", 1280, 720));
  g_D3DApp->main_window = window.get();
  PresentParameters.hDeviceWindow = window.get();
  PresentParameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  if (!window || FAILED(g_D3DApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL))) {
    state.SkipWithError("no device");
    DestroyD3DApplication();
    return;
  }
  ShowWindow(window.get(), SW_SHOW);
  FrameServices = DefaultFrameServices();
  FrameServices.read_clock = sixty_hertz_clock;
  ResetFrameState();
  for (auto _ : state) UpdateAndDrawFrame(true);
  DestroyD3DApplication();
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

void EmptyFrameWithoutDevice(benchmark::State& state) {
  FrameServices = DefaultFrameServices();
  frame_services_t& s = FrameServices;
  s.device_ready = [] { return true; };
  s.window_minimised_or_hidden = [] { return false; };
  s.test_cooperative_level = [] { return S_OK; };
  s.begin_scene = [] { return S_OK; };
  s.end_scene = [] { return S_OK; };
  s.clear_target = [](uint32_t) { return S_OK; };
  s.present = [] { return S_OK; };
  s.overlay_states = nullptr;
  s.read_clock = sixty_hertz_clock;
  ResetFrameState();
  for (auto _ : state) UpdateAndDrawFrame(true);
  FrameServices = DefaultFrameServices();
}
BENCHMARK(EmptyFrameWithoutDevice)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Without a display the game refuses SDL's offscreen driver unless asked
  // for it; the children inherit this.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
