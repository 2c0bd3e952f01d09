// The machine's load over the last minute, printed beside timing figures.
#pragma once

#include <cstdio>
#include <fstream>

namespace bench_support {

inline double load_average() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

// The whole `uptime` line, labelled (before and after a run).
inline void print_uptime(const char* when) {
  if (FILE* pipe = popen("uptime", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) std::printf("uptime %s: %s", when, line);
    pclose(pipe);
  }
}

}  // namespace bench_support
