// The records the rules fill: the shown HP change with its pinch rule, the
// one saturating conversion, the HP-change recording and the snapshots that
// records and orders take of a unit.
#include "battle/logic/orders/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/gauge_orders.h"
#include "battle/unit/unit.h"
#include "support/battle_fixture.h"

namespace records_test {

using namespace plovik::battle::act;
using battle_fixture::unit_recipe_t;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(ToInt32, TruncatesAndSaturates) {
  struct case_t {
    double amount;
    int32_t expected;
  };
  const case_t cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {kNaN, 0},
      {2147483647.0, kMax},
      {2147483648.0, kMax},
      {1e300, kMax},
      {kInf, kMax},
      {-2147483648.0, kMin},
      {-2147483649.0, kMin},
      {-kInf, kMin},
      {-0.5, 0},
  };
  for (const case_t& c : cases) EXPECT_EQ(to_int32(c.amount), c.expected) << c.amount;
}

TEST(ShownChange, PlainAndPinchedChanges) {
  struct case_t {
    double before, after, maximum, change;
    bool saturate;
    int32_t expected;
  };
  const case_t cases[] = {
      // A loss that empties the gauge shows the whole amount; one that does
      // not shows the gauge's move.
      {30, 0, 100, -50, false, -50},
      {30, 10, 100, -50, false, -20},
      // A gain that fills the gauge shows the whole amount, at least the room.
      {90, 100, 100, 25, false, 25},
      {90, 95, 100, 25, false, 5},
      {90, 100, 100, 5, false, 10},
      // In a pinch the gauge's ends decide even when it was not reached.
      {30, 10, 100, -50, true, -50},
      {30, 10, 100, -10, true, -30},
      {90, 95, 100, 25, true, 25},
      {90, 95, 100, 2, true, 10},
      // No change shows the gauge's move whatever the pinch.
      {30, 40, 100, 0, true, 10},
      // Fractions truncate toward zero; huge amounts saturate.
      {30.7, 10.2, 100, -20.5, false, -20},
      {1, 0, 1, -1e12, false, kMin},
  };
  for (const case_t& c : cases) {
    const hp_delta_t hp{c.before, c.after, c.maximum, c.change, static_cast<uint8_t>(c.saturate ? 1 : 0), 0};
    EXPECT_EQ(hp.shown_change(), c.expected) << c.before << " -> " << c.after << " / " << c.maximum
                                             << " change " << c.change << " pinch " << c.saturate;
  }
}

class RecordsTest : public battle_fixture::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_TRUE(build_floor({"#######", "#11111#", "#11111#", "#######"}));
  }
};

TEST_F(RecordsTest, FirstHpChangeMakesTheRecordLaterOnesAccumulate) {
  auto unit = put_unit(unit_recipe_t{}.at({1, 1}));
  subject_t subject(*unit);
  EXPECT_EQ(subject.hp_delta, nullptr);
  subject.record_hp(false, 100, 80, 100, -20);
  const auto first = subject.hp_delta;
  ASSERT_NE(first, nullptr);
  subject.record_hp(true, 80, 50, 120, -30);
  EXPECT_EQ(subject.hp_delta, first);  // the same shared record
  EXPECT_EQ(first->before, 100);
  EXPECT_EQ(first->after, 50);
  EXPECT_EQ(first->maximum, 120);
  EXPECT_EQ(first->change, -50);
  EXPECT_EQ(first->saturate, 1);
  EXPECT_EQ(first->shown_change(), -100);  // in a pinch: the whole loss, at least the start
}

TEST_F(RecordsTest, RecordsTakeTheUnitAsItWasWhenMade) {
  auto valet = put_unit(unit_recipe_t{}.at({2, 1}).size(2).facing(6).sides(2, 0));
  const unit_snapshot_t snapshot = snapshot_of(*valet);
  subject_t subject(*valet);
  user_t user(*valet, true, false);
  move_t walk(*valet, true, 7, 2);
  valet->move_to(4, 1);
  valet->dir = 2;

  EXPECT_EQ(snapshot.id, valet->id());
  EXPECT_EQ(snapshot.area, (area4_t{2, 1, 4, 3}));
  EXPECT_EQ(snapshot.ally_flags, 2);
  EXPECT_EQ(snapshot.is_player, 0);
  EXPECT_EQ(snapshot.is_valet, 1);
  EXPECT_EQ(subject.unit_id, valet->id());
  EXPECT_EQ(subject.facing, 6);
  EXPECT_EQ(subject.turned, -1);
  EXPECT_EQ(subject.area_before, (area4_t{2, 1, 4, 3}));
  EXPECT_EQ(user.unit, valet.get());
  EXPECT_EQ(user.area, (area4_t{2, 1, 4, 3}));
  EXPECT_EQ(user.turned, 1);
  EXPECT_EQ(user.no_turn, 0);
  EXPECT_EQ(walk.unit, valet->id());
  EXPECT_EQ(walk.cell_x, 2);
  EXPECT_EQ(walk.cell_z, 1);
  EXPECT_EQ(walk.facing, 6);
  EXPECT_EQ(walk.attention, 1);
  EXPECT_EQ(walk.extra, 7);
  EXPECT_EQ(walk.speed_mode, 2);
}

TEST_F(RecordsTest, PileupInBothForms) {
  auto unit = put_unit(unit_recipe_t{}.at({1, 2}));
  const area4_t before{1, 2, 2, 3};
  const area4_t after{3, 2, 4, 3};
  pileup_t plain(*unit, 2, before, after, 9);
  const auto shared = pileup_t::make_shared(*unit, 2, before, after, 9);
  for (const pileup_t* pileup : {&plain, shared.get()}) {
    EXPECT_EQ(pileup->unit_id, unit->id());
    EXPECT_EQ(static_cast<int32_t>(pileup->race), unit->race_id());
    EXPECT_EQ(pileup->direction, 2);
    EXPECT_EQ(pileup->before, before);
    EXPECT_EQ(pileup->after, after);
    EXPECT_EQ(pileup->voice, 9);
    EXPECT_EQ(pileup->flight_time, 0.0);
    EXPECT_EQ(pileup->path_share, 1.0);
  }
}

TEST_F(RecordsTest, DefeatHidingTakesTheUnitsSides) {
  struct case_t {
    const char* name;
    uint8_t ally, foe;
    uint8_t no_event, result;
  };
  const case_t cases[] = {
      {"plain foe", 0, 1, 0, 0},
      {"rare foe", 0, 5, 0, 1},
      {"valet", 2, 0, 1, 0},
      {"rare valet", 6, 0, 1, 0},  // the result reads the foe byte only
  };
  int32_t x = 1;
  for (const case_t& c : cases) {
    auto unit = put_unit(unit_recipe_t{}.at({x++, 1}).sides(c.ally, c.foe));
    const dead_to_hide_t order(synced(unit->id()), *unit);
    EXPECT_EQ(order.unit, unit->id()) << c.name;
    EXPECT_EQ(static_cast<int32_t>(order.race), unit->race_id()) << c.name;
    EXPECT_EQ(order.no_event, c.no_event) << c.name;
    EXPECT_EQ(order.result, c.result) << c.name;
    EXPECT_EQ(order.at_once, 0) << c.name;
    EXPECT_EQ(order.event_kind, 0) << c.name;
  }
}

}  // namespace records_test
