// The platform layers' one-line reports of failures (a picture that cannot
// be decoded, a movie that cannot be opened, no font): they go to the sink
// the program installs at start-up (its log), to the debugger output before.
#pragma once

#include <cstdarg>

namespace platform {
// Receives each report as a printf format and its arguments.
using report_sink_t = void (*)(const char* format, va_list args);
// Installs the sink; nullptr sends the reports to the debugger output again.
void set_report_sink(report_sink_t sink);
void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
}  // namespace platform
