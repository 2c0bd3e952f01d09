#include "platform/base/threads.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>

#include "platform/base/last_error.h"

namespace {

// One lock for every waitable object: a wait on several objects then sees
// (and for "all", takes) their states in one step.
std::mutex& wait_mutex() {
  static auto* m = new std::mutex;  // outlives threads still running at exit
  return *m;
}

// A waiting thread's condition, on its stack. Signalling an object wakes only
// the threads waiting on that object.
struct waiter_t {
  std::condition_variable condition;
};

// One waiter's entry in one object's list of waiters, on the waiter's stack.
struct waiter_link_t {
  waiter_t* waiter = nullptr;
  waiter_link_t* previous = nullptr;
  waiter_link_t* next = nullptr;
};

class waitable_t : public platform::kernel_object_t {
 public:
  explicit waitable_t(bool manual_reset, bool signalled)
      : manual_reset_(manual_reset), signalled_(signalled) {}
  // Callers hold wait_mutex().
  bool signalled() const { return signalled_; }
  void take() {
    if (!manual_reset_) signalled_ = false;
  }
  // Setting wakes the threads waiting on this object.
  void set(bool state) {
    signalled_ = state;
    if (state)
      for (waiter_link_t* link = waiters_; link; link = link->next) link->waiter->condition.notify_one();
  }
  void attach(waiter_link_t* link) {
    link->previous = nullptr;
    link->next = waiters_;
    if (waiters_) waiters_->previous = link;
    waiters_ = link;
  }
  void detach(waiter_link_t* link) {
    if (link->previous)
      link->previous->next = link->next;
    else
      waiters_ = link->next;
    if (link->next) link->next->previous = link->previous;
  }

 private:
  bool manual_reset_;
  bool signalled_;
  waiter_link_t* waiters_ = nullptr;
};

class event_t : public waitable_t {
 public:
  using waitable_t::waitable_t;
};

class thread_object_t : public waitable_t {
 public:
  thread_object_t() : waitable_t(true, false) {}
  DWORD exit_code = STILL_ACTIVE;  // guarded by wait_mutex()
};

std::atomic<DWORD> next_thread_id{1};
thread_local DWORD current_thread_id = 0;

BOOL set_state(HANDLE event, bool state) {
  auto object = platform::lookup_handle_as<event_t>(event);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(wait_mutex());
  object->set(state);
  return TRUE;
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, DWORD* thread_id) {
  if (!start || flags != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<thread_object_t>();
  HANDLE handle = platform::register_handle(object);
  if (!handle) return nullptr;
  DWORD id = next_thread_id.fetch_add(1);
  try {
    std::thread([object, start, parameter, id] {
      current_thread_id = id;
      DWORD code = start(parameter);
      std::lock_guard lock(wait_mutex());
      object->exit_code = code;
      object->set(true);
    }).detach();
  } catch (const std::system_error&) {
    platform::release_handle(handle, nullptr);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (thread_id) *thread_id = id;
  return handle;
}

DWORD GetCurrentThreadId() {
  if (current_thread_id == 0) current_thread_id = next_thread_id.fetch_add(1);
  return current_thread_id;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exit_code) {
  auto object = platform::lookup_handle_as<thread_object_t>(thread);
  if (!object || !exit_code) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(wait_mutex());
  *exit_code = object->exit_code;
  return TRUE;
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, const char*) {
  return platform::register_handle(std::make_shared<event_t>(manual_reset != FALSE, initial_state != FALSE));
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manual_reset, BOOL initial_state, const wchar_t*) {
  return CreateEventA(security, manual_reset, initial_state, nullptr);
}

BOOL SetEvent(HANDLE event) { return set_state(event, true); }

BOOL ResetEvent(HANDLE event) { return set_state(event, false); }

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, TRUE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // Holding the objects keeps them alive should another thread close a handle
  // while we wait, as the system does. On the stack: waits are frequent.
  std::array<std::shared_ptr<waitable_t>, MAXIMUM_WAIT_OBJECTS> held;
  const std::span<std::shared_ptr<waitable_t>> objects(held.data(), count);
  for (DWORD i = 0; i < count; ++i) {
    objects[i] = platform::lookup_handle_as<waitable_t>(handles[i]);
    if (!objects[i]) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
  }
  // Takes the objects when the wait is satisfied; returns the result or
  // WAIT_TIMEOUT when it is not (yet).
  auto try_take = [&]() -> DWORD {
    if (wait_all) {
      for (const auto& o : objects)
        if (!o->signalled()) return WAIT_TIMEOUT;
      for (const auto& o : objects) o->take();
      return WAIT_OBJECT_0;
    }
    for (DWORD i = 0; i < count; ++i) {
      if (objects[i]->signalled()) {
        objects[i]->take();
        return WAIT_OBJECT_0 + i;
      }
    }
    return WAIT_TIMEOUT;
  };
  std::unique_lock lock(wait_mutex());
  DWORD result = try_take();
  if (result != WAIT_TIMEOUT || milliseconds == 0) return result;
  // Entered in each object's list of waiters until the wait ends.
  waiter_t waiter;
  std::array<waiter_link_t, MAXIMUM_WAIT_OBJECTS> links;
  for (DWORD i = 0; i < count; ++i) {
    links[i].waiter = &waiter;
    objects[i]->attach(&links[i]);
  }
  struct detach_t {
    std::span<std::shared_ptr<waitable_t>> objects;
    waiter_link_t* links;
    ~detach_t() {
      for (size_t i = 0; i < objects.size(); ++i) objects[i]->detach(&links[i]);
    }
  } detach{objects, links.data()};
  if (milliseconds == INFINITE) {
    for (;;) {
      waiter.condition.wait(lock);
      if ((result = try_take()) != WAIT_TIMEOUT) return result;
    }
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    bool timed_out = waiter.condition.wait_until(lock, deadline) == std::cv_status::timeout;
    if ((result = try_take()) != WAIT_TIMEOUT || timed_out) return result;
  }
}
