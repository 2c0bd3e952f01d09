// The one lock type of the program, recursive, with a scoped guard.
#pragma once

#include "platform/base/critical_section.h"

// Ties a platform critical section to an object's lifetime and lets scoped_t hold it for a block,
// releasing it on every exit from that block. The guard keeps only a pointer, so the lock must
// outlive it.
class critical_section_t {
 public:
  critical_section_t() { InitializeCriticalSection(&cs_); }
  ~critical_section_t() { DeleteCriticalSection(&cs_); }
  critical_section_t(const critical_section_t&) = delete;
  critical_section_t& operator=(const critical_section_t&) = delete;

  void lock() { EnterCriticalSection(&cs_); }
  void unlock() { LeaveCriticalSection(&cs_); }
  bool try_lock() { return TryEnterCriticalSection(&cs_); }

  class scoped_t {
   public:
    explicit scoped_t(critical_section_t& cs) : cs_(&cs) { cs_->lock(); }
    // The pointer is used at once and must not be null.
    explicit scoped_t(critical_section_t* cs) : cs_(cs) { cs_->lock(); }
    ~scoped_t() { cs_->unlock(); }
    scoped_t(const scoped_t&) = delete;
    scoped_t& operator=(const scoped_t&) = delete;

   private:
    critical_section_t* cs_;
  };

 private:
  CRITICAL_SECTION cs_;
};
