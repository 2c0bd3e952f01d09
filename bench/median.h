// The median of a benchmark's per-round figures, shared by every paired
// comparison: on an even count the mean of the two middle values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

inline double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const size_t middle = values.size() / 2;
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(middle);
  std::nth_element(values.begin(), at, values.end());
  if (values.size() % 2 != 0) return *at;
  // The lower middle value is the largest of those before `at`.
  return (*std::max_element(values.begin(), at) + *at) / 2.0;
}

}  // namespace bench
