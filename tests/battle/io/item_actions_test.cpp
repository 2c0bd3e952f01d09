// The battle's equip, unequip, put-down, pick-up and swap slots on the floor
// controller's fixture.
#include <cstdlib>

#include "items_fixture.h"

namespace {

using namespace items_fixture;

// ---- Equipping ----

TEST_F(ItemsTest, EquipLogsTheItemAndHandsTheTurnOnAsAStand) {
  // `carry` returns the entry's index in the bag. The slots take items by this index, so it must
  // be read again whenever entries before it may have moved.
  const int32_t at = carry(item_of(kShield));
  EXPECT_EQ(io_->equip(at), 6);
  EXPECT_EQ(data::bag()[static_cast<size_t>(at)].owner(), kPlayerRace);
  EXPECT_TRUE(logged("wear "));
  EXPECT_EQ(rules_.count("still_order -1"), 1u) << "the equip takes the turn as a stand facing nowhere";
  // Equipping refreshes the hit point gauge exactly once. The unequip and put-down tests hold
  // those slots to the same count.
  EXPECT_EQ(calls("change_pc_hp").size(), 1u);
  EXPECT_EQ(count("effect"), 0u) << "no sealing show for equipment that did not seal";
}

// With the passive granted, the blade and the always worn shield give the message. Adding the ring
// takes it away again, and the ring without the blade gives nothing, so the answer depends on the
// whole outfit and not on one piece.
TEST_F(ItemsTest, EquipmentSetMessageFollowsTheWornEquipment) {
  grant(kSetPassive);
  struct case_t {
    bool blade;
    bool ring;
    int32_t expected;
  };
  for (const case_t c : {case_t{false, false, 0}, case_t{true, false, kSetMessage}, case_t{true, true, 0},
                         case_t{false, true, 0}}) {
    // The reset empties the bag and gives it 15 places, so equipment from the previous case
    // doesn't count towards the next one.
    data::bag_for_write().reset(15);
    if (c.blade) carry(worn(kBlade, kPlayerRace));
    if (c.ring) carry(worn(kRing, kPlayerRace));
    carry(worn(kShield, kPlayerRace));
    EXPECT_EQ(io_->equipment_set_message(), c.expected) << "blade " << c.blade << " ring " << c.ring;
  }
}

// The message belongs to the change from incomplete to complete. The blade alone completes the set
// here, so equipping the shield afterwards leaves it complete and logs nothing.
TEST_F(ItemsTest, EquipLogsANewlyCompletedSetOnlyOnce) {
  grant(kSetPassive);
  const int32_t blade = carry(item_of(kBlade));
  io_->equip(blade);
  EXPECT_TRUE(logged("the set shines"));
  // The first message must be cleared away, or the check below would find it again and fail.
  screen_->records.clear();
  const int32_t shield = carry(item_of(kShield));
  io_->equip(shield);
  EXPECT_FALSE(logged("the set shines")) << "the set was complete before";
}

TEST_F(ItemsTest, UnequipRefreshesTheGaugeAndNamesTheItem) {
  const int32_t at = carry(worn(kShield, kPlayerRace));
  // Taking equipment off answers 2, where putting it on answers 6. The entry keeps its index in
  // the bag and only its owner goes back to 0.
  EXPECT_EQ(io_->unequip(at), 2);
  EXPECT_EQ(data::bag()[static_cast<size_t>(at)].owner(), 0);
  EXPECT_TRUE(logged("off "));
  ASSERT_EQ(calls("change_pc_hp").size(), 1u);
}

// ---- Putting down ----

TEST_F(ItemsTest, PutDownLaysTheWholeEntryNextToThePlayer) {
  // Another item is carried first, so the herb is not at index 0. A slot that ignored the index
  // would put down the wrong entry.
  carry(item_of(kPlainItem));
  const int32_t at = carry(item_of(kHerb, 3));
  // The flag goes in as true and comes back false when the put-down succeeds, because the slot has
  // already played its own sound. A refusal leaves it true.
  bool play_sound = true;
  ASSERT_TRUE(io_->can_put_down(at));
  EXPECT_EQ(io_->drop_item(at, play_sound), 2);
  EXPECT_FALSE(play_sound);
  ASSERT_EQ(data::bag().size(), 1u);
  const auto lying = floor_items();
  ASSERT_EQ(lying.size(), 1u);
  EXPECT_EQ(lying[0]->item.id, kHerb);
  EXPECT_EQ(lying[0]->item.count(), 3);
  // The larger of the two axis distances must be exactly 1, so a diagonal neighbour at (1, 1) is
  // allowed while 0, the player's own cell, is not.
  EXPECT_EQ(std::max(std::abs(*lying[0]->x - kPlayerCell.x), std::abs(*lying[0]->z - kPlayerCell.y)), 1)
      << "the player's own cell takes no item";
  EXPECT_TRUE(logged("put "));
  EXPECT_EQ(calls("play_se").size(), 1u);
}

TEST_F(ItemsTest, PutDownOfWornEquipmentUnequipsIt) {
  const int32_t at = carry(worn(kShield, kPlayerRace));
  bool play_sound = true;
  EXPECT_EQ(io_->drop_item(at, play_sound), 2);
  ASSERT_EQ(floor_items().size(), 1u);
  EXPECT_EQ(floor_items()[0]->item.owner(), 0) << "the floor item lies unowned";
  EXPECT_EQ(calls("change_pc_hp").size(), 1u);
  EXPECT_TRUE(data::bag().empty());
}

TEST_F(ItemsTest, PutDownWithEveryFreeCellBlockedChangesNothing) {
  // With no free cell the check and the action must agree. The refusal has to come before the
  // shield is unequipped, or the gauge and the owner would already have changed.
  fill_room();
  const int32_t at = carry(worn(kShield, kPlayerRace));
  const auto before = bag_items();
  const size_t lying = mode_->lowers.size();
  bool play_sound = true;
  EXPECT_FALSE(io_->can_put_down(at));
  EXPECT_EQ(io_->drop_item(at, play_sound), -1);
  EXPECT_TRUE(play_sound);
  EXPECT_EQ(bag_items(), before);
  EXPECT_EQ(mode_->lowers.size(), lying);
  EXPECT_TRUE(calls("change_pc_hp").empty());
}

// ---- Bound items ----

TEST_F(ItemsTest, SealedWornEquipmentIsRefusedEverywhere) {
  // The last argument seals the blade. An item is bound only when it is both sealed and worn, and
  // the end of the test takes away one condition at a time.
  const int32_t at = carry(worn(kCursedBlade, kPlayerRace, true));
  const auto before = bag_items();
  bool play_sound = true;
  EXPECT_FALSE(io_->item_not_bound(at));
  EXPECT_FALSE(io_->can_swap_item(at));
  EXPECT_FALSE(io_->can_put_down(at));
  EXPECT_FALSE(io_->can_aim_item(at, false));
  EXPECT_FALSE(io_->aim_targets_free(at, 0));
  EXPECT_FALSE(io_->aim_targets_occupied(at, 0));
  EXPECT_EQ(io_->drop_item(at, play_sound), -1);
  EXPECT_EQ(io_->aim_item(at, menu_, 0), -1);
  EXPECT_EQ(bag_items(), before);
  // The same weapon unsealed, or sealed but not worn, is free.
  data::bag_for_write()[static_cast<size_t>(at)].flags &= static_cast<uint8_t>(~data::kItemSealed);
  EXPECT_TRUE(io_->item_not_bound(at));
  data::bag_for_write()[static_cast<size_t>(at)] = item_of(kCursedBlade);
  data::bag_for_write()[static_cast<size_t>(at)].flags |= data::kItemSealed;
  EXPECT_TRUE(io_->item_not_bound(at));
}

// ---- Picking up ----

TEST_F(ItemsTest, PickUpTakesTheMatchingFloorItem) {
  lay_item(item_of(kHerb, 2));
  // The slot gets a separate object with equal contents, as the menu would pass it. The floor item
  // must therefore be found by value and not by address.
  const auto copy = std::make_shared<data::item_t>(item_of(kHerb, 2));
  ASSERT_TRUE(io_->can_pick_up_item(*copy));
  bool play_sound = true;
  EXPECT_EQ(io_->pick_up_item(copy, play_sound), 2);
  EXPECT_FALSE(play_sound);
  ASSERT_EQ(data::bag().size(), 1u);
  EXPECT_EQ(data::bag()[0].count(), 2);
  EXPECT_TRUE(items_at(kPlayerCell).empty());
}

// A screen that gives the pick-up no presentation node still takes the item:
// the menu is told it was picked up, not refused.
TEST_F(ItemsTest, PickUpWithoutAPresentationNodeIsStillAPickUp) {
  screen_->presents_nothing = true;
  lay_item(item_of(kHerb, 2));
  bool play_sound = true;
  EXPECT_EQ(io_->pick_up_item(std::make_shared<data::item_t>(item_of(kHerb, 2)), play_sound), 2);
  EXPECT_FALSE(play_sound);
  ASSERT_EQ(data::bag().size(), 1u);
  EXPECT_TRUE(items_at(kPlayerCell).empty());
}

TEST_F(ItemsTest, PickUpPrefersTheExactItemOverOneOfItsKind) {
  lay_item(item_of(kHerb, 1));
  lay_item(item_of(kHerb, 4));
  bool play_sound = true;
  // Herbs with counts 1 and 4 share the cell, and asking for 4 must take the second one. Asking
  // for 7 afterwards matches no count, so the remaining herb with 1 is taken.
  EXPECT_EQ(io_->pick_up_item(std::make_shared<data::item_t>(item_of(kHerb, 4)), play_sound), 2);
  ASSERT_EQ(data::bag().size(), 1u);
  EXPECT_EQ(data::bag()[0].count(), 4);
  // Nothing of that count is left: one of the kind is taken.
  EXPECT_EQ(io_->pick_up_item(std::make_shared<data::item_t>(item_of(kHerb, 7)), play_sound), 2);
  EXPECT_TRUE(items_at(kPlayerCell).empty());
}

TEST_F(ItemsTest, PickUpRefusals) {
  struct case_t {
    const char* name;
    // Runs after the bag was reset to 15 places, so a case may shrink it again: the full bag has
    // one place with one item in it.
    std::function<void()> arrange;
  };
  const std::vector<case_t> cases = {
      {"nothing underfoot",
       [this] {
         lay_item(item_of(kHerb, 2), {kPlayerCell.x + 1, kPlayerCell.y});
       }},
      {"the bag is full",
       [this] {
         lay_item(item_of(kHerb, 2));
         data::bag_for_write().reset(1);
         carry(item_of(kPlainItem));
       }},
      {"no player",
       [this] {
         lay_item(item_of(kHerb, 2));
         remove_player();
       }},
  };
  // Floor items from earlier cases stay on the floor, so the case with nothing underfoot has to be
  // first. The one that removes the player has to be last.
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    data::bag_for_write().reset(15);
    c.arrange();
    const auto before = bag_items();
    const auto copy = std::make_shared<data::item_t>(item_of(kHerb, 2));
    bool play_sound = true;
    EXPECT_FALSE(io_->can_pick_up_item(*copy));
    EXPECT_EQ(io_->pick_up_item(copy, play_sound), -1);
    EXPECT_TRUE(play_sound);
    EXPECT_EQ(bag_items(), before);
  }
}

