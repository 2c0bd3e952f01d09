// The warp: the party it gathers and orders, the destinations with their
// fallbacks, the warp engine's pick, the log lines, the enemy's marker, the
// trap noted under the player, the grappled partner and the decisions' test.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle/logic/conditions/condition_report.h"
#include "battle/logic/displacement/displacement_fixture.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/orders/marker_orders.h"
#include "battle/logic/use/action_base.h"
#include "plib/xorshift.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace warp_test {
namespace {

using namespace displacement_fixture;

// Works out on its own what the warp engine's next state must be, so that a test can foretell the
// pick instead of repeating what the engine gave. The shifts 13, 17 and 5 and their order must
// match the engine's step. Zero maps to zero, so a seed must not be zero.
uint32_t xorshift32(uint32_t x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

// Areas are half-open: x1 and y1 are the first column and row past the area, so two areas that
// only touch count as apart. With {0, 0, 7, 7} kept, a unit at {7, 3, 8, 4} is outside, since 7 >=
// 7.
bool outside(const area_t& kept, const area_t& at) {
  return at.x0 >= kept.x1 || at.x1 <= kept.x0 || at.y0 >= kept.y1 || at.y1 <= kept.y0;
}

// Widens the area by m cells on each side: {3, 3, 4, 4} with m = 3 becomes {0, 0, 7, 7}. The
// result may reach past the floor's edge into negative cells, which does no harm in a plain
// comparison.
area_t grown(const area_t& a, int32_t m) { return {a.x0 - m, a.y0 - m, a.x1 + m, a.y1 + m}; }

// Looks up the top left cell alone, which is enough for the one-cell units here. A negative room
// number means the cell belongs to no room.
bool in_room(const stratum::stratum_t& floor, const area_t& at) {
  return floor.room_of(stratum::grid_no{stratum::cell_index({at.x0, at.y0})}) >= 0;
}

class WarpKindTest : public DisplacementTest {
 protected:
  // No other unit stands where the unit stands.
  bool alone(const unit::unit_t& unit) const {
    // Compares whole areas for equality rather than overlap, which finds a shared cell only
    // between units of the same size. The unit itself is told apart by its address, not by its id.
    for (const auto& [id, other] : mode_->units)
      if (other.get() != &unit && other->area() == unit.area()) return false;
    return true;
  }
};

TEST_F(WarpKindTest, TheFactoryMakesAKindForCodes7And53Only) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  logic::participant_t user(hero);
  for (int32_t code : {7, 53, 8, 0}) {
    SCOPED_TRACE(code);
    const data::skill_record_t row = skill(skill_row_t(kSkill).effect(code));
    const logic::kind_ptr kind = logic::make_displacement_kind(nullptr, &user, nullptr, row, {});
    // A dynamic_cast of a null pointer gives null, so this check and the next also hold for codes
    // 8 and 0, for which the factory returns no kind.
    EXPECT_EQ(dynamic_cast<logic::warp_t*>(kind.get()) != nullptr, code == 7);
    EXPECT_EQ(dynamic_cast<logic::recall_t*>(kind.get()) != nullptr, code == 53);
    EXPECT_EQ(kind == nullptr, code != 7 && code != 53);
  }
}

// The player and a valet stand on the floor but are not targets, so a gathering set off by mistake
// would show up here as extra entries in the order.
TEST_F(WarpKindTest, AWarpOfEnemiesAloneLeavesTheTargetsAsTheyWere) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  valet(0, 1, {3, 3});
  auto a = enemy({14, 2});
  auto b = enemy({15, 4});
  begin(warp_row(), hero, {a, b});
  EXPECT_TRUE(before());
  EXPECT_EQ(order(), (std::vector<const unit::unit_t*>{a.get(), b.get()}));
}

TEST_F(WarpKindTest, AWarpOfOneValetGathersTheLivingPartyPlayerFirst) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto first = valet(0, 1, {3, 3});
  auto second = valet(1, 2, {4, 3});
  auto fallen = valet(2, 3, {5, 3});
  // A valet's life is set through the status table under its race, not on the unit as for the
  // enemies and the player.
  data::status().entry(kValetRaces[2]).hp = 0.0;
  auto foe = enemy({14, 2});
  // One valet among the targets is enough to bring in the player and the other living valet, even
  // though an enemy is the user and is itself a target.
  begin(warp_row(), foe, {foe, second});
  EXPECT_TRUE(before());
  // The earlier targets keep their order behind the party; the fallen valet stays behind.
  EXPECT_EQ(order(), (std::vector<const unit::unit_t*>{hero.get(), first.get(), second.get(), foe.get()}));
  (void)fallen;
}

