/*
 * Maps handle values to shared kernel objects through a single table and reports failures through
 * the last error. register_handle stores an object and gives its value, lookup_handle hands out a
 * shared reference, and release_handle, which CloseHandle goes through, empties the slot for
 * reuse. Lookups share the mutex; adding and removing take it exclusively.
 */
#include "platform/base/handles.h"

#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/base/last_error.h"

namespace {

// Handle values are (slot + 1) * 4, as the system's are multiples of four;
// 0 and INVALID_HANDLE_VALUE are never given out.
class handle_table_t {
 public:
  // The slot freed last is reused first, so a value kept after its close can come to name a
  // different object.
  HANDLE add(std::shared_ptr<platform::kernel_object_t> object) {
    std::unique_lock lock(mutex_);
    size_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
      slots_[slot] = std::move(object);
    } else {
      if (slots_.size() >= kMaxSlots) return nullptr;
      slot = slots_.size();
      slots_.push_back(std::move(object));
    }
    ++open_;
    return reinterpret_cast<HANDLE>((slot + 1) * 4);
  }

  // The caller gets its own reference, so the object outlives a close by another thread.
  std::shared_ptr<platform::kernel_object_t> get(HANDLE handle) {
    size_t slot;
    if (!slot_of(handle, &slot)) return nullptr;
    std::shared_lock lock(mutex_);
    return slot < slots_.size() ? slots_[slot] : nullptr;
  }

  bool remove(HANDLE handle, bool (*accept)(const platform::kernel_object_t&)) {
    size_t slot;
    if (!slot_of(handle, &slot)) return false;
    std::shared_ptr<platform::kernel_object_t> doomed;  // destroyed outside the lock
    // Locked after doomed is declared, so the mutex is released first; an object whose destructor
    // closes another handle would otherwise deadlock.
    std::unique_lock lock(mutex_);
    // An emptied slot fails here, so a second close cannot put it on free_ twice.
    if (slot >= slots_.size() || !slots_[slot]) return false;
    if (accept && !accept(*slots_[slot])) return false;
    doomed = std::move(slots_[slot]);
    free_.push_back(slot);
    --open_;
    return true;
  }

  size_t open() {
    std::shared_lock lock(mutex_);
    return open_;
  }

 private:
  static constexpr size_t kMaxSlots = size_t{1} << 24;

  // Undoes add's formula: 12 gives slot 2, while 13 is refused. Callers check the upper bound
  // under the lock.
  static bool slot_of(HANDLE handle, size_t* slot) {
    auto value = reinterpret_cast<uintptr_t>(handle);
    if (value == 0 || value % 4 != 0 || handle == INVALID_HANDLE_VALUE) return false;
    *slot = value / 4 - 1;
    return true;
  }

  std::shared_mutex mutex_;
  std::vector<std::shared_ptr<platform::kernel_object_t>> slots_;
  std::vector<size_t> free_;
  size_t open_ = 0;
};

handle_table_t& table() {
  // Never destroyed: threads still running at exit may close their handles.
  static handle_table_t* instance = new handle_table_t;
  return *instance;
}

}  // namespace

BOOL CloseHandle(HANDLE handle) {
  // Searches have their own closing call, as on the system.
  if (!platform::release_handle(
          handle, [](const platform::kernel_object_t& o) { return o.closed_by_close_handle(); })) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

namespace platform {

HANDLE register_handle(std::shared_ptr<kernel_object_t> object) {
  // A null object is kept out of the table, where an empty slot means closed.
  HANDLE handle = object ? table().add(std::move(object)) : nullptr;
  if (!handle) SetLastError(ERROR_TOO_MANY_OPEN_FILES);
  return handle;
}

std::shared_ptr<kernel_object_t> lookup_handle(HANDLE handle) {
  auto object = table().get(handle);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

bool release_handle(HANDLE handle, bool (*accept)(const kernel_object_t&)) {
  if (table().remove(handle, accept)) return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

size_t open_handle_count() { return table().open(); }

}  // namespace platform
