// The capture: the table as read from a data file (stable order of equal
// races, a damaged file), the chance of an attempt by the attempt counter,
// the targets no capture takes, and whole uses that capture an enemy into
// the party, into a full party, on a floor that keeps the party, or a valet
// already owned.
#include "battle/logic/capture/capture_kinds.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/orders/gauge_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/resolve/resolve_fixture.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/queries.h"
#include "data/random.h"
#include "data/tables.h"
#include "data/valet.h"

namespace capture_kinds_test {

using namespace resolve_fixture;
using data_test::record_t;
namespace data = plovik::data;

constexpr int32_t kFoeRace = 0x01000640;  // the enemy kind the table names
constexpr int32_t kValet = 0x01000650;    // the valet it becomes
constexpr int32_t kOtherValet = 0x01000651;
constexpr int32_t kUnlisted = 0x01000641;  // an enemy kind without a record
constexpr int16_t kValetDefaultLevel = 7;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
enum : int32_t { kRefused = 116, kNotWeak = 117, kEscaped = 120, kNoRoom = 230, kKept = 269 };

// A capture record as a file holds it, written through the game's layout.
record_t capture_row(int32_t race, int32_t valet, int32_t sure_at, float first, float last) {
  using L = data::capture_layout;
  record_t row(L{}, race);
  row.set(L::valet, valet).set(L::sure_at, sure_at).set(L::chance_first, first).set(L::chance_last, last);
  return row;
}

// The first draw of the chance engine from the fixture's 32-bit seed, as a
// value in [0, 1): the chances of the table below lie on both sides of it.
double first_draw() {
  plovik::Xorshift::xorshift_t<32> engine{battle_fixture::kSeed32};
  return engine.next() / 2147483648.0;
}

class CaptureTest : public ResolveTest {
 protected:
  void SetUp() override {
    ResolveTest::SetUp();
    fresh_state();
  }
  void TearDown() override {
    fresh_state();
    ResolveTest::TearDown();
  }
  static void fresh_state() {
    data::reset_variables();
    data::reset_dungeon_state();
    data::capture_map().reset();
    data::floor_context() = {};
  }

  // The table file as given, the charm's row and the kinds; the enemy named "Imp".
  void tables(const std::string& capture_file) {
    file("btCapture", capture_file);
    record_t valet = battle_fixture::race_row(kValet, 1);
    valet.set(data::unit_layout::valet_min_level, uint8_t{3})
        .set(data::unit_layout::lower_level_cap, int16_t{20})
        .set(data::unit_layout::higher_level_cap, int16_t{40})
        .set(data::unit_layout::default_level, kValetDefaultLevel);
    world({aimed(kSkill).effect(11)},
          {battle_fixture::race_row(kFoeRace, 1), battle_fixture::race_row(kUnlisted, 1), valet,
           battle_fixture::race_row(kOtherValet, 1)});
    test_support::set_battle_texts({{1, {{kPlayerRace, {"Hero"}}, {kFoeRace, {"Imp"}}, {kUnlisted, {"Bat"}}}},
                                    {2,
                                     {{kRefused, {"<unit> refused"}},
                                      {kNotWeak, {"<unit> not weak"}},
                                      {kEscaped, {"<unit> escaped"}},
                                      {kNoRoom, {"<unit> sent away"}},
                                      {kKept, {"<unit> kept apart"}}}}});
    data::dungeon().touch().chance_state() = battle_fixture::kSeed32;
  }
  void tables(const std::vector<record_t>& rows) { tables(data_test::fld0(rows)); }

  // A foe three cells ahead of the player, in a pinch unless told otherwise.
  std::shared_ptr<test_unit_t> foe(double hp = 10.0, int32_t race = kFoeRace, uint8_t foe_flags = 1) {
    foe_ = put_unit(unit_recipe_t{}.at({4, 5}).race(race).sides(0, foe_flags).hp(hp));
    return foe_;
  }

