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

// A benchmark program's main with the uptime before and after its run; the
// including file holds the Google benchmark header.
#define BENCH_MAIN_WITH_UPTIME()           \
  int main(int argc, char** argv) {        \
    bench_support::print_uptime("before"); \
    benchmark::Initialize(&argc, argv);    \
    benchmark::RunSpecifiedBenchmarks();   \
    benchmark::Shutdown();                 \
    bench_support::print_uptime("after");  \
    return 0;                              \
  }
