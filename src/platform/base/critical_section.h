// Critical sections: recursive locks; the owning thread may enter again.
#pragma once

#include <mutex>
#include <new>

// Holds only raw bytes: the mutex lives in them from InitializeCriticalSection until
// DeleteCriticalSection, and the other calls are valid only in between. Entering twice on one
// thread takes two leaves before another thread gets in.
struct CRITICAL_SECTION {
  alignas(std::recursive_mutex) unsigned char storage[sizeof(std::recursive_mutex)];
  std::recursive_mutex& mutex() { return *std::launder(reinterpret_cast<std::recursive_mutex*>(storage)); }
};

inline void InitializeCriticalSection(CRITICAL_SECTION* cs) { new (cs->storage) std::recursive_mutex(); }
inline void DeleteCriticalSection(CRITICAL_SECTION* cs) { cs->mutex().~recursive_mutex(); }
inline void EnterCriticalSection(CRITICAL_SECTION* cs) { cs->mutex().lock(); }
inline void LeaveCriticalSection(CRITICAL_SECTION* cs) { cs->mutex().unlock(); }
inline bool TryEnterCriticalSection(CRITICAL_SECTION* cs) { return cs->mutex().try_lock(); }
