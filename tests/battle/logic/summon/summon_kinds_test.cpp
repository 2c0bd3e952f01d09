// The kinds that bring units onto the floor: an enemy's summons (the kinds it
// picks, the ring they arrive on, their level, the worth of a summon), calls
// from the floor's enemy table, the revival of fallen valets, a valet brought
// beside the end of the party chain, and how new units are presented.
#include "battle/logic/summon/summon_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/ai/decision_log_services.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/kinds/kind_factory.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/use/participant.h"
#include "battle/mode/battle_mode.h"
#include "battle/populate/party_arrival.h"
#include "battle/rules/use.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/valet.h"
#include "plib/pdl.h"
#include "stratum/grid/directions.h"
#include "support/battle_fixture.h"
#include "support/battle_screen_double.h"
#include "support/battle_texts.h"

namespace summon_kinds_test {

using namespace battle_fixture;
namespace battle = plovik::battle;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;

// A positive source is the unit id itself, which is why this kind has a small number unlike the
// others.
constexpr int32_t kImp = 5;              // the kind a row of source 5 summons
constexpr int32_t kOgre = 0x01000701;    // a kind of the summon table
constexpr int32_t kStatue = 0x01000702;  // a kind that counts as an object
constexpr int32_t kSummon = 0x10000041;  // the summoning skill's row
// The kind carrying the name "Hero" in the texts that world() sets up.
constexpr int32_t kPlayerRace = race_of_size(1);
constexpr int32_t kValets[] = {0x01000801, 0x01000802, 0x01000803};
constexpr int32_t kCalled = 114;
constexpr int32_t kRevived = 231;

// An 11 x 11 room inside walls.
std::vector<std::string> open_room() {
  // The walls take the outer ring, leaving columns and rows 1 to 11. Around a player on (5, 5) the
  // cells two and three steps away lie between 2 and 8, all of them floor.
  std::vector<std::string> rows(13, std::string(13, '#'));
  for (size_t y = 1; y <= 11; ++y)
    for (size_t x = 1; x <= 11; ++x) rows[y][x] = '1';
  return rows;
}

// A summoning row: source, base level, count, decision limit, ring distance, level factor.
skill_row_t summon_row(int32_t source, int32_t count, int32_t distance = 2, int32_t base = 10,
                       float factor = 1.0f, int32_t limit = 2147483647) {
  // Parameter 0 chooses where the kinds come from: 5 names the unit itself, -1 picks from one
  // stage of the summon table, and -2 goes through the stages attempt by attempt. The default
  // limit is the largest int32_t, so the limit does not interfere unless a test sets one.
  return skill_row_t(kSummon)
      .effect(41)
      .param(0, source)
      .param(1, base)
      .param(2, count)
      .param(3, limit)
      .param(4, distance)
      .real(0, factor);
}

// Measures from the top left cell of the area, which is exact for the one-cell units used here and
// would be too crude for larger ones.
int32_t chebyshev(const area_t& a, point_t p) { return std::max(std::abs(a.x0 - p.x), std::abs(a.y0 - p.y)); }

// The fixture builds one use of a skill at a time. world() sets up tables, texts and floor,
// kind_of() builds the action, its participants and the kind, and apply() runs it; the results are
// then read from the unit map, through newcomers(), and from the action's orders, through
// suborders() and lines().
class SummonTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    // The tests reach the decision logs and the search for a free cell through the rules table, so
    // both entries are filled before any world is made.
    battle::rules_table().decision_log_of = &logic::make_decision_log;
    battle::rules_table().nearest_free_neighbour = [this](battle::cell_t origin, int32_t facing,
                                                          const battle::placement_t& request,
                                                          bool skip_origin, const battle::cell_t* target) {
      return battle::nearest_free_neighbour(origin, facing, request, *mode_, skip_origin, target);
    };
  }
  void TearDown() override {
    // The participants and the action refer to units of the battle, so they are released while the
    // battle still exists.
    parts_.clear();
    act_.reset();
    BattleTest::TearDown();
  }

  // Tables, texts and the floor; the summon table (btParam) when given.
  void world(const std::vector<std::string>& rows = open_room(), const std::string& summon_table = {}) {
    // Without a table no file is written; the tests with a fixed source do without one.
    if (!summon_table.empty()) file("btParam", summon_table);
    record_t statue = race_row(kStatue, 1);
    statue.set(plovik::data::unit_layout::flags, uint8_t{0x02}, 2);  // byte 70 bit 1: an object
    std::vector<record_t> units = {race_row(kImp, 1), race_row(kOgre, 1), statue};
    for (int32_t valet : kValets) units.push_back(race_row(valet, 1));
    set_tables({}, {}, {}, units);
    test_support::set_battle_texts(
        {{1, {{kPlayerRace, {"Hero"}}, {kValets[0], {"Ann"}}, {kValets[1], {"Bee"}}, {kValets[2], {"Cal"}}}},
         {2, {{kCalled, {"More of them came."}}, {kRevived, {"<unit> stands again."}}}}});
    // The views borrow their characters from rows. That holds for the default argument too, since
    // the temporary lives until the call of world() ends.
    ASSERT_TRUE(build_floor(std::vector<std::string_view>(rows.begin(), rows.end())));
    screen_ = new test_support::battle_screen_double_t();
    // The battle owns the double from the next line on; screen_ is a plain pointer for looking at
    // it and must not be deleted.
    mode_->screen.reset(screen_);
    mode_->floor->level = 1;
  }
  std::shared_ptr<test_unit_t> player(point_t at) { return put_unit(unit_recipe_t{}.at(at).sides(1, 0)); }
  std::shared_ptr<test_unit_t> enemy(point_t at, int32_t race = 0) {
    unit_recipe_t recipe = unit_recipe_t{}.at(at).sides(0, 1);
    // Race 0 means the recipe's own default kind.
    if (race) recipe.race(race);
    return put_unit(recipe);
  }

  // A kind of the row used by `user` on `target`, the target affected.
  template <class Kind>
  std::unique_ptr<Kind> kind_of(const skill_row_t& row, const std::shared_ptr<battle::unit::unit_t>& user,
                                const std::shared_ptr<battle::unit::unit_t>& target) {
    const plovik::data::skill_record_t record = skill(row);
    // Each call replaces the action, so suborders() and lines() show what the latest use made, and
    // pointers from an earlier suborders() are no longer valid.
    act_ = std::make_shared<act::action_t>(act::user_t(*user, false, false), nullptr, true, record,
                                           plovik::data::skill_record_t{});
    // The kind keeps plain pointers to the participants, the action and the use held by this
    // fixture. Building another kind destroys them, so a kind must be applied before the next one
    // is built.
    parts_.clear();
    parts_.push_back(std::make_unique<logic::participant_t>(user));
    parts_.push_back(std::make_unique<logic::participant_t>(target));
    use_ = std::make_unique<logic::use_t>(record, std::weak_ptr<battle::unit::unit_t>{}, 0);
    // A hit value of 2 marks the target as affected. Tests of a refused target write 1 or 0 over
    // it, after this call, because the value belongs to the new action.
    logic::subject_of(*act_, *target).hit = 2;
    return std::make_unique<Kind>(act_.get(), parts_[0].get(), use_.get(), record,
                                  plovik::data::skill_record_t{});
  }
  bool apply(logic::action_t& kind, battle::unit::unit_t& target) {
    // The second participant is the target given to kind_of, so the target passed here has to be
    // that same unit.
    return kind.apply(logic::subject_of(*act_, target), *parts_[1]);
  }

  // The units that entered the unit map beside the ones the test put there.
  std::vector<std::shared_ptr<battle::unit::unit_t>> newcomers(const std::set<uint32_t>& before) const {
    // Compares by id with a set taken earlier through present(). The result is a separate list of
    // owning pointers, which lets a caller erase the units from the map while walking through it.
    std::vector<std::shared_ptr<battle::unit::unit_t>> found;
    for (const auto& [id, unit] : mode_->units)
      if (!before.contains(id)) found.push_back(unit);
    return found;
  }
  std::set<uint32_t> present() const {
    std::set<uint32_t> ids;
    for (const auto& [id, unit] : mode_->units) ids.insert(id);
    return ids;
  }
  template <class K>
  std::vector<K*> suborders() const {
    // Picks the orders of one type out of the action in the order they were added; the pointers
    // belong to the action.
    std::vector<K*> found;
    for (const auto& sub : act_->orders)
      if (auto* k = dynamic_cast<K*>(sub.get())) found.push_back(k);
    return found;
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (auto* line : suborders<act::show_log_t<4>>()) out.emplace_back(line->text.c_str());
    return out;
  }
  logic::ai_t& ai(battle::unit::unit_t& unit) {
    // The cast is not checked at run time, so this is for units whose decision log is an ai_t; the
    // player keeps a log of another type in pc_log.
    return *std::static_pointer_cast<logic::ai_t>(battle::unit::decision_log_of(unit));
  }
  // A valet of the party placed on the floor near `near`.
  std::shared_ptr<battle::unit::unit_t> valet_near(int32_t valet, point_t near) {
    // The cell is passed by address and lives just for this call; the cast gives null if the
    // result is not a unit.
    const battle::grid_point_t at{near.x, near.y};
    return std::dynamic_pointer_cast<battle::unit::unit_t>(
        battle::add_valet_unit(*mode_, valet, false, nullptr, &at).object);
  }

  test_support::battle_screen_double_t* screen_ = nullptr;
  std::shared_ptr<act::action_t> act_;
  std::vector<std::unique_ptr<logic::participant_t>> parts_;
  std::unique_ptr<logic::use_t> use_;
};

