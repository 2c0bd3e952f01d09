// Floor objects: traps made from their records (uses, visibility, labels),
// items lying on the floor (what they keep of the item, their texts), the
// one cell they cover, their names in battle messages, and the battle's
// floor-object index taking them.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "support/battle_mode_fixture.h"
#include "battle/unit/litem.h"
#include "battle/unit/ltrap.h"
#include "data/battle/btText.h"
#include "stratum/grid/grid_size.h"
#include "support/battle_texts.h"

namespace lowers_test {

namespace unit = plovik::battle::unit;
namespace data = plovik::data;
using data_test::fld0;
using data_test::record_t;
using plovik::h_rect_t;
using plovik::horizontal_t;

// Traps and zones (kinds 3 to 5): use rule +20, uses +40, byte +71.
constexpr int32_t kSpike = 0x01000001;     // rule 5, 2 uses, shows
constexpr int32_t kPit = 0x01000002;       // rule 0 with 9 at +40: unlimited
constexpr int32_t kZone = 0x01000003;      // kind 5, rule 5, no uses left
constexpr int32_t kNameless = 0x01000004;  // rule 5, 3 uses, no battle name
constexpr int32_t kHidden = 0x01000005;    // byte +71 without bit 0x01
// Items (kinds 6 to 11) and other records.
constexpr int32_t kHerb = 0x02000001;   // kind 6
constexpr int32_t kSword = 0x03000001;  // kind 7
constexpr int32_t kRing = 0x05000001;   // kind 11
// These two kinds lie on either side of the trap and item ranges, 3 to 5 and 6 to 11. They check
// that neither range reaches too far.
constexpr int32_t kStone = 0x00000101;  // kind 1
constexpr int32_t kOdd = 0x00000102;    // kind 12
// The word of property 1 on a weapon: variant 3 in short texts, 5 in long ones.
constexpr int32_t kPropertyWord = 296;

// The use rule and the number of uses have no columns of their own: they share
// weapon_mask_or_price and grow_id_or_bonus. Byte +71 is element 3 of the flags.
record_t unit_row(int32_t id, int32_t kind, int32_t rule = 0, int32_t uses = 0, uint8_t byte71 = 0) {
  using L = data::unit_layout;
  record_t r(L{}, id);
  r.set(L::type, kind).set(L::create_value, 1).set(L::weapon_mask_or_price, rule);
  r.set(L::grow_id_or_bonus, uses).set(L::flags, byte71, 3);
  return r;
}

class LowersTest : public battle_test::BattleModeTest {
 protected:
  void SetUp() override {
    BattleModeTest::SetUp();
    file("btUnit", fld0(std::vector<record_t>{
                       unit_row(kStone, 1),
                       unit_row(kOdd, 12),
                       unit_row(kSpike, 3, 5, 2, 0x01),
                       unit_row(kPit, 4, 0, 9, 0x03),
                       unit_row(kZone, 5, 5, 0, 0x01),
                       unit_row(kNameless, 3, 5, 3, 0x01),
                       unit_row(kHidden, 3, 0, 0, 0xFE),
                       unit_row(kHerb, 6),
                       unit_row(kSword, 7),
                       unit_row(kRing, 11),
                   }));
    mount();
    // Group 0 holds shared words and group 1 the names by record id. The kNameless record is left
    // out of group 1 on purpose, so that its label shows what remains without a name. Entry 143 is
    // the text for an unidentified item.
    test_support::set_battle_texts({
        {0, {{kPropertyWord, {"w0", "w1", "w2", "Keen", "w4", "Very keen"}}, {143, {"???"}}}},
        {1,
         {{kSpike, {"Spike"}},
          {kPit, {"Pit"}},
          {kZone, {"Zone"}},
          {kHidden, {"Snare"}},
          {kHerb, {"Herb"}},
          {kSword, {"Sword"}},
          {kRing, {"Ring"}},
          {kStone, {"Stone"}},
          {kOdd, {"Odd"}}}},
    });
    // The grid size and the texts are shared by the whole process, so TearDown restores the one
    // and resets the other.
    previous_size_ = plovik::stratum::grid_size();
    plovik::stratum::set_grid_size(10, 10);
    mode_ = make_mode();
  }
  void TearDown() override {
    // The mode goes first, while the grid and the texts it was used with are still in place.
    mode_.reset();
    plovik::stratum::set_grid_size(previous_size_.width, previous_size_.height);
    plovik::battle::texts().reset();
    BattleModeTest::TearDown();
  }