TEST_F(WarpKindTest, ThePartyLandsTogetherEachBesideTheMemberBeforeIt) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto first = valet(0, 1, {2, 2});
  auto second = valet(1, 2, {2, 4});
  lay(kExitRace, {15, 3}, kExitCode);
  // The second valet is hit first: the gathering puts the player in front.
  const std::vector<bool> done = use(warp_row(0, 1), hero, {second});
  // One target was passed in but three results come back: the gathering added the player and the
  // first valet before anything was applied.
  EXPECT_EQ(done, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(hero->area(), (area_t{15, 3, 16, 4}));
  // The members form a chain: the player takes the exit, the first valet a cell next to the
  // player, and the second a cell next to the first. The second may therefore end up two cells
  // away from the player.
  EXPECT_EQ(chebyshev(first->area(), hero->area()), 1);
  EXPECT_EQ(chebyshev(second->area(), first->area()), 1);
  ASSERT_NE(subject(*second), nullptr);
  EXPECT_EQ(subject(*second)->area_after, second->area());
  // Only the member that took its own destination is logged.
  EXPECT_EQ(lines(), (std::vector<line_t>{{3, "[80ffff]Hero[] is warped."}}));
  // Every moved unit is listed for the turn's movement tracking.
  EXPECT_EQ(mode_->placed_units.size(), 3u);
}

TEST_F(WarpKindTest, AFallenTargetIsNotMoved) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto foe = enemy({14, 2});
  // Half a point is above zero, yet the unit already counts as fallen: the use reports false,
  // nothing moves and nothing is logged.
  foe->hp_value = 0.5;
  EXPECT_EQ(use(warp_row(0, 1), hero, {foe}), (std::vector<bool>{false}));
  EXPECT_EQ(foe->area(), (area_t{14, 2, 15, 3}));
  EXPECT_TRUE(lines().empty());
}

TEST_F(WarpKindTest, NamedDestinationsAndTheirFallbacks) {
  struct case_t {
    const char* what;
    int32_t mode;
    bool exit;           // an exit object at (15, 3)
    bool exit_blocked;   // a unit stands on it
    bool block_blocked;  // units stand on its whole 3 x 3 block
  };
  const case_t cases[] = {
      {"the exit's own cell", 1, true, false, false},
      {"a blocked exit: a cell of the block around it", 1, true, true, false},
      {"a blocked exit and block: at random", 1, true, true, true},
      {"no exit object: at random", 1, false, false, false},
      {"no warp trap: at random", 2, true, false, false},
      {"any other mode: at random", 0, true, false, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts on a fresh floor, as the exit and the blocking units of the case before
    // would otherwise change which cells are free.
    ASSERT_TRUE(restart());
    auto hero = player({2, 3});
    auto foe = enemy({3, 3});
    if (c.exit) lay(kExitRace, {15, 3}, kExitCode);
    if (c.exit_blocked) enemy({15, 3});
    // Fills the eight cells around (15, 3). The centre is skipped because the exit_blocked line
    // above has already put a unit there, so this flag closes the whole block only together with
    // that one.
    if (c.block_blocked)
      for (int32_t y = 2; y <= 4; ++y)
        for (int32_t x = 14; x <= 16; ++x)
          if (x != 15 || y != 3) enemy({x, y});
    const area_t before = foe->area();
    EXPECT_EQ(use(warp_row(0, c.mode), hero, {foe}), (std::vector<bool>{true}));
    const area_t at = foe->area();
    // The exit decides the landing only in mode 1, with an exit laid and a free cell left in its
    // block. The remaining cases must fall back to the random pick checked below.
    const bool named = c.mode == 1 && c.exit && !c.block_blocked;
    if (named && !c.exit_blocked) {
      EXPECT_EQ(at, (area_t{15, 3, 16, 4}));
    }
    if (named && c.exit_blocked) {
      EXPECT_EQ(chebyshev(at, {15, 3, 16, 4}), 1);
    }
    // A random landing keeps clear of the start by three cells: from {3, 3, 4, 4} the barred area
    // is {0, 0, 7, 7}, so the unit must land at column 7 or beyond, or at row 7 or beyond, and
    // inside a room.
    if (!named) {
      EXPECT_TRUE(outside(grown(before, 3), at)) << at.x0 << "," << at.y0;
      EXPECT_TRUE(in_room(floor(), at));
    }
    EXPECT_TRUE(alone(*foe));
    EXPECT_EQ(lines(), (std::vector<line_t>{{3, "[ff8000]Imp[] is warped."}}));
  }
}

TEST_F(WarpKindTest, TheWarpEnginePicksAmongTheOpenWarpTraps) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto foe = enemy({3, 3});
  lay(kWarpTrapRace, {13, 2});
  lay(kWarpTrapRace, {16, 4});
  lay(kExitRace, {15, 3}, kExitCode);  // not a warp trap
  // This is a reference to the live state, so the expected value has to be worked out before the
  // use advances it.
  uint32_t& state = data::dungeon().touch().warp_state();
  state = 2463534242u;
  const uint32_t next = xorshift32(state);
  // The draw drops the lowest bit and takes the rest modulo the number of open traps, in the order
  // they were laid. From 2463534242 the next state is 723471715; halved it is 361735857, which is
  // odd, so index 1 is picked: the trap at (16, 4).
  const area_t expected = (next >> 1) % 2 == 0 ? area_t{13, 2, 14, 3} : area_t{16, 4, 17, 5};
  use(warp_row(0, 2), hero, {foe});
  EXPECT_EQ(foe->area(), expected);
  // The state moved exactly one step, so the warp made a single draw, and the exit object was not
  // counted among the choices.
  EXPECT_EQ(data::dungeon().touch().warp_state(), next);
}