// A summon table of one skill: each stage a map of weight to unit id.
std::string summon_table(const std::vector<std::vector<std::pair<std::string, int32_t>>>& stages) {
  // Writes one entry keyed by the summoning skill's id, with a "deliverable" array that has one
  // object for each stage. The inner braces end the open array and objects before finish() closes
  // the document.
  pdlWriter writer(pdlWriter::object_root);
  {
    auto entry = writer.open_keyed_object(std::to_string(kSummon));
    auto deliverable = entry.open_keyed_array("deliverable");
    for (const auto& stage : stages) {
      auto object = deliverable.open_object();
      for (const auto& [weight, id] : stage) {
        // The weight is the key, written as text, and the unit id is its value.
        object.put_string(weight);
        object.put_int(id);
      }
    }
  }
  return data_test::doc_bytes(writer.finish());
}

// ---- Summons ----

TEST_F(SummonTest, SourceFiveSummonsThreeOfThatKindOnTheRingWithoutDrawing) {
  world();
  const auto hero = player({5, 5});
  const auto caster = enemy({1, 1});
  logic::ai_t& log = ai(*caster);
  // Starts from a value other than zero, so the check for 5 shows that a summon adds one instead
  // of setting a fixed number.
  log.summon_value = 4;
  // The kind is fixed by the row, so the stream should stand where it was after the summon.
  const uint64_t stream = log.stream2.state();
  const std::set<uint32_t> before = present();

  auto kind = kind_of<logic::e_summon_t>(summon_row(kImp, 3), caster, hero);
  ASSERT_TRUE(apply(*kind, *hero));

  EXPECT_EQ(log.stream2.state(), stream) << "no draw on the decision stream";
  EXPECT_EQ(log.summon_value, 5u);
  const auto made = newcomers(before);
  ASSERT_EQ(made.size(), 3u);
  std::set<std::pair<int32_t, int32_t>> cells;
  for (const auto& unit : made) {
    EXPECT_EQ(unit->race_id(), kImp);
    const int32_t reach = chebyshev(unit->area(), {5, 5});
    // The ring for a distance of 2 is two cells deep, taking in distances 2 and 3.
    EXPECT_TRUE(reach == 2 || reach == 3) << "on the ring: " << reach;
    // Facing back along its ray to the player.
    const auto step = plovik::stratum::dir_offset(unit->dir);
    // Walking the distance along the facing must end on the player: a unit on (8, 5) faces west
    // and 8 - 3 = 5, one on (3, 3) faces south-east and 3 + 2 = 5. The units therefore stand on
    // the eight straight and diagonal lines through the player.
    EXPECT_EQ(unit->area().x0 + reach * step.x, 5);
    EXPECT_EQ(unit->area().y0 + reach * step.y, 5);
    cells.insert({unit->area().x0, unit->area().y0});
    // Summoned units sit out the turn.
    EXPECT_EQ(ai(*unit).skip_turn, 1);
    EXPECT_EQ(ai(*unit).call_flag, 1);
  }
  // Set entries are unique, so three entries mean that no two units share a cell.
  EXPECT_EQ(cells.size(), 3u);
  EXPECT_EQ(mode_->placed_units.size(), 3u);

  const auto actors = suborders<act::add_actor_t>();
  ASSERT_EQ(actors.size(), 3u);
  std::set<uint32_t> shown;
  for (size_t n = 0; n < actors.size(); ++n) {
    EXPECT_EQ(actors[n]->mode, 1);
    // The flag is set on the first order of the summon and on none of the others.
    EXPECT_EQ(actors[n]->flag, n == 0 ? 1 : 0);
    EXPECT_EQ(actors[n]->callback, actors[0]->callback) << "one token for the whole summon";
    shown.insert(actors[n]->unit);
  }
  std::set<uint32_t> summoned;
  for (const auto& unit : made) summoned.insert(unit->id());
  // The orders need not follow the order of the unit map, so the ids are compared as sets.
  EXPECT_EQ(shown, summoned);
  EXPECT_NE(actors[0]->callback, nullptr);
  // One line for the whole summon, however many units arrive.
  EXPECT_EQ(lines(), std::vector<std::string>{"More of them came."});
}

