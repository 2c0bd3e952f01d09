// Replacing a unit after a hit (transformation, call, split) and the sweep
// of the hostile units once no boss lives.
#include "battle/logic/replace/replacement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/dead_to_hide_like.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/unit/lower.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit.h"
#include "data/tables.h"
#include "support/battle_fixture.h"
#include "support/battle_screen_double.h"
#include "support/battle_texts.h"

namespace replacement_test {
namespace {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;

constexpr int32_t kSkill = 0x11000001;
constexpr int32_t kSplitter = 0x24000120;   // its second parameter names the split sound
constexpr int32_t kSweptTrap = 0x01000740;  // a floor object of kind 4
constexpr int32_t kKeptTrap = 0x01000741;   // a floor object of kind 3

// Each test runs in the same order: world() builds the floor, the player and a fresh action,
// old_unit() registers the unit to be replaced as a subject of that action, the test fills in
// part_, and one logic call does the replacing. Results are then read back through made(),
// suborders() and lines(). old_unit() needs the action that world() creates, so it can't come
// first.
class ReplacementTest : public BattleTest {
 protected:
  // A 9 x 9 room (or the given rows), the player at (4, 8) and the old unit.
  void SetUp() override { BattleTest::SetUp(); }
  // May be called several times in one test. Each call replaces the screen, the player and the
  // action, so pointers taken from the action before, subject_ included, must be renewed by
  // another old_unit().
  void world(std::vector<std::string_view> rows = {}) {
    // The 42 in the splitter row is what the split tests later hear as sound sc042.
    set_tables({passive_row(kSplitter, 50, 0, 0.0f, 0.0f, 42)}, {}, {skill_row_t(kSkill)},
               {race_row(kSweptTrap, 1, 4), race_row(kKeptTrap, 1, 3)});
    test_support::set_battle_texts(
        {{2, {{142, {"<unit> split"}}, {205, {"<unit> called"}}, {214, {"<unit> came"}}}}});
    if (rows.empty()) {
      // rows holds string views, not text, so the room must outlive this block: build_floor()
      // reads it after the block has ended. The static keeps the strings alive, and the wall ring
      // around cells 1 to 9 makes it 11 x 11.
      static const std::vector<std::string> room = [] {
        std::vector<std::string> r(11, std::string(11, '#'));
        for (size_t y = 1; y <= 9; ++y)
          for (size_t x = 1; x <= 9; ++x) r[y][x] = '1';
        return r;
      }();
      rows.assign(room.begin(), room.end());
    }
    ASSERT_TRUE(build_floor(rows));
    // The mode owns the double from the next line on; screen_ is only a view of it and goes stale
    // when the mode's screen is reset again.
    screen_ = new test_support::battle_screen_double_t();
    mode_->screen.reset(screen_);
    player_ = put_unit(unit_recipe_t{}.at({4, 8}).facing(0).sides(1, 0));
    // A new action starts with no orders and no subjects, so a looping test counts only what its
    // current pass has added.
    act_ = std::make_unique<act::action_t>(act::user_t(*player_, false, false), nullptr, true,
                                           data::find_skill_record(kSkill), data::skill_record_t());
  }
  // Leaves old_, part_ and subject_ all describing the same unit. The tests read subject_ after
  // the logic has appended more subjects, so they depend on act_->subjects not moving its
  // elements.
  std::shared_ptr<test_unit_t> old_unit(point_t at, int32_t size, double hp, uint8_t foe = 1) {
    old_ = put_unit(unit_recipe_t{}.at(at).size(size).hp(hp).sides(0, foe).facing(4));
    part_ = std::make_unique<logic::participant_t>(old_);
    subject_ = &logic::subject_of(*act_, *old_);
    // A recognisable value, so the transformation test can see the hit carried over to the new
    // unit's subject.
    subject_->hit = 2;
    return old_;
  }
  // The caller hands the list over to the participant. A size given twice repeats the same record,
  // so {1, 1} asks for two units of one race.
  static std::unique_ptr<logic::participant_t::unit_rows_t> rows_of(std::initializer_list<int32_t> sizes) {
    auto rows = std::make_unique<logic::participant_t::unit_rows_t>();
    for (int32_t size : sizes) rows->push_back(data::find_unit_record(race_of_size(size)));
    return rows;
  }
  // Takes the first row of the splitter. With no such row the loop body never runs and a default
  // record comes back, which is why the quarter-HP test asserts split_passive before it splits.
  static data::passive_record_t splitter() {
    for (const data::passive_record_t row : data::passive_rows(kSplitter)) return row;
    return data::passive_record_t();
  }
  // Picks the suborders of one type by dynamic_cast and keeps their order. The pointers belong to
  // act_->orders and last no longer than the action does.
  template <class K>
  std::vector<const K*> suborders() const {
    std::vector<const K*> out;
    for (const auto& s : act_->orders)
      if (const auto* k = dynamic_cast<const K*>(s.get())) out.push_back(k);
    return out;
  }
  // Only show_log_t<0> is collected; a log of another template argument is another type and is
  // left out.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto* line : suborders<act::show_log_t<0>>()) out.emplace_back(line->text.c_str());
    return out;
  }
  // A floor object of the race at the cell; its id.
  unit::unit_id_t lay(int32_t race, point_t at) {
    unit::lower_init_t init;
    init.owner = mode_.get();
    init.id = unit::next_object_id(*mode_->object_counter);
    init.race = data::find_unit_record(race);
    init.x = at.x;
    init.z = at.y;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this helper has to
    // return the id.
    EXPECT_TRUE(mode_->add_lower(std::make_shared<unit::ltrap_t>(init)));
    return init.id;
  }
  // The units the replacement made, from the subjects after the old one's.
  std::vector<std::shared_ptr<unit::unit_t>> made() const {
    // The order is that of the subjects, so the first element is the first unit made. A subject
    // whose unit is no longer in the mode is left out, which makes the size checks cover placement
    // as well.
    std::vector<std::shared_ptr<unit::unit_t>> out;
    for (const act::subject_t& s : act_->subjects)
      if (s.unit_id != old_->id())
        if (auto found = mode_->units.find(s.unit_id); found != mode_->units.end())
          out.push_back(found->second);
    return out;
  }