TEST_F(WarpKindTest, OneOpenCellIsTakenWithoutADraw) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto foe = enemy({3, 3});
  lay(kWarpTrapRace, {13, 2});
  lay(kWarpTrapRace, {16, 4});
  // The unit standing on the second trap closes it, leaving (13, 2) as the only choice.
  enemy({16, 4});
  // A copy this time, not a reference, so that it can be compared with the state after the use. A
  // draw spent on a single choice would shift the picks that follow.
  const uint32_t state = data::dungeon().touch().warp_state();
  use(warp_row(0, 2), hero, {foe});
  EXPECT_EQ(foe->area(), (area_t{13, 2, 14, 3}));
  EXPECT_EQ(data::dungeon().touch().warp_state(), state);
}

// Two limits act in turn. The random pick first looks outside the area grown by three cells, then
// outside the unit's own area, and gives up when too few cells remain. From (2, 2) the grown area
// is {-1, -1, 6, 6}, which covers both rooms whole, so the first try fails in both cases.
TEST_F(WarpKindTest, FewFreeCellsRetryAroundTheOwnAreaThenStayPut) {
  struct case_t {
    const char* what;
    std::vector<std::string_view> rows;
    bool moves;
  };
  // A 5 x 3 room: nothing outside the grown area, 14 cells outside the unit.
  // A 3 x 3 room: fewer than 10 cells even then.
  const case_t cases[] = {
      {"the own area", {"#######", "#11111#", "#11111#", "#11111#", "#######"}, true},
      {"nowhere", {"#####", "#111#", "#111#", "#111#", "#####"}, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(restart(c.rows));
    auto foe = enemy({2, 2});
    auto hero = player({1, 1});
    const area_t before = foe->area();
    // The use reports success even when the unit finds nowhere to go, so a caller can't tell from
    // the result whether it moved.
    EXPECT_EQ(use(warp_row(0, 0), hero, {foe}), (std::vector<bool>{true}));
    EXPECT_EQ(foe->area() != before, c.moves);
    if (c.moves) {
      EXPECT_TRUE(in_room(floor(), foe->area()));
      EXPECT_TRUE(alone(*foe));
    }
    // The line is logged whether or not the unit moved.
    EXPECT_EQ(lines(), (std::vector<line_t>{{3, "[ff8000]Imp[] is warped."}}));
  }
}

TEST_F(WarpKindTest, LogLinesByWhoWarpsWhom) {
  struct case_t {
    const char* what;
    int32_t own_line;
    bool general;      // row byte 81 bit 0x02
    int who;           // 0 the player warps itself, 1 an enemy itself, 2 the player an enemy, 3 a neutral
    const char* line;  // at timing 3
  };
  const case_t cases[] = {
      {"own warp, line 2", 2, false, 0, "[80ffff]Hero[] warps."},
      {"own warp, line 3", 3, false, 0, "[80ffff]Hero[] leaps."},
      {"own warp with the general flag", 2, true, 0, "[80ffff]Hero[] is warped."},
      {"own warp with another line", 0, false, 0, "[80ffff]Hero[] is warped."},
      {"an enemy's own warp", 0, false, 1, "[ff8000]Imp[] vanishes."},
      {"an enemy's own warp, line 2", 2, false, 1, "[ff8000]Imp[] warps."},
      {"the player warps an enemy", 2, false, 2, "[ff8000]Imp[] is warped."},
      {"a unit of neither side", 0, false, 3, "[]Rock[] is warped."},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(restart());
    auto hero = player({2, 3});
    auto foe = enemy({14, 3});
    auto rock = put_unit(unit_recipe_t{}.race(kRockRace).at({4, 4}).sides(0, 0));
    skill_row_t row = warp_row(c.own_line, 0);
    if (c.general) row.flag(81, 0x02);
    // One branch is turned into the base pointer by hand so that the conditional has a common type
    // to convert the other branch to.
    const std::shared_ptr<unit::unit_t> user = c.who == 1 ? std::shared_ptr<unit::unit_t>(foe) : hero;
    const std::shared_ptr<unit::unit_t> target = c.who == 0   ? std::shared_ptr<unit::unit_t>(hero)
                                                 : c.who == 3 ? std::shared_ptr<unit::unit_t>(rock)
                                                              : foe;
    use(row, user, {target});
    EXPECT_EQ(lines(), (std::vector<line_t>{{3, c.line}}));
  }
}

TEST_F(WarpKindTest, AnEnemysMarkerComesDownAValetsDoesNot) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto foe = enemy({3, 3});
  use(warp_row(), hero, {foe});
  std::vector<act::suborder_t*> markers;
  const act::hide_marker_t* hide = nullptr;
  const act::discard_object_t<0>* discard = nullptr;
  // The orders are walked in the sequence they were added. A discard is accepted only once a hide
  // has been seen, so a token discarded before its marker is hidden leaves discard null and fails
  // the test.
  for (const auto& sub : act_->orders) {
    if (auto* h = dynamic_cast<act::hide_marker_t*>(sub.get())) hide = h;
    if (auto* d = dynamic_cast<act::discard_object_t<0>*>(sub.get()); d && hide && !discard) discard = d;
  }
  ASSERT_NE(hide, nullptr);
  EXPECT_EQ(hide->unit, foe->id());
  ASSERT_NE(discard, nullptr) << "the token is discarded after the marker is hidden";
  EXPECT_EQ(discard->timing, 6);
  // The hide order refers to the token weakly while the discard order names it directly. The check
  // for null after this one keeps two empty pointers from passing as the same token.
  EXPECT_EQ(hide->object.lock(), discard->object);
  EXPECT_NE(discard->object, nullptr);

  auto aide = valet(0, 1, {4, 4});
  // The valet's warp also gathers the player, so this covers both: neither may have a marker
  // hidden.
  use(warp_row(), hero, {aide});
  for (const auto& sub : act_->orders) EXPECT_EQ(dynamic_cast<act::hide_marker_t*>(sub.get()), nullptr);
}

