#include "app/frame/first_present.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "plib/log.h"

namespace {

bool g_presented = false;

// The descriptor the variable names, or -1 (logged) when it names none.
int NamedDescriptor(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long fd = std::strtol(text, &end, 10);
  if (!std::isdigit(static_cast<unsigned char>(*text)) || *end != '\0' || errno != 0 || fd < 0 || fd > 65535) {
    LogPrintf("start-up: %s=\"%s\" is not a descriptor number; the first frame is not reported",
              kFirstPresentFdVariable, text);
    return -1;
  }
  return static_cast<int>(fd);
}

// One byte to `fd`; a reader that went away costs a logged line, not the
// game (SIGPIPE is held back on this thread and taken out if raised).
bool WriteOneByte(int fd) {
  sigset_t pipe_signal, before;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
  const char presented = 1;
  ssize_t written = -1;
  do {
    written = write(fd, &presented, 1);
  } while (written < 0 && errno == EINTR);
  const int error = errno;
  if (written < 0 && error == EPIPE) {
    const timespec no_wait{};
    sigtimedwait(&pipe_signal, nullptr, &no_wait);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return written == 1;
}

}  // namespace

void NoteFramePresented() {
  if (g_presented) return;
  g_presented = true;
  const char* text = std::getenv(kFirstPresentFdVariable);
  if (text == nullptr) return;
  const int fd = NamedDescriptor(text);
  // What the game starts later is not told again.
  unsetenv(kFirstPresentFdVariable);
  if (fd < 0) return;
  if (!WriteOneByte(fd))
    LogPrintf("start-up: the first frame cannot be reported on descriptor %d (%s)", fd, std::strerror(errno));
  close(fd);
}

void ResetFirstPresentNotice() { g_presented = false; }
