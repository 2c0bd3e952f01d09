// Screen figures: the figure kind and record of units and floor objects, and
// the follow-up commands each mode pushes, through the recording screen.
#include "battle/unit/figures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../data/game_fixture.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/unit/lower.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/player_unit.h"
#include "data/battle/btConfig.h"
#include "stratum/grid/grid_size.h"
#include "support/battle_screen_double.h"
#include "unit_fixture.h"
#include "valet_fixture.h"

namespace figures_test {

using namespace unit_fixture;
namespace battle = plovik::battle;
namespace unit = plovik::battle::unit;
namespace data = plovik::data;
using test_support::battle_screen_double_t;

// Boss races for the kinds that depend on size. Their rows get sizes 0, 2 and 7, for which the
// first test expects figure kinds 9, 10 and 11.
constexpr int32_t kSize0 = 0x01000020;
constexpr int32_t kSize2 = 0x01000021;
constexpr int32_t kSize7 = 0x01000022;
constexpr int32_t kOwnModel = 0x01000023;  // model word 0x21FFFFFF
constexpr int32_t kShown = 0x01000030;     // a trap that shows: +71 bit 0x01
constexpr int32_t kHidden = 0x01000031;    // a trap that does not
constexpr int32_t kItemRace = 0x01000032;  // item kind 7
// The aura test lays an object of this race under the unit. Its row has item kind 0, so the
// object's own figure is of kind 0.
constexpr int32_t kAuraFloor = 1013;

record_t sized_row(int32_t id, int32_t size, int32_t model = 0) {
  using L = data::unit_layout;
  record_t r(L{}, id);
  // The size goes into create_value and the model word into category. With a model word of
  // 0x21FFFFFF the figure is expected to carry the row's own id as its model.
  r.set(L::category, model).set(L::create_value, size).set(L::base, kBaseHp, 0);
  return r;
}
record_t object_row(int32_t id, int32_t item_kind, uint8_t flags70 = 0, uint8_t flags71 = 0) {
  using L = data::unit_layout;
  record_t r(L{}, id);
  // The flags are written byte by byte, and element 3 is byte +71, which decides whether a trap
  // shows. The 77 in category comes back as the figure's model in FloorObjectKinds.
  r.set(L::type, item_kind).set(L::category, 77).set(L::flags, flags70, 2).set(L::flags, flags71, 3);
  return r;
}

class FiguresTest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    std::vector<record_t> units;
    // This table must also hold the fixture's unit kinds, because tests below still make units
    // with race_of_kind(1).
    for (int32_t kind : kUnitKinds) units.push_back(unit_row(kind));
    units.push_back(sized_row(kSize0, 0));
    units.push_back(sized_row(kSize2, 2));
    units.push_back(sized_row(kSize7, 7, 0x21FFFFFF));
    units.push_back(sized_row(kOwnModel, 1, 0x21FFFFFF));
    units.push_back(object_row(kShown, 3, 0, 0x01));
    units.push_back(object_row(kHidden, 3));
    units.push_back(object_row(kItemRace, 7));
    units.push_back(object_row(kAuraFloor, 0));
    file("btUnit", fld0(units));
    // The trap test relies on the second value, the one in which the two rows differ besides their
    // ids: under 0x01 a trap that shows gets no ignition.
    file("btDifficulty", fld0({battle_test::difficulty_row(1, 0x00), battle_test::difficulty_row(2, 0x01)}));
    mount();
    // The reset comes after the mount so that later lookups read the new rows. Tests that replace
    // a table repeat the same steps: file, mount, reset.
    data::reset_all_tables();
    screen_ = new battle_screen_double_t();
    mode_->screen.reset(screen_);
    // The grid size is shared by the whole process, so the old one is kept here and put back in
    // TearDown.
    previous_size_ = plovik::stratum::grid_size();
    plovik::stratum::set_grid_size(10, 10);
  }
  void TearDown() override {
    plovik::stratum::set_grid_size(previous_size_.width, previous_size_.height);
    UnitTest::TearDown();
  }

  std::shared_ptr<unit::ltrap_t> trap(int32_t race) {
    return std::make_shared<unit::ltrap_t>(unit::lower_init_t::trap_from_args(
        mode_.get(), mode_->object_counter.get(), data::find_unit_record(race), {1, 2}, 0));
  }
  // Fills the base init by hand instead of going through trap_from_args, so one helper serves
  // floor objects of any item kind. The id is drawn from the battle's counter, as it is for traps.
  std::shared_ptr<unit::lower_t> plain(int32_t race, int32_t x = 0, int32_t z = 0) {
    unit::lower_init_t init;
    init.owner = mode_.get();
    init.id = unit::next_object_id(*mode_->object_counter);
    init.race = data::find_unit_record(race);
    init.x = x;
    init.z = z;
    return std::make_shared<unit::lower_t>(init);
  }
  std::vector<std::string> commands() const { return screen_->names(); }
  // Each comparison adds 0 or 1, so a command that was not recorded gives 0. The count covers
  // everything since the records were last cleared, hence the clear before each measured call.
  size_t count(const std::string& name) const {
    size_t n = 0;
    for (const auto& record : screen_->records) n += record.name == name;
    return n;
  }

  // Borrowed: the mode's screen owns the double. A test that resets the mode's screen must point
  // this at the new object too, or commands() and count() would read the old one.
  battle_screen_double_t* screen_ = nullptr;
  plovik::stratum::grid_size_t previous_size_;
};