TEST_F(SummonTest, TheRingIsShuffledOnTheDungeonRecordSoAReloadRepeatsIt) {
  world();
  const auto hero = player({5, 5});
  const auto caster = enemy({1, 1});
  // The state is kept so that the second summon can start from exactly the same point, as it would
  // after loading a saved record.
  const uint32_t state = plovik::data::dungeon().get().chance_state();
  const auto summon_cells = [&] {
    const std::set<uint32_t> before = present();
    auto kind = kind_of<logic::e_summon_t>(summon_row(kImp, 4), caster, hero);
    EXPECT_TRUE(apply(*kind, *hero));
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (const auto& unit : newcomers(before)) {
      cells.emplace_back(unit->area().x0, unit->area().y0);
      // The units are taken off the floor again; left standing, they would hold cells and the
      // second run could not repeat the first.
      mode_->units.erase(unit->id());
    }
    return cells;
  };
  const auto first = summon_cells();
  ASSERT_EQ(first.size(), 4u);
  EXPECT_NE(plovik::data::dungeon().get().chance_state(), state) << "the shuffles drew on the record";
  // Reading goes through get() and writing through touch(); the state set here is the one saved
  // before the first summon.
  plovik::data::dungeon().touch().chance_state() = state;
  // The lists are compared with their order, not just as sets of cells.
  EXPECT_EQ(summon_cells(), first);
}

