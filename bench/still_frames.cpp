// The CPU a still screen costs: the game as it ships (the Release ostrawen_9
// of this build, in its sample game folder) standing still on a screen,
// beside bare_window_program clearing and presenting a window of the same
// size at the same 60 frames a second, both on an X server of their own
// (Xvfb) and the software GL driver as a player gets it (LP_NUM_THREADS left
// as it is). The screens (argument "screen"): 0 the title; 1 the camp's
// command menu the sample scene opens once はじめから is clicked (its
// chosen entry glows); 2 the scene's first page waiting for a click, once the
// camp is left with Escape; 3 the title with the pointer resting on はじめから
// (the entry glows); 4 the page with the portrait model moving, five pages
// on. The clicks and keys reach the game as a player's do, through the X
// server (XTest).
//
// Both programs run through the whole benchmark, but only one at a time: the
// other is stopped (SIGSTOP), so each round of one side meets the machine as
// the round of the other did. A round reads the process's utime + stime
// (every thread, the GL driver's included) from /proc/<pid>/stat over a fixed
// window; the figure is CPU milliseconds per presented frame. The game
// counts its presents into a file the benchmark reads
// (OSTRAWEN_PRESENT_COUNT_FILE); the bare window paces its own presents to
// 60 a second. Counters: ours_ms (the game) and peer_ms (the bare window)
// per frame, the median of the per-round ratios, the game's frames a second
// (game_fps, the lowest round's and the median), its cores and its GL driver
// threads' share, and the load average at the end.
//
// The launcher is skipped as it is when no dialog can be shown: GTK is given
// a backend without a display (GDK_BACKEND=wayland with no compositor), so
// the launcher starts the game by itself. Each screen is known by a line of
// the game's log ("title: shown", "trial: party ready", "trial: camp left");
// a few seconds more let its opening animations end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "load_average.h"
#include "paired.h"

#ifdef STILL_BENCH_XTEST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

namespace {

namespace fs = std::filesystem;

// `head` + the number + `tail`, built by appending (GCC 12 at -O3 warns
// wrongly about a literal + a temporary string).
std::string numbered(const char* head, long number, const char* tail = "") {
  std::string text(head);
  text += std::to_string(number);
  text += tail;
  return text;
}

constexpr double kWindowSeconds = 3.0;
constexpr double kSettleSeconds = 0.5;
constexpr double kFrameRate = 60.0;

// Ticks of a process (every thread) or one thread, utime + stime.
double cpu_seconds_of(const std::string& stat_path) {
  std::ifstream in(stat_path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The game's GL driver threads (named llvmpipe-N), summed.
double driver_seconds_of(pid_t pid) {
  double total = 0;
  const std::string tasks = numbered("/proc/", pid, "/task");
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(tasks, error)) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("llvmpipe", 0) == 0) total += cpu_seconds_of((entry.path() / "stat").string());
  }
  return total;
}

