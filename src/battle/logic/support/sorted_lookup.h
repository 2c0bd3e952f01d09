// Lookups in ascending lists of 32-bit keys (id lists, sorted cell lists).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace plovik::battle {

// Whether the ascending range holds the key.
inline bool sorted_contains(int32_t key, std::span<const int32_t> range) {
  const auto at = std::lower_bound(range.begin(), range.end(), key);
  return at != range.end() && *at == key;
}

// The position of the first element greater than the key (the size when none is).
inline size_t upper_position(int32_t key, std::span<const int32_t> range) {
  return static_cast<size_t>(std::upper_bound(range.begin(), range.end(), key) - range.begin());
}

}  // namespace plovik::battle
