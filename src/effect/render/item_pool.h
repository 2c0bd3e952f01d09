// Recycled storage for render items: the big spells make and end thousands
// of billboards a second, so an item's memory goes back to a free list of
// its size and the next item of that size takes it instead of the heap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class item_pool_t {
 public:
  // Sizes are kept in steps of this many bytes up to kLargest; larger blocks
  // come from and go back to the heap.
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kLargest = 1024;
  // At most this many blocks of one size wait on its list; the rest go back.
  static constexpr uint32_t kMaxCached = 16384;

  item_pool_t() = default;
  ~item_pool_t();
  item_pool_t(const item_pool_t&) = delete;
  item_pool_t& operator=(const item_pool_t&) = delete;

  // A block of at least `size` bytes: a waiting one of its size, else from
  // the heap; null when the heap has none.
  void* take(std::size_t size) noexcept;
  // Gives back a block `take(size)` returned.
  void give(void* block, std::size_t size) noexcept;
  // Gives back a block of unknown size: to the heap (every block is a heap
  // block).
  void drop(void* block) noexcept;
  // How many blocks of `size` wait.
  uint32_t cached(std::size_t size) const;

 private:
  struct free_block_t {
    free_block_t* next;
  };
  static constexpr std::size_t kClasses = kLargest / kGrain;

  std::array<free_block_t*, kClasses> heads_{};
  std::array<uint32_t, kClasses> counts_{};
};

// The pool every render item is made in.
item_pool_t& RenderItemPool();
