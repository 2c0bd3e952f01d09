// The built game started as a player starts it, headless, and asked to end
// by SIGTERM once its title shows: it ends without a question, saves what a
// confirmed quit saves and reports the signal in its exit status.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/registry.h"
#include "plib/registry.h"
#include "support/scoped_home.h"

extern char** environ;

namespace quit_signal_test {

const std::filesystem::path kGame = OSTRAWEN_GAME_PROGRAM;

// The game, running in the test's HOME on the offscreen driver; killed if a
// test leaves it running.
class game_process_t {
 public:
  explicit game_process_t(const std::filesystem::path& program) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // The exit status is the subject: the leak report of the sanitizer build
    // (which would replace it) is the other test programs' business.
    const char* asan = getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~game_process_t() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  game_process_t(const game_process_t&) = delete;
  game_process_t& operator=(const game_process_t&) = delete;

  pid_t pid() const { return pid_; }
  // True once the process has ended; its status is then kept.
  bool ended() {
    if (!ended_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }
  // Waits for the end (at most the time given); false when it still runs.
  bool wait_end(std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ended()) {
      if (std::chrono::steady_clock::now() > until) return false;
      // The child's end is a SIGCHLD; a short wait between looks is enough.
      poll(nullptr, 0, 20);
    }
    return true;
  }
  int status() const { return status_; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

// Waits until the file holds the text, woken by every change in its folder.
// False when the process ends first or the limit passes.
bool wait_for_text(const std::filesystem::path& file, const std::string& text, game_process_t& game,
                   std::chrono::seconds limit, std::string* seen) {
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0) return false;
  inotify_add_watch(watch, file.parent_path().c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
  const auto until = std::chrono::steady_clock::now() + limit;
  bool found = false;
  for (;;) {
    *seen = scoped_home_t::read_file(file);
    if (seen->find(text) != std::string::npos) {
      found = true;
      break;
    }
    if (game.ended() || std::chrono::steady_clock::now() > until) break;
    pollfd ready{watch, POLLIN, 0};
    // The time-out only lets the loop notice a process that ended quietly.
    if (poll(&ready, 1, 500) > 0) {
      char events[4096];
      while (read(watch, events, sizeof events) > 0) {
      }
    }
  }
  close(watch);
  return found;
}

class QuitSignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::registry_reset();
    // No network question and no update check: the run stays on this machine.
    WriteRegistryDword(0, "main", "ConnectNetwork");
    WriteRegistryDword(0, "main", "AutoUpdate");
    std::filesystem::create_directories(home_.user_folder());
  }
  void TearDown() override { platform::registry_reset(); }

  static bool stored(const char* name, DWORD* value) {
    platform::registry_reset();  // read what the game wrote
    DWORD size = 0;
    return ReadRegistryValue(HKEY_CURRENT_USER, "main", name, value, 0, &size) && size == 4;
  }
  static bool stored_binary(const char* name, DWORD expected_size) {
    platform::registry_reset();
    uint8_t bytes[64];
    DWORD size = 0;
    return ReadRegistryValue(HKEY_CURRENT_USER, "main", name, bytes, sizeof bytes, &size) &&
           size == expected_size;
  }

  scoped_home_t home_;
};

TEST_F(QuitSignalTest, SigtermAtTheTitleEndsTheGameAsAConfirmedQuitDoes) {
  ASSERT_TRUE(std::filesystem::exists(kGame)) << kGame;
  game_process_t game(kGame);
  ASSERT_GT(game.pid(), 0);
  const std::filesystem::path log = home_.user_folder() / "ostrawen_9.log";
  std::string text;
  ASSERT_TRUE(wait_for_text(log, "title: shown", game, std::chrono::seconds(300), &text))
      << "the title never showed; the log:\n"
      << text;
  DWORD safety = 0;
  ASSERT_TRUE(stored("SafetyQuit", &safety));
  ASSERT_EQ(safety, 1u) << "a running game is marked as running";

  ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
  ASSERT_TRUE(game.wait_end(std::chrono::seconds(120))) << "SIGTERM did not end the game";
  EXPECT_TRUE(WIFEXITED(game.status())) << "it ends through its own path, not by the signal's default";
  EXPECT_EQ(WEXITSTATUS(game.status()), 128 + SIGTERM);
  // What a confirmed quit saves: the clean-exit mark and the window's place.
  ASSERT_TRUE(stored("SafetyQuit", &safety));
  EXPECT_EQ(safety, 0u);
  EXPECT_TRUE(stored_binary("WindowRect", 16));
}

}  // namespace quit_signal_test
