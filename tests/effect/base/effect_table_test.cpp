// The effect table: slot reuse, appending, live counts, registration once,
// time groups at construction.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effect/base/effect_table.h"
#include "effect/base/shared_values.h"
#include "effect/frame/effect_frame.h"

namespace {

// Minimal effects register themselves with the global effect_table on construction, and the tests
// then read slots, counts and time masks straight from the table or the effect. The slot numbers
// expected here are absolute, so each test relies on starting with no slots in use and none
// waiting for reuse. TearDown calls ClearEffects for that reason.
class plain_t : public CEffect {
 public:
  explicit plain_t(int32_t pass = 0, int32_t mode = kRegisterFreeSlot) : CEffect(pass) { Register(mode); }
  bool Update(double) override { return true; }
};

class EffectTableTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearEffects(); }
};

TEST_F(EffectTableTest, FreedSlotsAreReusedLastFreedFirst) {
  auto* a = new plain_t;
  auto* b = new plain_t;
  auto* c = new plain_t;
  EXPECT_EQ(a->table_slot, 0);
  EXPECT_EQ(b->table_slot, 1);
  EXPECT_EQ(c->table_slot, 2);
  delete b;
  delete a;
  // Slot 1 was freed first and slot 0 second, so d takes 0 and e takes 1. With both used up, f is
  // appended at 3.
  auto* d = new plain_t;
  auto* e = new plain_t;
  auto* f = new plain_t;
  EXPECT_EQ(d->table_slot, 0);
  EXPECT_EQ(e->table_slot, 1);
  EXPECT_EQ(f->table_slot, 3);
}

TEST_F(EffectTableTest, AppendingLeavesAFreedSlotEmpty) {
  auto* a = new plain_t(1, kRegisterPassOrder);
  new plain_t(1, kRegisterPassOrder);
  delete a;
  // In this mode an effect of pass 1 goes to the end, at index 2, although slot 0 is free.
  auto* c = new plain_t(1, kRegisterPassOrder);
  EXPECT_EQ(c->table_slot, 2);
  EXPECT_EQ(effect_table.slots[0], nullptr);
  // Mode 5 of another pass takes the free slot.
  auto* d = new plain_t(4, kRegisterPassOrder);
  EXPECT_EQ(d->table_slot, 0);
}

TEST_F(EffectTableTest, LiveCountsFollowRegistrationAndTheArrayKeepsItsLength) {
  std::vector<plain_t*> made;
  for (int i = 0; i < 3; ++i) made.push_back(new plain_t(5));
  EXPECT_EQ(effect_table.live_count(5), 3);
  made[0]->Register(kRegisterFreeSlot);  // twice: once only
  EXPECT_EQ(effect_table.live_count(5), 3);
  // Deleting empties the slots without shortening the array: three slots remain, yet empty() is
  // true because no effect is live.
  for (plain_t* e : made) delete e;
  EXPECT_EQ(effect_table.live_count(5), 0);
  EXPECT_EQ(effect_table.slot_count(), 3);
  EXPECT_TRUE(effect_table.empty());
}

TEST_F(EffectTableTest, UnregisteredEffectsLeaveTheTableAlone) {
  auto* a = new plain_t(2);
  a->Unregister();
  EXPECT_EQ(effect_table.live_count(2), 0);
  // Counted after Unregister has given the slot up. The delete must not release it again, since a
  // slot listed twice could be handed to two effects.
  const size_t free_before = effect_table.free_slots.size();
  delete a;
  EXPECT_EQ(effect_table.free_slots.size(), free_before);
}

TEST_F(EffectTableTest, TheSpawnGroupFlagChoosesTheTimeGroup) {
  plain_t outside;
  SpawnGroupFlag = true;
  plain_t inside;
  SpawnGroupFlag = false;
  EXPECT_EQ(outside.time_mask, kEffectGroupOrdinary);
  EXPECT_EQ(inside.time_mask, kEffectGroupSpawned);
}

}  // namespace