TEST_F(SummonTest, StagesOfTheSummonTable) {
  // Stage 0 has only a zero weight, which names no kind; stage 1 names ogres.
  world(open_room(), summon_table({{{"0", kImp}}, {{"2", kOgre}}}));
  const auto hero = player({5, 5});
  const auto caster = enemy({1, 1});
  logic::ai_t& log = ai(*caster);
  const uint64_t stream = log.stream2.state();

  // Source -1 on stage 0: nothing to pick, the stream untouched, the stage moves on.
  std::set<uint32_t> before = present();
  auto empty_stage = kind_of<logic::e_summon_t>(summon_row(-1, 2), caster, hero);
  EXPECT_FALSE(apply(*empty_stage, *hero));
  EXPECT_EQ(log.stream2.state(), stream);
  // The count moves on although nothing was picked, which is how the next use gets to stage 1.
  EXPECT_EQ(log.summon_value, 1u);
  EXPECT_TRUE(newcomers(before).empty());
  // The failed use must leave no order behind, neither an actor nor a log line.
  EXPECT_TRUE(act_->orders.empty());

  // Source -1 on stage 1: the kinds come from a copy, the stream moves one draw.
  auto reached = kind_of<logic::e_summon_t>(summon_row(-1, 2), caster, hero);
  ASSERT_TRUE(apply(*reached, *hero));
  // A second engine set to the stream's old state and moved by one draw gives the state to expect.
  // Two units were made, yet the caster's stream moves once, because the picks draw on a copy.
  plovik::Xorshift::xorshift_t<64> once;
  once.set_state(stream);
  once.next();
  EXPECT_EQ(log.stream2.state(), once.state());
  EXPECT_EQ(log.summon_value, 2u);
  auto made = newcomers(before);
  ASSERT_EQ(made.size(), 2u);
  for (const auto& unit : made) EXPECT_EQ(unit->race_id(), kOgre);

  // Source -2: stage 0 draws nothing, stage 1 serves the later attempts too.
  before = present();
  auto every = kind_of<logic::e_summon_t>(summon_row(-2, 3), caster, hero);
  ASSERT_TRUE(apply(*every, *hero));
  // The reference engine carries on from the previous use, so one more draw is expected for this
  // one, although three kinds are picked.
  once.next();
  EXPECT_EQ(log.stream2.state(), once.state());
  made = newcomers(before);
  ASSERT_EQ(made.size(), 3u);
  for (const auto& unit : made) EXPECT_EQ(unit->race_id(), kOgre);
}

TEST_F(SummonTest, BlockedRingCellsStillLeadToFreeCellsAndUnitsWithoutOneAreNotMade) {
  // A corridor: the player at its west end, two blockers on the whole ring
  // east of it, the summoner at the east end; three cells stay free.
  world({"#########", "#1111111#", "#########"});
  const auto hero = player({1, 1});
  // With a distance of 1 the ring reaches one and two cells out, here (2, 1) and (3, 1), and these
  // two enemies fill both.
  enemy({2, 1});
  enemy({3, 1});
  const auto caster = enemy({7, 1});
  const std::set<uint32_t> before = present();

  auto kind = kind_of<logic::e_summon_t>(summon_row(kImp, 5, 1), caster, hero);
  ASSERT_TRUE(apply(*kind, *hero));
  const auto made = newcomers(before);
  // Five are asked for, but the player, two blockers and the summoner hold four of the seven
  // cells, which leaves 4, 5 and 6.
  ASSERT_EQ(made.size(), 3u);
  std::set<int32_t> columns;
  for (const auto& unit : made) {
    EXPECT_EQ(unit->area().y0, 1);
    columns.insert(unit->area().x0);
  }
  EXPECT_EQ(columns, (std::set<int32_t>{4, 5, 6}));
  // The orders match the units really made, not the number asked for.
  EXPECT_EQ(suborders<act::add_actor_t>().size(), 3u);
}

TEST_F(SummonTest, NoFreeCellAnywhereMakesNothingAndLogsNothing) {
  world({"#####", "#11##", "#####"});
  const auto hero = player({1, 1});
  const auto caster = enemy({2, 1});
  const std::set<uint32_t> before = present();
  auto kind = kind_of<logic::e_summon_t>(summon_row(kImp, 2, 1), caster, hero);
  // A use that finds kinds but no room still counts as applied, unlike an empty stage, which gives
  // false; the summon count goes up in both cases.
  EXPECT_TRUE(apply(*kind, *hero));
  EXPECT_TRUE(newcomers(before).empty());
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(ai(*caster).summon_value, 1u);
}

