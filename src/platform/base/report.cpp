/*
 * Passes each report to an atomically held sink, so the sink can be swapped while other threads
 * report; the debugger fallback cuts text at 1023 bytes.
 */
#include "platform/base/report.h"

#include <atomic>
#include <cstdio>

#include "platform/base/debug_output.h"

namespace platform {
namespace {

std::atomic<report_sink_t> Sink{nullptr};

}  // namespace

void set_report_sink(report_sink_t sink) { Sink.store(sink); }

void Report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (report_sink_t sink = Sink.load()) {
    sink(format, args);
  } else {
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    OutputDebugStringA(line);
  }
  va_end(args);
}

}  // namespace platform