  test_support::battle_screen_double_t* screen_ = nullptr;
  std::shared_ptr<test_unit_t> player_;
  std::shared_ptr<test_unit_t> old_;
  std::unique_ptr<act::action_t> act_;
  std::unique_ptr<logic::participant_t> part_;
  // Points into act_->subjects and is not owned.
  act::subject_t* subject_ = nullptr;
};

TEST_F(ReplacementTest, TransformWithoutAFreeCellLeavesTheUnit) {
  // The walkable rows are y = 1 alone and y = 3 to 4, so no three rows in succession are free and
  // a 3 x 3 body has no place, neither where the old unit stands nor below.
  world({"#######", "#11111#", "#######", "#11111#", "#11111#", "#######"});
  old_unit({2, 1}, 1, 7.0);
  part_->transform_to = data::find_unit_record(race_of_size(3));  // fits nowhere in the corridor
  logic::apply_transform(*act_, *subject_, *part_);
  // A failed transformation has to leave nothing behind: no defeat mark, no order and no second
  // subject.
  EXPECT_EQ(subject_->defeat, 0);
  EXPECT_TRUE(act_->orders.empty());
  EXPECT_EQ(act_->subjects.size(), 1u);
  // Areas are half-open, so a one-cell unit at (2, 1) covers x from 2 up to 3 and y from 1 up to
  // 2.
  EXPECT_EQ(old_->area(), (area_t{2, 1, 3, 2})) << "the area put back";
  EXPECT_EQ(old_->hp_value, 7.0);
}

TEST_F(ReplacementTest, TransformGivesTheEffectiveHpAndRemovesTheOld) {
  world();
  old_unit({4, 4}, 1, 7.0);
  part_->transform_to = data::find_unit_record(race_of_size(2));
  logic::apply_transform(*act_, *subject_, *part_);
  // On success the old subject is marked with kUnsetDefeat, where the failed case above keeps 0.
  EXPECT_EQ(subject_->defeat, act::kUnsetDefeat);
  const auto units = made();
  ASSERT_EQ(units.size(), 1u);
  // The 7 HP of the old unit pass over unchanged, whatever the maximum of the new race is.
  EXPECT_EQ(units[0]->hp(), 7.0);
  EXPECT_EQ(act_->subjects.back().hit, 2);
  EXPECT_EQ(old_->area(), (area_t{4, 4, 5, 5}));
  const auto erased = suborders<act::erase_actors_t>();
  ASSERT_EQ(erased.size(), 1u);
  EXPECT_EQ(erased[0]->units, std::vector<act::unit_id>{old_->id()});
  // The old unit has size 1 and the new one size 2, so a 2 here would mean the smoke was taken
  // from the wrong record.
  EXPECT_EQ(erased[0]->smoke, 1) << "the old record's size";
  EXPECT_EQ(suborders<act::show_hp_t>().size(), 1u);
  ASSERT_FALSE(mode_->placed_units.empty());
  // The list holds weak references, so the entry is locked before it is compared with the unit
  // made.
  EXPECT_EQ(mode_->placed_units.back().lock(), units[0]);
}

TEST_F(ReplacementTest, CallGivesEachNewUnitHalfTheHpRoundedUp) {
  // Half is taken of the old HP and not shared out among the new units: 7 gives 3.5, rounded up to
  // 4 for both. 0 would give 0 and is raised to 1, so that no unit arrives dead, and 2 gives
  // exactly 1.
  const struct { double hp, each; } cases[] = {{7.0, 4.0}, {0.0, 1.0}, {2.0, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hp);
    world();
    old_unit({4, 4}, 1, c.hp);
    part_->call_list = rows_of({1, 1});
    logic::apply_call(*act_, *subject_, *part_);
    const auto units = made();
    ASSERT_EQ(units.size(), 2u);
    for (const auto& u : units) EXPECT_EQ(u->hp(), c.each);
    EXPECT_EQ(subject_->defeat, act::kUnsetDefeat);
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines().back().find("called") != std::string::npos, true) << lines().back();
    // The next pass puts its units on the same cells, so those of this pass are dropped first.
    mode_->units.clear();
  }
}

