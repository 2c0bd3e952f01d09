// The local heap: fixed blocks handed to callers who free them with LocalFree.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/base/win_types.h"

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

inline void* LocalAlloc(UINT flags, size_t bytes) {
  // A zero-byte request still yields a distinct block, as callers test for null.
  void* p = std::malloc(bytes ? bytes : 1);
  if (p && (flags & LMEM_ZEROINIT)) std::memset(p, 0, bytes);
  return p;
}
inline void* LocalFree(void* block) {
  std::free(block);
  return nullptr;
}

struct local_free_t {
  void operator()(void* p) const { LocalFree(p); }
};
// Owner of a local-heap block.
template <class T = unsigned char>
using local_block_t = std::unique_ptr<T, local_free_t>;
