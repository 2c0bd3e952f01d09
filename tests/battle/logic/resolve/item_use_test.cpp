// Items in a use: the bag entry consumed (stacks, equipment, sealed worn
// pieces, the search from the slot onwards) and the flight of a thrown item.
#include <gtest/gtest.h>

#include <vector>

#include "battle/logic/resolve/landing_cell.h"
#include "battle/logic/resolve/resolve_fixture.h"
#include "battle/unit/litem.h"
#include "data/dungeon.h"
#include "data/inventory.h"
#include "data/tables.h"

namespace item_use_test {

using namespace resolve_fixture;

// The same id as the fixture's named item, so world() already supplies the name Herb for the log
// lines.
constexpr int32_t kHerb = kNamedItem;
constexpr int32_t kOther = 0x05000011;
constexpr int32_t kStone = 0x05000012;
constexpr int32_t kThrowAction = 0x11000070;
constexpr int32_t kStoneThrow = 0x11000071;

// One bag entry in short form. For equipment a count of 0 means that nobody wears it, so the 7 in
// the cases below is a wearer and not a stack of seven.
struct entry_t {
  int32_t id;
  uint8_t flags;
  int32_t count;  // the stack, or the wearer of equipment
};

// A test calls items_world() first and then either fills the bag or lays a stone, because both
// look up records in the tables that items_world() mounts. use() runs the use for the player, and
// bag_now() or flight() shows what came of it.
class ItemUseTest : public ResolveTest {
 protected:
  // The herb's own record logs message 160 when used.
  void items_world() {
    // The throw action carries the line reach and finds the target, while the stone's own row has
    // only the effect. kOther gets no row, as it serves only as a bag entry to be passed over.
    world({skill_row_t(kHerb).effect(1).param(1, 160), aimed(kThrowAction).effect(24),
           skill_row_t(kStoneThrow).effect(24)},
          {battle_fixture::race_row(kHerb, 1, 6), battle_fixture::race_row(kStone, 1, 6)});
  }
  // Starts from an empty bag, so the position in the list is the slot number the tests use.
  void fill_bag(const std::vector<entry_t>& entries) {
    data::inventory_t& bag = data::bag_for_write();
    bag.reset(20);
    for (const entry_t& e : entries) {
      data::item_t item(e.id);
      item.unit = data::find_unit_record(e.id);
      item.flags = e.flags;
      item.set_count(e.count);
      bag.insert(item);
    }
  }
  std::vector<std::vector<int32_t>> bag_now() {
    std::vector<std::vector<int32_t>> out;
    // Equipment and sealed bits; the identification bits are the bag's own.
    for (const data::item_t& item : data::bag_for_write())
      out.push_back({item.id, item.flags & 0x21, item.count()});
    return out;
  }
  // A stone lying at the cell, as the battle drops a thrown one.
  std::shared_ptr<battle::unit::litem_t> stone_at(point_t cell) {
    data::item_t item(kStone);
    item.unit = data::find_unit_record(kStone);
    item.set_count(1);
    auto init = battle::unit::litem_init_t::from_args(mode_.get(), mode_->object_counter.get(),
                                                      data::find_unit_record(kStone), cell, item);
    auto made = std::make_shared<battle::unit::litem_t>(init);
    EXPECT_TRUE(mode_->add_lower(made));
    return made;
  }
  // Pairs the stone with two records: the first aims the throw, the second is the one the action
  // is run with.
  logic::use_t throw_of(const std::shared_ptr<battle::unit::litem_t>& stone) {
    return logic::use_t(stone, data::find_skill_record(kThrowAction), data::find_skill_record(kStoneThrow),
                        nullptr);
  }
  // Null when the last order is no action or the action has no projectile, so the tests assert on
  // it before reading a field.
  const battle::act::flight_t* flight() {
    battle::act::action_t* act = last_action();
    return act ? act->projectile.get() : nullptr;
  }
};

TEST_F(ItemUseTest, BagEntryConsumedFromTheSlotOnwards) {
  constexpr uint8_t kEquip = 0x01, kSealed = 0x20;
  // The slot is where the search starts, not necessarily what is consumed. From slot 0 holding
  // another id it goes on to slot 1; from slot 1 it wraps round to slot 0, where two herbs become
  // one. Sealed equipment is skipped only while worn: with wearer 7 the loose herb behind it goes,
  // with wearer 0 the piece itself goes. Worn equipment leaves as a whole entry, not as 7 counted
  // down to 6.
  const struct {
    const char* name;
    std::vector<entry_t> bag;
    int32_t slot;
    std::vector<std::vector<int32_t>> after;
  } cases[] = {
      {"a stack loses one", {{kHerb, 0, 3}}, 0, {{kHerb, 0, 2}}},
      {"the last one leaves", {{kOther, 0, 1}, {kHerb, 0, 1}}, 1, {{kOther, 0, 1}}},
      {"searched on past another id", {{kOther, 0, 1}, {kHerb, 0, 2}}, 0, {{kOther, 0, 1}, {kHerb, 0, 1}}},
      {"then from the start", {{kHerb, 0, 2}, {kOther, 0, 1}}, 1, {{kHerb, 0, 1}, {kOther, 0, 1}}},
      {"sealed worn equipment is passed over",
       {{kHerb, kEquip | kSealed, 7}, {kHerb, 0, 1}},
       0,
       {{kHerb, kEquip | kSealed, 7}}},
      {"worn equipment leaves", {{kHerb, kEquip, 7}}, 0, {}},
      {"sealed unworn equipment leaves", {{kHerb, kEquip | kSealed, 0}}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    items_world();
    fill_bag(c.bag);
    logic::use_t made(c.slot, data::find_skill_record(kHerb), 0);
    EXPECT_EQ(use(made), 1);
    EXPECT_EQ(bag_now(), c.after);
    // last_action() and the dumps read the whole list, so nothing of this case may remain for the
    // next.
    orders_.clear();
    mode_->units.clear();
  }
}

TEST_F(ItemUseTest, BagItemUseLogsItsMessageOnce) {
  items_world();
  fill_bag({{kHerb, 0, 2}});
  logic::use_t made(0, data::find_skill_record(kHerb), 0);
  EXPECT_EQ(use(made), 1);
  // The whole dump is compared, so a second log line would fail the test. The row 83886096 is
  // 0x05000010, the herb's own record.
  EXPECT_EQ(battle::act::dump_orders(orders_),
            "action_t user=536870913 row=83886096 motion=1\n"
            "  show_log_t<0> text=\"[80ffff]Hero[] uses [ffff40]Herb[].\"\n");
}

TEST_F(ItemUseTest, ThrownStoneLandsOnTheTargetCell) {
  items_world();
  auto stone = stone_at({4, 8});
  logic::use_t made = throw_of(stone);
  EXPECT_EQ(use(made), 1);
  ASSERT_NE(flight(), nullptr);
  EXPECT_EQ(flight()->gone, battle::act::flight_t::kLanded);
  // The line reaches seven cells north from (4, 8), and 8 - 7 = 1. With no unit in the way the
  // target is its far end.
  EXPECT_EQ(flight()->landing, (point_t{4, 1}));
  EXPECT_EQ(stone->corner(), (point_t{4, 1}));
  // The flight, then the stone known by its footer (it has no name here).
  EXPECT_EQ(battle::act::dump_orders(orders_),
            "action_t user=536870913 row=285212785 motion=1 flight=536870914 gone=0 from=[4,8] aim=[4,1] "
            "land=[4,1] time=1\n"
            "  footer_so unit=536870914 text=\"\"\n");
}

TEST_F(ItemUseTest, ThrownStoneLandsNearAnOccupiedTarget) {
  items_world();
  // This stone takes the far end of the line before the throw, so the thrown one has to find
  // another cell.
  stone_at({4, 1});
  auto stone = stone_at({4, 8});
  logic::use_t made = throw_of(stone);
  EXPECT_EQ(use(made), 1);
  ASSERT_NE(flight(), nullptr);
  EXPECT_EQ(flight()->gone, battle::act::flight_t::kLanded);
  const point_t at = flight()->landing;
  EXPECT_NE(at, (point_t{4, 1}));
  // The larger of the two distances is at most 1, so the stone comes down on one of the cells
  // touching the target, diagonals included.
  EXPECT_LE(std::max(std::abs(at.x - 4), std::abs(at.y - 1)), 1) << at.x << "," << at.y;
  EXPECT_EQ(stone->corner(), at);
}

TEST_F(ItemUseTest, StoneThatHitsAUnitIsGone) {
  items_world();
  // Three cells ahead on the line, so the flight ends here well before the far end at (4, 1).
  auto foe = enemy({4, 5});
  auto stone = stone_at({4, 8});
  logic::use_t made = throw_of(stone);
  EXPECT_EQ(use(made), 1);
  ASSERT_NE(flight(), nullptr);
  EXPECT_EQ(flight()->gone, battle::act::flight_t::kHitUnit);
  // The stone must not be left lying at the cell it was thrown from.
  EXPECT_FALSE(mode_->lowers.any_on({4, 8, 5, 9}));
}

TEST_F(ItemUseTest, LandingCellSearchesAroundTheOrigin) {
  items_world();
  auto stone = stone_at({4, 8});
  stone_at({6, 6});
  // The other stone lies on the origin itself, so the search must succeed with a different cell.
  const battle::landing_t free_cell = battle::landing_cell({6, 6}, 0, *stone, false, false);
  ASSERT_TRUE(free_cell.found);
  EXPECT_NE((point_t{free_cell.x, free_cell.y}), (point_t{6, 6}));
  // Nothing lies at (2, 2), so the origin is tried first and is the answer.
  const battle::landing_t origin = battle::landing_cell({2, 2}, 0, *stone, false, false);
  EXPECT_TRUE(origin.found);
  EXPECT_EQ((point_t{origin.x, origin.y}), (point_t{2, 2}));
}

}  // namespace item_use_test

namespace item_use_test {

TEST_F(ItemUseTest, BagItemOfTheUnitsRaceIsUsedFacingBackwards) {
  items_world();
  fill_bag({{kOther, 0, 1}, {kHerb, 0, 2}});
  // The unit's race doubles as the item id to look for. No slot is passed, and the herb is found
  // behind another item.
  auto herb_unit = put_unit(unit_recipe_t{}.race(kHerb).at({2, 2}).facing(2).sides(0, 1));
  EXPECT_TRUE(logic::use_bag_item_backwards(orders_, *herb_unit));
  // The use runs with the unit turned round, so the facing has to be restored before the call
  // returns.
  EXPECT_EQ(herb_unit->dir, 2) << "the facing comes back";
  EXPECT_EQ(bag_now(), (std::vector<std::vector<int32_t>>{{kOther, 0, 1}, {kHerb, 0, 1}}));
  ASSERT_NE(last_action(), nullptr);

  // The stone race has a record but no entry in the bag, which must end in false with the bag
  // untouched.
  auto stranger = put_unit(unit_recipe_t{}.race(kStone).at({6, 2}).sides(0, 1));
  EXPECT_FALSE(logic::use_bag_item_backwards(orders_, *stranger)) << "no such item in the bag";
  EXPECT_EQ(bag_now(), (std::vector<std::vector<int32_t>>{{kOther, 0, 1}, {kHerb, 0, 1}}));
}

}  // namespace item_use_test

namespace item_use_test {

TEST_F(ItemUseTest, UsedItemIsLearntInTheBagAndOnTheFloor) {
  items_world();
  // With a stack of three, two herbs remain in slot 0 after the use, so the entry is still there
  // to be checked.
  fill_bag({{kHerb, 0, 3}, {kOther, 0, 1}});
  // A herb lying unidentified elsewhere on the floor.
  data::item_t lying_herb(kHerb, 1);
  lying_herb.unit = data::find_unit_record(kHerb);
  auto init = battle::unit::litem_init_t::from_args(mode_.get(), mode_->object_counter.get(),
                                                    data::find_unit_record(kHerb), {2, 2}, lying_herb);
  auto lying = std::make_shared<battle::unit::litem_t>(init);
  ASSERT_TRUE(mode_->add_lower(lying));
  // Both herbs must be unknown beforehand, or the checks after the use would prove nothing.
  ASSERT_FALSE(lying->item.is_identified());
  ASSERT_FALSE(data::bag_for_write()[0].is_identified());

  logic::use_t made(0, data::find_skill_record(kHerb), 0);
  EXPECT_EQ(use(made), 1);
  EXPECT_TRUE(data::bag_for_write()[0].is_identified());
  EXPECT_FALSE(data::bag_for_write()[1].is_identified()) << "another id stays unknown";
  // The knowledge is kept for the kind in the dungeon's appraisal state, which is why the herb at
  // (2, 2) becomes known though nobody touched it.
  EXPECT_EQ(data::dungeon().get().appraisal.state_of(kHerb), data::lazy_state_map_t::kIdentified);
  EXPECT_TRUE(lying->item.is_identified());
  // The herb on the floor has to show its new name, so the use adds a footer order for it.
  EXPECT_NE(battle::act::dump_orders(orders_).find("footer_so"), std::string::npos)
      << battle::act::dump_orders(orders_);
}

}  // namespace item_use_test