TEST_F(ItemsTest, PickUpAndEquipIsOfferedForEquipmentTheActivePlayerCanWear) {
  lay_item(item_of(kShield));
  lay_item(item_of(kBlade));  // the player's race wields no weapon kind
  lay_item(worn(kRing, 99));  // someone else's
  EXPECT_TRUE(io_->can_equip_floor_item(item_of(kShield)));
  // The blade lies there and the bag has room, so only the player's race rules it out. The ring
  // fails because it has an owner, and that also blocks a plain pick-up.
  EXPECT_FALSE(io_->can_equip_floor_item(item_of(kBlade)));
  EXPECT_FALSE(io_->can_equip_floor_item(worn(kRing, 99)));
  EXPECT_FALSE(io_->can_pick_up_item(worn(kRing, 99)));
  // A bag with 0 places refuses the shield that was accepted above, so the offer depends on room
  // as well as on the item.
  data::bag_for_write().reset(0);
  EXPECT_FALSE(io_->can_equip_floor_item(item_of(kShield))) << "a bag without room";
}

TEST_F(ItemsTest, PickUpAndEquipOfASealingWeaponShowsTheCurse) {
  lay_item(item_of(kCursedBlade));
  bool play_sound = true;
  EXPECT_EQ(io_->equip_floor_item(std::make_shared<data::item_t>(item_of(kCursedBlade)), play_sound, menu_),
            6);
  ASSERT_EQ(data::bag().size(), 1u);
  EXPECT_TRUE(data::bag()[0].sealed_and_worn());
  const std::vector<std::string> lines = calls("log");
  // Exactly two lines, in this order: the item is worn first, and then its curse is told. A third
  // line would mean that the pick-up's message got through.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("wear "), std::string::npos);
  EXPECT_NE(lines[1].find("is cursed"), std::string::npos);
  EXPECT_FALSE(logged("got ")) << "the pick-up's own message is dropped";
  ASSERT_EQ(calls("effect").size(), 1u);
  // A search from position 0 that returns 0 means that the text starts with these characters, so a
  // 33 further on in the arguments would not pass.
  EXPECT_EQ(calls("effect")[0].rfind("33", 0), 0u);
  ASSERT_EQ(calls("motion").size(), 1u);
  EXPECT_NE(calls("motion")[0].find("7"), std::string::npos);
  EXPECT_EQ(rules_.count("still_order -1"), 1u);
}

