#include "effect/render/item_pool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A waiting block is poisoned past its link, so a use of an ended item is
// still reported.
#define ITEM_POOL_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define ITEM_POOL_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define ITEM_POOL_POISON(block, size) ((void)(block), (void)(size))
#define ITEM_POOL_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace {

// The list of a size (1 … kLargest), and the size its blocks have.
std::size_t size_class(std::size_t size) { return (size + item_pool_t::kGrain - 1) / item_pool_t::kGrain - 1; }

}  // namespace

item_pool_t::~item_pool_t() {
  for (std::size_t c = 0; c < kClasses; ++c)
    while (free_block_t* block = heads_[c]) {
      ITEM_POOL_UNPOISON(block, (c + 1) * kGrain);
      heads_[c] = block->next;
      ::operator delete(block);
    }
}

void* item_pool_t::take(std::size_t size) noexcept {
  if (size == 0 || size > kLargest) return ::operator new(size, std::nothrow);
  const std::size_t c = size_class(size);
  free_block_t* block = heads_[c];
  if (!block) return ::operator new((c + 1) * kGrain, std::nothrow);
  ITEM_POOL_UNPOISON(block, (c + 1) * kGrain);
  heads_[c] = block->next;
  --counts_[c];
  return block;
}

void item_pool_t::give(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == 0 || size > kLargest) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = size_class(size);
  if (counts_[c] >= kMaxCached) {
    ::operator delete(block);
    return;
  }
  auto* link = static_cast<free_block_t*>(block);
  link->next = heads_[c];
  heads_[c] = link;
  ++counts_[c];
  ITEM_POOL_POISON(static_cast<char*>(block) + sizeof(free_block_t), (c + 1) * kGrain - sizeof(free_block_t));
}

void item_pool_t::drop(void* block) noexcept { ::operator delete(block); }

uint32_t item_pool_t::cached(std::size_t size) const {
  if (size == 0 || size > kLargest) return 0;
  return counts_[size_class(size)];
}

item_pool_t& RenderItemPool() {
  // Never destroyed: items may end during the program's own teardown.
  static item_pool_t* pool = new item_pool_t;
  return *pool;
}
