/*
 * Checks how an item list accepts, stacks, equips, seals, moves and ranks its entries, and how the
 * game's own lists get their limits. The fixture mounts the game before each test, so item ids
 * resolve to records while the lists themselves are built by hand. Many tests run a table of cases
 * or steps and compare the answer code, the position or the resulting counts. Worn items and party
 * passives are linked, so several tests read the passive generation just before a call and look
 * whether that call moved it. Tests that carry one list through several calls depend on their
 * order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "data/dungeon.h"
#include "data/inventory.h"
#include "data/passive_set.h"
#include "game_fixture.h"

namespace inventory_test {

using namespace plovik::data;
using namespace game_test;

// The identification argument is 0 for undecided, 1 for unidentified and 2 for identified.
// Identified is the default because other stacks never merge. The count replaces the 1 that the
// constructor gives and may be 0 or negative, which the refusal cases use.
item_t stack(int32_t id, int32_t count, int identified = 2) {
  item_t item(id, identified);
  item.set_count(count);
  return item;
}

// Gives one number per entry in list order: the count of a stack, or the negated owner of a piece
// of equipment. Unworn equipment therefore shows as 0 and the hero's as -kHero, so one vector
// comparison checks order, amounts and wearers together.
std::vector<int32_t> counts(const inventory_t& list) {
  std::vector<int32_t> out;
  for (const item_t& e : list) out.push_back(e.is_equipment() ? -e.owner() : e.count());
  return out;
}

class InventoryTest : public GameTest {
 protected:
  // Mounting comes last, so a test that changes the config afterwards has to mount again before it
  // reads the new values.
  void SetUp() override {
    GameTest::SetUp();
    mount_game();
  }
};

TEST_F(InventoryTest, InvalidItemsAreRefusedWithCodeOne) {
  inventory_t list(15);
  item_t mismatched(kPotion, 2);
  // The id still says potion while the attached record is the herb's; the two have to agree for
  // the item to count as valid.
  mismatched.unit = find_unit_record(kHerb);
  item_t false_equipment(kPotion, 2);
  false_equipment.flags |= kItemEquipment;
  item_t plain_weapon(kSword, 2);
  plain_weapon.flags &= static_cast<uint8_t>(~kItemEquipment);
  // With a count of 1 the entry would pass as a stack, so the missing equipment bit is the only
  // thing left to refuse.
  plain_weapon.set_count(1);
  struct case_t {
    const char* name;
    item_t item;
    int code;
  };
  const case_t cases[] = {
      {"empty", item_t(), kItemInvalid},
      {"no record", item_t(kMissing, 2), kItemInvalid},
      {"record of another id", mismatched, kItemInvalid},
      {"equipment bit on a potion", false_equipment, kItemInvalid},
      {"weapon without the equipment bit", plain_weapon, kItemInvalid},
      {"count 0", stack(kPotion, 0), kItemInvalid},
      {"count -3", stack(kPotion, -3), kItemInvalid},
      {"potion", stack(kPotion, 1), kItemAllowed},
      {"sword", item_t(kSword, 2), kItemAllowed},
      {"ring", item_t(kRing, 2), kItemAllowed},
  };
  for (const case_t& c : cases) EXPECT_EQ(list.can_add(c.item), c.code) << c.name;
}

TEST_F(InventoryTest, AFullListTakesOnlyIdentifiedUnitsThatFitIntoEqualStacks) {
  inventory_t list(2);
  // A potion stack holds 3 units, so this one has room for exactly one more. The scroll then takes
  // the second of the two entries, and from here on only that single potion can still be added.
  list.insert(stack(kPotion, 2));
  item_t scroll = stack(kScroll, 3);
  scroll.set_identified(false);
  list.insert(scroll);
  ASSERT_TRUE(list.full());
  struct case_t {
    const char* name;
    item_t item;
    int code;
  };
  item_t spare = stack(kPotion, 1);
  // Changing this byte changes the flag word, and stacks merge only if their flag words are equal.
  // The potion would otherwise fit like the first case.
  spare.spare2 = 4;
  const case_t cases[] = {
      {"one potion fits the stack of 2", stack(kPotion, 1), kItemAllowed},
      {"two potions do not", stack(kPotion, 2), kItemListFull},
      {"an unidentified scroll never stacks", scroll, kItemListFull},
      {"an undecided scroll is decided unidentified", stack(kScroll, 1, 0), kItemListFull},
      {"another flag word", spare, kItemListFull},
      {"a weapon", item_t(kSword, 2), kItemListFull},
  };
  for (const case_t& c : cases) EXPECT_EQ(list.can_add(c.item), c.code) << c.name;
  inventory_t unlimited(-1);
  // Swords never share an entry, so this makes 40 entries, and a negative limit still accepts the
  // next one.
  for (int i = 0; i < 40; ++i) unlimited.insert(item_t(kSword, 2));
  EXPECT_EQ(unlimited.can_add(item_t(kSword, 2)), kItemAllowed) << "-1 never limits";
}

// Units go into equal stacks from front to back, each filled up to the limit of 3, and what is
// left becomes one new entry at the end. The returned position is that of the last entry that
// received units. The steps build on each other, so reordering them changes the expected vectors.
TEST_F(InventoryTest, InsertingDistributesUnitsOverEqualStacksInListOrder) {
  struct step_t {
    item_t item;
    size_t position;
    std::vector<int32_t> after;
  };
  item_t sealed_potion = stack(kPotion, 1);
  // The seal bit is part of the flag word, so this potion cannot join the plain stacks even though
  // the last of them still has room.
  sealed_potion.flags |= kItemSealed;
  const step_t steps[] = {
      {stack(kPotion, 2), 0, {2}},
      {stack(kPotion, 5), 1, {3, 4}},  // fills the first; the rest stays one entry, past the limit
      {stack(kPotion, 1), 2, {3, 4, 1}},
      {stack(kPotion, 3), 3, {3, 4, 3, 1}},
      {stack(kPotion, 1), 3, {3, 4, 3, 2}},
      {sealed_potion, 4, {3, 4, 3, 2, 1}},         // another flag word: its own entry
      {stack(kPotion, 1, 0), 3, {3, 4, 3, 3, 1}},  // undecided: decided identified, then stacked
  };
  inventory_t list(-1);
  // The fourth step shows the split: with 3, 4 and 1 in the list, adding 3 skips the two full
  // entries, puts 2 into the third and leaves 1 for a new entry at position 3.
  for (const step_t& s : steps) {
    EXPECT_EQ(list.insert(s.item), s.position);
    EXPECT_EQ(counts(list), s.after);
  }
  inventory_t two(-1);
  // The entries are assigned directly because inserting them one after the other would fill the
  // first to 3 and leave 1 in the second. Here both have room for one unit, so both take one.
  two.items = {stack(kPotion, 2), stack(kPotion, 2)};
  EXPECT_EQ(two.insert(stack(kPotion, 2)), 1u) << "the last entry that received units";
  EXPECT_EQ(counts(two), (std::vector<int32_t>{3, 3}));
}

TEST_F(InventoryTest, UnidentifiedAndOddStacksNeverMerge) {
  inventory_t list(-1);
  item_t scroll = stack(kScroll, 1);
  scroll.set_identified(false);
  list.insert(scroll);
  list.insert(scroll);
  EXPECT_EQ(counts(list), (std::vector<int32_t>{1, 1}));
  inventory_t odd(-1);
  odd.insert(stack(kOdd, 1));
  odd.insert(stack(kOdd, 1));
  EXPECT_EQ(counts(odd), (std::vector<int32_t>{1, 1})) << "a stack limit of 0 counts as 1";
  // The total per id adds up separate entries, so two stacks of one give 2.
  EXPECT_EQ(odd.counts_by_id().at(kOdd), 2);
}

TEST_F(InventoryTest, RemovingTakesOneUnitOrTheWholeEntry) {
  inventory_t list(-1);
  list.insert(stack(kHerb, 3));
  list.insert(item_t(kSword, 2));
  // The result tells whether the entry is still in the list: one herb of three leaves it there,
  // taking the whole entry does not. After the second call the sword has moved up to index 0.
  EXPECT_TRUE(list.remove_one(&list[0], false));
  EXPECT_EQ(list[0].count(), 2);
  EXPECT_FALSE(list.remove_one(&list[0], true));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, kSword);
  // This item has the same id and state as the sword in the list but is still reported as not in
  // it. Membership goes by the address of the element, not by equality.
  item_t outside(kSword, 2);
  EXPECT_EQ(list.can_remove(&outside), kItemNotInList);
  EXPECT_EQ(list.can_remove(&list[0]), kItemAllowed);
  // Worn and sealed together block both removal and unequipping.
  list[0].set_owner(kHero, false);
  list[0].flags |= kItemSealed;
  EXPECT_EQ(list.can_remove(&list[0]), kItemSealedInWay);
  EXPECT_EQ(list.unequip_check(&list[0]), kItemSealedInWay);
  list.insert(stack(kHerb, 1));
  // A stack can't be worn, so the unequip check refuses it by type, although it is an element of
  // the list.
  EXPECT_EQ(list.unequip_check(&list[1]), kItemWrongType);
  EXPECT_EQ(list.unequip_check(&outside), kItemNotInList);
}

// Only the owner decides whether the passives are invalidated; the seal has no influence in either
// direction.
TEST_F(InventoryTest, ErasingAWornItemInvalidatesThePartyPassives) {
  struct case_t {
    const char* name;
    int32_t owner;
    bool sealed;
    bool invalidates;
  };
  const case_t cases[] = {
      {"unworn", 0, false, false},
      {"worn", kHero, false, true},
      {"worn and sealed", kHero, true, true},
      {"unworn and sealed", 0, true, false},
  };
  for (const case_t& c : cases) {
    inventory_t list(-1);
    list.insert(item_t(kSword, 2));
    // The field is written directly, and the generation is read only after the setup, so any
    // change seen below comes from the erase.
    list[0].count_or_owner = c.owner;
    if (c.sealed) list[0].flags |= kItemSealed;
    const int32_t generation = passive_generation();
    list.erase(0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(passive_generation() != generation, c.invalidates) << c.name;
  }
}

// A weapon needs an owner with a unit record, because its category is compared with what that unit
// can use. The hero takes the sword but not the axe, and the valet takes the axe too. A protector
// skips this comparison, so even owner 0x50, which has no record, is accepted.
TEST_F(InventoryTest, EquipChecksAnswerTheirCodes) {
  inventory_t list(-1);
  list.insert(item_t(kSword, 2));
  list.insert(item_t(kAxe, 2));
  list.insert(item_t(kShield, 2));
  list.insert(stack(kPotion, 1));
  list.insert(item_t(kRing, 2));
  item_t outside(kSword, 2);
  struct case_t {
    const char* name;
    const item_t* item;
    int32_t owner;
    int code;
  };
  const case_t cases[] = {
      {"no owner", &list[0], 0, kItemNoUnit},
      {"owner without a record", &list[0], 0x50, kItemNoUnit},
      {"matching category", &list[0], kHero, kItemAllowed},
      {"other category", &list[1], kHero, kItemWrongType},
      {"valet takes both", &list[1], kValet, kItemAllowed},
      {"protector on anyone", &list[2], 0x50, kItemAllowed},
      {"accessory", &list[4], kBrute, kItemAllowed},
      {"not equipment", &list[3], kHero, kItemInvalid},
      {"not in the list", &outside, kHero, kItemNotInList},
  };
  for (const case_t& c : cases) EXPECT_EQ(list.can_equip(c.item, c.owner), c.code) << c.name;
}

// One weapon, one protector and one accessory can be worn side by side, so putting on a second
// weapon takes off the first but leaves the armor alone.
TEST_F(InventoryTest, EquippingReplacesTheOwnersUnsealedItemOfTheType) {
  inventory_t list(-1);
  list.insert(item_t(kRare, 2));
  list.insert(item_t(kSword, 2));
  list.insert(item_t(kArmor, 2));
  EXPECT_EQ(list.equip(&list[0], kHero, false), 1);
  EXPECT_EQ(list.equip(&list[2], kHero, false), 1);
  // Read after both items are on, to show that equipping what the hero already wears is a success
  // without an invalidation.
  const int32_t generation = passive_generation();
  EXPECT_EQ(list.equip(&list[0], kHero, false), 1) << "already worn";
  EXPECT_EQ(passive_generation(), generation) << "and nothing changed";
  EXPECT_EQ(list.equip(&list[1], kHero, false), 1);
  EXPECT_EQ(counts(list), (std::vector<int32_t>{0, -kHero, -kHero}));
  // The three ids come in the order weapon, protector, accessory, with 0 for a type that is not
  // worn.
  EXPECT_EQ(list.equipment_of(kHero), (std::array<int32_t, 3>{kSword, kArmor, 0}));
  EXPECT_EQ(list.weapon_of(kHero) - list.begin(), 1);
  EXPECT_EQ(list.protector_of(kHero) - list.begin(), 2);
  // Unworn entries carry owner 0, and the first entry is an unworn weapon here. Owner 0 must still
  // find nothing, or that entry would pass as somebody's weapon.
  EXPECT_EQ(list.weapon_of(0), list.end());
  EXPECT_EQ(list.weapon_of(kValet), list.end());

  list[1].flags |= kItemSealed;
  EXPECT_EQ(list.can_equip(&list[0], kHero), kItemSealedInWay) << "a sealed weapon is worn";
  EXPECT_EQ(list.can_equip(&list[1], kHero), kItemSealedInWay) << "the item itself is sealed and worn";
  // Equipping does not apply the check above: it puts the item on even though a sealed weapon is
  // in the way. Both weapons are then worn, which is why the next lookups differ, one naming the
  // last match and the other the first.
  EXPECT_EQ(list.equip(&list[0], kHero, false), 1);
  EXPECT_EQ(list[1].owner(), kHero) << "a sealed item stays on";
  EXPECT_EQ(list.equipment_of(kHero)[0], kSword) << "several worn: the last one counts";
  EXPECT_EQ(list.weapon_of(kHero) - list.begin(), 0) << "the first one";
}

// Equipping answers 1 for an item that is worn and 2 for one that is worn and sealed. The seal is
// set only for a sealing kind with the test requested, and the callback can still turn it down.
TEST_F(InventoryTest, TheSealTestSealsSealingKindsUnlessAvoided) {
  struct case_t {
    const char* name;
    int32_t id;
    bool seal_test;
    int avoid;  // -1 no callback, else its answer
    int result;
    bool sealed;
  };
  const case_t cases[] = {
      {"sealing kind", kCursed, true, -1, 2, true},
      {"sealing kind, avoided", kCursed, true, 1, 1, false},
      {"sealing kind, not avoided", kCursed, true, 0, 2, true},
      {"sealing kind, no test", kCursed, false, -1, 1, false},
      {"plain weapon", kSword, true, 0, 1, false},
      {"cursed ring", kCursedRing, true, -1, 2, true},
  };
  for (const case_t& c : cases) {
    inventory_t list(-1);
    // Inserted as unidentified, so the checks below can show that equipping identifies the item.
    list.insert(item_t(c.id, 1));
    int asked = 0;
    // Left empty when the case has no callback, which counts the same as an avoidance that fails:
    // the item is sealed.
    seal_avoidance_t avoid;
    if (c.avoid >= 0)
      avoid = [&](const item_t& item) {
        ++asked;
        // The seal is already on the item when the callback is asked; an answer of true takes it
        // off again, so the result is 1 and the item ends up unsealed.
        EXPECT_TRUE(item.is_sealed());
        return c.avoid == 1;
      };
    const int32_t generation = passive_generation();
    EXPECT_EQ(list.equip(&list[0], kHero, c.seal_test, avoid), c.result) << c.name;
    EXPECT_EQ(list[0].is_sealed(), c.sealed) << c.name;
    EXPECT_TRUE(list[0].peek_identified()) << "equipping identifies";
    EXPECT_EQ(list[0].flags & kItemUnidentified, 0);
    EXPECT_NE(passive_generation(), generation);
    EXPECT_LE(asked, 1);
  }
  inventory_t list(-1);
  list.insert(item_t(kSword, 2));
  list[0].flags |= kItemSealed;
  // The sword is not a sealing kind, so the 2 comes from the seal it already carried.
  EXPECT_EQ(list.equip(&list[0], kHero, true), 2) << "an already sealed item stays sealed";
  list[0].unequip();
  EXPECT_EQ(list[0].owner(), 0);
  EXPECT_TRUE(list[0].is_sealed()) << "unequip does not look at the seal";
}

TEST_F(InventoryTest, MovingAStackTakesOneUnitOrAllOfIt) {
  inventory_t bag_list(15), store(50);
  bag_list.insert(stack(kHerb, 7));
  store.insert(stack(kHerb, 95));
  EXPECT_EQ(bag_list.can_transfer(store, &bag_list[0]), kItemAllowed);
  // With false one unit moves: 7 herbs become 6 and the store goes from 95 to 96. The position is
  // an index into the destination.
  inventory_t::transfer_result_t r = bag_list.transfer(store, &bag_list[0], false);
  EXPECT_TRUE(r.source_remains);
  EXPECT_EQ(r.position, 0u);
  EXPECT_EQ(counts(bag_list), (std::vector<int32_t>{6}));
  EXPECT_EQ(counts(store), (std::vector<int32_t>{96}));
  // Moving all 6 fills the store's stack from 96 to 99 and leaves 3 for a second entry, which is
  // the position returned. The source entry is gone, so a pointer to it must not be used again.
  r = bag_list.transfer(store, &bag_list[0], true);
  EXPECT_FALSE(r.source_remains);
  EXPECT_EQ(r.position, 1u);
  EXPECT_TRUE(bag_list.empty());
  EXPECT_EQ(counts(store), (std::vector<int32_t>{99, 3}));
}

TEST_F(InventoryTest, MovingAWornWeaponUnequipsIt) {
  inventory_t bag_list(15), store(50);
  bag_list.insert(item_t(kSword, 2));
  bag_list[0].set_owner(kHero, false);
  bag_list[0].append[0] = 4;
  // Taken after the weapon is put on, so the difference at the end belongs to the transfer alone.
  const int32_t generation = passive_generation();
  const inventory_t::transfer_result_t r = bag_list.transfer(store, &bag_list[0], true);
  EXPECT_FALSE(r.source_remains);
  EXPECT_TRUE(bag_list.empty());
  ASSERT_EQ(store.size(), 1u);
  // The owner is cleared on the way while the properties travel with the item.
  EXPECT_EQ(store[0].owner(), 0);
  EXPECT_EQ(store[0].append[0], 4);
  EXPECT_NE(passive_generation(), generation);
}

TEST_F(InventoryTest, TransferChecksAnswerTheirCodes) {
  inventory_t source(15), full(1), open(-1);
  // Inserting does not enforce the limit; callers ask first. The ring fills this list of one
  // entry, and the potions below still get an entry of their own.
  full.insert(item_t(kRing, 2));
  source.insert(item_t(kSword, 2));
  source.insert(item_t(kCursed, 2));
  source[1].set_owner(kHero, true);
  source.insert(stack(kPotion, 3));
  full.insert(stack(kPotion, 2));  // past the limit: only its stack has room
  item_t outside(kSword, 2);
  struct case_t {
    const char* name;
    const inventory_t* destination;
    const item_t* item;
    int code;
  };
  // The check asks for a single unit. The source holds 3 potions and the destination has room for
  // just 1, yet the answer is allowed.
  const case_t cases[] = {
      {"same list", &source, &source[0], kItemSameList},
      {"not an element", &open, &outside, kItemNotInList},
      {"sealed and worn", &open, &source[1], kItemSealedInWay},
      {"destination full", &full, &source[0], kItemListFull},
      {"one unit fits a stack there", &full, &source[2], kItemAllowed},
      {"open destination", &open, &source[0], kItemAllowed},
  };
  for (const case_t& c : cases) EXPECT_EQ(source.can_transfer(*c.destination, c.item), c.code) << c.name;
  // The source entry is reported as remaining, since nothing was moved.
  const inventory_t::transfer_result_t same = source.transfer(source, &source[0], true);
  EXPECT_TRUE(same.source_remains);
  EXPECT_EQ(source.size(), 3u) << "a move into the same list changes nothing";
}

// Room is the number of free entries times the stack limit, plus what the existing stacks of that
// id can still take.
TEST_F(InventoryTest, RoomCountsFreeEntriesAndStackRoom) {
  inventory_t list(15);
  for (int i = 0; i < 11; ++i) list.insert(item_t(kSword, 2));
  list.insert(stack(kHerb, 40));
  struct case_t {
    int32_t id;
    int32_t room;
  };
  // 11 swords and one herb stack use 12 of 15 entries, so 3 are free. Herbs get 3 * 99 plus the 59
  // missing from the stack of 40, potions 3 * 3. The stack limit of 0 is taken as it is here and
  // gives no room, while inserting counts it as 1.
  const case_t cases[] = {
      {kSword, 3}, {kHerb, 3 * 99 + 59}, {kPotion, 9}, {kOdd, 0}, {kMissing, 3}, {kRing, 3},
  };
  for (const case_t& c : cases) EXPECT_EQ(list.room_for(c.id), c.room) << std::hex << c.id;
  inventory_t over(1);
  over.insert(stack(kHerb, 98));
  // One unit tops up the first stack, leaving entries of 99 and 98 in a list limited to one. The
  // list is over its limit, and that excess must not be subtracted: the room is the 1 unit missing
  // from the second stack.
  over.insert(stack(kHerb, 99));
  EXPECT_EQ(over.room_for(kHerb), 1);
  EXPECT_EQ(over.room_for(kSword), 0);
  inventory_t unlimited(-1);
  EXPECT_EQ(unlimited.room_for(kHerb), INT_MAX) << "clamped, never wrapped";
}

// The scrolls hold 3, 2 and 5. The last stack gives 2 to the first and 3 to the second, which
// makes 5 and 5, and the emptied entry disappears. The two potions join in the same way.
TEST_F(InventoryTest, MergingEmptiesTheLastStacksFirst) {
  inventory_t list(-1);
  for (int32_t n : {3, 2, 5}) {
    item_t scroll = stack(kScroll, n, 2);
    // Appended directly, since inserting would already merge the stacks that the test needs apart.
    list.items.push_back(scroll);
  }
  list.items.push_back(stack(kPotion, 1));
  list.items.push_back(stack(kPotion, 1));
  item_t hidden = stack(kScroll, 4, 1);
  list.items.push_back(hidden);
  list.merge_stacks();
  EXPECT_EQ(counts(list), (std::vector<int32_t>{5, 5, 2, 4}));
  EXPECT_EQ(list[2].id, kPotion);
  EXPECT_FALSE(list[3].peek_identified()) << "unidentified stacks stay apart";
}

// Candidates need the right id, the right level and identification. Who wears the entry is decided
// first, and the score only ranks entries within the same group.
TEST_F(InventoryTest, TheBestEntryPrefersUnwornThenOthersThenTheOwner) {
  inventory_t list(-1);
  // The scores noted below equal the level plus the filled properties plus 1 for the special bit,
  // so entry 0 has 2 + 2 + 1 = 5.
  auto add = [&](int32_t owner, int32_t level, int appends, bool special, int identified = 2) {
    item_t item(kAxe, identified);
    item.set_level(level);
    for (int i = 0; i < appends; ++i) item.append[i] = 3;
    if (special) item.flags2 |= kItemSpecial;
    item.count_or_owner = owner;
    list.items.push_back(item);
  };
  add(kHero, 2, 2, true);    // 0: owner's, score 5
  add(kValet, 2, 1, false);  // 1: another unit's, score 3
  add(kValet, 2, 2, false);  // 2: another unit's, score 4
  add(kHero, 1, 0, false);   // 3: other level
  // Entry 0 has the highest score but is already worn by the hero who asks, so the better of the
  // valet's two axes wins.
  EXPECT_EQ(list.find_best(kAxe, 2, kHero) - list.begin(), 2);
  add(0, 2, 0, false, 1);  // 4: unworn but unidentified
  EXPECT_EQ(list.find_best(kAxe, 2, kHero) - list.begin(), 2);
  add(0, 2, 0, false);  // 5: unworn
  add(0, 2, 0, false);  // 6: unworn, same score: the first wins
  // Entry 5 scores only 2 and still beats the worn axes, because an unworn one takes nothing from
  // anybody.
  EXPECT_EQ(list.find_best(kAxe, 2, kHero) - list.begin(), 5);
  EXPECT_EQ(list.find_best(kAxe, 2, kValet) - list.begin(), 5);
  EXPECT_EQ(list.find_best(kAxe, 1, kValet) - list.begin(), 3);
  EXPECT_EQ(list.find_best(kAxe, 9, kHero), list.end());
  EXPECT_EQ(list.find_best(0, 2, kHero), list.end());

  inventory_t potions(-1);
  // Among stacks the smallest identified one is chosen. The entry at index 1 is just as small as
  // the last but gets hidden below, so index 3 is the answer.
  potions.items = {stack(kPotion, 3), stack(kPotion, 1), stack(kPotion, 2), stack(kPotion, 1)};
  potions[1].set_identified(false);
  EXPECT_EQ(potions.find_best(kPotion, 0, 0) - potions.begin(), 3);
}

// Each of the three places is checked on its own and all must hold: 0 accepts anything, a positive
// id must be worn there, and a negative one must not be.
TEST_F(InventoryTest, EquipmentConditionsCompareWornIds) {
  const std::array<int32_t, 3> worn = {kSword, 0, kRing};
  struct case_t {
    std::array<int32_t, 3> condition;
    bool matches;
  };
  const case_t cases[] = {
      {{0, 0, 0}, true},           {{kSword, 0, 0}, true},       {{kAxe, 0, 0}, false},
      {{-kAxe, 0, 0}, true},       {{-kSword, 0, 0}, false},     {{0, kArmor, 0}, false},
      {{0, -kArmor, kRing}, true}, {{kSword, 0, -kRing}, false},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(equipment_matches(c.condition, worn), c.matches)
        << c.condition[0] << "," << c.condition[1] << "," << c.condition[2];
}

TEST_F(InventoryTest, AppraisingAKindIdentifiesTheBagAndRemembersIt) {
  inventory_t& list = bag_for_write();
  // Two unidentified stacks stay separate entries, so the test can see that both are identified
  // and not just the first.
  list.insert(stack(kScroll, 1, 1));
  list.insert(stack(kScroll, 2, 1));
  list.insert(item_t(kShield, 1));
  // This count and the section flag below are given values that count as filled in, so the test
  // can show that appraising resets both.
  dungeon().touch().appraisal.cached_count = 4;
  bag_section().present = true;
  appraise_item_kind(kScroll);
  EXPECT_TRUE(bag()[0].peek_identified());
  EXPECT_TRUE(bag()[1].peek_identified());
  EXPECT_FALSE(bag()[2].peek_identified());
  EXPECT_FALSE(bag_section().present);
  EXPECT_EQ(dungeon().get().appraisal.state_of(kScroll), lazy_state_map_t::kIdentified);
  EXPECT_EQ(dungeon().get().appraisal.state_of(kShield), 0);
  EXPECT_EQ(dungeon().get().appraisal.cached_count, -1);
  // Id 0 names no item, so nothing may be recorded for it and the scroll's state stays the only
  // one.
  appraise_item_kind(0);
  EXPECT_EQ(dungeon().get().appraisal.states.size(), 1u);
}

TEST_F(InventoryTest, TheGameListsStartWithTheirConfiguredLimits) {
  config[0] = 6;
  config[1] = 7;
  // The fixture has already mounted the game with the default config, so the new limits need a
  // second mount.
  mount_game();
  EXPECT_EQ(bag().limit, 6);
  EXPECT_EQ(storage().limit, 7);
  EXPECT_EQ(delivery().limit, -1);
  bag_for_write().limit = 30;
  bag_for_write().insert(stack(kPotion, 1));
  // The limit of 30 and the potion are both changes that a reset has to undo: the list is emptied
  // and takes its limit from the config again.
  bag_section().reset();
  EXPECT_EQ(bag().limit, 6);
  EXPECT_TRUE(bag().empty());
}

}  // namespace