  // The charm used on the foe: the use's action.
  battle::act::action_t* capture() {
    orders_.clear();
    logic::use_t made(data::find_skill_record(kSkill), {}, 0);
    EXPECT_EQ(use(made), 1);
    battle::act::action_t* act = last_action();
    EXPECT_NE(act, nullptr);
    return act;
  }
  // The log lines that name the enemy (the use's own announcement aside).
  static std::vector<std::string> lines(const battle::act::action_t& act) {
    std::vector<std::string> out;
    for (const auto& sub : act.orders)
      if (auto* line = dynamic_cast<battle::act::show_log_t<0>*>(sub.get());
          line && std::string(line->text.c_str()).find("Imp") != std::string::npos)
        out.emplace_back(line->text.c_str());
    return out;
  }
  static const battle::act::add_valet_cockpit_t* cockpit(const battle::act::action_t& act) {
    for (const auto& sub : act.orders)
      if (auto* order = dynamic_cast<battle::act::add_valet_cockpit_t*>(sub.get())) return order;
    return nullptr;
  }
  // A use whose draw failed: its one line, the attempts counted so far, the
  // enemy still on the floor.
  void expect_escape(int32_t counted) {
    const battle::act::action_t* act = capture();
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(lines(*act), std::vector<std::string>{"[ff8000]Imp[] escaped"});
    EXPECT_EQ(attempts(kValet), counted);
    EXPECT_TRUE(on_floor());
  }
  bool on_floor() const { return mode_->units.count(foe_->id()) != 0; }
  static int32_t attempts(int32_t valet) {
    const auto& counts = data::capture_map().get();
    const auto it = counts.find(valet);
    return it == counts.end() ? 0 : it->second;
  }

