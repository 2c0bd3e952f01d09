// Interlocked counters: atomic read-modify-write on plain 32-bit words, as the
// shared blocks and intrusive counts of the game store them.
#pragma once

#include <atomic>

#include "platform/base/win_types.h"

inline LONG InterlockedIncrement(LONG* target) {
  return std::atomic_ref<LONG>(*target).fetch_add(1, std::memory_order_acq_rel) + 1;
}
inline LONG InterlockedDecrement(LONG* target) {
  return std::atomic_ref<LONG>(*target).fetch_sub(1, std::memory_order_acq_rel) - 1;
}
inline LONG InterlockedExchange(LONG* target, LONG value) {
  return std::atomic_ref<LONG>(*target).exchange(value, std::memory_order_acq_rel);
}
inline LONG InterlockedCompareExchange(LONG* target, LONG exchange, LONG comparand) {
  std::atomic_ref<LONG>(*target).compare_exchange_strong(comparand, exchange, std::memory_order_acq_rel);
  return comparand;
}