// Cases with two type bits fix which one wins: valet with ordinary gives 12, and boss with mutant
// gives the boss kind 10, not the mutant's 8. An ordinary unit is 7 unless its race is kFlagged,
// which gives 6. A type word of 0 gives kind 0.
TEST_F(FiguresTest, UnitKindsFollowTheTypeWordAndRace) {
  struct case_t {
    int32_t race;
    uint32_t type;
    int32_t kind;
  } const cases[] = {
      {race_of_kind(1), unit::type_word::kPlayer, 13},
      {race_of_kind(1), unit::type_word::kValet, 12},
      {race_of_kind(1), unit::type_word::kValet | unit::type_word::kOrdinary, 12},
      {kFlagged, unit::type_word::kOrdinary, 6},
      {race_of_kind(1), unit::type_word::kOrdinary, 7},
      {kSize0, unit::type_word::kBoss, 9},
      {kSize2, unit::type_word::kBoss, 10},
      {kSize7, unit::type_word::kBoss, 11},
      {race_of_kind(1), unit::type_word::kBoss | unit::type_word::kMutant, 10},  // initial size 2
      {race_of_kind(1), unit::type_word::kMutant, 8},
      {race_of_kind(1), unit::type_word::kMutant2, 7},
      {race_of_kind(1), 0, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.race << " type " << c.type);
    auto made = make(c.race, c.type);
    EXPECT_EQ(battle::figure_kind_of_unit(*made), c.kind);
    // The full record has to agree with the direct query, since both are used to learn the kind.
    EXPECT_EQ(battle::figure_record_of_unit(*made)->kind, c.kind);
  }
}

TEST_F(FiguresTest, UnitRecordCarriesModelPlaceSizeAndValuePair) {
  // This race serves two checks at once: a size that is not the usual one and a model word that
  // must be replaced by the row's id.
  auto own = make(kSize7, unit::type_word::kBoss);
  own->move_to(4, 5);
  own->dir = 3;
  const auto record = battle::figure_record_of_unit(*own);
  EXPECT_EQ(record->id, own->id());
  EXPECT_EQ(record->model, kSize7);  // the record's own id stands in for 0x21FFFFFF
  EXPECT_EQ(record->position.x, 4);
  EXPECT_EQ(record->position.y, 5);
  EXPECT_EQ(record->direction, 3);
  EXPECT_EQ(record->size, 7);
  // A unit that is not a mutant carries the neutral pair 0 and 1.0.
  EXPECT_EQ(record->value_a, 0);
  EXPECT_FLOAT_EQ(record->value_b, 1.0f);

  auto mutant = make(race_of_kind(1), unit::type_word::kMutant);
  // The shared passive has to move the scale away from 1.0. Otherwise value_b would equal the
  // neutral value and the comparison with passive_scale() would prove nothing, which is why the
  // last check asks for a difference.
  share(*mutant, kScaleHalf);
  const auto pair = battle::figure_record_of_unit(*mutant);
  EXPECT_EQ(pair->value_a, 5);
  EXPECT_FLOAT_EQ(pair->value_b, mutant->passive_scale());
  EXPECT_NE(pair->value_b, 1.0f);
}

