// The position records, the warp request's forms and tests, and the warp in
// progress that puts its unit back.
#include "battle/logic/warp/warp_request.h"

#include <gtest/gtest.h>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/resolve/resolve_use.h"
#include "data/dungeon.h"
#include "support/battle_fixture.h"

namespace warp_request_test {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;
using logic::placement_point_t;

// A 9 x 5 room: cell index = x + 11 y on this 11-wide floor.
const std::vector<std::string_view> kFloor = {
    "###########",  //
    "#111111111#",  //
    "#111111111#",  //
    "#111111111#",  //
    "#111111111#",  //
    "#111111111#",  //
    "###########",
};
constexpr int32_t kWidth = 11;
// SetUp registers this id both as a passive and as a condition record, so a test can pin a unit
// through add_passive; without the record, find_condition_record would have nothing to hand over.
constexpr int32_t kPinned = 0x24000006;

// The player at (1, 1) is the anchor that most requests measure from. Each valet is made by the
// test itself, so its distance to that corner can be read from the coordinates.
class WarpTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({passive_row(kPinned, 1)}, {condition_row(kPinned)});
    ASSERT_TRUE(build_floor(kFloor));
    data::set_dung2(nullptr);
    player_ = put_unit(unit_recipe_t().at({1, 1}).sides(1, 0));
  }
  // The request reads run_mark_a from the log to tell a used record from a new one, so a valet
  // gets an ai_t here, while the player is built without one.
  std::shared_ptr<test_unit_t> valet(point_t at) {
    auto made = put_unit(unit_recipe_t().at(at).sides(2, 0));
    made->ai_log = std::make_shared<logic::ai_t>();
    return made;
  }
  std::shared_ptr<test_unit_t> player_;
};

// A default request has no anchor, so it must behave as if there were no warp: even a row without
// any flag is allowed, and no unit is due.
TEST_F(WarpTest, EmptyRequestNeverRestrictsAndNeverWarps) {
  logic::warpable_t request;
  EXPECT_FALSE(request.active());
  EXPECT_EQ(request.warping(), nullptr);
  logic::participant_t p(player_);
  EXPECT_TRUE(request.row_allowed(p, skill(skill_row_t(0x11000001))));
  EXPECT_FALSE(request.due(*player_));
}

// Three rows separate the two flag tests: bit 0x20 of flag 80 alone lets a row in, the same bit
// together with 0x02 of flag 77 is refused, and a row with neither is refused as well.
TEST_F(WarpTest, RestrictedRequestTakesOnlyAnchorRows) {
  auto mover = valet({2, 2});
  logic::warpable_t request = logic::warpable_t::towards_record(player_, mover);
  logic::participant_t p(mover);
  EXPECT_TRUE(request.row_allowed(p, skill(skill_row_t(1).flag(80, 0x20))));
  EXPECT_FALSE(request.row_allowed(p, skill(skill_row_t(2).flag(80, 0x20).flag(77, 0x02))));
  EXPECT_FALSE(request.row_allowed(p, skill(skill_row_t(3))));
}

// The distance counts from the anchor unit at (1, 1), not from the recorded cell (5, 3), and the
// larger axis decides. (4, 4) is 3 away and due; (5, 1) is 4 away and not due, although it lies
// only two rows from the record.
TEST_F(WarpTest, DueWithinThreeCellsOfTheAnchorNotFour) {
  logic::begin_command(nullptr);
  // 5 + 11 * 3 = 38 is cell (5, 3); the last argument is the facing and comes back as the third
  // part of request.to.
  logic::store_player_position(data::dung2(), 5 + kWidth * 3, 2);
  const struct {
    point_t at;
    bool due;
  } cases[] = {{{4, 1}, true}, {{1, 4}, true}, {{4, 4}, true}, {{5, 1}, false}, {{1, 5}, false}};
  for (const auto& c : cases) {
    auto mover = valet(c.at);
    const logic::warpable_t request = logic::warpable_t::towards_record(player_, mover);
    EXPECT_EQ(request.due(*mover), c.due) << c.at.x << "," << c.at.y;
    EXPECT_EQ(request.to, (placement_point_t{5, 3, 2}));
  }
}

