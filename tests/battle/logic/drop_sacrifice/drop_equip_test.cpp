// Worn equipment lost onto the floor: which pieces go, where they land, who
// may cause it, and the lines that tell of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/drop_sacrifice/drop_fixture.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"

namespace drop_equip_test {

using namespace drop_fixture;

constexpr int32_t kDropEquip = 68;

class DropEquipTest : public DropTest {
 protected:
  // The base set-up comes first because it installs the tables and the battle screen, and the room
  // must be built before the foe can be put into it.
  void SetUp() override {
    DropTest::SetUp();
    open_room();
    foe_ = put_unit(unit_recipe_t{}.at({1, 1}).sides(0, 1));
  }
  // Calls the step that runs once over all participants, before any single target is computed.
  // Casting to a reference throws if the kind lacks that step, so a wrong kind can't pass
  // unnoticed. With the player as the user, begin makes no separate target.
  bool run(data::skill_record_t made, const std::shared_ptr<battle::unit::unit_t>& user) {
    begin(made, user, player_);
    logic::participant_list_t all = {user_.get(), &target()};
    return dynamic_cast<logic::has_global_before_compute_t&>(*kind_).before_compute(all);
  }
  std::shared_ptr<test_unit_t> foe_;
};

TEST_F(DropEquipTest, WeaponAndAccessoryBitsSpareTheProtectorAndSealedPieces) {
  const int32_t owner = player_->race_id();
  fill_bag({equipment(kSword, owner), equipment(kMail, owner), item_t(kHerb, 2), equipment(kRing, owner),
            equipment(kSword, owner, true), equipment(kRing, 0)});
  // Parameter 5 is 1 + 4, the weapon and accessory bits, so the mail is not chosen. Of the six
  // entries only the unsealed sword and the ring worn by the player qualify.
  ASSERT_TRUE(run(row(kDropEquip, 5), foe_));
  EXPECT_EQ(bag_ids(), (std::vector<int32_t>{kMail, kHerb, kSword, kRing}));
  // The two swords share an id, so the seal is what shows that the right one stayed.
  EXPECT_TRUE(plovik::data::bag()[2].is_sealed());
  EXPECT_EQ(plovik::data::bag()[3].owner(), 0) << "a ring nobody wears stays";
  const auto items = floor_items();
  ASSERT_EQ(items.size(), 2u);
  for (const auto& item : items) {
    // The player stands at (5, 4). Its own cell is nearer but ranks behind the cells around it, so
    // both pieces land at distance 1.
    const int32_t d = std::max(std::abs(item.cell.x - 5), std::abs(item.cell.y - 4));
    EXPECT_EQ(d, 1) << "the nearest ring of cells comes first";
  }
  EXPECT_NE(items[0].cell, items[1].cell);
  // The bag is walked from its end: the ring is lost before the sword.
  EXPECT_EQ(logged(), (std::vector<std::string>{"Lost {00}Ring", "Lost {00}Sword"}));
  // Both pieces travel in one drop order, while each has its own log line.
  EXPECT_EQ(suborders<battle::act::drop_items_t>().size(), 1u);
  EXPECT_EQ(suborders<battle::act::discard_object_t<4>>().size(), 1u);
}

TEST_F(DropEquipTest, CellsFollowACopyOfTheUsersStream) {
  // Asking for the decision log gives the foe one, which the test needs because the cells are
  // drawn from its second stream.
  battle::unit::decision_log_of(*foe_);
  ASSERT_NE(foe_->ai_log, nullptr);
  const uint64_t stream = foe_->ai_log->stream2.state();
  std::vector<point_t> landed;
  for (int round = 0; round < 2; ++round) {
    // Walks a copy of the entries, since removing an object changes the list being walked.
    // Clearing the floor lets both rounds start from the same free cells.
    for (const auto& entry : std::vector(mode_->lowers.entries())) mode_->lowers.remove(entry.object->id());
    fill_bag({equipment(kSword, player_->race_id())});
    ASSERT_TRUE(run(row(kDropEquip, 1), foe_));
    ASSERT_EQ(floor_items().size(), 1u);
    landed.push_back(floor_items()[0].cell);
    EXPECT_EQ(foe_->ai_log->stream2.state(), stream) << "the stored stream does not advance";
  }
  // Both rounds copy the same unchanged state, so they draw the same cell.
  EXPECT_EQ(landed[0], landed[1]);
}

TEST_F(DropEquipTest, UserWithoutDecisionStreamDropsNothing) {
  const auto player_unit = put_player_unit({7, 5});
  fill_bag({equipment(kSword, player_->race_id())});
  // All three bits are set and the sword is worn and unsealed, so only the missing stream can be
  // the reason for the refusal.
  EXPECT_FALSE(run(row(kDropEquip, 7), player_unit));
  EXPECT_EQ(plovik::data::bag()[0].owner(), player_->race_id());
  EXPECT_TRUE(floor_items().empty());
  EXPECT_TRUE(act_->orders.empty());
}

TEST_F(DropEquipTest, NoPlayerAmongTheParticipants) {
  fill_bag({equipment(kSword, player_->race_id())});
  // With the user as its own target the fixture keeps a single participant, and the list below
  // holds the foe alone.
  begin(row(kDropEquip, 7), foe_, foe_);
  logic::participant_list_t all = {user_.get()};
  EXPECT_FALSE(dynamic_cast<logic::has_global_before_compute_t&>(*kind_).before_compute(all));
  EXPECT_EQ(plovik::data::bag().size(), 1u);
}

TEST_F(DropEquipTest, NothingQualifyingStillCounts) {
  fill_bag({equipment(kMail, player_->race_id()), item_t(kHerb, 2)});
  // The mail's bit is not in 5 and the herb is no equipment, so nothing is dropped or logged; the
  // result is true all the same.
  EXPECT_TRUE(run(row(kDropEquip, 5), foe_));
  EXPECT_EQ(plovik::data::bag().size(), 2u);
  EXPECT_TRUE(act_->orders.empty());
}

// The class is the larger of the two offsets for distances 1 to 3: from (5, 5) to (3, 7) it is 2.
// The victim's own cell gets 4 and anything farther than 3 gets 5, so sorting by class tries the
// near rings first and the own cell after them.
TEST(EquipCellClass, ByChebyshevDistanceWithUnsetCellsLast) {
  constexpr int32_t kUnset = std::numeric_limits<int32_t>::min();
  struct case_t {
    point_t victim, cell;
    double expected;
  };
  const case_t cases[] = {{{5, 5}, {5, 5}, 4.0},      {{5, 5}, {6, 4}, 1.0},     {{5, 5}, {3, 7}, 2.0},
                          {{5, 5}, {8, 5}, 3.0},      {{5, 5}, {9, 5}, 5.0},     {{5, 5}, {5, 40}, 5.0},
                          {{kUnset, 5}, {1, 5}, NAN}, {{5, kUnset}, {5, 5}, NAN}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cell.x << "," << c.cell.y);
    const double got = plovik::battle::logic::equip_cell_class(c.victim, c.cell);
    // NaN never equals itself, so an expected NaN can't be checked with EXPECT_EQ.
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(got));
    else
      EXPECT_EQ(got, c.expected);
  }
  // Sorted with the distance order, unset classes gather at the end.
  std::vector<double> classes = {NAN, 5.0, 1.0, NAN, 4.0, 2.0};
  // A plain less-than is no valid sort order once NaN is among the values; distance_less gives
  // those a fixed place at the end.
  std::stable_sort(classes.begin(), classes.end(), &plovik::battle::distance_less);
  EXPECT_EQ(std::vector<double>(classes.begin(), classes.begin() + 4),
            (std::vector<double>{1.0, 2.0, 4.0, 5.0}));
  EXPECT_TRUE(std::isnan(classes[4]) && std::isnan(classes[5]));
}

}  // namespace drop_equip_test