  // A code of 0 is passed on unchanged, and the trap then keeps 0 in its no field.
  std::shared_ptr<unit::ltrap_t> trap(int32_t race, int32_t x = 1, int32_t z = 2, int32_t code = 0) {
    return std::make_shared<unit::ltrap_t>(unit::lower_init_t::trap_from_args(
        mode_.get(), mode_->object_counter.get(), data::find_unit_record(race), {x, z}, code));
  }
  std::shared_ptr<unit::lower_t> plain(int32_t race, int32_t x = 0, int32_t z = 0) {
    unit::lower_init_t init;
    init.owner = mode_.get();
    init.id = unit::next_object_id(*mode_->object_counter);
    init.race = data::find_unit_record(race);
    init.x = x;
    init.z = z;
    return std::make_shared<unit::lower_t>(init);
  }
  // The race comes from the item's own unit record, so a default item gives a floor object with no
  // name.
  std::shared_ptr<unit::litem_t> lying(const data::item_t& item, int32_t x = 0, int32_t z = 0) {
    return std::make_shared<unit::litem_t>(
        unit::litem_init_t::from_args(mode_.get(), mode_->object_counter.get(), item.unit, {x, z}, item));
  }

  // Floor objects keep a raw pointer to this mode as their owner, so it has to outlive those a
  // test makes.
  std::shared_ptr<battle_test::mode_t> mode_;

