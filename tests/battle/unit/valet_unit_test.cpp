// The valet unit over the game state: HP on entering, storing and leaving,
// the keep-race bit of change_race, level caps and the state a battle leaves
// behind in the game data.
#include <gtest/gtest.h>

#include <limits>

#include "battle/unit/valet_generation.h"
#include "data/level.h"
#include "valet_fixture.h"

namespace valet_unit_test {
namespace {

using namespace valet_test;

// Checks that what a valet goes through in battle ends up in the game data, where the next battle
// finds it. Making a valet marks it active and takes its HP from the status entry; HP, experience
// and own passives are written through while it lives; retiring or destroying it settles what
// stays. Many tests therefore let a valet end and then read the data functions, or make a second
// valet of the same race. This state belongs to the valet's id, so it carries over between loop
// cases unless reset.
constexpr int32_t kWolf = 0x101;  // caps (50, 99); learns the cap skill from level 5
constexpr int32_t kOwl = 0x102;   // caps (50, 99); never learns it
constexpr int32_t kCrow = 0x103;  // caps (60, 40): the lower cap is not below the higher
constexpr int32_t kCapSkill = 0x1008E004;
constexpr int32_t kLasting = 0x24000001;  // an own passive with a row

class ValetUnitTest : public ValetTest {
 protected:
  void SetUp() override {
    ValetTest::SetUp();
    // kOwl has no master row and so learns no skills, which keeps it at its lower cap.
    mount_tables({valet_row(kWolf, 50, 99), valet_row(kOwl, 50, 99), valet_row(kCrow, 60, 40)},
                 {master_row(kWolf, {{0x10000001, 1, 99}, {kCapSkill, 5, 99}}),
                  master_row(kCrow, {{kCapSkill, 1, 99}})},
                 {passive_row(kLasting, 5)});
    // Level and experience are kept in these records, so they have to exist before a test makes a
    // valet.
    for (int32_t id : {kWolf, kOwl, kCrow}) ASSERT_TRUE(data::add_valet(id).valet);
  }
};

TEST_F(ValetUnitTest, AValetEntersWithAtLeastOneHp) {
  // The largest double stands for full HP, whatever the valet's maximum is.
  constexpr double kFull = std::numeric_limits<double>::max();
  const struct {
    bool stored;
    double hp;
    double entered;
  } cases[] = {
      {false, 0, kFull},  // no entry yet: full
      {true, 0.5, 1.0},  {true, 0.0, 1.0}, {true, -3.0, 1.0}, {true, 25.0, 25.0}, {true, kFull, kFull},
  };
  for (const auto& c : cases) {
    // The last case's valet left its HP and its active mark in the game data. Both are reset, so
    // what is read below comes from this case.
    data::set_status(nullptr);
    data::set_valet_active(kWolf, false);
    if (c.stored) data::set_valet_hp(kWolf, c.hp);
    // Read after the HP is stored, so the difference of 1 counts the making of the valet alone.
    const uint32_t generation = unit::valet_generation;
    const valet_ptr valet = make_valet(kWolf);
    EXPECT_EQ(valet->hp(), c.entered) << "stored " << c.stored << " " << c.hp;
    // is_valet_alive returns the stored HP, not a yes or no. A stored 0.5 reads 1.0 here, so the
    // raised value is written back.
    EXPECT_EQ(data::is_valet_alive(kWolf), c.entered) << "the status entry holds it";
    EXPECT_TRUE(data::is_valet_active(kWolf));
    EXPECT_EQ(unit::valet_generation, generation + 1) << "made";
    if (c.entered == kFull) {
      EXPECT_EQ(valet->shown_hp(), valet->max_hp()) << "full shows as the maximum";
    }
    EXPECT_DOUBLE_EQ(valet->max_hp(), 40.0);
  }
}

TEST_F(ValetUnitTest, StoredHpCrossingOneAdvancesTheGeneration) {
  const valet_ptr valet = make_valet(kWolf);
  // One valet runs through these cases in order, each starting from the HP the last one left, so
  // moving a case can change its crossed value. The line is at 1 and counts both ways: 0.5 to 30
  // crosses it, and so does 1 to -2, while 30 to the floor's 1 stays on the living side.
  const struct {
    double set;
    bool hp_floor;  // the difficulty's flag 0x04
    double stored;
    bool crossed;
  } cases[] = {
      {0.0, false, 2.2250738585072014e-308, true},  // exactly 0: the smallest normal double
      {0.5, false, 0.5, false},                     // still dead
      {30.0, false, 30.0, true},
      {0.0, true, 1.0, false},  // the floor keeps it alive
      {-7.0, true, 1.0, false},
      {0.5, true, 1.0, false},
      {-2.0, false, 0.0, true},  // read back as 0
  };
  data_test::record_t with_floor = battle_test::difficulty_row(1, 0x04);
  data_test::record_t without = battle_test::difficulty_row(1, 0x00);
  for (const auto& c : cases) {
    mode->difficulty = data::difficulty_record_t(
        reinterpret_cast<const uint8_t*>((c.hp_floor ? with_floor : without).bytes().data()));
    const uint32_t generation = unit::valet_generation;
    EXPECT_EQ(valet->set_hp(c.set, false), 0);
    EXPECT_EQ(valet->hp(), c.stored) << c.set << " floor " << c.hp_floor;
    EXPECT_EQ(unit::valet_generation - generation, c.crossed ? 1u : 0u) << c.set << " floor " << c.hp_floor;
  }
  // The stored value is tiny but not 0, so death is told by HP below 1, and shown_hp turns it into
  // a plain 0.
  valet->set_hp(0.0, false, 99.0);
  EXPECT_EQ(data::is_valet_alive(kWolf), 2.2250738585072014e-308);
  EXPECT_LT(valet->hp(), 1.0);
  EXPECT_EQ(valet->shown_hp(), 0.0) << "dead";
  EXPECT_TRUE(valet->in_pinch());
}

TEST_F(ValetUnitTest, LeavingDeadDropsTheValetFromTheActiveSetAndHealsItForLater) {
  {
    const valet_ptr dying = make_valet(kWolf);
    const valet_ptr alive = make_valet(kOwl);
    dying->set_hp(0.0, false);
    alive->set_hp(12.0, false);
    ASSERT_TRUE(data::is_valet_active(kWolf));
    // Read after the set_hp calls, as the killing one advances it. Retiring then stores full HP
    // over a dead value without a further advance.
    const uint32_t generation = unit::valet_generation;
    dying->retire();
    EXPECT_TRUE(dying->dead);
    // The unit and the store differ from here on: the unit reports 0 because it has left, while
    // the store is already full for the next battle.
    EXPECT_EQ(dying->hp(), 0.0) << "dead once it has left, whatever is stored";
    EXPECT_FALSE(data::is_valet_active(kWolf));
    EXPECT_EQ(data::is_valet_alive(kWolf), std::numeric_limits<double>::max());
    EXPECT_EQ(unit::valet_generation, generation);
    // Leaving again on destruction changes nothing more.
  }
  EXPECT_FALSE(data::is_valet_active(kWolf));
  EXPECT_EQ(data::is_valet_alive(kWolf), std::numeric_limits<double>::max());
  EXPECT_TRUE(data::is_valet_active(kOwl)) << "a living valet stays active";
  EXPECT_EQ(data::is_valet_alive(kOwl), 12.0);
  // The next battle finds it full.
  EXPECT_EQ(make_valet(kWolf)->hp(), std::numeric_limits<double>::max());
}

TEST_F(ValetUnitTest, LeavingSettlesTheFollowUpRecord) {
  // A reference into the game state, so it shows what a leaving valet writes there.
  data::unit_ref_t& ref = data::dung2_unit_ref();
  // An id moves to previous and leaves 0 behind, except that 0 and 0xFFFFFF count as no id and
  // give -1. In the first case the 7 in bits 10-19 stays, bits 20-29 go from all ones to 7 - 1 =
  // 6, and the 5 at the bottom is cleared.
  const struct {
    int32_t id;
    uint32_t packed;
    int32_t previous_after;
    uint32_t packed_after;
  } cases[] = {
      // bits 0-9 cleared, bits 20-29 = bits 10-19 less one
      {0x102, 0x3FF00000u | 7u << 10 | 5u, 0x102, 6u << 20 | 7u << 10},
      {0, 0u, -1, 0x3FFu << 20},  // progress 0: the field wraps to 1023; no id to keep
      {0xFFFFFF, 3u << 10, -1, 2u << 20 | 3u << 10},
  };
  for (const auto& c : cases) {
    ref = {c.id, static_cast<int32_t>(c.packed), -1};
    // Nothing else owns this valet, so it enters and leaves within the one statement.
    make_valet(kWolf).reset();
    EXPECT_EQ(ref.id, 0);
    EXPECT_EQ(ref.previous, c.previous_after) << std::hex << c.id;
    EXPECT_EQ(static_cast<uint32_t>(ref.packed), c.packed_after) << std::hex << c.packed;
  }
}

TEST_F(ValetUnitTest, ChangeRaceRefreshesOnlyOnAChange) {
  const valet_ptr valet = make_valet(kWolf);
  const data::unit_record_t wolf = data::find_unit_record(kWolf);
  const data::unit_record_t owl = data::find_unit_record(kOwl);
  // Either a different race or a flipped keep bit is a change. Wolf to wolf with the bit going
  // from false to true counts, and so does wolf to owl with the bit set before and after.
  const struct {
    bool keep_before;
    data::unit_record_t race;
    bool keep;
    bool changed;
  } cases[] = {
      {false, wolf, false, false}, {true, wolf, true, false}, {false, wolf, true, true},
      {true, wolf, false, true},   {false, owl, false, true}, {true, owl, true, true},
  };
  for (const auto& c : cases) {
    // Race and type are written directly, without a refresh, so the list cached next can only be
    // dropped by change_race.
    valet->race = wolf;
    valet->type = unit::type_word::kValet | (c.keep_before ? unit::type_word::kKeepsRace : 0);
    valet->skill_list();  // a cache that a refresh drops
    ASSERT_TRUE(valet->skill_lists[0].list);
    EXPECT_EQ(valet->change_race(c.race, c.keep), c.changed) << c.keep_before << c.keep << c.race.id();
    EXPECT_EQ(valet->skill_lists[0].list == nullptr, c.changed) << "refreshed";
    EXPECT_EQ((valet->type & unit::type_word::kKeepsRace) != 0, c.keep);
    EXPECT_EQ(valet->race, c.race);
  }
  EXPECT_EQ(valet->valet_id, kWolf) << "the valet's id stays its initial race's";
}

TEST_F(ValetUnitTest, TheKeepRacePassiveHoldsTheInitialRaceUntilTheValetLeaves) {
  // The conditions have to be in the status entry before the valet is made, because the keep-race
  // bit is set from them on entering.
  data::add_condition(data::status().entry(kWolf).passives, unit::valet_unit_t::kKeepRacePassive, 0, 3.0);
  data::add_condition(data::status().entry(kWolf).passives, kLasting, 0, 3.0);
  valet_ptr valet = make_valet(kWolf);
  EXPECT_TRUE(valet->type & unit::type_word::kKeepsRace);
  valet.reset();
  const data::condition_set_t& left = data::status().find_entry(kWolf)->passives;
  ASSERT_EQ(left.size(), 1u) << "only the keep-race entry goes";
  EXPECT_EQ(left.begin()->second.condition_id, kLasting);
  EXPECT_FALSE(make_valet(kWolf)->type & unit::type_word::kKeepsRace);
  // Retiring also empties the own set.
  make_valet(kWolf)->retire();
  EXPECT_TRUE(data::status().find_entry(kWolf)->passives.empty());
}

TEST_F(ValetUnitTest, TheLevelCapRisesWithTheCapSkill) {
  // The higher cap applies only with the cap skill and only when it is above the lower one. kCrow
  // knows the skill from level 1, but 40 is not above 60, so its cap stays 60.
  const struct {
    int32_t race;
    int32_t level;
    int32_t cap;
  } cases[] = {
      {kWolf, 4, 50},  // the cap skill is learned from level 5
      {kWolf, 5, 99},
      {kOwl, 20, 50},
      {kCrow, 10, 60},  // caps (60, 40): the lower one
  };
  for (const auto& c : cases) {
    data::set_valet_level(c.race, c.level);
    const valet_ptr valet = make_valet(c.race);
    EXPECT_EQ(valet->level(), c.level);
    EXPECT_EQ(valet->level_cap(), c.cap) << std::hex << c.race << std::dec << " level " << c.level;
  }
  // Without a race record: configuration 6, else 7, else 99.
  unit::unit_init_t init = unit::unit_init_t::from_args(mode.get(), mode->object_counter.get(), {}, 0, 0, 0,
                                                        unit::type_word::kValet, {1u, 2u, 3u, 4u});
  const auto nameless = std::make_shared<unit::valet_unit_t>(init);
  // With no race there is no valet record behind the unit: the level reads 1, experience has
  // nowhere to go, and HP is 0.
  EXPECT_EQ(nameless->level_cap(), 99);
  EXPECT_EQ(nameless->level(), 1);
  EXPECT_EQ(nameless->peak_level(), 1);
  EXPECT_EQ(nameless->add_exp(100).code, 0);
  EXPECT_EQ(nameless->fix_exp(1), 0);
  EXPECT_EQ(nameless->hp(), 0.0);
}

TEST_F(ValetUnitTest, LevelChangesGoThroughTheValetRecordWithItsCap) {
  const valet_ptr valet = make_valet(kOwl);
  valet->skill_list();
  EXPECT_EQ(valet->add_exp(0).code, 0);
  // A level n starts at 10 n (n - 1) experience, so level 5 starts at 10 * 5 * 4 = 200 and exactly
  // 200 is enough. In this test code 2 goes with a rise, -1 with a drop and 0 with no change.
  EXPECT_EQ(valet->add_exp(200).code, 2) << "experience 200 reaches level 5 (200)";
  EXPECT_EQ(valet->level(), 5);
  EXPECT_EQ(valet->peak_level(), 5);
  EXPECT_EQ(valet->display_level(), 5);
  EXPECT_FALSE(valet->skill_lists[0].list) << "a new best level refreshes";
  // Lowering the level takes the experience down with it, to 10 * 3 * 2 = 60, but the peak level
  // stays at 5.
  EXPECT_EQ(valet->set_level(3).code, -1);
  EXPECT_EQ(valet->level(), 3);
  EXPECT_EQ(valet->peak_level(), 5);
  EXPECT_EQ(data::find_valet(kOwl)->experience, 60) << "lowered to the base of level 3";
  EXPECT_EQ(valet->set_level(70).code, 2);
  EXPECT_EQ(valet->level(), 50) << "at the cap";
  // Makes the record disagree with itself: level 50 with 5 experience. fix_exp keeps the level and
  // lifts the experience to 10 * 50 * 49 = 24500.
  data::find_valet_for_write(kOwl)->experience = 5;
  EXPECT_EQ(valet->fix_exp(0), 50);
  EXPECT_EQ(data::find_valet(kOwl)->experience, data::level_exp(50));
}

TEST_F(ValetUnitTest, ABattlesChangesStayInTheGameStateWhenItIsReleased) {
  {
    const valet_ptr valet = make_valet(kWolf, 3);
    // The battle's unit map becomes the last owner once the block ends, so the valet is destroyed
    // as part of mode.reset().
    mode->units[valet->id()] = valet;
    mode->add_valet(valet);
    valet->set_hp(17.5, false);
    // Level 2 starts at 20 and level 3 at 60, so 30 experience gives the level 2 read below.
    valet->add_exp(30);
    data::add_condition(valet->own_passives_mut(), kLasting, 0, 2.0);
  }
  mode.reset();  // the battle and its units go
  EXPECT_EQ(data::is_valet_alive(kWolf), 17.5);
  EXPECT_EQ(data::find_valet(kWolf)->experience, 30);
  EXPECT_EQ(data::find_valet(kWolf)->level, 2);
  EXPECT_TRUE(data::is_valet_active(kWolf));
  ASSERT_NE(data::status().find_entry(kWolf), nullptr);
  // The valet was destroyed without being retired, so its own passive is still there.
  EXPECT_EQ(data::status().find_entry(kWolf)->passives.size(), 1u);
}

TEST_F(ValetUnitTest, SpeedComesFromTheConfigurationUnlessUnlimited) {
  const valet_ptr valet = make_valet(kOwl);
  EXPECT_EQ(valet->speed(), (unit::speed_t{2, false}));
  // The stats passed in do not come back: the result is a default stats_t.
  EXPECT_EQ(valet->bonus({1, 2, 3, 4}), (unit::stats_t{}));
  unit::stats_t stats{1, 2, 3, 4};
  // The second argument is not added either, so stats keeps its starting values.
  valet->add_bonus(stats, {5, 5, 5, 5});
  EXPECT_EQ(stats, (unit::stats_t{1, 2, 3, 4}));
}

}  // namespace
}  // namespace valet_unit_test