TEST_F(ItemsTest, PickUpAndEquipWithTheWaiverLeavesTheWeaponUnsealed) {
  grant(kSealWaiver);
  lay_item(item_of(kCursedBlade));
  bool play_sound = true;
  EXPECT_EQ(io_->equip_floor_item(std::make_shared<data::item_t>(item_of(kCursedBlade)), play_sound, menu_),
            6);
  ASSERT_EQ(data::bag().size(), 1u);
  // The passive removes only the seal. The weapon is still picked up and worn, and no effect is
  // shown.
  EXPECT_TRUE(data::bag()[0].is_worn());
  EXPECT_FALSE(data::bag()[0].is_sealed());
  EXPECT_TRUE(calls("effect").empty());
}

// ---- Swapping ----

TEST_F(ItemsTest, SwapWorksWithAFullBag) {
  // Both places are taken, so a plain pick-up would be refused. The swap has to free the chosen
  // entry as part of the same action.
  data::bag_for_write().reset(2);
  carry(item_of(kPlainItem));
  const int32_t at = carry(worn(kShield, kPlayerRace));
  lay_item(item_of(kHerb, 2));
  const auto copy = std::make_shared<data::item_t>(item_of(kHerb, 2));
  ASSERT_TRUE(io_->can_swap_floor_item(*copy));
  bool play_sound = true;
  EXPECT_EQ(io_->swap_item(copy, play_sound, at), 5);
  EXPECT_FALSE(play_sound);
  ASSERT_EQ(data::bag().size(), 2u);
  // The herb takes index 1, the place that the shield had. The shield ends up on the player's own
  // cell, where a normal put-down would never lay it.
  EXPECT_EQ(data::bag()[1].id, kHerb);
  const auto lying = items_at(kPlayerCell);
  ASSERT_EQ(lying.size(), 1u);
  EXPECT_EQ(lying[0]->item.id, kShield);
  EXPECT_EQ(lying[0]->item.owner(), 0);
  EXPECT_TRUE(logged("swap "));
}