TEST_F(WarpKindTest, TheWarpingPlayerNotesTheTrapsInViewUnderIt) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto shown = lay(kWarpTrapRace, {2, 3}, 0, true);
  auto hidden = lay(kWarpTrapRace, {2, 3}, 0, false);
  auto elsewhere = lay(kWarpTrapRace, {5, 3}, 0, true);
  // Three traps part the conditions: one in view under the player, one there but out of view, and
  // one in view elsewhere. Only the first may be noted, judged by the cell the player leaves, (2,
  // 3), not the one it lands on.
  use(warp_row(2, 0), hero, {hero});
  ASSERT_NE(hero->pc_log->noted_traps, nullptr);
  EXPECT_EQ(*hero->pc_log->noted_traps, (std::set<int32_t>{static_cast<int32_t>(shown->id())}));
  (void)hidden;
  (void)elsewhere;
  EXPECT_FALSE(logic::note_visible_trap(*hero, *shown)) << "the walk over the objects goes on";
}

TEST_F(WarpKindTest, TheGrappledPartnerLetsGoAndFollows) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto foe = enemy({3, 3});
  auto held = put_unit(unit_recipe_t{}.race(kImpRace).at({3, 4}).sides(0, 1).condition(kHeld));
  grapple(foe, held, {0, 1});
  // Proves that the hold exists beforehand; without it the check after the warp would pass even if
  // nothing had been released.
  ASSERT_TRUE(logic::has_own_entry(*held, kHeld));
  lay(kExitRace, {15, 3}, kExitCode);
  use(warp_row(0, 1), hero, {foe});
  EXPECT_FALSE(logic::has_own_entry(*held, kHeld));
  // The condition-change report ends the hold with its message.
  EXPECT_EQ(lines().front(), (line_t{4, "[ff8000]Imp[] is free."}));
  EXPECT_EQ(foe->area(), (area_t{15, 3, 16, 4}));
  // The partner keeps its place relative to the unit that held it: one cell below (3, 3) before,
  // one cell below (15, 3) after.
  EXPECT_EQ(held->area(), (area_t{15, 4, 16, 5}));
  // The partner's move is reported to the presentation and the turn.
  ASSERT_EQ(act_->sound_spots.count(held->id()), 1u);
  EXPECT_EQ(act_->sound_spots[held->id()], held->area());
  bool listed = false;
  // The list holds weak references, so each is locked before it is compared with the partner.
  for (const auto& ref : mode_->placed_units) listed = listed || ref.lock() == held;
  EXPECT_TRUE(listed);
}