// Entry 93 scales units that keep their race and entry 94 scales mutants. A boss or a valet
// without the keeps-race bit stays at 1.0 even when both entries are set.
TEST_F(FiguresTest, ScaleFromTheConfigurationForKeptRacesAndMutants) {
  struct case_t {
    uint32_t type;
    float scale;
  } const cases[] = {
      {unit::type_word::kValet | unit::type_word::kKeepsRace, 1.5f},
      {unit::type_word::kPlayer | unit::type_word::kKeepsRace, 1.5f},
      {unit::type_word::kMutant, 2.5f},
      {unit::type_word::kOrdinary | unit::type_word::kKeepsRace, 1.5f},  // byte 0 set: the party's value
      {unit::type_word::kBoss, 1.0f},
      {unit::type_word::kValet, 1.0f},
  };
  // Rebuilds the configuration and returns one scale per case, in the order of the cases. The
  // configuration has a reset of its own beside that of the tables; both run here so that the
  // second call does not see the values of the first.
  auto scales = [&](const std::map<size_t, game_test::config_value_t>& values, size_t ids) {
    file("btConfig", game_test::config_document(values, ids));
    mount();
    data::reset_all_tables();
    battle::reset_config();
    std::vector<float> out;
    for (const case_t& c : cases)
      out.push_back(battle::figure_record_of_unit(*make(race_of_kind(1), c.type))->scale);
    return out;
  };
  // With 210 ids the document covers entries 93 and 94. The second call asks for 93 ids, which end
  // at 92, so neither entry exists.
  const std::vector<float> configured = scales({{93, 1.5}, {94, 2.5}}, 210);
  for (size_t n = 0; n < std::size(cases); ++n) EXPECT_FLOAT_EQ(configured[n], cases[n].scale) << n;
  for (float scale : scales({}, 93)) EXPECT_FLOAT_EQ(scale, 1.0f);  // ids 93 and 94 absent: 1.0
}

// Item kind 7 gives figure kind 2, a trap of item kind 3 gives 1, and item kind 0 gives 0. The
// object's z is expected in position.y, as for units.
TEST_F(FiguresTest, FloorObjectKinds) {
  EXPECT_EQ(battle::figure_kind_of_lower(*plain(kItemRace)), 2);
  EXPECT_EQ(battle::figure_kind_of_lower(*plain(kHidden)), 1);
  EXPECT_EQ(battle::figure_kind_of_lower(*plain(kAuraFloor)), 0);
  const auto record = battle::figure_record_of_lower(*plain(kShown, 3, 6));
  EXPECT_EQ(record->kind, 1);
  EXPECT_EQ(record->model, 77);
  EXPECT_EQ(record->position.x, 3);
  EXPECT_EQ(record->position.y, 6);
  EXPECT_TRUE(record->flag);
}

TEST_F(FiguresTest, UnitFollowUpsInOrder) {
  auto enemy = make(race_of_kind(1), unit::type_word::kOrdinary);
  // The shared passive is what brings set_conditions into the list; the next test leaves it out
  // and expects the command to be gone.
  share(*enemy, kSkillList);
  const auto figure = battle::make_figure_of_unit(*enemy, battle::figure_mode::kInitial);
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(commands(), (std::vector<std::string>{"make_actor", "set_conditions", "actor_status"}));
  // The kind-95 entry's aura request, with the unit's passive scale as its strength.
  EXPECT_NE(screen_->find("set_conditions")->arguments.find("[{" + std::to_string(0x10000040) + " 1}]"),
            std::string::npos)
      << screen_->find("set_conditions")->arguments;
}

TEST_F(FiguresTest, NoConditionIconsWithoutConditions) {
  auto enemy = make(race_of_kind(1), unit::type_word::kOrdinary);
  battle::make_figure_of_unit(*enemy, battle::figure_mode::kRestored);
  EXPECT_EQ(commands(), (std::vector<std::string>{"make_actor", "actor_status"}));
}

