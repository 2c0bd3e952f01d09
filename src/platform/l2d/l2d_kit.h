// The portrait-model kit's start and end, its allocator hook, its user clock,
// its error state and its small growable array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace live2d {

// Memory source the program hands to the kit at `Live2D::init`.
class LDAllocator {
 public:
  enum Type { MAIN = 0, GPU = 1 };
  virtual ~LDAllocator() = default;
  virtual void* pageAlloc(size_t size, Type type) = 0;
  virtual void pageFree(void* pointer, Type type) = 0;
  virtual void init() {}
  virtual void dispose() {}
};

// Errors the kit reports through `Live2D::getError` (read and cleared).
enum : int32_t {
  L2D_NO_ERROR = 0,
  L2D_ERROR_LOAD_MODEL = 1,
  L2D_ERROR_TEXTURE = 2,
};

class Live2D {
 public:
  static void init(LDAllocator* allocator = nullptr);
  static void dispose();
  static bool initialized();
  // The last error since the previous call; reading clears it.
  static int32_t getError();
  static void setError(int32_t error);
  // The installed allocator (null before init and after dispose).
  static LDAllocator* allocator();
};

// The kit's millisecond clock: the program sets it every frame; until it is
// set the system's monotonic clock answers.
class UtSystem {
 public:
  static void setUserTimeMSec(int64_t msec);
  static int64_t getUserTimeMSec();
  // Back to the system clock (tests, kit shutdown).
  static void resetUserTimeMSec();
};

// Storage from the kit's allocator when one is installed, else the C heap.
void* ldAlloc(size_t size);
void ldFree(void* pointer);

// A growable array of trivially copyable items (items, count, capacity),
// storage from the kit's allocator.
template <typename T>
class LDVector {
 public:
  LDVector() = default;
  LDVector(const LDVector&) = delete;
  LDVector& operator=(const LDVector&) = delete;
  ~LDVector() { clear(); }

  void push_back(const T& item) {
    if (count_ == capacity_) reserve(capacity_ == 0 ? 10 : capacity_ * 2);
    items_[count_++] = item;
  }
  void reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    T* grown = static_cast<T*>(ldAlloc(capacity * sizeof(T)));
    if (count_) std::memcpy(static_cast<void*>(grown), items_, count_ * sizeof(T));
    ldFree(items_);
    items_ = grown;
    capacity_ = capacity;
  }
  // Removes the first item equal to `item`, shifting the rest down.
  bool remove(const T& item) {
    for (size_t i = 0; i < count_; ++i)
      if (items_[i] == item) {
        std::memmove(static_cast<void*>(items_ + i), items_ + i + 1, (count_ - i - 1) * sizeof(T));
        --count_;
        return true;
      }
    return false;
  }
  // Frees the storage: count and capacity become 0.
  void clear() {
    ldFree(items_);
    items_ = nullptr;
    count_ = capacity_ = 0;
  }
  size_t size() const { return count_; }
  size_t capacity() const { return capacity_; }
  T& operator[](size_t i) { return items_[i]; }
  const T& operator[](size_t i) const { return items_[i]; }
  T* begin() { return items_; }
  T* end() { return items_ + count_; }

 private:
  T* items_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
};

}  // namespace live2d
