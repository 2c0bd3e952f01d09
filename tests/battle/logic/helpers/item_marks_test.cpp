// The identified-item count: which bag items count, which are passed over,
// and the undecided ones marked unknown on the way.
#include "battle/logic/helpers/item_marks.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/battle_fixture.h"

namespace item_marks_test {
namespace {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;

constexpr int32_t kHerb = 0x01000900;   // type 6
constexpr int32_t kKnown = 0x01000901;  // type 6, always identified
constexpr int32_t kSword = 0x01000902;  // type 7

class ItemMarksTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    record_t known = race_row(kKnown, 1, 6);
    known.set(data::unit_layout::flags, uint8_t{0x01}, 0);
    set_tables({}, {}, {}, {race_row(kHerb, 1, 6), known, race_row(kSword, 1, 7)});
  }
};

TEST_F(ItemMarksTest, CountsIdentifiedAndMarksUndecided) {
  std::vector<data::item_t> bag;
  bag.emplace_back(kHerb, 2);   // counts
  bag.emplace_back(kHerb, 0);   // undecided: marked unknown
  bag.emplace_back(kHerb, 1);   // unknown
  bag.emplace_back(kKnown, 2);  // always identified: passed over
  bag.emplace_back(kSword, 2);  // worn: passed over
  bag.back().count_or_owner = 0x01000100;
  bag.emplace_back(kSword, 2);  // not worn: counts
  bag.emplace_back();           // no id
  ASSERT_TRUE(bag[5].is_equipment());
  bag[1].flags &= static_cast<uint8_t>(~(data::kItemIdentified | data::kItemUnidentified));

  EXPECT_EQ(logic::count_identified_items(bag), 2);
  EXPECT_EQ(bag[1].flags & (data::kItemIdentified | data::kItemUnidentified), data::kItemUnidentified);
  EXPECT_EQ(logic::count_identified_items(bag), 2) << "the mark is not counted the second time either";
}

}  // namespace
}  // namespace item_marks_test