TEST_F(SummonTest, ADamagedCountAsksNoMoreUnitsThanTheFloorHasCells) {
  world({"#####", "#111#", "#####"});
  const auto hero = player({1, 1});
  const auto caster = enemy({3, 1});
  // The cap is the whole floor, walls included: 5 x 3 = 15. A count below it, such as 4, passes
  // unchanged.
  EXPECT_EQ(logic::units_asked(2147483647, "test"), 15);
  EXPECT_EQ(logic::units_asked(4, "test"), 4);
  const std::set<uint32_t> before = present();
  auto kind = kind_of<logic::e_summon_t>(summon_row(kImp, 2147483647, 1), caster, hero);
  EXPECT_TRUE(apply(*kind, *hero));
  const auto made = newcomers(before);
  // The player is on (1, 1) and the summoner on (3, 1), so one unit fits even though 15 may be
  // tried.
  ASSERT_EQ(made.size(), 1u) << "the one free cell";
  EXPECT_EQ(made[0]->area().x0, 2);
}

TEST_F(SummonTest, APlayerUserOrARefusedTargetSummonsNothing) {
  world();
  const auto hero = player({5, 5});
  const auto caster = enemy({1, 1});
  const std::set<uint32_t> before = present();

  // The player has no decision stream: an item carrying the skill does nothing.
  auto by_player = kind_of<logic::e_summon_t>(summon_row(kImp, 2), hero, caster);
  EXPECT_FALSE(apply(*by_player, *caster));
  // The refused use must not give the player an enemy's decision log either.
  EXPECT_EQ(hero->ai_log, nullptr);

  // An enemy whose use did not affect its target.
  auto missed = kind_of<logic::e_summon_t>(summon_row(kImp, 2), caster, hero);
  // Set after kind_of, which marks the target of its new action as affected.
  logic::subject_of(*act_, *hero).hit = 1;
  EXPECT_FALSE(apply(*missed, *hero));
  // A use that missed leaves the summon count alone, so the next one starts at the same stage.
  EXPECT_EQ(ai(*caster).summon_value, 0u);

  EXPECT_TRUE(newcomers(before).empty());
  EXPECT_TRUE(act_->orders.empty());
}

TEST_F(SummonTest, TheFloorsEnemyTableNamesNothingPastItsWeights) {
  world();
  const auto hero = player({5, 5});
  const auto caster = enemy({1, 1});
  auto kind = kind_of<logic::e_summon_t>(summon_row(0, 3), caster, hero);
  battle::system_t::race_distributer_t& table = mode_->enemy_races();
  // The draws fall between low and high, so with 0 and 1 an entry's weight can be read as its
  // share of the range.
  table.low = 0.0;
  table.high = 1.0;

  // A zero weight is never above a draw: every one of the 2 x 3 + 10 draws names nothing.
  table.entries = {{0.0, kImp}};
  const uint64_t start = table.draw_engine.state();
  std::vector<plovik::data::unit_record_t> picked;
  kind->pick_from_floor(picked, 3);
  EXPECT_TRUE(picked.empty());
  plovik::Xorshift::xorshift_t<64> expected;
  expected.set_state(start);
  // 2 x 3 + 10 = 16: the attempts are bounded, so a table that names nothing ends the search
  // instead of repeating it for ever.
  expected.discard(16);
  EXPECT_EQ(table.draw_engine.state(), expected.state());

  // A table that covers its whole range: one draw per kind.
  table.entries = {{1.0, kOgre}};
  // The list is still empty from the first call, so the three entries that follow all come from
  // this one.
  kind->pick_from_floor(picked, 3);
  ASSERT_EQ(picked.size(), 3u);
  for (const auto& record : picked) EXPECT_EQ(record.id(), kOgre);
  // Three more steps on the same reference engine, 16 + 3 = 19 draws in all since the start.
  expected.discard(3);
  EXPECT_EQ(table.draw_engine.state(), expected.state());
}

