// One running copy of the program per user: a lock file in the user folder
// held with flock for the life of the process (the system drops it when the
// process ends, however it ends), and a small local socket beside it through
// which a second start asks the first to come to the front.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/win32/window_class.h"

namespace platform::win32 {

class single_instance_t {
 public:
  single_instance_t() = default;
  single_instance_t(const single_instance_t&) = delete;
  single_instance_t& operator=(const single_instance_t&) = delete;
  ~single_instance_t();

  enum class result_t { first, second, error };
  // Takes the lock at `lock_path` (the folder must exist). `first`: this
  // process holds it, its pid is recorded in the file and it listens for
  // activation requests. `second`: another process holds it; it has been
  // asked to activate. `error`: the file cannot be opened (logged; the caller
  // decides whether to go on).
  result_t acquire(const std::string& lock_path);
  // The pid written by the holder (0 when unknown).
  static pid_t holder_pid(const std::string& lock_path);
  // The window of this class is brought to the front when a second start
  // asks; the request is served by PeekMessageA on the window thread.
  void set_activation_class(std::string class_name);
  // Requests served so far (each also restores and raises the window).
  uint32_t activation_requests() const { return requests_.load(); }
  void release();

 private:
  void listen_loop();

  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int wake_fd_[2] = {-1, -1};
  std::string socket_path_;
  std::thread listener_;
  std::atomic<uint32_t> requests_{0};
};

namespace detail {
// Called by PeekMessageA: raises the window of the registered class when a
// second start asked since the last call.
void serve_activation_request();
}  // namespace detail

}  // namespace platform::win32
