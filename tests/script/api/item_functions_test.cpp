// The item rows: the selection made, counted from either end, erased unit
// by unit, moved between the lists, put away whole, and left outside a list
// that another screen shortened.
#include <gtest/gtest.h>

#include <string>

#include "data/inventory.h"
#include "data/item.h"
#include "data/script_variables.h"
#include "party_rows_fixture.h"

namespace item_functions_test {

using game_test::kAxe;
using game_test::kCursed;
using game_test::kHerb;
using game_test::kHero;
using game_test::kPotion;
using game_test::kSword;
namespace data = plovik::data;

// Each test sets up a party, puts items into the bag, then calls the item functions as Lua source
// and compares their results as text. Ids are spliced into that source and expected back through
// this helper. The functions share one current selection, so the order of calls within a test
// matters: a call often works on what the one before selected, moved or dropped. Where the text
// cannot show enough, the tests read the bag and storage directly.
std::string id(int32_t value) { return std::to_string(value); }

// As the tests show, the selected item's group is 1 for the bag, 2 for the storage, -1 for a made
// item and 0 when the selection lies outside its list. The DAT_Can functions answer 0 when the
// action is allowed and otherwise a code for the reason.
class ItemFunctions : public game_rows_test::GameRowsTest {
 protected:
  // Comes first in each test. The 15 is the bag limit that DAT_GetItemLimit is later expected to
  // return.
  void mount() {
    config[0] = 15;
    config[1] = 50;
    mount_party();
  }
  // An identified item at the end of the bag; equipment worn by `owner`.
  static size_t add(int32_t item_id, int32_t count = 1, int32_t owner = 0, bool sealed = false) {
    // Count and owner share one field, so only one argument counts: `count` for ordinary items,
    // `owner` for equipment. The entry is pushed straight into the list, with no limit check and
    // no joining of stacks. The returned index starts at 0, while DAT_SelectItem starts at 1.
    data::item_t item(item_id, 2);
    if (!item.is_equipment())
      item.set_count(count);
    else
      item.count_or_owner = owner;
    if (sealed) item.flags |= data::kItemSealed;
    data::bag_for_write().items.push_back(item);
    return data::bag().size() - 1;
  }
};

// An id with no item behind it makes nothing and selects nothing. A made item can be read but not
// erased or unequipped, which is code 3, until DAT_AddItem gives it a place in the bag.
TEST_F(ItemFunctions, AMadeItemBelongsToNoList) {
  mount();
  EXPECT_EQ(run("return _DAT_MakeItem(" + id(game_test::kMissing) + ", 1, 0, 16)"), "false");
  EXPECT_EQ(run("return DAT_HasSelectItem()"), "false");
  EXPECT_EQ(run("return _DAT_MakeItem(" + id(kHerb) + ", 5, 0, 16)"), "true");
  EXPECT_EQ(run("return DAT_GetSelectItemGroup()"), "-1");
  EXPECT_EQ(run("return DAT_GetSelectItemStack()"), "5");
  EXPECT_EQ(run("return DAT_CanEraseItem()"), "3");
  EXPECT_EQ(run("return DAT_CanUnequip()"), "3");
  EXPECT_EQ(run("return DAT_EraseItem()"), "false");
  // The bag takes a copy with its whole count, and the selection follows it.
  EXPECT_EQ(run("return DAT_CanAddItem()"), "0");
  // All 5 units go in at once, unlike an item already in a list, which moves one unit per call.
  EXPECT_EQ(run("return DAT_AddItem()"), "true");
  EXPECT_EQ(run("return DAT_GetSelectItemGroup() .. ':' .. DAT_GetSelectItemIndex()"), "1:0");
  ASSERT_EQ(data::bag().size(), 1u);
  EXPECT_EQ(data::bag()[0].count(), 5);
  EXPECT_EQ(run("return type(_DAT_GetSelectItemShortName())"), "string");
  EXPECT_EQ(run("DAT_UnselectItem() return _DAT_GetSelectItemShortName()"), "");
}

// Positions given to DAT_SelectItem start at 1 and -1 is the last entry, but the index read back
// starts at 0: of three entries, -1 reads back as 2 and 1 as 0.
TEST_F(ItemFunctions, SelectCountsFromOneOrFromTheEnd) {
  mount();
  EXPECT_EQ(run("return DAT_SelectItem(1)"), "false");
  EXPECT_EQ(run("return DAT_HasSelectItem()"), "false");
  add(kPotion);
  add(kHerb, 4);
  add(kSword);
  EXPECT_EQ(run("return DAT_SelectItem(-1)"), "true");
  EXPECT_EQ(run("return DAT_GetSelectItemID() .. ':' .. DAT_GetSelectItemIndex()"), id(kSword) + ":2");
  EXPECT_EQ(run("return DAT_SelectItem(1)"), "true");
  EXPECT_EQ(run("return DAT_GetSelectItemIndex()"), "0");
  // A failed selection also drops the earlier one, so the id reads 0 and not the potion's.
  EXPECT_EQ(run("return DAT_SelectItem(4)"), "false");
  EXPECT_EQ(run("return DAT_GetSelectItemID()"), "0");
  EXPECT_EQ(run("return DAT_GetItemCount() .. ':' .. DAT_GetItemLimit()"), "3:15");
}

// DAT_EraseItem answers true while units remain and false when the last one takes the entry with
// it: 3 to 2, 2 to 1, then gone. That false is therefore not a refusal.
TEST_F(ItemFunctions, AStackIsErasedUnitByUnit) {
  mount();
  add(kPotion, 3);
  run("DAT_SelectItem(1)");
  EXPECT_EQ(run("return DAT_EraseItem()"), "true");
  EXPECT_EQ(run("return DAT_EraseItem()"), "true");
  EXPECT_EQ(run("return DAT_GetSelectItemStack()"), "1");
  EXPECT_EQ(run("return DAT_EraseItem()"), "false");
  EXPECT_EQ(run("return DAT_HasSelectItem()"), "false");
  EXPECT_EQ(run("return DAT_GetItemCount()"), "0");
  // By id: true when an entry left the bag.
  add(kHerb, 3);
  // Here the answer has the opposite sense. Taking 2 of 3 leaves one and gives false; asking for 2
  // when one is left removes the entry and gives true.
  EXPECT_EQ(run("return DAT_EraseItem2(" + id(kHerb) + ", 2)"), "false");
  EXPECT_EQ(run("return DAT_EraseItem2(" + id(kHerb) + ", 2)"), "true");
  EXPECT_EQ(run("return DAT_HasItem(" + id(kHerb) + ")"), "false");
}

// The selection travels with the moved unit, so each step starts from the list the last one
// reached. Code 6 answers an attempt to add an item to the list it is already in.
TEST_F(ItemFunctions, OneUnitMovesPerCall) {
  mount();
  add(kPotion, 3);
  run("DAT_SelectItem(1)");
  EXPECT_EQ(run("return DAT_CanAddItem()"), "6");
  EXPECT_EQ(run("return DAT_AddStorage()"), "true");
  EXPECT_EQ(data::bag()[0].count(), 2);
  EXPECT_EQ(run("return DAT_GetSelectItemGroup() .. ':' .. DAT_GetSelectItemStack()"), "2:1");
  EXPECT_EQ(run("return DAT_CanAddStorage()"), "6");
  EXPECT_EQ(run("return DAT_AddDelivery()"), "true");
  EXPECT_EQ(run("return DAT_GetStorageCount() .. ':' .. DAT_GetDeliveryCount()"), "0:1");
  EXPECT_EQ(run("return DAT_HasDelivery(" + id(kPotion) + ")"), "true");
  // Finding the same kind in the bag selects its entry there, whatever its
  // count; a miss drops the selection.
  EXPECT_EQ(run("return DAT_FindItem()"), "true");
  EXPECT_EQ(run("return DAT_GetSelectItemGroup() .. ':' .. DAT_GetSelectItemStack()"), "1:2");
  // The storage is empty again, since its only unit went on to the delivery list.
  EXPECT_EQ(run("return DAT_FindStorage()"), "false");
  EXPECT_EQ(run("return DAT_HasSelectItem()"), "false");
}

// The potion covers the refusals and the stack limit, the axe the flags and appends. A stack of 0
// is refused, but 50 is cut down to the potion's limit of 3.
TEST_F(ItemFunctions, FlagsAndStacksOfTheSelectedItem) {
  mount();
  add(kPotion);
  add(kAxe);
  run("DAT_SelectItem(1)");
  EXPECT_EQ(run("return DAT_SetSelectItemFlags(0x20) and DAT_GetSelectItemFlags() % 0x40 >= 0x20"), "false");
  EXPECT_EQ(run("return DAT_SetSelectItemStack(0)"), "false");
  EXPECT_EQ(run("DAT_SetSelectItemStack(50) return DAT_GetSelectItemStack()"), "3");
  EXPECT_EQ(run("return DAT_SetSelectItemRot(-1)"), "false");
  EXPECT_EQ(run("DAT_SetSelectItemRot(2.5) return DAT_GetSelectItemRot()"), "2.5");
  EXPECT_EQ(run("return DAT_SetSelectItemLevel(3)"), "false");
  run("DAT_SelectItem(2)");
  EXPECT_EQ(run("return DAT_SetSelectItemFlags(0x500)"), "true");
  // The remainders test single bits: 0x500 % 0x200 is 0x100, so bit 0x100 is set, and 0x500 %
  // 0x800 is 0x500, at least 0x400, so that bit is set too.
  EXPECT_EQ(run("local f = DAT_GetSelectItemFlags() return f % 0x200 >= 0x100 and f % 0x800 >= 0x400"),
            "true");
  EXPECT_EQ(run("return DAT_GetSelectItemAppends() .. ':' .. _DAT_GetSelectItemAppendsLimit(2147483648)"),
            "2:2");
  // The id decides, not the selection: the axe is selected, yet the answer is the potion's limit.
  EXPECT_EQ(run("return _DAT_GetSelectItemStackLimit(" + id(kPotion) + ")"), "3");
  // The axe was added with 0 in the shared count and owner field, but equipment still reads as a
  // stack of 1.
  EXPECT_EQ(run("return DAT_GetSelectItemType() .. ':' .. DAT_GetSelectItemStack()"), "7:1");
}

TEST_F(ItemFunctions, EquippingAndTakingOff) {
  mount();
  add(kSword);
  add(game_test::kCursedRing, 1, kHero, true);
  run("DAT_SelectItem(1)");
  EXPECT_EQ(run("return DAT_CanEquip(" + id(kHero) + ")"), "0");
  EXPECT_EQ(run("return DAT_Equip(" + id(kHero) + ")"), "true");
  EXPECT_EQ(run("return DAT_GetSelectItemOwner()"), id(kHero));
  EXPECT_EQ(run("return DAT_CanUnequip()"), "0");
  // If taking off were refused, `and` would yield false; the 0 shows both that it succeeded and
  // that the owner was cleared.
  EXPECT_EQ(run("return DAT_Unequip() and DAT_GetSelectItemOwner()"), "0");
  run("DAT_SelectItem(2)");
  // The ring is worn and sealed. Code 9 blocks every way of parting with it that is tried here.
  EXPECT_EQ(run("return DAT_CanUnequip()"), "9");
  EXPECT_EQ(run("return DAT_CanEraseItem()"), "9");
  EXPECT_EQ(run("return DAT_CanAddStorage()"), "9");
}

// The argument says whether worn equipment is kept back. The trial and the move are checked apart
// because they disagree: the move goes ahead where the trial gives 9 or 5.
TEST_F(ItemFunctions, TheWholeBagIntoTheStorage) {
  mount();
  EXPECT_EQ(run("return DAT_AllStorage(false)"), "true");  // an empty bag
  add(kHerb, 2);
  add(kCursed, 1, kHero, true);
  add(kSword, 1, kHero);
  // Sealed worn equipment refuses the trial, not the move.
  EXPECT_EQ(run("return DAT_CanAllStorage(true)"), "9");
  EXPECT_EQ(run("return DAT_CanAllStorage(false)"), "9");
  EXPECT_EQ(data::bag().size(), 3u);
  run("DAT_SelectItem(1)");
  // Worn, unsealed equipment stays in the bag and on its wearer; the move
  // still counts as emptying the bag.
  EXPECT_EQ(run("return DAT_AllStorage(true)"), "true");
  EXPECT_EQ(run("return DAT_HasSelectItem()"), "false");
  ASSERT_EQ(data::bag().size(), 1u);
  EXPECT_EQ(data::bag()[0].id, kSword);
  EXPECT_EQ(data::bag()[0].owner(), kHero);
  ASSERT_EQ(data::storage().size(), 2u);
  // The sealed item moves even though it was worn, and loses its wearer. It was added after the
  // herbs but comes before them here, so the storage does not keep the bag's order.
  EXPECT_EQ(data::storage()[0].id, kCursed);
  EXPECT_EQ(data::storage()[0].owner(), 0);
  EXPECT_EQ(data::storage()[1].count(), 2);
  // Without keeping, the worn item goes too, past the storage's limit.
  run("DAT_SetStorageLimit(2)");
  // The storage already holds 2 of 2, so the trial gives 5. The sealed item has left the bag,
  // which is why 9 no longer appears.
  EXPECT_EQ(run("return DAT_CanAllStorage(false)"), "5");
  EXPECT_EQ(run("return DAT_AllStorage(false)"), "true");
  EXPECT_EQ(run("return DAT_GetStorageCount() .. ':' .. DAT_GetStorageLimit()"), "3:2");
  EXPECT_EQ(data::storage()[2].owner(), 0);
}

TEST_F(ItemFunctions, ASelectionOutsideAShortenedList) {
  mount();
  add(kPotion, 3);
  add(kSword);
  run("DAT_SelectItem(2)");
  // Shortens the list behind the selection's back, as no item function is told. The selection
  // keeps index 1 while the bag now ends at index 0.
  data::bag_for_write().items.pop_back();
  EXPECT_EQ(run("return DAT_HasSelectItem()"), "false");
  EXPECT_EQ(run("return DAT_GetSelectItemID() .. ':' .. DAT_GetSelectItemGroup()"), "0:0");
  EXPECT_EQ(run("return DAT_GetSelectItemIndex()"), "1");
  EXPECT_EQ(run("return _DAT_GetSelectItemShortName()"), "");
  const char* refused[] = {"DAT_SetSelectItemStack(2)", "DAT_SetSelectItemRot(1)",
                           "DAT_SetSelectItemLevel(4)", "DAT_SetSelectItemFlags(0x80)",
                           "DAT_EraseItem()",           "DAT_Unequip()",
                           "DAT_AddStorage()"};
  for (const char* row : refused) EXPECT_EQ(run(std::string("return ") + row), "false") << row;
  const std::string codes[] = {"DAT_CanEraseItem()", "DAT_CanUnequip()", "DAT_CanAddStorage()",
                               "DAT_CanEquip(" + id(kHero) + ")"};
  for (const std::string& row : codes) EXPECT_EQ(run("return " + row), "4") << row;
  // The refused calls must not fall on the neighbouring entry: the potion keeps its 3 units and
  // nothing reaches the storage.
  ASSERT_EQ(data::bag().size(), 1u);
  EXPECT_EQ(data::bag()[0].count(), 3);
  EXPECT_EQ(data::storage().size(), 0u);
}

}  // namespace