 private:
  plovik::stratum::grid_size_t previous_size_;
};

// Visibility follows bit 0x01 of byte +71 alone: 0x03 shows, while 0xFE, which has every other
// bit, does not. Uses count under rule 5 alone, so the 9 of kPit is ignored and its label has no
// number.
TEST_F(LowersTest, TrapsTakeTheirUsesAndVisibilityFromTheRecord) {
  struct case_t {
    int32_t race;
    bool ext;
    int32_t rem;
    const char* label;
  };
  const case_t cases[] = {
      {kSpike, true, 2, "Spike(2)"},
      // +40 counts only under use rule 5.
      {kPit, true, unit::kUnlimitedUses, "Pit"},
      {kZone, true, 0, "Zone(0)"},
      {kNameless, true, 3, "(3)"},
      {kHidden, false, unit::kUnlimitedUses, "Snare"},
  };
  for (const case_t& c : cases) {
    const auto made = trap(c.race);
    EXPECT_EQ(made->ext, c.ext) << std::hex << c.race;
    EXPECT_EQ(made->rem, c.rem) << std::hex << c.race;
    // Zero uses is still a limit. Only the special unlimited value drops the number from the
    // label, so an exhausted zone reads "Zone(0)".
    EXPECT_EQ(made->limited(), c.rem != unit::kUnlimitedUses) << std::hex << c.race;
    EXPECT_EQ(made->label().to_std_string(), c.label) << std::hex << c.race;
  }
}

TEST_F(LowersTest, ATrapKeepsItsMakersCodeIdCellAndRecord) {
  *mode_->object_counter = 0xFFFFFF;
  const auto first = trap(kSpike, 4, 7, 0);
  const auto second = trap(kPit, -3, 12, 0x1234);
  // The counter fills the low 24 bits and wraps within them. Starting at 0xFFFFFF, the first trap
  // gets 0x20FFFFFF and the next one 0x20000000, so the carry does not reach the 0x20 in the top
  // byte.
  EXPECT_EQ(first->id(), 0x20FFFFFFu);
  EXPECT_EQ(second->id(), 0x20000000u) << "the battle's counter, shared with the units";
  EXPECT_EQ(first->no, 0) << "a code of 0 stays 0: the maker substitutes the record's own";
  EXPECT_EQ(second->no, 0x1234);
  EXPECT_EQ(first->owner, mode_.get());
  EXPECT_EQ(first->race_id(), kSpike);
  EXPECT_EQ(first->initial_race_id(), kSpike);
  // The area is the cell and its far edges, one further on each axis. The cell (-3, 12) lies
  // outside the 10 by 10 grid and is kept as given, not clamped.
  EXPECT_EQ(second->area(), (h_rect_t<int>{-3, 12, -2, 13}));
}

TEST_F(LowersTest, ATrapsLabelFollowsItsRemainingUses) {
  const auto made = trap(kSpike);
  // The uses are changed directly on the object, which shows that the label is worked out from the
  // current value at each call. A negative number is printed as it stands.
  made->rem = 1;
  EXPECT_EQ(made->label().to_std_string(), "Spike(1)");
  made->rem = -4;
  EXPECT_EQ(made->label().to_std_string(), "Spike(-4)");
  made->rem = unit::kUnlimitedUses;
  EXPECT_EQ(made->label().to_std_string(), "Spike");
  EXPECT_EQ(made->name().to_std_string(), "Spike") << "the name never carries the uses";
}

TEST_F(LowersTest, TheCellAreaFollowsMovesAndWritesThroughItsPointers) {
  const auto made = plain(kStone, 3, 4);
  EXPECT_EQ(made->area(), (h_rect_t<int>{3, 4, 4, 5}));
  made->move_to(6, 1);
  EXPECT_EQ(made->area(), (h_rect_t<int>{6, 1, 7, 2}));
  *made->x = 8;
  *made->z = 9;
  // Writing through the pointers has the same effect as move_to, so the area must be computed from
  // the coordinates when asked, not stored.
  EXPECT_EQ(made->area(), (h_rect_t<int>{8, 9, 9, 10}));
  EXPECT_EQ(made->corner(), (horizontal_t<int>{8, 9}));
  // The far edge is one past the cell, so x = INT_MAX gives INT_MIN. Adding 1 to a signed INT_MAX
  // is undefined in C++, so the sum has to be made in a way that wraps.
  made->move_to(INT_MAX, -1);
  EXPECT_EQ(made->area(), (h_rect_t<int>{INT_MAX, -1, INT_MIN, 0})) << "wraps, never overflows";
}

TEST_F(LowersTest, AFloorItemKeepsAppendWordsOnlyForEquipment) {
  struct case_t {
    int32_t race;
    bool equipment;
  };
  // The ring is an item too, but among these three the append words survive for the sword alone.
  // The other fields are kept for all of them.
  for (const case_t c : {case_t{kHerb, false}, case_t{kSword, true}, case_t{kRing, false}}) {
    data::item_t item(data::find_unit_record(c.race), 2);
    item.flags2 = 0x02;
    item.spare1 = 0x11;
    item.spare2 = 0x22;
    item.count_or_owner = 5;
    item.level_or_rot = 0x3F800000u;
    // Nonzero words of different value and sign, so that a dropped or swapped word shows up in the
    // checks.
    item.append[0] = 7;
    item.append[1] = -8;
    const auto made = lying(item, 2, 3);
    const data::item_t& kept = made->item;
    EXPECT_EQ(kept.id, c.race);
    EXPECT_EQ(kept.unit, item.unit);
    EXPECT_EQ(kept.flag_word(), item.flag_word()) << std::hex << c.race;
    EXPECT_EQ(kept.count_or_owner, 5);
    EXPECT_EQ(kept.level_or_rot, 0x3F800000u);
    EXPECT_EQ(kept.append[0], c.equipment ? 7 : 0) << std::hex << c.race;
    EXPECT_EQ(kept.append[1], c.equipment ? -8 : 0) << std::hex << c.race;
    EXPECT_EQ(made->race_id(), c.race);
    EXPECT_EQ(made->area(), (h_rect_t<int>{2, 3, 3, 4}));
  }
  // An item without a record must still make a floor object: its id is 0 and both texts are empty.
  const auto none = lying(data::item_t());
  EXPECT_EQ(none->item.id, 0);
  EXPECT_TRUE(none->name().empty());
  EXPECT_TRUE(none->label().empty());
}

TEST_F(LowersTest, AFloorItemsTextsAreItsLongShortAndFloorTexts) {
  data::item_t sword(data::find_unit_record(kSword), 2);
  // Property 1 selects the word at kPropertyWord. The name takes variant 5 and joins it directly
  // to "Sword"; the label takes variant 3 and puts a hyphen between. The level adds " +2" to both,
  // but not to the debug name.
  sword.append[0] = 1;
  sword.set_level(2);
  const auto known = lying(sword);
  EXPECT_EQ(known->name().to_std_string(), "{00}Very keenSword +2");
  EXPECT_EQ(known->label().to_std_string(), "{00}Keen-Sword +2");
  EXPECT_EQ(known->debug_name().to_std_string(), "Very keenSword");

  data::item_t unknown = sword;
  unknown.set_identified(false);
  const auto hidden = lying(unknown);
  EXPECT_EQ(hidden->name().to_std_string(), "{00}???");
  EXPECT_EQ(hidden->label().to_std_string(), "{00}???");
  EXPECT_EQ(hidden->debug_name().to_std_string(), "Very keenSword") << "the floor text tells it anyway";
}

// Kinds 6 to 11 fill the item placeholder and kinds 3 to 5 the trap placeholder, each in its own
// colour. Other kinds fill the unit placeholder without colour, and so does race 0, with an empty
// name. The two placeholders that do not apply stay in the text.
TEST_F(LowersTest, LowerNameFillsThePlaceholderOfTheRecordsKind) {
  struct case_t {
    int32_t race;
    const wchar_t* expected;
  };
  const case_t cases[] = {
      {kHerb, L"[ffff40]Herb[] | <trap> | <unit>"},
      {kRing, L"[ffff40]Ring[] | <trap> | <unit>"},
      {kSpike, L"<item> | [40ff40]Spike[] | <unit>"},
      {kZone, L"<item> | [40ff40]Zone[] | <unit>"},
      {kStone, L"<item> | <trap> | Stone"},
      {kOdd, L"<item> | <trap> | Odd"},
      {0, L"<item> | <trap> | "},
  };
  for (const case_t& c : cases) {
    const auto made = plain(c.race);
    // Each case gets a new message, so all three placeholders are open when the name is filled in.
    auto message = plovik::battle::message_t::from_text(L"<item> | <trap> | <unit>");
    EXPECT_EQ(unit::lower_name(message, *made).str(), c.expected) << std::hex << c.race;
  }
}

TEST_F(LowersTest, LowerNameReadsTheCurrentRaceAndAnItemsDisplayName) {
  const auto changed = plain(kHerb);
  // The race is swapped after the object was made as a herb, so the result shows that the current
  // race decides and not the initial one.
  changed->race = data::find_unit_record(kSpike);
  auto as_trap = plovik::battle::message_t::from_text(L"<item> <trap>");
  EXPECT_EQ(unit::lower_name(as_trap, *changed).str(), L"<item> [40ff40]Spike[]");

  data::item_t herbs(data::find_unit_record(kHerb), 2);
  // The count of 3 appears as " x3", which shows that the item's display name is used and not the
  // bare name from its record.
  herbs.set_count(3);
  const auto pile = lying(herbs);
  pile->race = data::find_unit_record(kSpike);  // an item lying there names its item whatever its race
  auto message = plovik::battle::message_t::from_text(L"<item> <trap>");
  EXPECT_EQ(unit::lower_name(message, *pile).str(), L"[ffff40]{00}Herb x3[] <trap>");
}

TEST_F(LowersTest, TheBattleKeepsItsFloorObjectsByCell) {
  // A null object is refused with false and leaves the index empty.
  EXPECT_FALSE(mode_->add_lower(nullptr));
  EXPECT_TRUE(mode_->lowers.empty());
  const auto spike = trap(kSpike, 4, 5);
  const auto stone = plain(kStone, 4, 5);
  const auto herb = lying(data::item_t(data::find_unit_record(kHerb), 2), 1, 1);
  for (const auto& object : std::vector<std::shared_ptr<unit::lower_t>>{spike, herb, stone})
    EXPECT_TRUE(mode_->add_lower(object));
  // A cell's index is x + z * width, so (4, 5) on a grid 10 wide is 54. The herb at (1, 1) was
  // added between the other two but lies on cell 11. The two objects sharing cell 54 come back in
  // the order they were added.
  const auto at = mode_->lowers.objects_at(4 + 5 * 10);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(at[0], spike);
  EXPECT_EQ(at[1], stone);
  EXPECT_TRUE(mode_->lowers.any_on(herb->area()));
}

}  // namespace lowers_test
