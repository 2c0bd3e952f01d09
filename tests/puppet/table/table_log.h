// The program log's lines captured for one test (the debugger output every
// log line also reaches).
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/debug_output.h"
#include "plib/log.h"

namespace puppet_table_test {

class captured_log_t {
 public:
  captured_log_t() {
    saved_enabled_ = LogEnabled.exchange(1);
    platform::set_debug_output_hook([this](std::string_view text) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(text);
    });
  }
  ~captured_log_t() {
    platform::set_debug_output_hook(nullptr);
    LogEnabled = saved_enabled_;
  }
  captured_log_t(const captured_log_t&) = delete;
  captured_log_t& operator=(const captured_log_t&) = delete;

  // The lines holding `text`.
  std::vector<std::string> with(std::string_view text) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> found;
    for (const std::string& line : lines_)
      if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
  int32_t saved_enabled_ = 1;
};

}  // namespace puppet_table_test