TEST_F(ItemsTest, SwapWhosePickUpFailsRestoresTheBagExactly) {
  data::bag_for_write().reset(2);
  carry(item_of(kHerb, 3));
  const int32_t at = carry(worn(kShield, kPlayerRace));
  // Worn equipment lying there stays where it lies.
  lay_item(worn(kBlade, 99));
  // This is a full copy of the bag. Comparing the items in order and the limit shows that a failed
  // swap leaves the shield worn, in its old place, and the bag no larger or smaller.
  const auto before = data::bag();
  bool play_sound = true;
  EXPECT_EQ(io_->swap_item(std::make_shared<data::item_t>(worn(kBlade, 99)), play_sound, at), -1);
  EXPECT_TRUE(play_sound);
  EXPECT_EQ(data::bag().items, before.items);
  EXPECT_EQ(data::bag().limit, before.limit);
  EXPECT_EQ(items_at(kPlayerCell).size(), 1u) << "nothing was put down";
}

TEST_F(ItemsTest, SwapCheckFitsTheTypeToTheEquipmentFlag) {
  // The bag must hold something, because the last check shows that an empty bag refuses even a
  // herb that is otherwise fine.
  carry(item_of(kPlainItem));
  data::item_t shield = item_of(kShield);
  data::item_t herb = item_of(kHerb);
  data::item_t odd = herb;
  // The type and the flag now contradict each other. The swap check refuses such an item, although
  // the same herb without the flag passes.
  odd.flags |= data::kItemEquipment;  // a herb claiming to be equipment
  EXPECT_TRUE(io_->can_swap_floor_item(shield));
  EXPECT_TRUE(io_->can_swap_floor_item(herb));
  EXPECT_FALSE(io_->can_swap_floor_item(odd));
  EXPECT_FALSE(io_->can_swap_floor_item(data::item_t()));
  data::bag_for_write().reset(15);
  EXPECT_FALSE(io_->can_swap_floor_item(herb)) << "an empty bag has nothing to swap";
}

// ---- Traps ----

TEST_F(ItemsTest, StepOnTrapRunsTheTrapEventOfTheTrapUnderfoot) {
  // Before the trap is placed, the check and the action both refuse. With it underfoot only its
  // own id is accepted, so the id of a herb is still turned down.
  EXPECT_FALSE(io_->can_use_object_skill(kFloorTrap));
  EXPECT_EQ(io_->use_object_skill(kFloorTrap), -1);
  put_object(kFloorTrap, kPlayerCell);
  EXPECT_TRUE(io_->can_use_object_skill(kFloorTrap));
  EXPECT_FALSE(io_->can_use_object_skill(kHerb));
  EXPECT_EQ(io_->use_object_skill(kFloorTrap), 6);
}

}  // namespace
