/*
 * Accepts loopback connections on one background thread and plays back whatever reply the handler
 * describes, faults included. The constructor binds and listens before it starts the thread, so a
 * client can connect as soon as the object exists. run() hands each accepted connection to
 * serve(), which reads a whole request, records it, calls the handler and sends the reply before
 * the next connection is accepted. The stop flag ends every loop that waits, and the mutex guards
 * the recorded requests that test threads read.
 */
#include "support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

namespace testing_support {

namespace {

// send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has hung
// up into a false result; otherwise SIGPIPE could end the test process.
bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

int BindLoopback(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname() then reads back. On failure
  // *port is left as it was.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

// Nothing holds the port once the socket is closed, so use it promptly. The result is 0 when
// binding failed.
int FreeLoopbackPort() {
  int port = 0;
  const int fd = BindLoopback(&port);
  if (fd >= 0) ::close(fd);
  return port;
}

http_server_t::http_server_t(handler_t handler) : handler_(std::move(handler)) {
  listener_ = BindLoopback(&port_);
  if (listener_ >= 0 && ::listen(listener_, 16) == 0) thread_ = std::thread([this] { run(); });
}

http_server_t::~http_server_t() {
  // The order matters: the thread uses listener_ until it has seen the flag, so the socket is
  // closed only after the join.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
}

std::string http_server_t::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<http_request_t> http_server_t::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Sleeps in 5 ms slices so that a long reply delay doesn't hold up the destructor.
bool http_server_t::wait(int ms) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (stop_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return !stop_;
}

void http_server_t::run() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // The 20 ms timeout bounds how long an idle server takes to notice stop_.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    serve(connection);
    ::close(connection);
  }
}

void http_server_t::serve(int connection) {
  std::string data;
  size_t head_end = std::string::npos;
  size_t body_size = 0;
  char chunk[65536];
  // Read the head, then as many body bytes as Content-Length says.
  while (!stop_) {
    pollfd p{connection, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
    if (got <= 0) return;
    data.append(chunk, static_cast<size_t>(got));
    if (head_end == std::string::npos) {
      // Searches everything received so far, because the blank line may be split between two
      // reads.
      head_end = data.find("\r\n\r\n");
      if (head_end == std::string::npos) continue;
      std::string head = data.substr(0, head_end);
      std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
      const size_t at = head.find("\r\ncontent-length:");
      // 17 is the length of the search text, line break and colon included; stoul skips the space
      // before the digits and stops at the line end.
      if (at != std::string::npos) body_size = std::stoul(head.substr(at + 17));
    }
    if (data.size() >= head_end + 4 + body_size) break;
  }
  if (stop_) return;

  http_request_t request;
  const std::string head = data.substr(0, head_end);
  const size_t line_end = head.find("\r\n");
  const std::string line = head.substr(0, line_end);
  const size_t space1 = line.find(' ');
  const size_t space2 = line.find(' ', space1 + 1);
  request.method = line.substr(0, space1);
  request.target = line.substr(space1 + 1, space2 - space1 - 1);
  // `at` stands on the line break before a header. For "GET /a HTTP/1.1" it starts at 15, so the
  // first header begins at 17.
  for (size_t at = line_end; at != std::string::npos && at < head.size();) {
    const size_t next = head.find("\r\n", at + 2);
    const std::string header =
        head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
    const size_t colon = header.find(':');
    if (colon != std::string::npos) {
      std::string name = header.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      size_t value_at = colon + 1;
      while (value_at < header.size() && header[value_at] == ' ') ++value_at;
      request.headers[name] = header.substr(value_at);
    }
    at = next;
  }
  request.body = data.substr(head_end + 4, body_size);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the handler runs, so unanswered and cut requests are listed too. The lock is
    // already released when the handler is called, so it may call requests() itself.
    requests_.push_back(request);
  }

  const http_response_t response = handler_(request);
  if (response.silent) {
    while (wait(20)) {
    }
    return;
  }
  if (response.delay_ms > 0 && !wait(response.delay_ms)) return;
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
  // Announces the full body size even when cut_after sends less, which is how the client can tell
  // that the reply was cut.
  out += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n";
  for (const std::string& header : response.headers) out += header + "\r\n";
  out += "\r\n";
  if (!SendAll(connection, out.data(), out.size())) return;
  if (request.method == "HEAD") return;
  const size_t total = std::min(response.body.size(), response.cut_after);
  const size_t piece = response.piece_size > 0 ? static_cast<size_t>(response.piece_size) : total;
  // With 10 body bytes, cut_after 7 and piece_size 3 this sends 3, 3 and 1 bytes, pausing before
  // the second and third. An empty body skips the loop, so a zero piece does no harm.
  for (size_t at = 0; at < total; at += piece) {
    if (at != 0 && response.piece_delay_ms > 0 && !wait(response.piece_delay_ms)) return;
    if (!SendAll(connection, response.body.data() + at, std::min(piece, total - at))) return;
  }
}

}  // namespace testing_support
