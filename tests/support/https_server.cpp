/*
 * Creates a key and certificate with the openssl command, then forks a child that runs openssl as
 * the server. The constructor blocks until the port accepts connections, the child exits or the
 * attempts run out; port_ is set only in the first case, and running() depends on it. The
 * destructor ends the child and reaps it.
 */
#include "support/https_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/http_server.h"

namespace testing_support {

namespace {

bool Connectable(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

https_server_t::https_server_t(const std::string& folder) {
  certificate_ = folder + "/cert.pem";
  const std::string key = folder + "/key.pem";
  const std::string make_certificate =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
      "subjectAltName=IP:127.0.0.1"
      " -keyout '" +
      key + "' -out '" + certificate_ + "' >/dev/null 2>&1";
  if (std::system(make_certificate.c_str()) != 0) return;
  const int port = FreeLoopbackPort();
  const std::string port_text = std::to_string(port);
  pid_ = ::fork();
  if (pid_ == 0) {
    // -WWW serves files relative to the current directory. The certificate and key paths are
    // resolved after this change too, so folder should be absolute. _exit() keeps the child from
    // running the parent's exit handlers.
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    ::execlp("openssl", "openssl", "s_server", "-quiet", "-accept", port_text.c_str(), "-cert",
             certificate_.c_str(), "-key", key.c_str(), "-WWW", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid_ < 0) return;
  // Up to 250 tries 20 ms apart, about 5 seconds.
  for (int i = 0; i < 250; ++i) {
    if (Connectable(port)) {
      port_ = port;
      return;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child has been reaped here, so its id must not be signalled later by the destructor.
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

https_server_t::~https_server_t() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

std::string https_server_t::url(const std::string& name) const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/" + name;
}

}  // namespace testing_support