// The steps build on each other: each refusal follows a state in which the same mover was due, so
// only the one thing changed in between can explain it. The requests are built anew each time
// because they take the record when they are made.
TEST_F(WarpTest, PinnedOrAlreadyWarpedUnitIsNotDue) {
  logic::begin_command(nullptr);
  auto mover = valet({2, 1});
  EXPECT_FALSE(logic::warpable_t::towards_record(player_, mover).due(*mover)) << "no record stored";
  logic::store_player_position(data::dung2(), 3 + kWidth * 3, 0);
  EXPECT_TRUE(logic::warpable_t::towards_record(player_, mover).due(*mover));
  // This is the mark a valet carries once it has used the current record; equality with
  // fourth_value means used.
  mover->ai_log->run_mark_a = data::dung2().fourth_value;
  EXPECT_FALSE(logic::warpable_t::towards_record(player_, mover).due(*mover)) << "the same record again";
  // Beginning a command and storing again leaves the old mark behind fourth_value, although the
  // stored cell and facing are the same as before.
  logic::begin_command(nullptr);
  logic::store_player_position(data::dung2(), 3 + kWidth * 3, 0);
  EXPECT_TRUE(logic::warpable_t::towards_record(player_, mover).due(*mover)) << "a new command";
  mover->add_passive(data::find_condition_record(kPinned), 3.0);
  EXPECT_FALSE(logic::warpable_t::towards_record(player_, mover).due(*mover)) << "pinned";
}

// 6 + 11 * 4 = 50 is cell (6, 4). The mover starts with facing 1 and the record holds 5, so both
// place and facing must change and return.
TEST_F(WarpTest, WarpPlacesTheMoverAndPutsItBack) {
  logic::begin_command(nullptr);
  logic::store_player_position(data::dung2(), 6 + kWidth * 4, 5);
  auto mover = valet({2, 2});
  mover->dir = 1;
  logic::warpable_t request = logic::warpable_t::towards_record(player_, mover);
  {
    // The request hands back the same warp while a holder keeps it alive, but does not keep it
    // alive itself: leaving this block drops the last holder, and that puts the mover back.
    const std::shared_ptr<logic::warping_t> warp = request.warping();
    ASSERT_NE(warp, nullptr);
    EXPECT_EQ(request.warping(), warp) << "the cached warp while it lives";
    EXPECT_EQ(mover->area(), (area_t{6, 4, 7, 5}));
    EXPECT_EQ(mover->dir, 5);
    EXPECT_EQ(warp->anchor_unit(), player_);
  }
  EXPECT_EQ(mover->area(), (area_t{2, 2, 3, 3}));
  EXPECT_EQ(mover->dir, 1);

  const std::shared_ptr<logic::warping_t> again = request.warping();
  ASSERT_NE(again, nullptr);
  // An explicit put_back works while the warp object still lives. The cells written afterwards
  // show through area(), which proves that the warp has let go of the unit.
  again->put_back();
  EXPECT_EQ(mover->area(), (area_t{2, 2, 3, 3}));
  mover->cells = {3, 3, 4, 4};
  EXPECT_EQ(mover->area(), (area_t{3, 3, 4, 4})) << "put back once: no longer held";
}

TEST_F(WarpTest, UnsetPlaceIsRefusedAndAPredecessorWithoutEntryLendsItsOwnCell) {
  logic::begin_command(nullptr);
  // A cell index of -1 stands for no place: the request is still built, but its target is unset
  // and warping() must return null without touching the mover.
  logic::store_player_position(data::dung2(), -1, 3);
  auto mover = valet({2, 2});
  logic::warpable_t off_floor = logic::warpable_t::towards_record(player_, mover);
  EXPECT_FALSE(off_floor.to.is_set());
  EXPECT_EQ(off_floor.warping(), nullptr);
  EXPECT_EQ(mover->area(), (area_t{2, 2, 3, 3}));

  auto ahead = valet({5, 5});
  ahead->dir = 6;
  // With no entry stored for the predecessor, the target falls back to its present corner and
  // facing, (5, 5) and 6. Once an entry exists under its race id, that one wins: 7 + 11 * 2 = 29
  // is cell (7, 2).
  const logic::warpable_t plain = logic::warpable_t::towards_predecessor(ahead, mover);
  EXPECT_EQ(plain.to, (placement_point_t{5, 5, 6}));
  logic::store_valet_position(data::dung2(), ahead->race_id(), 7 + kWidth * 2, 4);
  const logic::warpable_t recorded = logic::warpable_t::towards_predecessor(ahead, mover);
  EXPECT_EQ(recorded.to, (placement_point_t{7, 2, 4}));
  EXPECT_EQ(recorded.from, (placement_point_t{2, 2, mover->dir}));
}

}  // namespace warp_request_test
