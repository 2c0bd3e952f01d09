/*
 * Checks a single item apart from any list: the bits set on construction, the lazy decision on
 * identification, comparison and stacking, and the flag word that scripts read and write. The
 * stacking and ordering rules tested here are those a list needs to merge and sort its entries.
 * The script word is not the stored one: it mixes the item's flags with bits made from its
 * property slots, so reading and writing it are tested as a pair.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/item.h"
#include "data/script_variables.h"
#include "game_fixture.h"

namespace item_test {

using namespace plovik::data;
using namespace game_test;

class ItemTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    mount_game();
  }
};

// Bit 0x01 marks equipment, 0x08 unidentified and 0x10 identified. An argument above 2 counts as
// identified and a negative one as undecided, while id 0 gets no state at all. Equipment starts
// with owner 0, other items with a count of 1.
TEST_F(ItemTest, ConstructionSetsTheEquipmentAndIdentificationBits) {
  struct case_t {
    int32_t id;
    int identified;
    uint8_t flags;
    int32_t count_or_owner;
  };
  const case_t cases[] = {
      {kPotion, 0, 0x00, 1}, {kPotion, 1, 0x08, 1},  {kPotion, 2, 0x10, 1}, {kPotion, 7, 0x10, 1},
      {kSword, 0, 0x01, 0},  {kShield, 1, 0x09, 0},  {kRing, 2, 0x11, 0},   {kMissing, 2, 0x10, 1},
      {0, 2, 0x00, 1},       {kPotion, -1, 0x00, 1},
  };
  for (const case_t& c : cases) {
    const item_t item(c.id, c.identified);
    EXPECT_EQ(item.id, c.id);
    EXPECT_EQ(item.flags, c.flags) << std::hex << c.id << " " << c.identified;
    EXPECT_EQ(item.count_or_owner, c.count_or_owner) << std::hex << c.id;
    EXPECT_EQ(item.level_or_rot, 0u);
    EXPECT_EQ(item.append[0], 0);
    EXPECT_EQ(item.append[1], 0);
  }
  EXPECT_EQ(item_t(kPotion).stack_limit(), 3);
  EXPECT_EQ(item_t(kOdd).stack_limit(), 1);
  EXPECT_EQ(item_t(kAxe).slot_count(), 2);
  EXPECT_EQ(item_t(kSword).slot_count(), 1);
}

// The record decides only while neither bit is set: the potion becomes identified, the scroll and
// the id without a record unidentified. A state that is already set wins over the record.
TEST_F(ItemTest, AnUndecidedItemIsDecidedFromItsRecordAndCached) {
  struct case_t {
    int32_t id;
    int identified;
    bool answer;
    uint8_t bits_after;
  };
  const case_t cases[] = {
      {kPotion, 0, true, kItemIdentified},     {kScroll, 0, false, kItemUnidentified},
      {kMissing, 0, false, kItemUnidentified}, {kScroll, 2, true, kItemIdentified},
      {kPotion, 1, false, kItemUnidentified},  {0, 0, false, 0},
  };
  for (const case_t& c : cases) {
    item_t item(c.id, c.identified);
    EXPECT_EQ(item.peek_identified(), c.answer) << std::hex << c.id;
    EXPECT_EQ(item.is_identified(), c.answer) << std::hex << c.id;
    // Read after both questions, when the decision has been stored; the empty item is the
    // exception and keeps no bits.
    EXPECT_EQ(item.flags & (kItemIdentified | kItemUnidentified), c.bits_after) << std::hex << c.id;
  }
  item_t scroll(kScroll, 1);
  scroll.set_identified(true);
  // Setting one state has to clear the other, so the mask covers both bits.
  EXPECT_EQ(scroll.flags & 0x18, kItemIdentified);
  scroll.set_identified(false);
  EXPECT_EQ(scroll.flags & 0x18, kItemUnidentified);
  item_t empty;
  empty.set_identified(true);
  EXPECT_EQ(empty.flags, 0) << "the empty item has no state";
}

// Equality compares the count or owner and the rot as well, while stacking ignores them and looks
// at the id, flag word and properties.
TEST_F(ItemTest, EqualityAndOrderingFollowTheFieldsByKind) {
  item_t potion(kPotion, 2);
  item_t more = potion;
  more.set_count(2);
  item_t rotten = potion;
  rotten.set_rot(0.5f);
  item_t nan = potion;
  nan.set_rot(std::numeric_limits<float>::quiet_NaN());
  item_t spare = potion;
  spare.spare1 = 1;
  item_t sword(kSword, 2);
  item_t worn = sword;
  worn.count_or_owner = kHero;
  item_t refined = sword;
  // A level of -1 has to sort below 0; compared as unsigned it would come last.
  refined.set_level(-1);
  item_t appended = sword;
  appended.append[1] = 3;

  EXPECT_TRUE(potion == item_t(kPotion, 2));
  EXPECT_FALSE(potion == more);
  EXPECT_FALSE(potion == rotten);
  EXPECT_FALSE(nan == nan) << "NaN rot is never equal";
  EXPECT_FALSE(potion == spare);
  EXPECT_FALSE(sword == worn);
  EXPECT_TRUE(potion.stacks_with(more)) << "count does not take part in stacking";
  EXPECT_TRUE(potion.stacks_with(rotten)) << "nor rot";
  EXPECT_FALSE(potion.stacks_with(spare));
  EXPECT_TRUE(sword.stacks_with(worn));
  EXPECT_FALSE(sword.stacks_with(appended));

  struct case_t {
    const char* name;
    item_t a, b;
  };
  item_t signed_low(kPotion, 2);
  // Only the id is overwritten, so the pair differs in nothing else and a negative id must come
  // first.
  signed_low.id = -5;
  const case_t ascending[] = {
      {"id, signed", signed_low, potion},
      {"id", potion, sword},
      {"flag word, unsigned", potion, spare},
      {"count", potion, more},
      {"rot", potion, rotten},
      {"level, signed", refined, sword},
      {"appends", sword, appended},
      {"owner", sword, worn},
  };
  // Testing both directions makes sure that exactly one holds, as a strict order for sorting
  // requires.
  for (const case_t& c : ascending) {
    EXPECT_TRUE(c.a < c.b) << c.name;
    EXPECT_FALSE(c.b < c.a) << c.name;
  }
  EXPECT_FALSE(potion < potion);
}

// Property n appears at bit n + 7, so 1 is bit 8, 5 is bit 12 and 9 is bit 16. Bit 9 would belong
// to property 2 but shows the special mark.
TEST_F(ItemTest, TheScriptFlagWordShowsPropertiesAsBits) {
  item_t shield(kShield, 2);
  shield.append[0] = 1;
  shield.append[1] = 5;
  shield.flags2 |= kItemSpecial;
  shield.flags |= kItemSealed;
  shield.spare1 = 0xFF;
  shield.spare2 = 0xAB;
  // The first spare byte reads as 0xFE because its lowest place is bit 16, which shows property 9,
  // and this shield does not have it.
  EXPECT_EQ(shield.script_flags(), 0x31u | 1u << 8 | 1u << 9 | 1u << 12 | 0xFEu << 16 | 0xABu << 24);

  item_t two(kShield, 2);
  two.append[0] = 2;  // property 2 has no bit
  two.append[1] = 9;
  EXPECT_EQ(two.script_flags(), 0x11u | 1u << 16);
  item_t potion(kPotion, 2);
  potion.flags2 = kItemSpecial;
  EXPECT_EQ(potion.script_flags(), 0x10u) << "no property bits without equipment";
}

TEST_F(ItemTest, TheScriptSetterAddsAppendsAndWritesOnlyTheFreeBits) {
  item_t potion(kPotion, 2);
  potion.set_script_flags(0xFFFFFFFF);
  // The identified bit 0x10 stays, 0x80 and the special bit are written, and the seal bit 0x20 is
  // refused because a potion is not equipment. Bit 16 means a property and is not stored either.
  EXPECT_EQ(potion.flag_word(), 0xFFFE0290u) << "no seal on a potion; kept bits stay";

  item_t sword(kSword, 2);
  sword.append[0] = 7;
  sword.set_script_flags(0xA0u | 1u << 10);
  // Bit 10 stands for property 3, which takes the slot after the old 7 is cleared.
  EXPECT_EQ(sword.append[0], 3);
  // The stored word holds the kept 0x11 and the written 0xA0, which includes the seal; the
  // property shows up only in its slot.
  EXPECT_EQ(sword.flag_word(), 0xB1u);

  item_t shield(kShield, 2);
  shield.append[0] = 4;
  // Two properties and the special mark are set at once, filling both slots of the shield.
  shield.set_script_flags(1u << 8 | 1u << 16 | 1u << 9);
  EXPECT_TRUE(shield.has_append(1));
  EXPECT_TRUE(shield.has_append(9));
  EXPECT_FALSE(shield.has_append(4)) << "the slots were emptied first";
  EXPECT_TRUE(shield.has_special());
  // The mask keeps bits 8 to 16, so the same three bits that were written are read back.
  EXPECT_EQ(shield.script_flags() & 0x1FF00u, 1u << 8 | 1u << 9 | 1u << 16);
}

}  // namespace
