/*
 * Checks the texts an item_t builds from the btText and btImage tables: names framed by property
 * words, icon and level decorations, seal colours and the wording for unidentified items. Each
 * test calls mount_texts, which writes both tables and mounts the game, before it asks an item for
 * text. Expected strings come from word(), which also fills the table, so a mismatch shows which
 * property id and variant was picked. The format for unidentified items is read at mount time, so
 * a test that changes it has to mount again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/battle/btText.h"
#include "data/item.h"
#include "game_fixture.h"

namespace item_text_test {

using namespace plovik::data;
using game_test::GameTest;

constexpr int32_t kSword = game_test::kSword;    // one slot
constexpr int32_t kAxe = game_test::kAxe;        // two slots
constexpr int32_t kShield = game_test::kShield;  // protector, two slots
constexpr int32_t kPotion = game_test::kPotion;
constexpr int32_t kClass = 0x21000005;       // class name of the unidentified blade
constexpr int32_t kBlade = 0x03000020;       // display id kClass, unidentified by default
constexpr int32_t kNoClass = 0x03000021;     // display id 0
constexpr int32_t kOddClass = 0x03000022;    // display id 0x21FFFFFF
constexpr int32_t kSealedRing = 0x05000020;  // accessory, display id kClass

// The length comes from size(), so a zero byte inside the text would fail the comparison instead
// of silently ending the string.
std::string s(const plovik::string_t& text) { return std::string(text.c_str(), text.size()); }

// A word of property text `id` in its variant `index`: "w<id>.<index>".
std::string word(int32_t id, int index) {
  std::string text(1, 'w');
  text += std::to_string(id);
  text += '.';
  text += std::to_string(index);
  return text;
}

class ItemTextTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    units.push_back(game_test::unit_row(kBlade, 7, 0x01, 0).set(plovik::data::unit_layout::category, kClass));
    units.push_back(game_test::unit_row(kNoClass, 7, 0x01, 0));
    units.push_back(
        game_test::unit_row(kOddClass, 7, 0x01, 0).set(plovik::data::unit_layout::category, 0x21FFFFFF));
    units.push_back(
        game_test::unit_row(kSealedRing, 9, 0, 0).set(plovik::data::unit_layout::category, kClass));
    unidentified_format = "%s?";
  }

  // Property words with twelve variants each, item names, class names, the
  // unidentified texts and icon values.
  void mount_texts() {
    pdlWriter w(pdlWriter::object_root);
    {
      auto group0 = w.open_keyed_object("0");
      // A property p in an append slot reads id 295 + p: 1 gives 296, 3 gives 298, 6 gives 301. Id
      // 297 is the special property's word; a plain 2 in a slot yields no word.
      for (int32_t id : {296, 297, 298, 299, 300, 301}) {
        group0.put_string(std::to_string(id));
        auto list = group0.open_array();
        for (int i = 0; i < 12; ++i) list.put_string(id == 301 && i == 3 ? "" : word(id, i));
      }
      group0.put_string("143");
      auto list = group0.open_array();
      // Element 0 is the generic text and element 4 the format that wraps a class name, so the
      // three empty strings have to stay to keep the format in its place.
      for (const char* t : {"Unknown", "", "", "", unidentified_format}) list.put_string(t);
    }
    {
      auto group1 = w.open_keyed_object("1");
      auto names = [&](int32_t id, std::vector<const char*> list) {
        group1.put_string(std::to_string(id));
        auto a = group1.open_array();
        for (const char* t : list) a.put_string(t);
      };
      // Positions matter: 0 is the plain name, 1 the alternate name, 2 the status form, 3 the
      // status form used beside a property name, and 3 + p the name given by property p. Property
      // 5 therefore reaches "Windcleaver" at index 8.
      names(kSword, {"Sword", "Old sword", "Sword (status)", "Sword (named)", "Flame sword"});
      names(kAxe, {"Axe", "", "Axe (status)", "Axe (named)", "", "", "", "", "Windcleaver"});
      names(kShield, {"Shield"});
      names(kPotion, {"Potion"});
      names(kBlade, {"Blade"});
      names(kClass, {"Edge"});
      names(kSealedRing, {"Ring"});
    }
    file("btText", data_test::doc_bytes(w.finish()));
    std::vector<data_test::record_t> images;
    // Ascending ids, as the table is searched.
    for (auto [id, value] : {std::pair{kPotion, 0x1A}, std::pair{kClass, 0x7}, std::pair{kNoClass, 0x123}}) {
      data_test::record_t r(plovik::data::image_layout{}, id);
      r.set(plovik::data::image_layout::value, value);
      images.push_back(r);
    }
    file("btImage", data_test::fld1(images, plovik::data::image_layout::size));
    mount_game();
  }

  const char* unidentified_format;
};

TEST_F(ItemTextTest, PropertyWordsFrameTheNameByVariant) {
  mount_texts();
  // The first slot's word leads and the second one trails. Only the leading word changes with the
  // form: variant 3 and a dash in the short text, variant 5 without a dash in the long one.
  item_t axe(kAxe, 2);
  axe.append[0] = 3;
  axe.append[1] = 5;
  EXPECT_EQ(s(axe.short_text(false)), word(298, 3) + "-Axe-" + word(300, 3));
  EXPECT_EQ(s(axe.long_text(false)), word(298, 5) + "Axe-" + word(300, 3));
  EXPECT_EQ(s(axe.floor_text()), word(298, 5) + "Axe-" + word(300, 3));

  // A protector reads variants five above a weapon's: 3 becomes 8 and 5 becomes 10.
  item_t shield(kShield, 2);
  shield.append[0] = 4;
  EXPECT_EQ(s(shield.short_text(false)), word(299, 8) + "-Shield");
  EXPECT_EQ(s(shield.long_text(false)), word(299, 10) + "Shield");

  // Words whose variant is empty do not count as the first.
  item_t quiet(kAxe, 2);
  quiet.append[0] = 6;
  quiet.append[1] = 2;  // property 2 has no word
  EXPECT_EQ(s(quiet.short_text(false)), "Axe") << "word 301 is empty in variant 3";
  EXPECT_EQ(s(quiet.long_text(false)), word(301, 5) + "Axe");
}

TEST_F(ItemTextTest, TheSpecialPropertyFillsAFreeSlotOnly) {
  mount_texts();
  // With its single slot empty, the sword shows the special word; once append[0] is set, that
  // property's word takes the place.
  item_t sword(kSword, 2);
  sword.flags2 |= kItemSpecial;
  EXPECT_EQ(s(sword.short_text(false)), word(297, 3) + "-Sword");
  sword.append[0] = 4;
  EXPECT_EQ(s(sword.short_text(false)), word(299, 3) + "-Sword") << "the slots are full";

  // One of two slots is free, so the special word leads and pushes the word of append[0] behind
  // the name.
  item_t axe(kAxe, 2);
  axe.flags2 |= kItemSpecial;
  axe.append[0] = 5;
  EXPECT_EQ(s(axe.short_text(false)), word(297, 3) + "-Axe-" + word(300, 3));
}

TEST_F(ItemTextTest, IconLevelAndSealColours) {
  mount_texts();
  item_t potion(kPotion, 2);
  // The icon is the image value in lower-case hex with at least two digits: 0x1A gives {1a}, 0x7
  // gives {07}, 0x123 gives {123}.
  EXPECT_EQ(s(potion.short_text(true)), "{1a}Potion");
  item_t sword(kSword, 2);
  sword.set_level(3);
  EXPECT_EQ(s(sword.short_text(true)), "{00}Sword +3") << "no image record: value 0";
  EXPECT_EQ(s(sword.short_text(true, false)), "{00}Sword");
  sword.set_level(-2);
  EXPECT_EQ(s(sword.short_text(false, true)), "Sword -2");
  EXPECT_EQ(s(sword.status_text()), "Sword (status)") << "no level, no icon in the status form";

  // A sealed, unidentified ring is red only once worn.
  item_t ring(kSealedRing, 1);
  ring.flags |= kItemSealed;
  EXPECT_EQ(s(ring.short_text(true)), "{07}Edge?");
  ring.count_or_owner = game_test::kHero;
  EXPECT_EQ(s(ring.short_text(true)), "{07}[ff8080]Edge?[]");
  EXPECT_EQ(s(ring.short_text(false)), "Edge?") << "the colour belongs to the icon switch";
  ring.count_or_owner = 0;
  // Identifying reveals the seal too, even with no wearer. The icon stays {07} because it follows
  // the display id; the ring's own id has no image record and would give {00}.
  ring.set_identified(true);
  EXPECT_EQ(s(ring.short_text(true)), "{07}[ff8080]Ring[]");
}

TEST_F(ItemTextTest, UnidentifiedItemsShowTheirClassOrTheGenericText) {
  struct case_t {
    const char* format;
    int32_t id;
    const char* text;
  };
  // The class name passes through a format with one %s, and %% beside it prints a percent sign. An
  // empty format, another conversion or a second %s falls back to "Unknown". The icon is looked up
  // separately, so kBlade keeps {07} even then.
  const case_t cases[] = {
      {"%s?", kBlade, "{07}Edge?"},
      {"%s?", kNoClass, "{123}Unknown"},  // display id 0: the icon of its own id
      {"%s?", kOddClass, "{00}Unknown"},
      {"", kBlade, "{07}Unknown"},
      {"%d?", kBlade, "{07}Unknown"},  // a format with other conversions is not used
      {"%s %s", kBlade, "{07}Unknown"},
      {"100%% %s", kBlade, "{07}100% Edge"},
  };
  for (const case_t& c : cases) {
    unidentified_format = c.format;
    mount_texts();
    item_t item(c.id, 1);
    EXPECT_EQ(s(item.short_text(true)), c.text) << c.format << " " << std::hex << c.id;
  }
  mount_texts();
  item_t blade(kBlade, 1);
  EXPECT_EQ(s(blade.floor_text()), "Blade");
  EXPECT_FALSE(blade.peek_identified()) << "forcing the text reveals nothing";
}

TEST_F(ItemTextTest, NamesByPropertyAndTheDisplayName) {
  mount_texts();
  item_t sword(kSword, 2);
  EXPECT_EQ(s(sword.property_name()), "");
  EXPECT_EQ(s(sword.alternate_name()), "Old sword");
  sword.append[0] = 1;  // index 4
  EXPECT_EQ(s(sword.property_name()), "Flame sword");
  EXPECT_EQ(s(sword.status_text()), word(296, 6) + "Sword (named)") << "name index 3 with a property name";

  item_t axe(kAxe, 2);
  axe.append[1] = 5;  // index 8
  EXPECT_EQ(s(axe.property_name()), "Windcleaver");
  axe.flags2 |= kItemSpecial;  // element 5 is empty: the slots still name it
  EXPECT_EQ(s(axe.property_name()), "Windcleaver");
  // The shield's list has one element, so asking for index 1 gives an empty text, not the plain
  // name.
  EXPECT_EQ(s(item_t(kShield, 2).alternate_name()), "");

  item_t potions(kPotion, 2);
  EXPECT_EQ(s(potions.display_name()), "{1a}Potion");
  potions.set_count(12);
  // The constructor's 2 left no suffix above; only the count set here appears as x12.
  EXPECT_EQ(s(potions.display_name()), "{1a}Potion x12");
  EXPECT_TRUE(item_t().short_text(true).empty()) << "id 0 gives the null text";
}

}  // namespace