// Three things must hold together for the aura: the unit has the kind-79 passive, the mode is 1,
// and the unit stands on an object of race kAuraFloor. The blocks below vary the mode, the
// strength and the place in turn.
TEST_F(FiguresTest, AuraOnlyWhenRestoringOnTheAuraFloor) {
  // The aura passive, and two kind-119 values whose sum is the aura's strength.
  file("btPassive", fld0({passive_row(0x24000300, 79), passive_row(0x24000301, 119, 0, 1.5f),
                          passive_row(0x24000302, 119, 0, 0.5f)}));
  mount();
  data::reset_all_tables();
  auto enemy = make(race_of_kind(1), unit::type_word::kOrdinary);
  for (int32_t id : {0x24000300, 0x24000301, 0x24000302}) share(*enemy, id);
  // The object lies at (0, 0), where the fixture's units stand until they are moved. The last
  // block moves the unit to (5, 5) to take it off.
  mode_->lowers.add(plain(kAuraFloor, 0, 0));
  for (int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    screen_->records.clear();
    battle::make_figure_of_unit(*enemy, mode);
    EXPECT_EQ(count("change_aura"), mode == 1 ? 1u : 0u);
    if (mode == 1) {
      // The second number in the braces is the strength, here 1.5 + 0.5 = 2. Without the kind-119
      // values it is 1, giving {2 1}.
      EXPECT_EQ(screen_->find("change_aura")->arguments, std::to_string(enemy->id()) + ", {2 2}, true");
    }
  }
  // Without a kind-119 value the aura has strength 1.
  auto plain_enemy = make(race_of_kind(1), unit::type_word::kOrdinary);
  share(*plain_enemy, 0x24000300);
  screen_->records.clear();
  battle::make_figure_of_unit(*plain_enemy, 1);
  ASSERT_EQ(count("change_aura"), 1u);
  EXPECT_EQ(screen_->find("change_aura")->arguments, std::to_string(plain_enemy->id()) + ", {2 1}, true");
  // Restored, but off the aura floor.
  enemy->move_to(5, 5);
  screen_->records.clear();
  battle::make_figure_of_unit(*enemy, 1);
  EXPECT_EQ(count("change_aura"), 0u);
}

// Ignition needs both a trap that shows and a difficulty that does not reveal everything. The
// second case fails the first condition and the third case the second. The footer text is pushed
// once in all three.
TEST_F(FiguresTest, TrapIgnitionUnlessRevealAll) {
  struct case_t {
    int32_t race;
    int32_t difficulty;
    size_t ignitions;
  } const cases[] = {{kShown, 1, 1}, {kHidden, 1, 0}, {kShown, 2, 0}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.difficulty);
    // Set before the trap is made, so the trap and its figure are both built under the same
    // difficulty.
    mode_->difficulty = data::find_difficulty_record(c.difficulty);
    ASSERT_TRUE(mode_->difficulty);
    screen_->records.clear();
    auto made = trap(c.race);
    battle::make_figure_of_lower(*made, battle::figure_mode::kInitial);
    EXPECT_EQ(count("ignite_actor"), c.ignitions);
    EXPECT_EQ(count("footer_text"), 1u);
  }
}

TEST_F(FiguresTest, AFigureTheScreenCannotMakeBecomesAWait) {
  // The override returns an empty command and does not call the base, so the refused make_actor
  // leaves no record. The list then holds one wait_time for each of the two figures and no
  // follow-ups.
  struct refusing_t : battle_screen_double_t {
    command_t make_actor(std::shared_ptr<const unit_actor_init_t>) override { return {}; }
  };
  screen_ = new refusing_t();
  mode_->screen.reset(screen_);
  auto enemy = make(race_of_kind(1), unit::type_word::kOrdinary);
  EXPECT_NE(battle::make_figure_of_unit(*enemy, 0), nullptr);
  EXPECT_NE(battle::make_figure_of_lower(*plain(kHidden), 2), nullptr);
  EXPECT_EQ(commands(), (std::vector<std::string>{"wait_time", "wait_time"}));
}

// The mode has no player unit here, so no sight pass may run even though an object added in play
// would otherwise start one.
TEST_F(FiguresTest, SightRefreshNeedsAPlayer) {
  int passes = 0;
  battle::rules_table().sight_by_distance = [&](unit::player_unit_t&, int32_t, battle::sight_result_t&) {
    ++passes;
  };
  battle::make_figure_of_lower(*plain(kHidden), battle::figure_mode::kInPlay);
  EXPECT_EQ(passes, 0);
}

