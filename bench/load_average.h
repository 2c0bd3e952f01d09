// The machine's load over the last minute, printed beside timing figures.
#pragma once

#include <fstream>

namespace bench_support {

inline double load_average() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

}  // namespace bench_support