pid_t spawn(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
            const std::vector<std::pair<std::string, std::string>>& environment, int keep_fd = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
  // STILL_BENCH_STDERR keeps what the programs write to their error stream
  // (the game's OSTRAWEN_DEBUG_OUTPUT lines, say) in that file.
  if (const char* kept = std::getenv("STILL_BENCH_STDERR")) {
    const int file = open(kept, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (file >= 0) dup2(file, 2);
  }
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keep_fd) close(fd);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

void end(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGCONT);
  kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

bool wait_for(const std::function<bool()>& done, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// A display number nobody uses (STILL_BENCH_DISPLAY chooses one).
int free_display() {
  if (const char* chosen = std::getenv("STILL_BENCH_DISPLAY")) return std::atoi(chosen);
  for (int n = 81; n < 200; ++n) {
    const std::string socket = numbered("/tmp/.X11-unix/X", n);
    const std::string lock = numbered("/tmp/.X", n, "-lock");
    if (!fs::exists(socket) && !fs::exists(lock)) return n;
  }
  return -1;
}

struct side_t {
  pid_t pid = -1;
  bool running = true;
  void stop() {
    if (running) kill(pid, SIGSTOP);
    running = false;
  }
  void go() {
    if (!running) kill(pid, SIGCONT);
    running = true;
  }
};

#ifdef STILL_BENCH_XTEST
// The player at the X server: clicks and keys into the game's window.
class player_t {
 public:
  explicit player_t(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
  ~player_t() {
    if (display_) XCloseDisplay(display_);
  }
  player_t(const player_t&) = delete;
  player_t& operator=(const player_t&) = delete;

  // A click at (x, y) of the game's 1280 x 720 picture, which lies at the
  // bottom of its window (the menu bar above it).
  bool click(int x, int y) {
    // The pointer comes over the place and rests a moment, as a hand's
    // does, before the button goes down and up.
    if (!rest(x, y)) return false;
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XFlush(display_);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
    return true;
  }
  // The pointer brought over (x, y) of the picture, where it rests.
  bool rest(int x, int y) {
    int left = 0, top = 0, bar = 0;
    if (!picture_origin(&left, &top, &bar)) return false;
    for (int step : {-8, 0}) {
      XTestFakeMotionEvent(display_, -1, left + x + step, top + bar + y, CurrentTime);
      XFlush(display_);
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    return true;
  }
  bool key(KeySym symbol) {
    if (!display_) return false;
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XFlush(display_);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
    return true;
  }

 private:
  static constexpr int kPictureHeight = 720;
  // Where the picture's top-left corner is on the screen, and the height of
  // the bar above it.
  bool picture_origin(int* left, int* top, int* bar) {
    const Window window = game_window();
    if (!window) return false;
    XWindowAttributes attributes{};
    Window child = 0;
    if (!XGetWindowAttributes(display_, window, &attributes) ||
        !XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, left, top, &child))
      return false;
    *bar = attributes.height - kPictureHeight;
    return true;
  }
  Window game_window() {
    if (!display_) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      XClassHint hint{};
      if (!XGetClassHint(display_, children[i], &hint)) continue;
      // The game's program name (another build may carry a suffix).
      if (hint.res_name && std::strncmp(hint.res_name, "ostrawen_9", 10) == 0) found = children[i];
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
    if (children) XFree(children);
    return found;
  }
  Display* display_;
};
#endif

enum class screen_t { title, camp_menu, message_page, title_hovered, model_page };

// The game's presents so far, as it counts them into `path`.
double presents_in(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  uint64_t count = 0;
  in.read(reinterpret_cast<char*>(&count), sizeof count);
  return in ? static_cast<double>(count) : -1;
}

void StillScreen_VersusBareWindow(benchmark::State& state) {
  const auto screen = static_cast<screen_t>(state.range(0));
#ifndef STILL_BENCH_XTEST
  if (screen != screen_t::title) return state.SkipWithError("built without XTest: no pointer, clicks or keys");
#endif
  const int display_number = free_display();
  if (display_number < 0) return state.SkipWithError("no free display number");
  const std::string display = numbered(":", display_number);
  const pid_t server =
      spawn("/usr/bin/Xvfb", {display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, "", {});
  if (!wait_for([&] { return fs::exists(numbered("/tmp/.X11-unix/X", display_number)); }, 10)) {
    end(server);
    return state.SkipWithError("Xvfb did not start");
  }
  std::string home = (fs::temp_directory_path() / "still-bench-XXXXXX").string();
  if (!mkdtemp(home.data())) {
    end(server);
    return state.SkipWithError("no temporary home");
  }
  const std::string count_file = home + "/present_count";
  std::ofstream(count_file, std::ios::binary).write("\0\0\0\0\0\0\0\0", 8);
  const std::vector<std::pair<std::string, std::string>> environment{
      {"DISPLAY", display},       {"HOME", home},
      {"GDK_BACKEND", "wayland"}, {"WAYLAND_DISPLAY", ""},
      {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"},
      {"ALSOFT_DRIVERS", "null"}, {"OSTRAWEN_PRESENT_COUNT_FILE", count_file}};

  side_t game, bare;
  // STILL_BENCH_GAME runs another build of the game (in its own game folder).
  const char* other_game = std::getenv("STILL_BENCH_GAME");
  const fs::path program(other_game ? other_game : GAME_PROGRAM);
  game.pid = spawn(program.string(), {}, program.parent_path().string(), environment);
  const fs::path log = fs::path(home) / "Documents/KestimarWorks/ostrawen_9_trial/ostrawen_9.log";
  auto logged = [&](const char* line, double seconds) {
    return wait_for(
        [&] {
          std::ifstream in(log);
          std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
          return text.find(line) != std::string::npos;
        },
        seconds);
  };
  const bool on_title = logged("title: shown", 120);
  // The game is led to its screen before the bare window opens over it.
  const char* missed = on_title ? nullptr : "the game did not reach its title";
  if (on_title) {
    // The title's opening animations end.
    std::this_thread::sleep_for(std::chrono::seconds(5));
#ifdef STILL_BENCH_XTEST
    if (screen == screen_t::title_hovered) {
      player_t player(display);
      if (!player.rest(640, 430)) missed = "the pointer did not reach the title";
      std::this_thread::sleep_for(std::chrono::seconds(1));
    } else if (screen != screen_t::title) {
      player_t player(display);
      // はじめから, the title's first entry, centred at (640, 430).
      bool opened = false;
      for (int attempt = 0; attempt < 3 && !opened; ++attempt)
        opened = player.click(640, 430) && logged("trial: party ready", 10);
      if (!opened) {
        missed = "the camp did not open";
      } else if (screen == screen_t::message_page || screen == screen_t::model_page) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        if (!player.key(XK_Escape) || !logged("trial: camp left", 30)) missed = "the camp was not left";
      }
      // Five pages on (the night's fade and the star's way between the
      // second and the third), the portrait model stands and moves.
      for (int page = 0; page < 5 && !missed && screen == screen_t::model_page; ++page) {
        std::this_thread::sleep_for(std::chrono::seconds(page == 2 ? 6 : 3));
        if (!player.key(XK_Return)) missed = "the pages were not turned";
      }
      // The camp's or the page's opening ends.
      std::this_thread::sleep_for(std::chrono::seconds(5));
    }
#endif
  }
  int fds[2];
  if (pipe(fds) != 0) fds[0] = fds[1] = -1;
  if (!missed)
    bare.pid = spawn(BARE_WINDOW_PROGRAM, {std::to_string(fds[1]), "keep"}, "", environment, fds[1]);
  close(fds[1]);
  char ready = 0;
  if (!missed && !(fds[0] >= 0 && read(fds[0], &ready, 1) == 1)) missed = "the bare window did not start";
  close(fds[0]);
  if (missed) {
    end(game.pid);
    end(bare.pid);
    end(server);
    fs::remove_all(home);
    return state.SkipWithError(missed);
  }

  const std::string game_stat = numbered("/proc/", game.pid, "/stat");
  const std::string bare_stat = numbered("/proc/", bare.pid, "/stat");
  double game_cpu = 0, game_driver = 0;
  int game_rounds = 0;
  std::vector<double> game_rates;
  // CPU seconds per frame of one side over a window, the other stopped.
  auto measure = [&](side_t& side, side_t& other, const std::string& stat, bool is_game) {
    other.stop();
    side.go();
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    const double driver_before = is_game ? driver_seconds_of(side.pid) : 0;
    const double presents_before = is_game ? presents_in(count_file) : 0;
    const double before = cpu_seconds_of(stat);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
    const double after = cpu_seconds_of(stat);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (before < 0 || after < 0) {
      std::fprintf(stderr, "still_frames: the %s is gone\n", is_game ? "game" : "bare window");
      return bench::failed();
    }
    double frames = wall * kFrameRate;
    if (is_game) {
      frames = presents_in(count_file) - presents_before;
      if (presents_before < 0 || frames <= 0) {
        std::fprintf(stderr, "still_frames: the game counted no presents (%.0f before)\n", presents_before);
        return bench::failed();
      }
      game_cpu += (after - before) / wall;
      game_driver += (driver_seconds_of(side.pid) - driver_before) / wall;
      game_rates.push_back(frames / wall);
      ++game_rounds;
    }
    return (after - before) / frames;
  };
  bench::compare_alternately(
      state, [&] { return measure(game, bare, game_stat, true); },
      [&] { return measure(bare, game, bare_stat, false); });
  if (!game_rates.empty()) {
    state.counters["game_fps"] = bench::median(game_rates);
    state.counters["game_fps_lowest"] = *std::min_element(game_rates.begin(), game_rates.end());
  }
  state.counters["game_cores"] = game_rounds ? game_cpu / game_rounds : 0;
  state.counters["game_driver_cores"] = game_rounds ? game_driver / game_rounds : 0;
  state.counters["load"] = bench_support::load_average();
  const char* lp = std::getenv("LP_NUM_THREADS");
  state.counters["lp_threads"] =
      lp ? std::atof(lp) : static_cast<double>(std::thread::hardware_concurrency());
  end(game.pid);
  end(bare.pid);
  end(server);
  std::error_code ignored;
  fs::remove_all(home, ignored);
}
// 0: the title, 1: the camp's command menu, 2: a page waiting for a click,
// 3: the title under the pointer, 4: the page with the portrait model.
BENCHMARK(StillScreen_VersusBareWindow)
    ->ArgName("screen")
    ->DenseRange(0, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
