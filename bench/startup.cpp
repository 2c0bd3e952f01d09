// Start-up time as a player sees it, and the cost of an empty frame.
//
// StartupToFirstFrame_VersusBareWindow: the shipped game (the program
// ostrawen_9 in its game folder, the sample content beside it) is started as
// a process on the launcher's headless path, as the process tests start it
// (no display, SDL's offscreen driver, the launcher answered by its headless
// driver); it writes one byte on the descriptor named by
// OSTRAWEN_FIRST_PRESENT_FD when its first frame has been presented. The time
// runs from just before the fork to that byte, so it includes loading,
// relocation and static set-up. Its peer is bare_window_program, which links
// SDL alone, opens a window with an OpenGL 3.3 context, presents once and
// reports on the descriptor given as its argument. The two are started
// alternately and the figure is the median of the per-round ratios. Once the
// game's title shows ("title: shown" in its log; the bare window once it has
// presented) each side's shared objects (distinct files mapped) and resident
// memory (the process and its children) are read, then it is asked to end
// with SIGTERM. The CPU each process used up to its first frame (all its
// threads, ended workers and the software GL's rasterisers and JIT included,
// to the scheduler's tick) is read at its report ("game_cpu_ms",
// "bare_cpu_ms"). The load average is printed beside the figures.
// EmptyFrame: the CPU time of one frame with nothing on the process stack, on
// the offscreen device.
//
// OSTRAWEN_STARTUP_GAME names another build of the game to measure in place
// of this build's (a before-and-after figure).
// Both programs inherit SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
// ALSOFT_DRIVERS=null with DISPLAY and WAYLAND_DISPLAY unset.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/first_present.h"
#include "app/frame/main_loop.h"
#include "app/frame/process.h"
#include "framework/graphics/d3d_application.h"
#include "paired.h"
#include "platform/base/registry.h"
#include "platform/win32/window.h"
#include "plib/log.h"
#include "plib/registry.h"

namespace {

namespace fs = std::filesystem;

// What one side's process showed once it stood at its first screen.
struct standing_t {
  double shared_objects = 0;
  double resident_mb = 0;
};

// Milliseconds of CPU the process `pid` has used so far: all its threads,
// those that have already ended included (workers of the start-up end before
// the first frame), in the scheduler's clock ticks.
double process_cpu_ms(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // The fields after the command name, which is in parentheses and may hold
  // spaces: state is the first, user and system time the 12th and 13th.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i)
    if (i >= 12) ticks += std::atof(field.c_str());
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Distinct shared-object files mapped into `pid`.
size_t shared_objects(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> files;
  std::string line;
  while (std::getline(maps, line)) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find(".so") != std::string::npos) files.insert(path);
  }
  return files.size();
}

// The parent of `pid` and its resident kilobytes, from /proc; false when gone.
bool process_facts(pid_t pid, pid_t* parent, long* resident_kb) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  if (!status) return false;
  std::string line;
  *parent = 0;
  *resident_kb = 0;
  while (std::getline(status, line)) {
    if (line.rfind("PPid:", 0) == 0) *parent = static_cast<pid_t>(std::atol(line.c_str() + 5));
    if (line.rfind("VmRSS:", 0) == 0) *resident_kb = std::atol(line.c_str() + 6);
  }
  return true;
}

// Resident megabytes of `pid` and every process below it.
double tree_resident_mb(pid_t root) {
  std::vector<std::pair<pid_t, std::pair<pid_t, long>>> all;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t parent = 0;
    long kb = 0;
    if (process_facts(static_cast<pid_t>(std::atol(name.c_str())), &parent, &kb))
      all.push_back({static_cast<pid_t>(std::atol(name.c_str())), {parent, kb}});
  }
  std::set<pid_t> tree{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, facts] : all)
      if (tree.count(facts.first) != 0 && tree.insert(pid).second) grew = true;
  }
  long kb = 0;
  for (const auto& [pid, facts] : all)
    if (tree.count(pid) != 0) kb += facts.second;
  return static_cast<double>(kb) / 1024.0;
}