  std::shared_ptr<test_unit_t> foe_;
};

TEST_F(CaptureTest, TheTableKeepsEqualRacesInFileOrderAndFindsTheFirst) {
  // Out of order, with two records for the same race.
  tables({capture_row(kUnlisted + 5, kOtherValet, 1, 1, 1), capture_row(kFoeRace, kValet, 4, 0.5f, 1),
          capture_row(kFoeRace, kOtherValet, 1, 1, 1), capture_row(kFoeRace - 3, kOtherValet, 1, 1, 1)});
  const data::capture_record_t found = logic::find_capture_record(data::find_unit_record(kFoeRace));
  ASSERT_TRUE(found);
  EXPECT_EQ(found.valet(), kValet) << "the first of the equal races in the file";
  EXPECT_EQ(found.sure_at(), 4);
  EXPECT_FLOAT_EQ(found.chance_first(), 0.5f);
  EXPECT_FALSE(logic::find_capture_record(data::find_unit_record(kUnlisted))) << "no record of that race";
  EXPECT_FALSE(logic::find_capture_record(data::unit_record_t()));
  const data::table_t& table = data::get_table(data::table_id::capture);
  ASSERT_EQ(table.end - table.begin, 4 * 24);
  for (const uint8_t* r = table.begin + 24; r < table.end; r += 24)
    EXPECT_LE(data::capture_record_t(r - 24).race(), data::capture_record_t(r).race());

  // The rules' entry answers the same record; a reset reloads the file.
  logic::register_capture(battle::rules_table());
  const data::unit_record_t race = data::find_unit_record(kFoeRace);
  EXPECT_EQ(battle::rules_table().find_capture_record(race.data()), found.data());
  file("btCapture", data_test::fld0({capture_row(kFoeRace, kOtherValet, 1, 1, 1)}));
  mount();
  data::reset_all_tables();
  EXPECT_EQ(logic::find_capture_record(data::find_unit_record(kFoeRace)).valet(), kOtherValet);
}

TEST_F(CaptureTest, ADamagedTableIsRefusedWithAnErrorAndCapturesNothing) {
  // One whole record and a stray byte after it.
  tables(data_test::fld0(data_test::join({capture_row(kFoeRace, kValet, 1, 1, 1)}) + std::string(1, '\x7f')));
  foe();
  clear_log();
  EXPECT_FALSE(logic::find_capture_record(data::find_unit_record(kFoeRace)));
  EXPECT_EQ(count_lines("btCapture is damaged"), 1u);
  // Refused like a kind without a record; the error is not repeated.
  const battle::act::action_t* act = capture();
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(lines(*act), std::vector<std::string>{"[ff8000]Imp[] refused"});
  EXPECT_TRUE(on_floor());
  EXPECT_EQ(count_lines("btCapture is damaged"), 1u);
  // No file at all: no records and no error.
  remove_file("btCapture");
  mount();
  data::reset_all_tables();
  EXPECT_FALSE(logic::find_capture_record(data::find_unit_record(kFoeRace)));
  EXPECT_EQ(count_lines("error"), 0u);
}

TEST_F(CaptureTest, TheChanceRunsFromTheFirstToTheLastAttempt) {
  const double r = first_draw();
  ASSERT_GT(r, 0.15);
  ASSERT_LT(r, 0.18);
  struct case_t {
    const char* what;
    int32_t sure_at;
    float first, last;
    int32_t before;  // attempts counted earlier
    int32_t result;
    bool drawn;  // the engine moved
  };
  const case_t cases[] = {
      {"attempt 1 of 5 takes the first chance, 0: no draw", 5, 0.0f, 0.4f, 0, logic::kDrawFailed, false},
      {"attempt 2 of 5: a quarter of the way, 0.1", 5, 0.0f, 0.4f, 1, logic::kDrawFailed, true},
      {"attempt 3 of 5: half way, 0.2", 5, 0.0f, 0.4f, 2, logic::kCaptured, true},
      {"attempt 5 of 5 is sure", 5, 0.0f, 0.0f, 4, logic::kCaptured, false},
      {"past the sure attempt", 5, 0.0f, 0.0f, 9, logic::kCaptured, false},
      {"sure at 1: the first attempt", 1, 0.0f, 0.0f, 0, logic::kCaptured, false},
      {"equal chances stay below the draw", 4, 0.15f, 0.15f, 2, logic::kDrawFailed, true},
      {"equal chances stay above the draw", 4, 0.18f, 0.18f, 2, logic::kCaptured, true},
      {"a chance of 1 or more needs no draw", 3, 0.5f, 2.0f, 1, logic::kCaptured, false},
      {"the counter stops at its largest value", INT_MAX, 0.0f, 0.0f, INT_MAX, logic::kCaptured, false},
      // Values a damaged file may hold.
      {"a sure attempt of 0 or less: always sure", -3, 0.0f, 0.0f, 0, logic::kCaptured, false},
      {"chances that are no numbers never succeed", 5, kNaN, kNaN, 1, logic::kDrawFailed, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    tables({capture_row(kFoeRace, kValet, c.sure_at, c.first, c.last)});
    foe();
    data::capture_map().for_write()[kValet] = c.before;
    logic::participant_t target(foe_);
    const logic::capture_source_t source = logic::capture_source(target);
    EXPECT_EQ(source.id, kValet);
    EXPECT_EQ(logic::capture_chance(target, source), c.result);
    EXPECT_EQ(attempts(kValet), c.before == INT_MAX ? INT_MAX : c.before + 1);
    EXPECT_EQ(data::dungeon().get().chance_state() != battle_fixture::kSeed32, c.drawn);
    mode_->units.clear();
  }
}

TEST_F(CaptureTest, TargetsNoCaptureTakes) {
  struct case_t {
    const char* what;
    int32_t race;
    uint8_t ally, foe;
    int32_t valet;  // the record's valet
  };
  const case_t cases[] = {
      {"a boss", kFoeRace, 0, 0x03, kValet},
      {"a rare opponent", kFoeRace, 0, 0x05, kValet},
      {"a valet", kFoeRace, 0x02, 0, kValet},
      {"a kind without a record", kUnlisted, 0, 1, kValet},
      {"a record whose valet has no unit record", kFoeRace, 0, 1, 0x01000699},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    tables({capture_row(kFoeRace, c.valet, 1, 1, 1)});
    foe_ = put_unit(unit_recipe_t{}.at({4, 5}).race(c.race).sides(c.ally, c.foe).hp(10));
    logic::participant_t target(foe_);
    logic::capture_t kind(nullptr, nullptr, nullptr, data::find_skill_record(kSkill), {});
    EXPECT_EQ(kind.cached_test(target, logic::capture_source(target)), logic::kUncapturable);
    EXPECT_FALSE(kind.is_hit(target));
    EXPECT_TRUE(data::capture_map().get().empty()) << "nothing counted";
    mode_->units.clear();
  }
}

TEST_F(CaptureTest, ATargetNotInAPinchIsNotCountedAndATestIsMadeOncePerUse) {
  tables({capture_row(kFoeRace, kValet, 3, 0.0f, 0.0f)});
  foe(100.0);
  const battle::act::action_t* act = capture();
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(lines(*act), std::vector<std::string>{"[ff8000]Imp[] not weak"});
  EXPECT_EQ(attempts(kValet), 0);
  EXPECT_TRUE(on_floor());
  EXPECT_FALSE(data::is_valet_exist(kValet));

  // In a pinch: one attempt however often the same use tests the unit.
  foe_->hp_value = 10.0;
  logic::participant_t target(foe_);
  logic::capture_t kind(nullptr, nullptr, nullptr, data::find_skill_record(kSkill), {});
  const logic::capture_source_t source = logic::capture_source(target);
  EXPECT_EQ(kind.cached_test(target, source), logic::kDrawFailed);
  EXPECT_EQ(kind.cached_test(target, source), logic::kDrawFailed);
  EXPECT_FALSE(kind.is_hit(target));
  EXPECT_EQ(attempts(kValet), 1);
  // A failed draw through a whole use: its message, the enemy stays.
  expect_escape(2);
}

TEST_F(CaptureTest, ACaptureJoinsThePartyAndAnotherStartsAgainAtAttemptOne) {
  // Sure at the third attempt; before it the chance is 0.
  tables({capture_row(kFoeRace, kValet, 3, 0.0f, 0.0f)});
  data::capture_map().for_write()[kValet] = 2;
  data::dung2_unit_ref().id = data::unit_ref_t::kNone;
  data::dung2_unit_ref().packed = 5 << 10;
  foe();
  const battle::act::action_t* act = capture();
  ASSERT_NE(act, nullptr);
  EXPECT_TRUE(lines(*act).empty()) << "a capture into the party logs nothing here";
  EXPECT_FALSE(on_floor()) << "the captured enemy leaves the floor";
  ASSERT_FALSE(act->subjects.empty());
  EXPECT_EQ(act->subjects[0].defeat_count, 1);
  ASSERT_TRUE(data::is_valet_exist(kValet));
  EXPECT_TRUE(data::in_party(kValet));
  EXPECT_EQ(data::capture_map().get().count(kValet), 0u) << "the capture forgets the attempts";
  // The run's waiting follow-up valet waits no more.
  EXPECT_EQ(data::dung2_unit_ref().id, 0);
  EXPECT_EQ(data::dung2_unit_ref().packed, 4 << 20 | 5 << 10);
  // The new party member's panel.
  const battle::act::add_valet_cockpit_t* panel = cockpit(*act);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->valet, kValet);
  EXPECT_EQ(panel->level, data::find_valet(kValet)->level);
  EXPECT_EQ(panel->hp, data::kFullHp);
  EXPECT_GE(panel->hp_maximum, 1.0);
  EXPECT_EQ(panel->current, 0);
  EXPECT_EQ(panel->maximum, kValetDefaultLevel);

  // The next enemy of that kind starts again at attempt 1, whose chance is 0.
  foe();
  expect_escape(1);
}

TEST_F(CaptureTest, CapturesThatDoNotJoinTheParty) {
  struct case_t {
    const char* what;
    bool owned;      // the player already has the valet
    bool full;       // three in the party
    bool kept;       // the floor keeps the party as it is
    int32_t defeat;  // the defeat count
    std::vector<std::string> lines;
  };
  const case_t cases[] = {
      {"a kind already owned", true, false, false, 2, {}},
      {"a full party", false, true, false, 1, {"[ff8000]Imp[] sent away"}},
      {"a floor that keeps the party", false, false, true, 1, {"[ff8000]Imp[] kept apart"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_state();
    tables({capture_row(kFoeRace, kValet, 1, 0.0f, 0.0f)});
    if (c.owned) {
      ASSERT_TRUE(data::add_valet(kValet).added);
    }
    if (c.full) {
      for (int32_t id : {0x01000601, 0x01000602, kOtherValet}) {
        ASSERT_TRUE(data::add_valet(id).valet);
        ASSERT_TRUE(data::party_in_valet(id).added);
      }
    }
    data::floor_context().floor_flag = c.kept;
    const size_t party = data::party_count();
    foe();
    const battle::act::action_t* act = capture();
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(lines(*act), c.lines);
    EXPECT_EQ(cockpit(*act), nullptr);
    ASSERT_FALSE(act->subjects.empty());
    EXPECT_EQ(act->subjects[0].defeat_count, c.defeat);
    EXPECT_FALSE(on_floor());
    EXPECT_TRUE(data::is_valet_exist(kValet));
    EXPECT_FALSE(data::in_party(kValet));
    EXPECT_EQ(data::party_count(), party);
    mode_->units.clear();
  }
}

}  // namespace capture_kinds_test
