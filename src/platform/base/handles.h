// Kernel object handles. Files, events, threads and searches are objects of
// our own behind small numbered handles, so a stale or foreign handle value is
// refused with ERROR_INVALID_HANDLE instead of being dereferenced.
#pragma once

#include <memory>

#include "platform/base/win_types.h"

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// Drops the handle; the object lives on while an operation still uses it (a
// thread keeps running after its handle is closed). Searches close with
// FindClose, which refuses other kinds.
BOOL CloseHandle(HANDLE handle);

namespace platform {

class kernel_object_t {
 public:
  virtual ~kernel_object_t() = default;
  // Searches answer false: only FindClose closes them.
  virtual bool closed_by_close_handle() const { return true; }
};

// Enters an object in the table; null when the table is full.
HANDLE register_handle(std::shared_ptr<kernel_object_t> object);
// The object behind a handle, or null (ERROR_INVALID_HANDLE set) when the
// handle is not open.
std::shared_ptr<kernel_object_t> lookup_handle(HANDLE handle);
// The object behind a handle when it is of kind T; otherwise null with
// ERROR_INVALID_HANDLE set.
template <class T>
std::shared_ptr<T> lookup_handle_as(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(lookup_handle(handle));
}
// Removes a handle from the table when `accept` takes its object; false (with
// ERROR_INVALID_HANDLE) otherwise.
bool release_handle(HANDLE handle, bool (*accept)(const kernel_object_t&));
// The same for objects of kind T.
template <class T>
bool release_handle_as(HANDLE handle) {
  return release_handle(handle,
                        [](const kernel_object_t& o) { return dynamic_cast<const T*>(&o) != nullptr; });
}

// Number of open handles (tests check that nothing leaks).
size_t open_handle_count();

}  // namespace platform