TEST_F(ReplacementTest, ShakeAndSoundFollowTheSize) {
  // The size is that of the called unit, while the old one stays at size 1. One cell brings
  // neither shake nor sound; from two cells on, one number serves as both strength and duration.
  const struct {
    int32_t size;
    double shake;  // 0: none
  } cases[] = {{1, 0.0}, {2, 0.5}, {3, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    world();
    old_unit({4, 4}, 1, 10.0);
    part_->call_list = rows_of({c.size});
    logic::apply_call(*act_, *subject_, *part_);
    const auto shakes = suborders<act::shake_so>();
    const auto sounds = suborders<act::sound_so>();
    if (c.shake == 0.0) {
      EXPECT_TRUE(shakes.empty());
      EXPECT_TRUE(sounds.empty());
    } else {
      ASSERT_EQ(shakes.size(), 1u);
      EXPECT_EQ(shakes[0]->strength, c.shake);
      EXPECT_EQ(shakes[0]->duration, c.shake);
      ASSERT_EQ(sounds.size(), 1u);
      // The sound is the same for sizes 2 and 3; only the shake grows.
      EXPECT_STREQ(sounds[0]->sound.c_str(), "sc165");
    }
    mode_->units.clear();
  }
}

TEST_F(ReplacementTest, SplitIntoATwoCellFirstPieceAtAQuarterHp) {
  world();
  old_unit({3, 3}, 3, 50.0);
  part_->split_list = rows_of({2, 1});
  part_->split_ratio = 0.25;
  part_->split_passive = splitter();
  ASSERT_TRUE(part_->split_passive);
  logic::apply_split(*act_, *subject_, *part_);
  const auto units = made();
  ASSERT_EQ(units.size(), 2u);
  // The ratio applies to the maximum of the piece itself, not to the 50 HP of the old unit, and
  // the result never falls below 1.
  for (const auto& u : units) EXPECT_EQ(u->hp(), std::max(0.25 * u->max_hp(), 1.0));
  EXPECT_EQ(units[0]->size, 2);
  // The first piece starts inside the old body.
  const area_t& first = units[0]->area();
  // The old body covers 3 up to 6 on both axes, so a two-cell piece can start only at 3 or 4 on
  // each.
  EXPECT_GE(first.x0, 3);
  EXPECT_LE(first.x1, 6);
  EXPECT_GE(first.y0, 3);
  EXPECT_LE(first.y1, 6);
  EXPECT_EQ(subject_->defeat, act::kUnsetDefeat);
  const auto shakes = suborders<act::shake_so>();
  ASSERT_EQ(shakes.size(), 1u);
  // The strength follows the old three-cell body. The two-cell first piece would have given 0.5 by
  // the scale of the call test.
  EXPECT_EQ(shakes[0]->strength, 1.0) << "a 3-cell unit";
  const auto sounds = suborders<act::sound_so>();
  ASSERT_EQ(sounds.size(), 1u);
  // The number 42 of the splitter row is padded to three digits.
  EXPECT_STREQ(sounds[0]->sound.c_str(), "sc042");
  EXPECT_EQ(sounds[0]->volume, 1.0f);
  EXPECT_EQ(old_->area(), (area_t{3, 3, 6, 6}));
}

TEST_F(ReplacementTest, OneCellSplitHasNoShakeAndAQuietSound) {
  world();
  old_unit({4, 4}, 1, 50.0);
  part_->split_list = rows_of({1, 1});
  part_->split_ratio = 1.0;
  part_->split_passive = splitter();
  logic::apply_split(*act_, *subject_, *part_);
  const auto units = made();
  ASSERT_EQ(units.size(), 2u);
  for (const auto& u : units) EXPECT_EQ(u->hp(), u->max_hp()) << "a ratio of 1 keeps the full HP";
  EXPECT_TRUE(suborders<act::shake_so>().empty());
  const auto sounds = suborders<act::sound_so>();
  ASSERT_EQ(sounds.size(), 1u);
  // The split of the three-cell unit plays at 1.0. A one-cell split still has its sound, unlike a
  // one-cell call.
  EXPECT_EQ(sounds[0]->volume, 0.75f);
}

TEST_F(ReplacementTest, SweepWaitsForTheLastBoss) {
  world();
  // The side value 0x03 is the foe's 0x01 with the bit 0x02 added, and that bit is what makes the
  // sweep wait for this unit.
  auto boss = put_unit(unit_recipe_t{}.at({2, 2}).sides(0, 0x03).hp(5.0));
  auto foe = put_unit(unit_recipe_t{}.at({6, 2}).sides(0, 0x01));
  const unit::unit_id_t kept = lay(kKeptTrap, {1, 1});
  const unit::unit_id_t swept = lay(kSweptTrap, {3, 1});
  const int32_t generation = mode_->lowers.generation();
  std::vector<unit::unit_id_t> settled;
  // Stands in for the settling of a defeat and records who was handed over. It erases the victim
  // from the mode during the sweep, so the sweep must not rely on an iterator to that unit
  // afterwards.
  const logic::settle_fn settle = [&](act::action_t&, int32_t& slot, int32_t* reason, unit::unit_t*,
                                      unit::unit_t& victim, bool flag) {
    EXPECT_EQ(slot, act::kUnsetDefeat);
    EXPECT_FALSE(flag);
    if (reason) *reason = 5;
    settled.push_back(victim.id());
    mode_->units.erase(victim.id());
    return true;
  };
  logic::sweep_after_boss(*act_, *player_, settle);
  EXPECT_TRUE(settled.empty()) << "a boss still lives";
  EXPECT_TRUE(act_->orders.empty());
  EXPECT_EQ(mode_->lowers.size(), 2u);

  // The boss is dead but still listed among the units, so the second sweep settles it along with
  // the foe.
  boss->hp_value = 0.0;
  logic::sweep_after_boss(*act_, *player_, settle);
  EXPECT_EQ(settled, (std::vector<unit::unit_id_t>{boss->id(), foe->id()})) << "every hostile unit, by id";
  EXPECT_EQ(suborders<act::dead_to_hide_like_so>().size(), 2u);
  EXPECT_EQ(mode_->units.count(player_->id()), 1u) << "the player stays";
  // The kind-4 object goes with them, in one list order; the other stays.
  ASSERT_EQ(mode_->lowers.size(), 1u);
  EXPECT_EQ(mode_->lowers.entries()[0].object->id(), kept);
  // The generation is exactly one step past the value taken before both sweeps, which also shows
  // that the waiting sweep left the index alone.
  EXPECT_EQ(mode_->lowers.generation(), plovik::battle::cell_index_t::next_generation(generation));
  const auto erased = suborders<act::erase_actors_t>();
  // Only the floor object goes by an erase order; the two units leave through their own hiding
  // suborders.
  ASSERT_EQ(erased.size(), 1u);
  EXPECT_EQ(erased[0]->units, std::vector<act::unit_id>{swept});
}

TEST_F(ReplacementTest, SweepAtTheTurnEndOnItsLayer) {
  // The actor decides the layer: 1 without one, 2 with the player. The delay of 1.5 passes through
  // unchanged in both cases.
  for (const bool with_actor : {false, true}) {
    SCOPED_TRACE(with_actor);
    world();
    auto boss = put_unit(unit_recipe_t{}.at({2, 2}).sides(0, 0x03).hp(0.0));
    auto foe = put_unit(unit_recipe_t{}.at({6, 2}).sides(0, 0x01));
    // At the turn's end there is no action to hang suborders on, so the hiding orders go straight
    // into a list, as dead_to_hide_like_t instead of the _so type.
    act::order_list_t orders;
    logic::sweep_after_boss_turn(orders, *boss, 1.5, with_actor ? player_ : nullptr);
    EXPECT_EQ(mode_->units.count(boss->id()), 0u);
    EXPECT_EQ(mode_->units.count(foe->id()), 0u);
    ASSERT_EQ(orders.size(), 2u);
    for (const auto& order : orders) {
      const auto* hide = dynamic_cast<const act::dead_to_hide_like_t*>(order.get());
      ASSERT_NE(hide, nullptr);
      EXPECT_EQ(hide->layer, with_actor ? 2 : 1);
      EXPECT_EQ(hide->delay, 1.5);
    }
    mode_->units.clear();
  }
}

}  // namespace
}  // namespace replacement_test