TEST_F(FiguresTest, SightRefreshOnlyForObjectsAddedInPlay) {
  const unit::unit_init_t init = unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(),
                                                              data::find_unit_record(race_of_kind(1)), 1, 1,
                                                              0, unit::type_word::kPlayer, {1u, 2u, 3u, 4u});
  auto player = std::make_shared<unit::player_unit_t>(init);
  // The player has to be registered among the mode's units for the refresh to find it; the
  // callbacks below check that it is the seer they receive.
  mode_->units[player->id()] = player;
  auto alive = std::make_shared<int>(0);
  int passes = 0;
  // The passes' working set is emptied before and after each: a trace of the calls.
  std::string trace;
  battle::rules_table().clear_seen = [&](unit::player_unit_t& seer) {
    EXPECT_EQ(&seer, player.get());
    trace += 'c';
  };
  // Each pass reports one actor with a live handle, one with a null handle and one mark. The null
  // one must be skipped, so a single pass yields exactly one hide_actor and one marker.
  battle::rules_table().sight_by_distance = [&](unit::player_unit_t& seer, int32_t,
                                                battle::sight_result_t& out) {
    EXPECT_EQ(&seer, player.get());
    ++passes;
    trace += 'p';
    out.visibility.push_back({7u, alive});
    out.visibility.push_back({8u, nullptr});
    out.mark.push_back(9u);
  };
  // Mode 2 is the one that refreshes sight, both for floor objects and for ordinary units. A valet
  // added in the same mode does not.
  struct case_t {
    bool lower;
    uint32_t type;
    int32_t mode;
    int passes;
  } const cases[] = {
      {true, 0, 0, 0},
      {true, 0, 1, 0},
      {true, 0, 2, 1},
      {false, unit::type_word::kOrdinary, 0, 0},
      {false, unit::type_word::kOrdinary, 2, 1},
      {false, unit::type_word::kValet, 2, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lower << " type " << c.type << " mode " << c.mode);
    passes = 0;
    trace.clear();
    screen_->records.clear();
    if (c.lower) {
      battle::make_figure_of_lower(*plain(kHidden), c.mode);
    } else {
      battle::make_figure_of_unit(*make(race_of_kind(1), c.type), c.mode);
    }
    EXPECT_EQ(passes, c.passes);
    // One refresh reads "cpc": clear, pass, clear. Where no pass is expected the trace is empty,
    // so the set is not even cleared.
    EXPECT_EQ(trace, c.passes ? "cpc" : "");
    EXPECT_EQ(count("hide_actor"), static_cast<size_t>(c.passes));  // the live handle only
    EXPECT_EQ(count("marker"), static_cast<size_t>(c.passes));
    EXPECT_EQ(count("discard"), 0u);
  }
}

// Valets: the panel and its HP gauge before play only.
class FigureValetTest : public valet_test::ValetTest {};

TEST_F(FigureValetTest, PanelAndHpInModesZeroAndOneOnly) {
  constexpr int32_t kWolf = 0x01000040;
  mount_tables({valet_test::valet_row(kWolf, 50, 99)}, {});
  auto* screen = new battle_screen_double_t();
  mode->screen.reset(screen);
  const auto valet = make_valet(kWolf);
  // The loop variable is not called mode because the fixture's battle has that name. The status
  // request and the kind-12 figure are expected in all three modes, while the panel and the HP
  // gauge come as a pair and drop out in mode 2.
  for (int32_t mode_number : {0, 1, 2}) {
    SCOPED_TRACE(mode_number);
    screen->records.clear();
    battle::make_figure_of_unit(*valet, mode_number);
    const bool panels = mode_number != 2;
    EXPECT_EQ(screen->find("set_valet_panel") != nullptr, panels);
    EXPECT_EQ(screen->find("change_valet_hp") != nullptr, panels);
    ASSERT_NE(screen->find("actor_status"), nullptr);
    EXPECT_EQ(screen->find("make_actor")->arguments.find("kind 12") != std::string::npos, true);
  }
}

}  // namespace figures_test
