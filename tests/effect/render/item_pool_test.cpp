// The render item pool: a block given back is the next one taken of its
// size, sizes share a list by their step, large blocks and full lists go to
// the heap, and items of every kind are made and ended in it.
#include "effect/render/item_pool.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "effect/render/billboard.h"
#include "effect/render/primitive.h"

namespace item_pool_test {

TEST(ItemPool, AGivenBlockIsTheNextTakenOfItsSizeStep) {
  item_pool_t pool;
  void* a = pool.take(200);
  void* b = pool.take(200);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  pool.give(a, 200);
  pool.give(b, 200);
  EXPECT_EQ(pool.cached(200), 2u);
  EXPECT_EQ(pool.cached(193), 2u);  // the same 16-byte step
  EXPECT_EQ(pool.cached(216), 0u);
  EXPECT_EQ(pool.take(196), b);  // last in, first out
  EXPECT_EQ(pool.take(200), a);
  EXPECT_EQ(pool.cached(200), 0u);
  void* c = pool.take(200);  // an empty list: a fresh block
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  for (void* block : {a, b, c}) pool.give(block, 200);
}

TEST(ItemPool, LargeBlocksAndFullListsGoBackToTheHeap) {
  item_pool_t pool;
  void* big = pool.take(item_pool_t::kLargest + 1);
  ASSERT_NE(big, nullptr);
  pool.give(big, item_pool_t::kLargest + 1);
  EXPECT_EQ(pool.cached(item_pool_t::kLargest + 1), 0u);
  pool.give(nullptr, 64);
  EXPECT_EQ(pool.cached(64), 0u);
  std::vector<void*> blocks;
  for (uint32_t n = 0; n < item_pool_t::kMaxCached + 3; ++n) blocks.push_back(pool.take(32));
  for (void* block : blocks) pool.give(block, 32);
  EXPECT_EQ(pool.cached(32), item_pool_t::kMaxCached);
}

TEST(ItemPool, ItemsOfEveryKindAreMadeAndEndedInThePool) {
  BillboardParams params{};
  auto* first = new (std::nothrow) CPrimitive(1.0, params, 5);
  ASSERT_NE(first, nullptr);
  const uint32_t waiting = RenderItemPool().cached(sizeof(CPrimitive));
  delete first;
  EXPECT_EQ(RenderItemPool().cached(sizeof(CPrimitive)), waiting + 1);
  auto* again = new CPrimitive(1.0, params, 5);
  EXPECT_EQ(static_cast<void*>(again), static_cast<void*>(first));
  EXPECT_EQ(RenderItemPool().cached(sizeof(CPrimitive)), waiting);
  delete again;
  auto* plain = new (std::nothrow) CBillboard(1.0, params, 2);
  ASSERT_NE(plain, nullptr);
  delete plain;
  EXPECT_GE(RenderItemPool().cached(sizeof(CBillboard)), 1u);
}

}  // namespace item_pool_test
