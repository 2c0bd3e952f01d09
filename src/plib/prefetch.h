// Asking the cache ahead of time for an object that lies apart on the heap,
// while the one before it is being worked on.
#pragma once

#include <cstddef>

// Every cache line of the `bytes` from `begin`.
inline void PrefetchRange(const void* begin, size_t bytes) {
  constexpr size_t kLine = 64;
  const auto* first = static_cast<const char*>(begin);
  for (const char* line = first; line < first + bytes; line += kLine) __builtin_prefetch(line);
}
