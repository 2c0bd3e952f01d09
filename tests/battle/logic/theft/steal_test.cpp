// Stealing: what a thief takes from the bag and how likely, what it takes
// from an enemy or finds instead, and what the victim is left with.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

#include "battle/logic/theft/theft_fixture.h"
#include "data/dungeon.h"

namespace steal_test {

using namespace theft_fixture;

// Plays thefts from the player's bag and from enemies, and checks what leaves one side, what
// arrives on the other, and what is logged. A test fills the bag or hands items to an enemy, calls
// begin() for thief and victim, then asks is_hit() and apply(). Some tests call steal_from_party()
// or steal_from_enemy() directly, to repeat a theft many times or to reach a branch without the
// hit test. FindTest adds drop rows and a floor level for the finds made when an enemy carries
// nothing.
constexpr int32_t kSteal = 37;

class StealTest : public TheftTest {
 protected:
  std::shared_ptr<battle::unit::enemy_unit_t> thief_;

  // Adds the thief to the mode at a fixed cell, so a test that calls this in a loop erases the
  // thief again. The bag may be filled before or after the call, but before is_hit() or apply()
  // runs.
  void steal_from_player(uint8_t foe = 1) {
    thief_ = add_enemy({4, 1}, kFoeRace, foe);
    begin(row(kSteal), thief_, player_);
  }
};

TEST_F(StealTest, StackOfThreeLosesOne) {
  fill_bag({stack(kHerb, 3)});
  steal_from_player();
  ASSERT_TRUE(is_hit());
  EXPECT_TRUE(apply());
  ASSERT_EQ(plovik::data::bag().size(), 1u);
  // One piece leaves the stack and arrives as a stack of 1; the other two stay in the bag.
  EXPECT_EQ(plovik::data::bag()[0].count(), 2);
  const auto& carried = thief_->state().items;
  ASSERT_EQ(carried.size(), 1u);
  EXPECT_EQ(carried[0].id, kHerb);
  EXPECT_EQ(carried[0].count(), 1);
  EXPECT_EQ(target().item_taken, 1);
  ASSERT_EQ(logged().size(), 1u);
  EXPECT_NE(logged()[0].find("Robbed of"), std::string::npos);
  EXPECT_NE(logged()[0].find("Herb"), std::string::npos);
}

TEST_F(StealTest, EnemyThiefRunsAwayForTenTurnsOrMore) {
  for (const int32_t before : {0, 15}) {
    SCOPED_TRACE(before);
    fill_bag({stack(kHerb, 1)});
    steal_from_player();
    // Called for its effect: the thief has a decision log afterwards, so that a flee value can be
    // set before the theft.
    battle::unit::decision_log_of(*thief_);
    ASSERT_NE(thief_->ai_log, nullptr);
    thief_->ai_log->flee = before;
    ASSERT_TRUE(apply());
    // The theft raises flee to 10 but never shortens a longer flight: 0 becomes 10 and 15 stays
    // 15.
    EXPECT_EQ(thief_->ai_log->flee, std::max(before, 10));
    EXPECT_TRUE(plovik::data::bag().empty());
    mode_->units.erase(thief_->id());
  }
}

TEST_F(StealTest, WornUnsealedEquipmentIsTakenOff) {
  fill_bag({stack(kTrinket, 1), equipment(kSword, player_->id(), false)});
  steal_from_player();
  ASSERT_TRUE(apply());
  ASSERT_EQ(plovik::data::bag().size(), 1u);
  EXPECT_EQ(plovik::data::bag()[0].id, kTrinket) << "an item of no category weighs nothing";
  ASSERT_EQ(thief_->state().items.size(), 1u);
  EXPECT_EQ(thief_->state().items[0].id, kSword);
  // The sword arrives with owner 0, so the thief carries it without wearing it and the player no
  // longer owns it.
  EXPECT_EQ(thief_->state().items[0].owner(), 0);
}

// Worn equipment weighs 20 against a pebble's 1: over many thefts about
// twenty in twenty-one take the equipment.
TEST_F(StealTest, WornUnsealedEquipmentWeighsTwenty) {
  // The thief keeps its loot through all rounds; without bit 1 the first stolen item would stop
  // the next theft.
  steal_from_player(0x03);  // foe bit 1: steals while it carries items
  constexpr int kRounds = 1000;
  int equipment_taken = 0;
  for (int n = 0; n < kRounds; ++n) {
    // The bag is refilled each round, and one item is left after the theft. If that is the pebble,
    // the sword was taken.
    fill_bag({stack(kPebble, 1), equipment(kSword, player_->id(), false)});
    ASSERT_TRUE(kind<logic::steal_t>().steal_from_party(target()));
    if (plovik::data::bag()[0].id == kPebble) ++equipment_taken;
  }
  const double share = static_cast<double>(equipment_taken) / kRounds;
  // The expected share is 20/21, about 0.952, with a standard deviation near 0.007 over 1000
  // rounds. The bounds are about three deviations away and still rule out a weight of 10, which
  // would give 0.909.
  EXPECT_GT(share, 0.93);
  EXPECT_LT(share, 0.975);
}

// A theft draws on one engine state of the dungeon record and leaves the
// other words (the turn end's loss counters among them) as they were.
TEST_F(StealTest, TheftDrawsOnOneEngineOfTheRecord) {
  fill_bag({stack(kPebble, 1), stack(kHerb, 1)});
  steal_from_player();
  // This has to be a copy, since the theft changes the record itself; the reference taken
  // afterwards sees the new values.
  const plovik::data::dungeon_values_t before = plovik::data::dungeon().get();
  ASSERT_TRUE(apply());
  const plovik::data::dungeon_values_t& after = plovik::data::dungeon().get();
  EXPECT_EQ(after.values_b, before.values_b);
  EXPECT_EQ(after.values_c, before.values_c);
  EXPECT_EQ(after.values_d, before.values_d);
  EXPECT_EQ(after.values_e, before.values_e);
  int changed = 0;
  for (size_t i = 0; i < before.values_a.size(); ++i) changed += after.values_a[i] != before.values_a[i];
  // This counts changed words, not draws: several draws on the same engine would still give 1.
  EXPECT_EQ(changed, 1);
}

// A bag holding nothing a thief may take, or a guarded victim: message 224
// and the bag as it was.
TEST_F(StealTest, RefusedStealLogsAndKeepsTheBag) {
  struct case_t {
    const char* what;
    std::vector<item_t> bag;
    bool guarded;
    bool hits;
  };
  // The empty bag of the first case is filled in the loop with a sealed sword, because the owner's
  // id is known only there. The guarded case has to stay last, since it replaces player_ for good.
  const case_t cases[] = {
      {"worn sealed equipment is never stolen", {}, false, false},
      {"passive 12 guards the bag", {stack(kHerb, 2)}, true, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.guarded) player_ = put_unit(unit_recipe_t{}.at({1, 2}).sides(1, 0).passive(kGuard));
    std::vector<item_t> bag = c.bag;
    if (bag.empty()) bag.push_back(equipment(kSword, player_->id(), true));
    fill_bag(bag);
    steal_from_player();
    // The guard does not show in the hit test: that steal hits and is refused only when it is
    // carried out. With only a sealed sword in the bag, the hit test already fails.
    EXPECT_EQ(is_hit(), c.hits);
    EXPECT_FALSE(kind<logic::steal_t>().steal_from_party(target()));
    EXPECT_EQ(logged(), std::vector<std::string>{"[ff8000]Imp[] found nothing"});
    EXPECT_EQ(plovik::data::bag().items, bag);
    EXPECT_TRUE(thief_->state().items.empty());
    mode_->units.erase(thief_->id());
  }
}

TEST_F(StealTest, WhoMayStealFromWhom) {
  fill_bag({stack(kHerb, 2)});
  const auto imp = add_enemy({4, 1});
  imp->give_item(item_t(kHerb, 2));
  const auto laden = add_enemy({5, 1});
  laden->give_item(item_t(kPebble, 2));
  const data::skill_record_t steal = row(kSteal);
  struct case_t {
    const char* what;
    std::shared_ptr<battle::unit::unit_t> thief, victim;
    bool hits;
  };
  // The enemies in this table are created with it, so all of them stand on the floor during every
  // case. Nothing is applied, and the bag and the carried items stay the same throughout.
  const case_t cases[] = {
      {"an enemy from the player", imp, player_, false},  // imp carries an item already
      {"an empty-handed enemy from the player", add_enemy({3, 2}), player_, true},
      {"a valet from an enemy", pal_, laden, true},
      {"the player never steals", player_, laden, false},
      {"nobody steals from a valet", add_enemy({3, 3}), pal_, false},
      {"a valet never steals from the player", pal_, player_, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    begin(steal, c.thief, c.victim);
    EXPECT_EQ(is_hit(), c.hits);
    // With a previous verdict of 0 the worth mirrors the hit test: 0 for a steal that can hit, 1
    // for one that cannot.
    EXPECT_EQ(logic::steal_worth(*c.thief, *c.victim, steal, 0), c.hits ? 0 : 1);
  }
}

TEST_F(StealTest, ValetTakesTheFirstCarriedItem) {
  const auto imp = add_enemy({4, 1});
  imp->give_item(item_t(kPebble, 2));
  // give_item() puts the newest item first, so the herb given last is the one taken and the pebble
  // remains.
  imp->give_item(item_t(kHerb, 1));  // unidentified, at the front
  // The herb itself is not identified, but its kind is known on this run, so it must get the
  // identified flag on reaching the bag.
  plovik::data::dungeon().touch().appraisal.states[kHerb] = plovik::data::lazy_state_map_t::kIdentified;
  begin(row(kSteal), pal_, imp);
  ASSERT_TRUE(is_hit());
  ASSERT_TRUE(apply());
  ASSERT_EQ(plovik::data::bag().size(), 1u);
  EXPECT_EQ(plovik::data::bag()[0].id, kHerb);
  EXPECT_TRUE(plovik::data::bag()[0].flags & plovik::data::kItemIdentified) << "a kind known on this run";
  ASSERT_EQ(imp->state().items.size(), 1u);
  EXPECT_EQ(imp->state().items[0].id, kPebble);
  ASSERT_NE(imp->ai_log, nullptr);
  EXPECT_EQ(imp->ai_log->stolen, 1);
  ASSERT_EQ(logged().size(), 1u);
  EXPECT_EQ(logged()[0].rfind("Got ", 0), 0u);
}

TEST_F(StealTest, SpecialThiefTakesOnlyItsCategory) {
  // The herb would be open to an ordinary thief; this race passes it over and takes the gem.
  fill_bag({stack(kHerb, 2), stack(kGem, 1)});
  thief_ = add_enemy({4, 1}, kSpecialRace);
  begin(row(kSteal), thief_, player_);
  ASSERT_TRUE(apply());
  ASSERT_EQ(plovik::data::bag().size(), 1u);
  EXPECT_EQ(plovik::data::bag()[0].id, kHerb);
  ASSERT_EQ(thief_->state().items.size(), 1u);
  EXPECT_EQ(thief_->state().items[0].id, kGem);
}

// An enemy whose items went since the hit test: a find from the floor's drop
// table, else the configured list, else nothing.
constexpr int32_t kFindCategories[] = {0x21000020, 0x21000021, 0x21000022, 0x21000023, 0x21000024,
                                       0x21000030, 0x21000040, 0x21000060, 0x21000061, 0x21000062};
// The findable ids run from here to 0x02000209, one for each category in the list, so a found id
// also tells its category.
constexpr int32_t kFirstFindable = 0x02000200;
// Never found: an id of class 1 of a findable category.
constexpr int32_t kClassOne = 0x01000900;

// The rows are collected in the constructor because the base SetUp() writes the tables. That
// SetUp() sorts the unit rows but not the drop rows, so these are sorted here: kClassOne is added
// last but has the lowest id.
class FindTest : public StealTest {
 protected:
  FindTest() {
    for (size_t k = 0; k < std::size(kFindCategories); ++k) {
      const int32_t id = kFirstFindable + static_cast<int32_t>(k);
      extra_units_.push_back(item_row(id, 6, kFindCategories[k]));
      drops_.push_back(game_test::drop_row(id, 50));
    }
    extra_units_.push_back(item_row(kClassOne, 6, 0x21000040));
    drops_.push_back(game_test::drop_row(kClassOne, 50));
    std::sort(drops_.begin(), drops_.end(), &by_id);
  }
  void SetUp() override {
    StealTest::SetUp();
    // The drop rows rate levels 1 to 99.
    if (!mode_->floor) mode_->floor = std::make_unique<battle::floor_state_t>();
    mode_->floor->level = 5;
  }
};

TEST_F(FindTest, FindsWhenTheEnemyCarriesNothing) {
  struct case_t {
    const char* what;
    double chance;
    bool configured;
    int32_t expected;  // 0: one of the drop table's, -1: nothing
  };
  const case_t cases[] = {
      {"a sure find comes from the drop table", 1.0, true, 0},
      {"no find: the configured list", 0.0, true, kPebble},
      {"no find and no list: nothing", 0.0, false, -1},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // Values given here win over the defaults that set_config() fills in, so the chance is exactly
    // 1 or 0 and each case has one possible branch.
    config_t values{{76, c.chance}};
    if (c.configured) values.insert({{104, 1.0}, {105, kPebble}});
    set_config(values);
    fill_bag({});
    const auto imp = add_enemy({4, 1});
    begin(row(kSteal), pal_, imp);
    // The hit test is left out on purpose: the imp carries nothing, as if its items had gone in
    // the meantime.
    const bool stolen = kind<logic::steal_t>().steal_from_enemy(target(), *imp);
    EXPECT_EQ(stolen, c.expected != -1);
    if (c.expected == -1) {
      EXPECT_TRUE(plovik::data::bag().empty());
      EXPECT_TRUE(logged().empty());
    } else {
      ASSERT_EQ(plovik::data::bag().size(), 1u);
      const item_t& got = plovik::data::bag()[0];
      if (c.expected == 0) {
        EXPECT_GE(got.id, kFirstFindable) << std::hex << got.id;
        EXPECT_LT(got.id, kFirstFindable + static_cast<int32_t>(std::size(kFindCategories)))
            << std::hex << got.id;
        EXPECT_EQ(got.count(), 2) << "a found stack has its record's size";
      } else {
        EXPECT_EQ(got.id, c.expected);
        // The pebble's record also has an initial stack of 2, but an item from the configured list
        // comes as a single piece.
        EXPECT_EQ(got.count(), 1);
      }
      ASSERT_NE(imp->ai_log, nullptr);
      // A find marks the enemy as stolen from, just like a real theft.
      EXPECT_EQ(imp->ai_log->stolen, 1);
    }
    mode_->units.erase(imp->id());
  }
}

// Over many finds every category of the list turns up, and the class-1 id never.
TEST_F(FindTest, FindsSpreadOverTheCategories) {
  set_config({{76, 1.0}});
  const auto imp = add_enemy({4, 1});
  begin(row(kSteal), pal_, imp);
  std::set<int32_t> found;
  // If the ten categories were equally likely, one of them would be missed in 400 finds with a
  // chance of 0.9^400, which is negligible. The same imp serves throughout, so having been stolen
  // from does not stop further finds.
  for (int n = 0; n < 400; ++n) {
    fill_bag({});
    ASSERT_TRUE(kind<logic::steal_t>().steal_from_enemy(target(), *imp));
    found.insert(plovik::data::bag()[0].id);
  }
  EXPECT_EQ(found.size(), std::size(kFindCategories));
  EXPECT_FALSE(found.count(kClassOne));
}

// The last argument of steal_worth() is the previous verdict. With nothing to steal, a boss (foe
// bit 1) turns a previous 1 into 2, while an ordinary enemy stays at 1. Once the bag holds a herb
// the result is 0 despite the previous 1.
TEST_F(StealTest, WorthReadsThePreviousVerdictForBosses) {
  const data::skill_record_t steal = row(kSteal);
  const auto boss = add_enemy({4, 1}, kFoeRace, 0x03);
  const auto imp = add_enemy({5, 1});
  // The bag is empty: nothing to steal.
  EXPECT_EQ(logic::steal_worth(*boss, *player_, steal, 1), 2);
  EXPECT_EQ(logic::steal_worth(*boss, *player_, steal, 0), 1);
  EXPECT_EQ(logic::steal_worth(*imp, *player_, steal, 1), 1);
  fill_bag({stack(kHerb, 1)});
  EXPECT_EQ(logic::steal_worth(*boss, *player_, steal, 1), 0);
}

}  // namespace steal_test
