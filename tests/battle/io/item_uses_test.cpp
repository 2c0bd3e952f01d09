// The battle's item-use slots on the floor controller's fixture: which items
// offer a use, and what use reaches the player's turn.
#include "items_fixture.h"

namespace {

using namespace items_fixture;

// The state has three values: 1 for a skill that can be used now, -1 for one that the rules
// refuse, and 0 where there is no skill, no bag entry or no player. can_use_item is true for 1 and
// false for -1.
TEST_F(ItemsTest, ItemSkillStateByTypeSkillAndRules) {
  const int32_t herb = carry(item_of(kHerb));        // type 6 with a skill of its id
  const int32_t blade = carry(item_of(kBlade));      // type 7 without one
  const int32_t other = carry(item_of(kPlainItem));  // type 6 without one
  EXPECT_EQ(io_->item_skill_state(herb), 1);
  EXPECT_TRUE(io_->can_use_item(herb));
  EXPECT_EQ(io_->item_skill_state(blade), 0);
  EXPECT_EQ(io_->item_skill_state(other), 0);
  EXPECT_EQ(io_->item_skill_state(42), 0);
  battle::rules_table().can_use_skill = [](battle::unit::unit_t&, const data::skill_record_t&) {
    return false;
  };
  EXPECT_EQ(io_->item_skill_state(herb), -1) << "the rules refuse it now";
  EXPECT_FALSE(io_->can_use_item(herb));
  EXPECT_FALSE(io_->can_use_floor_item(item_of(kHerb)));
  // Takes the refusing double out again, so that the last check depends on the missing player and
  // not on the rules.
  battle::rules_table().can_use_skill = nullptr;
  remove_player();
  EXPECT_EQ(io_->item_skill_state(herb), 0);
}

// The plain item goes in first and takes slot 0, so the herb's slot differs from the default 0 and
// a lost slot number would show.
TEST_F(ItemsTest, UseFromTheBagHandsTheItemSkillToTheTurn) {
  carry(item_of(kPlainItem));
  const int32_t herb = carry(item_of(kHerb, 2));
  EXPECT_EQ(io_->use_item_with(herb, menu_, nullptr, nullptr), 6);
  ASSERT_EQ(uses_.size(), 1u);
  EXPECT_EQ(uses_[0].record.id(), kHerb);
  EXPECT_EQ(uses_[0].bag_slot, herb);
  EXPECT_EQ(io_->use_item_with(0, menu_, nullptr, nullptr), -1) << "an item without a skill";
  // The second argument is a parameter for the skill, which arrives unchanged in the use's value.
  EXPECT_EQ(io_->use_item_skill(herb, 7, 0), 6);
  ASSERT_EQ(uses_.size(), 2u);
  EXPECT_EQ(uses_[1].value, 7);
}

TEST_F(ItemsTest, UseFromUnderfootNeedsTheFloorItem) {
  // The copy only describes an item. While no matching object lies on the player's cell the use is
  // refused, and afterwards the turn receives the lying object, not the copy.
  const auto copy = std::make_shared<data::item_t>(item_of(kHerb));
  EXPECT_EQ(io_->use_floor_item(copy, menu_), -1);
  const auto herb = lay_item(item_of(kHerb));
  EXPECT_TRUE(io_->can_use_floor_item(*copy));
  EXPECT_EQ(io_->use_floor_item(copy, menu_), 6);
  ASSERT_EQ(uses_.size(), 1u);
  EXPECT_EQ(uses_[0].item.lock(), herb);
  EXPECT_FALSE(uses_[0].from_bag());
}

TEST_F(ItemsTest, UseFromUnderfootWithAParameterGoesToTheTurn) {
  const auto copy = std::make_shared<data::item_t>(item_of(kHerb));
  EXPECT_EQ(io_->use_floor_item_skill(copy, 7), -1) << "nothing lies underfoot";
  const auto herb = lay_item(item_of(kHerb));
  EXPECT_EQ(io_->use_floor_item_skill(copy, 7), 6);
  ASSERT_EQ(uses_.size(), 1u);
  EXPECT_EQ(uses_[0].item.lock(), herb);
  EXPECT_EQ(uses_[0].value, 7);
  // The plain item is refused although a herb lies underfoot: the herb does not stand in for the
  // item asked about.
  EXPECT_EQ(io_->use_floor_item_skill(std::make_shared<data::item_t>(item_of(kPlainItem)), 7), -1)
      << "an item without a skill";
}

}  // namespace
