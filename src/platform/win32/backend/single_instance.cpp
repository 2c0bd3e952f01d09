/*
 * Lets one process hold a lock file and lets later ones ask it to come to the front. The lock
 * alone decides who is first; the socket beside it merely carries the request. A listener thread
 * in the holder receives requests and sets a flag, and serve_activation_request later acts on that
 * flag, so no window call runs on the listener thread. release() stops the thread and gives the
 * lock up, and also runs before each new acquire and on destruction.
 */
#include "platform/win32/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/base/debug_output.h"

namespace platform::win32 {
namespace {

// Shared with the listener thread: the flag is atomic, while the class name is read and written
// under the lock.
struct activation_t {
  std::mutex lock;
  std::string class_name;
  std::atomic<bool> pending{false};
};

activation_t& activation() {
  static activation_t a;
  return a;
}

bool make_address(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof(*address));
  address->sun_family = AF_UNIX;
  // The path must leave room for its closing zero, hence >= and not >.
  if (path.size() >= sizeof(address->sun_path)) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

void log_error(const std::string& what) {
  OutputDebugStringA(("single instance: " + what + ": " + std::strerror(errno) + "\n").c_str());
}

// Asks the holder to come to the front; a missing listener is not an error.
void ask_holder(const std::string& socket_path) {
  sockaddr_un address;
  if (!make_address(socket_path, &address)) return;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    static const char kRequest[] = "activate\n";
    (void)!write(fd, kRequest, sizeof(kRequest) - 1);
  }
  close(fd);
}

}  // namespace

single_instance_t::~single_instance_t() { release(); }

single_instance_t::result_t single_instance_t::acquire(const std::string& lock_path) {
  release();
  // Close-on-exec matters here: a child that inherited the descriptor would keep the lock held
  // after this process ends.
  const int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    log_error("cannot open " + lock_path);
    return result_t::error;
  }
  socket_path_ = lock_path + ".sock";
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved because close() may change errno, which both the test and the log need.
    const int error = errno;
    close(fd);
    if (error != EWOULDBLOCK) {
      errno = error;
      log_error("cannot lock " + lock_path);
      return result_t::error;
    }
    ask_holder(socket_path_);
    return result_t::second;
  }
  lock_fd_ = fd;
  const std::string pid = std::to_string(getpid()) + "\n";
  // Emptied first, or a shorter number would leave digits of an older one behind. Failure is
  // logged only, as the lock is already held.
  if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
    log_error("cannot record the pid in " + lock_path);
  // A socket left by a holder that died is stale: the lock proves it.
  unlink(socket_path_.c_str());
  sockaddr_un address;
  // From here on a failure costs the activation requests but not the lock, so the answer is still
  // first.
  if (!make_address(socket_path_, &address)) return result_t::first;
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listen_fd_, 4) != 0 || pipe2(wake_fd_, O_CLOEXEC) != 0) {
    log_error("cannot listen at " + socket_path_);
    if (listen_fd_ >= 0) close(listen_fd_);
    listen_fd_ = -1;
    return result_t::first;
  }
  // Started last, because the loop reads the socket and the pipe without any locking.
  listener_ = std::thread([this] { listen_loop(); });
  return result_t::first;
}

// Waits on the socket and the wake pipe together; anything on the pipe ends the loop. Clients are
// served one at a time.
void single_instance_t::listen_loop() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    char buffer[16] = {};
    pollfd in{client, POLLIN, 0};
    // A silent client holds the loop up for at most 500 ms. Reading one byte less than the buffer
    // keeps it zero-terminated.
    if (poll(&in, 1, 500) > 0 && read(client, buffer, sizeof(buffer) - 1) > 0 &&
        std::strncmp(buffer, "activate", 8) == 0) {
      ++requests_;
      activation().pending = true;
    }
    close(client);
  }
}

// Reports what the file says without trying the lock. The file stays after release(), so a number
// here does not prove that its holder still runs.
pid_t single_instance_t::holder_pid(const std::string& lock_path) {
  const int fd = open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buffer[32] = {};
  const ssize_t n = read(fd, buffer, sizeof(buffer) - 1);
  close(fd);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(buffer, &end, 10);
  // "4321\n" gives 4321; text without a leading number, zero or a negative value gives 0.
  return end != buffer && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

void single_instance_t::set_activation_class(std::string class_name) {
  std::lock_guard<std::mutex> guard(activation().lock);
  activation().class_name = std::move(class_name);
}

void single_instance_t::release() {
  if (listener_.joinable()) {
    (void)!write(wake_fd_[1], "x", 1);
    // The thread must be gone before its descriptors are closed, or it could poll numbers already
    // reused for something else.
    listener_.join();
  }
  for (int* fd : {&listen_fd_, &wake_fd_[0], &wake_fd_[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  if (lock_fd_ >= 0) {
    // Removed while the lock is still held; afterwards the path could already belong to the next
    // holder's socket.
    unlink(socket_path_.c_str());
    close(lock_fd_);  // drops the lock
    lock_fd_ = -1;
  }
}

namespace detail {

void serve_activation_request() {
  auto& a = activation();
  // Taking the flag merges several requests into one, and uses it up even if no window is found.
  if (!a.pending.exchange(false)) return;
  std::string class_name;
  {
    std::lock_guard<std::mutex> guard(a.lock);
    // Copied so that the window calls below run without the lock.
    class_name = a.class_name;
  }
  if (class_name.empty()) return;
  if (HWND window = FindWindowA(class_name.c_str(), nullptr)) {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
  }
}

}  // namespace detail
}  // namespace platform::win32
