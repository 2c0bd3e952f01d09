// A small loopback HTTP/1.1 server for tests: one thread, one request per
// connection, replies made by a handler. It can answer slowly, cut a reply
// short or not answer at all, and it keeps every request it saw.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct http_request_t {
  std::string method;
  std::string target;                          // path and query as sent
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct http_response_t {
  int status = 200;
  std::string body;
  std::vector<std::string> headers;  // extra "Name: value" lines
  int delay_ms = 0;                  // before anything is sent
  int piece_size = 0;                // with piece_delay_ms: body sent in pieces
  int piece_delay_ms = 0;
  size_t cut_after = std::string::npos;  // body bytes sent before closing early
  bool silent = false;                   // never answer (until the server stops)
};

inline http_response_t Respond(int status, std::string body) {
  http_response_t response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

class http_server_t {
 public:
  using handler_t = std::function<http_response_t(const http_request_t&)>;

  explicit http_server_t(handler_t handler);
  ~http_server_t();
  http_server_t(const http_server_t&) = delete;
  http_server_t& operator=(const http_server_t&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" followed by path.
  std::string url(const std::string& path) const;
  std::vector<http_request_t> requests() const;

 private:
  void run();
  void serve(int connection);
  bool wait(int ms) const;  // false when the server stops meanwhile

  handler_t handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<http_request_t> requests_;
  std::thread thread_;
};

// A free loopback port at the moment of asking.
int FreeLoopbackPort();

}  // namespace testing_support