TEST_F(WarpKindTest, TheDecisionsWeighAWarpByWhoIsInAPinch) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto aide = valet(0, 1, {3, 3});
  auto other = valet(1, 2, {4, 3});
  auto foe = enemy({14, 3});
  auto rock = put_unit(unit_recipe_t{}.race(kRockRace).at({5, 5}).sides(0, 1));
  struct case_t {
    const char* what;
    unit::unit_t* user;
    unit::unit_t* target;
    double target_hp;
    double player_hp;
    int32_t worth;
  };
  // The cases share one set of units, so each row gives both the target's and the player's life. A
  // worth of 0 goes with a pinch and 2 without; an object never counts as in a pinch, and the
  // player's pinch counts only when a valet warps a valet.
  const case_t cases[] = {
      {"a target in a pinch", foe.get(), foe.get(), 10, 100, 0},
      {"a target in good health", foe.get(), foe.get(), 100, 100, 2},
      {"an object in a pinch", foe.get(), rock.get(), 10, 100, 2},
      {"a valet for a valet while the player is in a pinch", aide.get(), other.get(), 1e9, 10, 0},
      {"a valet for a valet while the player is well", aide.get(), other.get(), 1e9, 100, 2},
      {"an enemy for a valet while the player is in a pinch", foe.get(), other.get(), 1e9, 10, 2},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // The life value is a member of the test unit, not of the base class, so a target of another
    // type keeps the life it has.
    if (auto* t = dynamic_cast<test_unit_t*>(c.target)) t->hp_value = c.target_hp;
    hero->hp_value = c.player_hp;
    EXPECT_EQ(logic::warp_worth(*c.user, *c.target, {}), c.worth);
  }
}

TEST_F(WarpKindTest, TheRegistrationInstallsTheWarpsTest) {
  // The program's table is shared: start empty, leave it as found.
  struct table_guard_t {
    // The exchange saves the table and empties it in one step, so the slot found below can only
    // come from the registration. The destructor puts it back even when an ASSERT leaves the test
    // early.
    logic::evaluation_table_t saved = std::exchange(logic::evaluation_table(), {});
    ~table_guard_t() { logic::evaluation_table() = saved; }
  } guard;
  logic::register_displacement(battle::rules_table());
  const logic::evaluator_t& slot = logic::evaluation_table().evaluators[logic::evaluator_slot(7)];
  ASSERT_TRUE(slot);
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto foe = enemy({14, 3});
  foe->hp_value = 10;
  // The fourth argument differs between the two calls, yet the answers follow the target's health:
  // 0 at 10 points, 2 at 100.
  EXPECT_EQ(slot(*hero, *foe, {}, 2), 0);
  foe->hp_value = 100;
  EXPECT_EQ(slot(*hero, *foe, {}, 0), 2);
}

}  // namespace
}  // namespace warp_test