// True once a file named `name` under `folder` holds `text` (at most `limit`).
bool wait_for_log_text(const fs::path& folder, const std::string& name, const std::string& text,
                       std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  fs::path log;
  while (std::chrono::steady_clock::now() < until) {
    std::error_code error;
    if (log.empty())
      for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.path().filename() == name) log = entry.path();
    if (!log.empty()) {
      std::ifstream in(log, std::ios::binary);
      std::stringstream all;
      all << in.rdbuf();
      if (all.str().find(text) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// One start of a program: seconds from the fork to its report; failed() when
// it did not report. The report's descriptor goes as the one argument
// (`fd_as_argument`) or through OSTRAWEN_FIRST_PRESENT_FD. The CPU the
// process used up to its report goes to `cpu_ms`. `stand` runs once it
// reported and may read the process; the program is then ended.
template <class Stand>
double time_start(const fs::path& program, const fs::path& folder, const fs::path& home, bool fd_as_argument,
                  std::vector<double>& cpu_ms, Stand&& stand) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return bench::failed();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // The write end is the child's own, open across exec.
    const int report = dup(fds[1]);
    if (report < 0 || chdir(folder.c_str()) != 0) _exit(127);
    setenv("HOME", home.c_str(), 1);
    const std::string fd = std::to_string(report);
    if (fd_as_argument) {
      execl(program.c_str(), program.c_str(), fd.c_str(), static_cast<char*>(nullptr));
    } else {
      setenv(kFirstPresentFdVariable, fd.c_str(), 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(fds[1]);
  char done = 0;
  pollfd ready{fds[0], POLLIN, 0};
  const bool reported = poll(&ready, 1, 120000) == 1 && read(fds[0], &done, 1) == 1;
  const auto end = std::chrono::steady_clock::now();
  close(fds[0]);
  if (reported) cpu_ms.push_back(process_cpu_ms(pid));
  if (reported) stand(pid);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!reported) return bench::failed();
  return std::chrono::duration<double>(end - start).count();
}

fs::path fresh_folder(const char* name) {
  std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

// A player's home after the first run: the network question answered (no)
// and no update check, so the run stays on this machine.
bool prepare_game_home(const fs::path& home) {
  const char* before = getenv("HOME");
  const std::string kept = before != nullptr ? before : "";
  setenv("HOME", home.c_str(), 1);
  platform::registry_reset();
  const bool written = WriteRegistryDword(0, "main", "ConnectNetwork") != 0 &&
                       WriteRegistryDword(0, "main", "AutoUpdate") != 0;
  platform::registry_reset();
  setenv("HOME", kept.c_str(), 1);
  return written;
}

void record(std::vector<standing_t>& into, pid_t pid) {
  into.push_back({static_cast<double>(shared_objects(pid)), tree_resident_mb(pid)});
}

void StartupToFirstFrame_VersusBareWindow(benchmark::State& state) {
  // Another build of the game (in its own game folder) may be measured in
  // its place, for a figure before and after a change.
  const char* other = getenv("OSTRAWEN_STARTUP_GAME");
  const fs::path game = other != nullptr && *other != '\0' ? fs::path(other) : fs::path(GAME_PROGRAM);
  const fs::path game_home = fresh_folder("startup-game");
  const fs::path bare_home = fresh_folder("startup-bare");
  if (game_home.empty() || bare_home.empty() || !prepare_game_home(game_home)) {
    state.SkipWithError("no home folder for the children");
    return;
  }
  std::vector<standing_t> game_standing, bare_standing;
  std::vector<double> game_cpu, bare_cpu;
  bench::compare_alternately(
      state,
      [&] {
        return time_start(game, game.parent_path(), game_home, false, game_cpu, [&](pid_t pid) {
          if (wait_for_log_text(game_home, "ostrawen_9.log", "title: shown", std::chrono::seconds(60)))
            record(game_standing, pid);
        });
      },
      [&] {
        return time_start(BARE_WINDOW_PROGRAM, bare_home, bare_home, true, bare_cpu,
                          [&](pid_t pid) { record(bare_standing, pid); });
      });
  auto median_of = [](const std::vector<standing_t>& all, double standing_t::*field) {
    std::vector<double> values;
    for (const standing_t& s : all) values.push_back(s.*field);
    return bench::median(values);
  };
  state.counters["game_shared_objects"] = median_of(game_standing, &standing_t::shared_objects);
  state.counters["bare_shared_objects"] = median_of(bare_standing, &standing_t::shared_objects);
  state.counters["game_resident_MB"] = median_of(game_standing, &standing_t::resident_mb);
  state.counters["bare_resident_MB"] = median_of(bare_standing, &standing_t::resident_mb);
  state.counters["titles_seen"] = static_cast<double>(game_standing.size());
  // The paired counters' CPU figures are this program's own thread, which
  // only waits here; the children's CPU up to their first frame is these.
  state.counters["game_cpu_ms"] = bench::median(game_cpu);
  state.counters["bare_cpu_ms"] = bench::median(bare_cpu);
  double load[1] = {0};
  if (getloadavg(load, 1) == 1) state.counters["load_1min"] = load[0];
  std::error_code ignored;
  fs::remove_all(game_home, ignored);
  fs::remove_all(bare_home, ignored);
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
  // The headless path, as the process tests take it; the children inherit it.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  double load[3] = {};
  if (getloadavg(load, 3) == 3) std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
