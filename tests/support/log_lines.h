// Every log line as it reaches the debugger output, for tests that check
// what was logged. One at a time: it takes the output hook while it lives.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/debug_output.h"

namespace test_support {

class log_lines_t {
 public:
  log_lines_t() {
    platform::set_debug_output_hook([this](std::string_view text) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(text);
    });
  }
  ~log_lines_t() { platform::set_debug_output_hook(nullptr); }
  log_lines_t(const log_lines_t&) = delete;
  log_lines_t& operator=(const log_lines_t&) = delete;

  // The lines holding `text`.
  size_t count(const std::string& text) {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    }));
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace test_support
