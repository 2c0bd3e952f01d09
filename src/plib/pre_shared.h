// Objects owned by a std::shared_ptr that exists before their constructor
// runs, so the constructor can already hand out shared pointers to itself
// (insert itself into node containers). A flag byte in front of the object
// records whether construction finished, so storage whose constructor threw
// is freed without running a destructor.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace plovik::pre_shared {

namespace detail {

template <class T>
class _has_weak_this_t {
 public:
  virtual ~_has_weak_this_t() = default;

 protected:
  _has_weak_this_t() = default;
  explicit _has_weak_this_t(const std::shared_ptr<T>& self) : weak_this_(self) {}

 public:
  std::weak_ptr<T> weak_this_;
};

// The object sits at the first suitably aligned offset after the flag byte.
template <class T>
constexpr size_t object_offset() {
  return alignof(T) > 1 ? alignof(T) : 1;
}

template <class T>
struct _deleter_t {
  void operator()(T* object) const {
    unsigned char* storage = reinterpret_cast<unsigned char*>(object) - object_offset<T>();
    if (storage[0]) object->~T();
    ::operator delete(storage, std::align_val_t(alignof(T) > alignof(std::max_align_t) ? alignof(T)
                                                                                          : alignof(std::max_align_t)));
  }
};

}  // namespace detail

template <class T>
class enable_pre_shared_from_this : public detail::_has_weak_this_t<T> {
 public:
  explicit enable_pre_shared_from_this(const std::shared_ptr<T>& self) : detail::_has_weak_this_t<T>(self) {}

  std::shared_ptr<T> shared_from_this() const { return this->weak_this_.lock(); }
  std::weak_ptr<T> weak_from_this() const { return this->weak_this_; }
};

// Makes a T whose constructor receives the new shared pointer first.
template <class T, class... Args>
std::shared_ptr<T> make_pre_shared(Args&&... args) {
  constexpr size_t offset = detail::object_offset<T>();
  constexpr std::align_val_t align{alignof(T) > alignof(std::max_align_t) ? alignof(T)
                                                                          : alignof(std::max_align_t)};
  auto* storage = static_cast<unsigned char*>(::operator new(offset + sizeof(T), align));
  storage[0] = 0;
  T* object = reinterpret_cast<T*>(storage + offset);
  // If the control block cannot be made, shared_ptr calls the deleter, which
  // frees the storage and destroys nothing because the flag is 0.
  std::shared_ptr<T> self(object, detail::_deleter_t<T>());
  try {
    ::new (static_cast<void*>(object)) T(self, std::forward<Args>(args)...);
  } catch (...) {
    storage[0] = 0;
    self.reset();
    throw;
  }
  storage[0] = 1;
  if constexpr (std::is_polymorphic_v<T>) {
    if (auto* w = dynamic_cast<detail::_has_weak_this_t<T>*>(object)) w->weak_this_ = self;
  }
  return self;
}

}  // namespace plovik::pre_shared
