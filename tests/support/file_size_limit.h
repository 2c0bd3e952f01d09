// A limit on the size of every file the test process writes, for as long as
// it lives: a write past it fails with EFBIG as on a full disk (the signal the
// system sends for it is ignored meanwhile).
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace test_support {

class file_size_limit_t {
 public:
  explicit file_size_limit_t(rlim_t bytes) {
    previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~file_size_limit_t() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previous_handler_);
  }
  file_size_limit_t(const file_size_limit_t&) = delete;
  file_size_limit_t& operator=(const file_size_limit_t&) = delete;

  // False when the system refused the limit.
  bool set() const { return set_; }

 private:
  rlimit previous_{};
  sighandler_t previous_handler_;
  bool set_ = false;
};

}  // namespace test_support
