/*
 * Checks objects that receive the shared pointer owning them while their constructor still runs,
 * and a lock that its holder may take again. Constructors put that pointer in a global registry
 * and one destructor bumps a global counter, so each test that uses them resets both first and
 * empties the registry before it counts destructions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "plib/critical_section.h"
#include "plib/pre_shared.h"

namespace pre_shared_test {

using namespace plovik::pre_shared;

struct node_t {
  virtual ~node_t() = default;
};

std::vector<std::shared_ptr<node_t>> registry;
int destroyed = 0;

struct registering_t : node_t, enable_pre_shared_from_this<registering_t> {
  registering_t(const std::shared_ptr<registering_t>& self, int v, bool fail)
      : enable_pre_shared_from_this(self), value(v) {
    registry.push_back(self);  // shared pointer handed out during construction
    // Compared inside the constructor, so it is true only if the base can already hand out this
    // object's own pointer before construction ends.
    seen_during_ctor = shared_from_this().get() == this;
    if (fail) throw std::runtime_error("constructor failed");
  }
  ~registering_t() override { ++destroyed; }
  int value;
  bool seen_during_ctor = false;
};

struct plain_t {
  plain_t(const std::shared_ptr<plain_t>&, std::string t) : text(std::move(t)) {}
  std::string text;
};

struct alignas(64) wide_t {
  wide_t(const std::shared_ptr<wide_t>&) {}
  char bytes[64];
};

TEST(PreShared, ConstructorCanShareItself) {
  registry.clear();
  destroyed = 0;
  auto p = make_pre_shared<registering_t>(7, false);
  EXPECT_EQ(p->value, 7);
  EXPECT_TRUE(p->seen_during_ctor);
  EXPECT_EQ(registry.size(), 1u);
  EXPECT_EQ(registry[0].get(), p.get());
  EXPECT_EQ(p->shared_from_this(), p);
  // The registry and p hold one reference each, and both must go before the destructor can run.
  registry.clear();
  p.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(PreShared, ThrowingConstructorNeverRunsTheDestructor) {
  registry.clear();
  destroyed = 0;
  EXPECT_THROW(make_pre_shared<registering_t>(1, true), std::runtime_error);
  ASSERT_EQ(registry.size(), 1u);  // the reference given away stays valid
  EXPECT_NE(registry[0].get(), nullptr);
  registry.clear();  // last reference: storage freed, no destructor (ASan checks the free)
  EXPECT_EQ(destroyed, 0);
}

TEST(PreShared, TypesWithoutTheBaseAndOverAligned) {
  auto p = make_pre_shared<plain_t>(std::string("x"));
  EXPECT_EQ(p->text, "x");
  auto w = make_pre_shared<wide_t>();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(w.get()) % 64, 0u);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  critical_section_t cs;
  cs.lock();
  cs.lock();
  cs.unlock();
  cs.unlock();
  EXPECT_TRUE(cs.try_lock());  // free again
  cs.unlock();

  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        critical_section_t::scoped_t guard(cs);
        critical_section_t::scoped_t again(cs);
        // A plain int: the total of 4 * 10000 = 40000 is certain only if the lock keeps other
        // threads out. The second guard would hang the thread on a lock that is not recursive.
        ++counter;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);
}

}  // namespace
