/*
 * Formats a printf-style message into a fixed stack buffer and hands it to the debugger output as
 * one line; a formatting error prints nothing.
 */
#include "platform/d3d9/backend/diagnostics.h"

#include <cstdarg>
#include <cstdio>

#include "platform/base/debug_output.h"

namespace platform::d3d9 {

void diagnostic(const char* format, ...) {
  char line[2048];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line - 2, format, args);
  va_end(args);
  if (n < 0) return;
  // Longer text is cut to 2045 characters.
  size_t length = static_cast<size_t>(n) < sizeof line - 2 ? static_cast<size_t>(n) : sizeof line - 3;
  line[length] = '\n';
  line[length + 1] = '\0';
  OutputDebugStringA(line);
}

}  // namespace platform::d3d9
