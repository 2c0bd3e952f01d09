// A loopback https file server for tests: the openssl command serving the
// files of a folder with a self-signed certificate for 127.0.0.1 made at
// start. Tests skip when the command is missing.
#pragma once

#include <sys/types.h>

#include <string>

namespace testing_support {

class https_server_t {
 public:
  // Serves the files of folder (which also receives cert.pem and key.pem).
  explicit https_server_t(const std::string& folder);
  ~https_server_t();
  https_server_t(const https_server_t&) = delete;
  https_server_t& operator=(const https_server_t&) = delete;

  bool running() const { return pid_ > 0 && port_ > 0; }
  // "https://127.0.0.1:PORT/" followed by name.
  std::string url(const std::string& name) const;
  // The certificate to trust.
  const std::string& certificate() const { return certificate_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string certificate_;
};

}  // namespace testing_support