// A base of 0 or less is added to the floor's level, a higher one stands alone; the result is
// multiplied by the factor, rounded and held to the range. For example, -2 on floor 1 gives -1 and
// then 1, while 5 x 0.5 = 2.5 rounds to 2. The cases with NaN, the smallest int32_t and a factor
// of 1e30 need the limits to work before the value becomes an integer again.
TEST(SummonLevel, SinglePrecisionRoundedHalfToEvenHeldBetweenOneAndNinetyNine) {
  struct case_t {
    int32_t base;
    float factor;
    int32_t floor_level;
    int32_t level;
  } const cases[] = {
      {120, 1.0f, 10, 99},  // above the top
      {-2, 1.0f, 1, 1},     // relative to floor 1: -1, held at 1
      {0, 1.0f, 30, 30},    // 0 is relative too
      {1, 1.0f, 30, 1},     // 1 is not
      {5, 0.5f, 0, 2},      // 2.5 to the even 2
      {7, 0.5f, 0, 4},      // 3.5 to the even 4
      {5, 0.7f, 0, 4},      // 3.4999999 in double, 3.5 in single precision
      {99, 1.01f, 0, 99},   // 99.99 rounds to 100, held at 99
      {20, std::numeric_limits<float>::quiet_NaN(), 0, 1},
      {std::numeric_limits<int32_t>::min(), 1.0f, 5, 1},
      {50, 1e30f, 0, 99},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(logic::summon_level(c.base, c.factor, c.floor_level), c.level)
        << c.base << " x " << c.factor << " on floor " << c.floor_level;
}

TEST_F(SummonTest, SummonIsWorthItWhileTheLivingOpponentsAreWithinTheLimit) {
  world();
  const auto hero = player({5, 5});
  const auto caster = enemy({1, 1});
  enemy({2, 1});
  // Hp below 1 counts as fallen, so this enemy does not add to the number of opponents.
  enemy({3, 1})->hp_value = 0.5;  // fallen
  enemy({4, 1}, kStatue);         // an object
  // Living opponents: the caster and one more.
  const struct {
    // The verdict is 0 as long as the count does not exceed the limit and 2 beyond it. With two
    // living opponents a limit of 2 still passes and a limit of 1 does not.
    int32_t limit;
    int32_t verdict;
  } cases[] = {{2147483647, 0}, {2, 0}, {1, 2}, {0, 2}, {-1, 2}};
  for (const auto& c : cases) {
    // The middle values are the defaults, written out because the limit is the last parameter.
    const skill_row_t row = summon_row(kImp, 1, 2, 10, 1.0f, c.limit);
    EXPECT_EQ(logic::e_summon_worth(*caster, *hero, skill(row)), c.verdict) << "limit " << c.limit;
  }
}

TEST_F(SummonTest, TheFactoryAndTheDecisionsReachTheKinds) {
  world();
  const auto hero = player({5, 5});
  const auto caster = enemy({1, 1});
  logic::participant_t user(caster);
  logic::use_t use;
  const auto made = [&](int32_t code) {
    // The kinds are only built here, not applied, so no action is given.
    return logic::make_logic_action(nullptr, &user, &use, skill(skill_row_t(kSummon).effect(code)), {});
  };
  EXPECT_NE(dynamic_cast<logic::call_t*>(made(13).get()), nullptr);
  EXPECT_NE(dynamic_cast<logic::e_summon_t*>(made(41).get()), nullptr);
  const logic::kind_ptr revive = made(54);
  ASSERT_NE(dynamic_cast<logic::restorative_t*>(revive.get()), nullptr);
  // The revival has two roles: a kind of its own, and a step that runs before the use is computed.
  // The cast across to the second role must work, as that is how the early step is found.
  auto* before = dynamic_cast<logic::has_global_before_compute_t*>(revive.get());
  ASSERT_NE(before, nullptr);
  EXPECT_TRUE(before->counts());
  // Effect 11 does not belong to these kinds, and the factory answers with null.
  EXPECT_EQ(logic::make_summon_kind(nullptr, &user, &use, skill(skill_row_t(kSummon).effect(11)), {}),
            nullptr);

  // The decisions judge a summoning row by its worth.
  const logic::evaluation_table_t saved = logic::evaluation_table();
  battle::rules_table_t rules;
  logic::register_summon(rules);
  const plovik::data::skill_record_t row = skill(summon_row(kImp, 1, 2, 10, 1.0f, 0).flag(81, 0x10));
  const logic::evaluator_t* judge = logic::row_evaluator(row);
  ASSERT_NE(judge, nullptr);
  // The caster is the one living opponent of the hero, and 1 is above the limit of 0, hence the
  // verdict 2.
  EXPECT_EQ((*judge)(*caster, *hero, row, 0), 2) << "one living foe is more than a limit of 0";
  logic::evaluation_table() = saved;
}

// ---- Calls ----

TEST_F(SummonTest, CallsComeFromTheFloorsTableAroundTheTarget) {
  world();
  const auto hero = player({5, 5});
  const auto caller = enemy({8, 8});
  // One entry with a weight of 1.0 makes the ogre the expected kind of each unit called.
  mode_->enemy_races().entries = {{1.0, kOgre}};
  for (const int32_t act_now : {0, 1}) {
    SCOPED_TRACE(act_now);
    // Taken on every round, because the two units of the first round are still on the floor in the
    // second.
    const std::set<uint32_t> before = present();
    // Parameter 0 is the number of units and parameter 1 says whether they may act in this same
    // turn; skip_turn below is its opposite.
    const skill_row_t row = skill_row_t(0x10000013).effect(13).param(0, 2).param(1, act_now);
    // The caller is both user and target, so the units gather around its own cell, (8, 8).
    auto kind = kind_of<logic::call_t>(row, caller, caller);
    ASSERT_TRUE(apply(*kind, *caller));
    const auto made = newcomers(before);
    ASSERT_EQ(made.size(), 2u);
    for (const auto& unit : made) {
      EXPECT_EQ(unit->race_id(), kOgre);
      EXPECT_LE(chebyshev(unit->area(), {8, 8}), 2);
      EXPECT_EQ(ai(*unit).skip_turn, act_now ? 0 : 1);
    }
    EXPECT_EQ(suborders<act::add_actor_t>().size(), 2u);
    EXPECT_EQ(lines(), std::vector<std::string>{"More of them came."});
  }

  // A target the use did not affect calls nobody.
  const std::set<uint32_t> before = present();
  // This row leaves the second parameter out; the refused hit set next ends the use before it
  // could matter.
  auto missed = kind_of<logic::call_t>(skill_row_t(0x10000013).effect(13).param(0, 2), caller, caller);
  logic::subject_of(*act_, *caller).hit = 0;
  EXPECT_FALSE(apply(*missed, *caller));
  EXPECT_TRUE(newcomers(before).empty());
}

// ---- Presentation of new units ----

TEST_F(SummonTest, UnitsOutOfThePlayersRadiusEnterHidden) {
  world();
  const auto hero = player({5, 5});
  // Asking for the log first makes sure that pc_log exists before its link is set on the next
  // line.
  battle::unit::decision_log_of(*hero);
  hero->pc_log->link = std::make_shared<int32_t>(2);  // the player sees by radius 2
  // Two rows from the player, just inside the radius of 2; the other enemy is four rows away.
  const auto near = enemy({5, 3});
  const auto far = enemy({5, 1});
  // The call is used here as a way to reach enter_units, the step that presents units already
  // made; it is not applied.
  auto kind = kind_of<logic::call_t>(skill_row_t(0x10000013).effect(13), hero, hero);
  const auto token = std::make_shared<int>(0);

  // An empty list gives false and adds no orders, so the counts below belong to the second call
  // alone.
  EXPECT_FALSE(kind->enter_units({}, false, 1, token));
  ASSERT_TRUE(kind->enter_units({near, far}, true, 1, token));
  const auto actors = suborders<act::add_actor_t>();
  ASSERT_EQ(actors.size(), 2u);
  EXPECT_EQ(actors[0]->unit, near->id());
  EXPECT_EQ(actors[0]->mode, 1);
  // A unit in view has no token to wait for, so its reference is empty.
  EXPECT_TRUE(actors[0]->hidden_while.expired());
  EXPECT_EQ(actors[1]->unit, far->id());
  EXPECT_EQ(actors[1]->mode, 4) << "out of sight";
  ASSERT_NE(far->sight_token, nullptr);
  // The order refers to the same token the unit holds, which ties the hidden state of the actor to
  // the unit's own sight.
  EXPECT_EQ(actors[1]->hidden_while.lock(), far->sight_token);
  EXPECT_EQ(actors[0]->callback, token);
  // The flag belongs to the first unit of a group, so the second one has 0.
  EXPECT_EQ(actors[1]->flag, 0);
  EXPECT_FALSE(suborders<act::hides_so<5>>().empty());
  // Each unit's own step: the near one marked, the far one's step sends no mark.
  const auto markers = suborders<act::marker_so>();
  ASSERT_FALSE(markers.empty());
  EXPECT_TRUE(markers.front()->units.contains(near->id()));
  // Each marker order is searched, not just the first, because a mark for the far unit in any of
  // them would show what the player cannot see.
  for (const auto* marker : markers) EXPECT_FALSE(marker->units.contains(far->id()));
  // Entering to act at once leaves the turn's decisions open.
  EXPECT_EQ(ai(*near).skip_turn, 0);
  ASSERT_EQ(mode_->placed_units.size(), 2u);
  // The placed units are kept in the order in which they were handed in.
  EXPECT_EQ(mode_->placed_units[1].lock(), far);
}

// ---- Valets ----

class ValetTest : public SummonTest {
 protected:
  void SetUp() override {
    SummonTest::SetUp();
    // The world comes first, since the valets' unit rows and names are set there and the player is
    // put on its floor.
    world();
    for (int32_t valet : kValets) plovik::data::add_valet(valet);
    plovik::data::party_for_write() = {kValets[0], kValets[1]};
    hero_ = put_player_unit({5, 5});
  }
  void TearDown() override {
    // Releases the player unit while the battle that holds it still exists.
    hero_.reset();
    // The party is kept outside the battle and would otherwise carry over into the next test.
    plovik::data::party_for_write().clear();
    SummonTest::TearDown();
  }
  std::shared_ptr<battle::unit::player_unit_t> hero_;
};

TEST_F(ValetTest, NothingToReviveMakesNoOrders) {
  const auto ann = valet_near(kValets[0], {7, 5});
  const auto bee = valet_near(kValets[1], {7, 7});
  ASSERT_TRUE(ann && bee);
  auto kind = kind_of<logic::restorative_t>(skill_row_t(0x10000054).effect(54), hero_, hero_);
  // The list starts with the user alone; the revival adds the units it brings back.
  logic::participant_list_t all = {parts_[0].get()};
  const std::set<uint32_t> before = present();
  // With both valets standing, the step still returns true, so the rest of the use goes on.
  EXPECT_TRUE(kind->before_compute(all));
  EXPECT_EQ(all.size(), 1u);
  EXPECT_TRUE(act_->orders.empty());
  EXPECT_EQ(present(), before);
}

TEST_F(ValetTest, AFallenValetStandsAgainWithFullHpNextToTheOneBeforeIt) {
  const auto ann = valet_near(kValets[0], {8, 8});
  ASSERT_TRUE(ann);
  // The fallen valet has no unit on the floor; it is known by its stored hp of 0, and the
  // reference set on the next line names it as well.
  plovik::data::set_valet_hp(kValets[1], 0.0);
  plovik::data::dung2_unit_ref().id = kValets[1];
  auto kind = kind_of<logic::restorative_t>(skill_row_t(0x10000054).effect(54), hero_, hero_);
  logic::participant_list_t all = {parts_[0].get()};
  const std::set<uint32_t> before = present();

  EXPECT_TRUE(kind->before_compute(all));
  const auto made = newcomers(before);
  ASSERT_EQ(made.size(), 1u);
  const auto& bee = made[0];
  EXPECT_EQ(bee->race_id(), kValets[1]);
  // Ann was put near (8, 8) and the player is on (5, 5), so a distance of 1 from Ann shows that
  // the place follows the party order and not the player.
  EXPECT_EQ(battle::grid_distance(bee->area(), ann->area()), 1) << "beside Ann, the one before it";
  // Despite its name the call gives a number here, the stored hp, which must be back at the full
  // value.
  EXPECT_EQ(plovik::data::is_valet_alive(kValets[1]), plovik::data::kFullHp);
  EXPECT_DOUBLE_EQ(bee->shown_hp(), bee->max_hp());
  ASSERT_EQ(all.size(), 2u);
  // The revived unit is appended after the user, so the later steps of the use handle it like any
  // other participant.
  EXPECT_EQ(all[1]->unit_ptr, bee.get()) << "a target of the rest of the use";
  // The reference is emptied and the id moves to previous, so the same valet is no longer named as
  // the fallen one.
  EXPECT_EQ(plovik::data::dung2_unit_ref().id, 0);
  EXPECT_EQ(plovik::data::dung2_unit_ref().previous, kValets[1]);

  const auto actors = suborders<act::add_actor_t>();
  ASSERT_EQ(actors.size(), 1u);
  // Mode 3 sets a revived unit apart from a summoned one, which enters with 1, or with 4 if it is
  // out of sight.
  EXPECT_EQ(actors[0]->mode, 3);
  EXPECT_EQ(actors[0]->flag, 1);
  EXPECT_EQ(lines(), std::vector<std::string>{"[80ffff]Bee[] stands again."});
  EXPECT_EQ(ai(*bee).skip_turn, 1);
}

TEST_F(ValetTest, ABroughtValetStandsBesideTheEndOfTheChain) {
  // No valet on the floor: beside the player.
  const battle::logic::brought_valet_t first = logic::bring_valet(*mode_, kValets[0]);
  ASSERT_TRUE(first.unit);
  EXPECT_NE(first.token, nullptr);
  EXPECT_EQ(battle::grid_distance(first.unit->area(), hero_->area()), 1);

  // Moved away, it is the chain's end: the next one stands beside it.
  first.unit->move_to(9, 9);
  EXPECT_EQ(battle::tail_unit(*mode_), first.unit);
  const battle::logic::brought_valet_t second = logic::bring_valet(*mode_, kValets[1]);
  ASSERT_TRUE(second.unit);
  EXPECT_EQ(battle::grid_distance(second.unit->area(), first.unit->area()), 1);
  EXPECT_EQ(battle::tail_unit(*mode_), second.unit);

  // Already on the floor: nothing made.
  const battle::logic::brought_valet_t again = logic::bring_valet(*mode_, kValets[1]);
  // Unit and token are both null, so a caller can test either one to see that nothing was brought.
  EXPECT_EQ(again.unit, nullptr);
  EXPECT_EQ(again.token, nullptr);

  // The battle's entry for a follow-up valet brings it the same way.
  battle::rules_table_t rules;
  // A local table is filled, which leaves the battle's shared rules table as it was.
  logic::register_summon(rules);
  ASSERT_TRUE(rules.enter_follow_valet);
  // This valet is not in the party list, and still it goes to the end of the chain, beside the
  // second one. The entry returns the unit alone, without the token.
  const auto third = rules.enter_follow_valet(*mode_, kValets[2]);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(battle::grid_distance(third->area(), second.unit->area()), 1);
}

}  // namespace summon_kinds_test
