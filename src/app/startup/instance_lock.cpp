/*
 * Keeps the game to one copy per user by holding a lock file. AnotherInstanceRunning tries the
 * user folder first and turns to the runtime folder only when that attempt ends in an error, not
 * when another copy holds the lock. The path in the shared instance is set only after a lock was
 * taken, so a non-empty path means this process holds it, until ReleaseInstanceLock clears both.
 */
#include "app/startup/instance_lock.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/window/main_window.h"
#include "platform/base/special_folders.h"
#include "platform/win32/single_instance.h"
#include "plib/log.h"

namespace {

using lock_t = platform::win32::single_instance_t;

struct instance_t {
  lock_t lock;
  std::string path;  // held by this process when not empty
};

instance_t& instance() {
  static instance_t i;
  return i;
}

// Tries the lock at `path`, making its folder first.
lock_t::result_t try_lock(const std::string& path) {
  std::error_code error;
  // Taking the error code keeps a failed creation from throwing; the result of acquire alone
  // decides what happens next.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  return instance().lock.acquire(path);
}

}  // namespace

std::string UserFolderLockPath() {
  return (std::filesystem::path(platform::documents_folder()) / "KestimarWorks" / "ostrawen_9_trial" /
          "ostrawen_9.lock")
      .string();
}

std::string RuntimeFolderLockPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  // An unset or empty variable, or one that names no directory, leads to /tmp.
  const std::filesystem::path folder =
      runtime && *runtime && std::filesystem::is_directory(runtime, error) ? runtime : "/tmp";
  // The user id keeps users apart in a shared folder.
  return (folder / ("KestimarWorks-ostrawen_9_trial-" + std::to_string(getuid()) + ".lock")).string();
}

bool AnotherInstanceRunning() {
  instance_t& i = instance();
  if (!i.path.empty()) return false;
  std::string path = UserFolderLockPath();
  lock_t::result_t result = try_lock(path);
  if (result == lock_t::result_t::error) {
    // The user folder cannot be written: the runtime folder keeps the game
    // to one copy all the same.
    const std::string fallback = RuntimeFolderLockPath();
    std::fprintf(stderr, "ostrawen_9: the lock %s cannot be made; %s is used instead.\n", path.c_str(),
                 fallback.c_str());
    LogEarlyLine(("Single instance: the lock " + path + " cannot be made; " + fallback + " is used").c_str());
    // The path must follow the lock that was tried last: the holder is looked up by it below, and
    // it is what gets recorded on success.
    path = fallback;
    result = try_lock(path);
  }
  if (result == lock_t::result_t::second) {
    const pid_t holder = lock_t::holder_pid(path);
    std::fprintf(stderr, "ostrawen_9: already running (process %ld); its window is brought to the front.\n",
                 static_cast<long>(holder));
    return true;
  }
  if (result == lock_t::result_t::error) {
    std::fprintf(stderr, "ostrawen_9: no lock can be made; a second copy would not be noticed.\n");
    // Without a lock the game still starts, and the recorded path stays empty.
    return false;
  }
  i.path = path;
  i.lock.set_activation_class(kMainWindowClass);
  return false;
}

std::string InstanceLockPath() { return instance().path; }

void ReleaseInstanceLock() {
  instance().lock.release();
  instance().path.clear();
}
