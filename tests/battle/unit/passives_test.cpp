// What a unit reads from its passive sets (presence, scale, granted ids,
// extra actions, the kind-16 mask), its stats, attack record and reach, and
// the changes to its own set.
#include <algorithm>

#include "data/dungeon.h"
#include "data/passive_set.h"
#include "unit_fixture.h"

namespace passives_test {

using namespace unit_fixture;
namespace unit = plovik::battle::unit;
namespace data = plovik::data;

// Where a case puts a passive: the shared set (with a count) or the own set.
struct grant_t {
  int32_t id;
  // With the default, {id} means one entry in the shared set, {id, 3} means three there and {id,
  // 0} one in the own set.
  uint32_t count = 1;  // 0: the own set
};

// Shared entries are written straight into the set. Own entries go through add_passive with
// strength 1.0 and so follow its rule of one entry per granting record and kind.
void give(test_unit_t& u, const std::vector<grant_t>& grants) {
  for (const grant_t& g : grants) {
    if (g.count)
      data::add_passives(u.shared, g.id, g.count);
    else
      u.add_passive(data::find_condition_record(g.id), 1.0);
  }
}

// A passive counts whether it sits in the shared or in the own set, and the shared entries come
// first in the list. has_own switches the own set off without emptying it.
TEST_F(UnitTest, PresenceCountsBothSets) {
  const auto u = make();
  EXPECT_FALSE(u->has_passive(25));
  share(*u, kSeal);
  EXPECT_TRUE(u->has_passive(25));
  const auto v = make();
  grant(*v, kMarked);
  EXPECT_TRUE(v->has_passive(25));
  // The entry is still in the set, but every reader has to ask has_own first.
  v->has_own = false;
  EXPECT_FALSE(v->has_passive(25)) << "a unit without an own set";
  // A shared entry counts its count times, an own entry once.
  const auto w = make();
  share(*w, kScaleHalf, 2);
  grant(*w, kScaleMost);
  const auto rows = w->passives_of(119);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id(), kScaleHalf);
  EXPECT_EQ(rows[1].id(), kScaleHalf);
  EXPECT_EQ(rows[2].id(), kScaleMost);
  int calls = 0;
  // The callback's answer steers the walk: true stops it and becomes the result. Of the three rows
  // only two are visited.
  EXPECT_TRUE(w->for_each_passive(119, [&](data::passive_record_t) { return ++calls == 2; }));
  EXPECT_EQ(calls, 2) << "stops at the first true answer";
}

TEST_F(UnitTest, PassiveScaleIsTheLargestKind119Value) {
  struct case_t {
    std::vector<grant_t> grants;
    float scale;
  };
  const std::vector<case_t> cases = {
      {{}, 1.0f},
      {{{kScaleHalf}, {kScaleMost}}, 0.8f},
      {{{kScaleNeg}}, 0.0f},
      {{{kScaleHalf, 3}}, 0.5f},
      {{{kScaleHalf}, {kScaleMost, 0}}, 0.8f},
      {{{kPair, 0}}, 0.25f},
  };
  for (const case_t& c : cases) {
    const auto u = make();
    give(*u, c.grants);
    EXPECT_FLOAT_EQ(u->passive_scale(), c.scale) << c.grants.size();
  }
}

// Each listed skill is paired with the unit's passive scale, here 0.8, so the list changes when a
// scale passive is added even if the skills don't.
TEST_F(UnitTest, PassiveSkillsCarryTheScale) {
  const auto u = make();
  EXPECT_TRUE(u->passive_skill_list().empty());
  share(*u, kSkillList);
  share(*u, kScaleMost);
  EXPECT_EQ(u->passive_skill_list(), (std::vector<std::pair<int32_t, float>>{{0x10000040, 0.8f}}))
      << "the entry with parameter 0 is left out";
}

// Every entry is taken from the base value, not from the running total. One kStatHp lifts 100 by
// 60 to 160 and a second one by 60 again to 220, whether it sits in the shared or in the own set.
TEST_F(UnitTest, StatEntriesAddFactorTimesBasePlusValueCountTimes) {
  struct case_t {
    std::vector<grant_t> grants;
    unit::stats_t stats;
  };
  // Base stats 100, 20, 30, 40.
  const std::vector<case_t> cases = {
      {{}, {100, 20, 30, 40}},
      {{{kStatHp}}, {160, 20, 30, 40}},
      {{{kStatHp, 2}}, {220, 20, 30, 40}},
      {{{kStatHp}, {kStatHp, 0}}, {220, 20, 30, 40}},
      {{{kStatTwo, 3}}, {100, 20, 42, 40}},
      {{{kStatOut}}, {100, 20, 30, 40}},
      {{{kPair, 0}}, {100, 25, 30, 40}},
  };
  for (const case_t& c : cases) {
    const auto u = make();
    give(*u, c.grants);
    const unit::stats_t s = u->stats();
    for (size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(s[i], c.stats[i]) << c.grants.size() << " stat " << i;
  }
  // The kind's bonus comes on top; stat 0 never falls below 1.
  const auto u = make();
  // The bonus is added last and the lower bound comes after it: 100 - 500 = -400 becomes 1, while
  // stat 3 is simply 40 + 3 = 43.
  u->extra_bonus = {-500, 1, 2, 3};
  const unit::stats_t s = u->stats();
  EXPECT_DOUBLE_EQ(s[0], 1.0);
  EXPECT_DOUBLE_EQ(s[3], 43.0);
  EXPECT_DOUBLE_EQ(u->max_hp(), 1.0);
  EXPECT_EQ(u->apply_bonus(), u->extra_bonus);
}

// The level matters only with bit 0x04 in the type word. Level 50 then gives 100 * 1.5 = 150 and
// level 100 gives 100 * 2 = 200.
TEST_F(UnitTest, BaseStatsFollowTheLevelAndTheTypeWord) {
  const auto u = make();
  u->level_value = 50;
  EXPECT_DOUBLE_EQ(u->base_stats()[0], 100.0);
  // Bit 0x04 scales stat 0 by level / 100 + 1 (configuration 97 absent: 1).
  u->type |= unit::type_word::kKeepsRace;
  EXPECT_DOUBLE_EQ(u->base_stats()[0], 150.0);
  u->level_value = 100;
  EXPECT_DOUBLE_EQ(u->base_stats()[0], 200.0);
  // The cache notes the level and type word it was built with. A change to either makes the next
  // read compute again, so neither field needs a call to drop the cache.
  EXPECT_EQ(u->stat_cache.level, 100);
  EXPECT_EQ(u->stat_cache.type, unit::type_word::kKeepsRace);
  u->type = 0;
  EXPECT_DOUBLE_EQ(u->stats()[0], 100.0);
}

// The two classes answer differently for the same passives. kExtra3 alone gives a unit -1, kExtra0
// beside it turns that into 1, and kBlock0 cancels kExtra0 to 0. The computer-controlled answer is
// 1 for kBlock2 alone and -1 for kBlock0 alone.
TEST_F(UnitTest, ExtraActionStatesOfUnitsAndComputerControlledUnits) {
  struct case_t {
    std::vector<grant_t> grants;
    int32_t unit_state, npc_state;
  };
  const std::vector<case_t> cases = {
      {{}, 0, 0},
      {{{kExtra0}}, 1, 0},
      {{{kExtra3}}, -1, 0},
      {{{kExtra0}, {kBlock0}}, 0, 0},
      {{{kExtra3}, {kBlock2}}, -1, 1},
      {{{kExtra3}, {kBlockNeg}}, 0, -1},
      {{{kBlock2}}, 0, 1},
      {{{kBlock0}}, 0, -1},
      {{{kExtra3}, {kExtra0}, {kBlock2}}, 1, 0},
      {{{kExtra0, 0}}, 1, 0},
  };
  for (size_t n = 0; n < cases.size(); ++n) {
    const case_t& c = cases[n];
    const auto u = make();
    give(*u, c.grants);
    // The casts choose which class's function runs. It isn't virtual, so the same object gives two
    // answers, and a caller's static type decides which one it gets.
    EXPECT_EQ(static_cast<unit::unit_t&>(*u).extra_action_state(), c.unit_state) << "case " << n;
    EXPECT_EQ(static_cast<unit::npc_unit_t&>(*u).extra_action_state(), c.npc_state) << "case " << n;
  }
}

TEST_F(UnitTest, GrantedIdsComeFromKind32Entries) {
  const auto u = make();
  share(*u, kGrantIds, 2);
  std::vector<int32_t> ids = {5};
  // The ids are appended, so the 5 already in the list stays in front. Duplicates are kept here,
  // while sorted_passive_ids below gives each id once.
  u->collect_passive_ids(ids);
  // Each entry as often as its count, in set order.
  EXPECT_EQ(ids, (std::vector<int32_t>{5, 0x24000200, 0x24000200, 0x24000201, 0x24000201}));
  EXPECT_EQ(u->sorted_passive_ids(), (std::vector<int32_t>{0x24000200, 0x24000201}));
}

TEST_F(UnitTest, TheKind16MaskIsCachedInTheStatusObject) {
  // A value of -1 marks the mask as not computed. The status object is shared by all units, so a
  // mask left from elsewhere would otherwise be returned.
  data::status().passive_totals[1] = -1;
  const auto u = make();
  share(*u, kReveal1);
  share(*u, kReveal4, 2);
  // The values are joined as bits: 1 and 4 give 5. The second copy of the 4 changes nothing, where
  // adding would give 9.
  EXPECT_EQ(u->kind16_mask(), 5);
  EXPECT_EQ(data::status().passive_totals[1], 5);
  share(*u, kGrantIds);
  data::status().passive_totals[1] = 2;
  EXPECT_EQ(u->kind16_mask(), 2) << "a computed mask stands until reset";
  // Whoever changes the passives has to call this, because kind16_mask doesn't notice a change to
  // the set by itself.
  data::invalidate_passives();
  EXPECT_EQ(u->kind16_mask(), 5);
}

// The first kind-94 entry with a skill other than 0 decides. If that skill has no record, its id
// is still reported but reach and target fall back to the defaults, as in the row for
// kAttackMissing.
TEST_F(UnitTest, TheAttackRecordAndReachFollowKind94) {
  struct case_t {
    std::vector<grant_t> grants;
    int32_t skill_id;
    bool has_record;
    int32_t record_reach;
    bool open;
    int32_t reach, target;
  };
  const std::vector<case_t> cases = {
      {{}, 0, false, 0x22000001, true, 0x220000F1, 0},
      {{{kAttackWith}}, kAttackSkill, true, kAttackReach, true, kAttackReach, kAttackTarget},
      {{{kAttackMissing}}, kMissingSkill, false, 0x22000001, true, 0x220000F1, 0},
      {{{kAttackZero}, {kAttackWith}}, kAttackSkill, true, kAttackReach, true, kAttackReach, kAttackTarget},
      {{{kAttackZero}}, 0, false, 0x22000001, true, 0x220000F1, 0},
  };
  for (size_t n = 0; n < cases.size(); ++n) {
    const case_t& c = cases[n];
    const auto u = make();
    give(*u, c.grants);
    share(*u, kShape, 2);
    const unit::attack_record_t& a = u->attack_record();
    EXPECT_EQ(a.skill_id, c.skill_id) << n;
    EXPECT_EQ(static_cast<bool>(a.skill), c.has_record) << n;
    EXPECT_EQ(a.reach_id, c.record_reach) << n;
    // The target starts at -1, which no row expects, so a 0 in the result shows that the call
    // wrote it.
    int32_t target = -1;
    const unit::reach_t r = u->attack_range_ex(target);
    EXPECT_EQ(r.open, c.open) << n;
    EXPECT_EQ(r.reach_id, c.reach) << n;
    EXPECT_EQ(target, c.target) << n;
    EXPECT_TRUE(r.natural);
    EXPECT_FALSE(r.fourth);
    // Two shared copies of kShape make one entry in the map with a count of 2, not two entries.
    ASSERT_EQ(r.kind86.size(), 1u);
    EXPECT_EQ(r.kind86.begin()->second, 2u);
    EXPECT_FALSE(u->has_attack_range());
    const unit::reach_summary_t summary = u->reach_summary();
    EXPECT_EQ(summary.reach_id, c.reach);
    EXPECT_EQ(summary.kind86, r.kind86);
  }
}

TEST_F(UnitTest, TheAttackRecordIsRebuiltWhenKind94ComesOrGoes) {
  const auto u = make();
  const unit::attack_record_t* first = &u->attack_record();
  // The same address on the second read shows that the record was kept and not built again.
  EXPECT_EQ(&u->attack_record(), first) << "cached";
  // Gaining or losing kind 94 is noticed on the next read without any call to invalidate.
  share(*u, kAttackWith);
  EXPECT_EQ(u->attack_record().skill_id, kAttackSkill);
  u->shared.clear();
  EXPECT_EQ(u->attack_record().skill_id, 0);
  u->refresh();
  EXPECT_FALSE(u->attack_cache.record);
}

TEST_F(UnitTest, TheAttackRecordIsRebuiltWhenThePartysPassivesChange) {
  const auto u = make();
  share(*u, kAttackWith);
  EXPECT_EQ(u->attack_record().skill_id, kAttackSkill);
  // Another weapon's kind-94 entry in place of the first: kind 94 stays.
  u->shared.clear();
  share(*u, kAttackMissing);
  EXPECT_EQ(u->attack_record().skill_id, kAttackSkill) << "kept while nothing says the passives changed";
  plovik::data::invalidate_passives();
  EXPECT_EQ(u->attack_record().skill_id, kMissingSkill);
}

// The own set's entries as (passive id, strength) in set order.
std::vector<std::pair<int32_t, double>> own_entries(test_unit_t& u) {
  // There is one pair per row of the set, so a passive with rows of two kinds is listed twice. The
  // rows are grouped by kind.
  std::vector<std::pair<int32_t, double>> out;
  for (const auto& [kind, e] : u.own) out.emplace_back(e.condition_id, e.turns);
  return out;
}

// Adding the same record again keeps the larger strength in each of its rows: 2.0 stands against 1
// and gives way to 3.5. Entries of other records aren't touched, even within the same kind.
TEST_F(UnitTest, AddingAPassiveKeepsTheStrongestEntryPerGrantingRecordAndKind) {
  const auto u = make();
  const unit::passive_change_t first = u->add_passive(data::find_condition_record(kPair), 2.0);
  EXPECT_TRUE(first.changed);
  EXPECT_TRUE(first.ids_before.empty());
  // Both rows of the id join, each under its kind.
  EXPECT_EQ(u->own.count(plovik::info::passive{1}), 1u);
  EXPECT_EQ(u->own.count(plovik::info::passive{119}), 1u);
  // ids_before names kPair once although it has two rows, so it lists passives and not set
  // entries.
  const unit::passive_change_t weaker = u->add_passive(data::find_condition_record(kPair), 1);
  EXPECT_EQ(weaker.ids_before, std::vector<int32_t>{kPair});
  EXPECT_EQ(own_entries(*u), (std::vector<std::pair<int32_t, double>>{{kPair, 2.0}, {kPair, 2.0}}));
  u->add_passive(data::find_condition_record(kPair), 3.5);
  EXPECT_EQ(own_entries(*u), (std::vector<std::pair<int32_t, double>>{{kPair, 3.5}, {kPair, 3.5}}));
  // Another granting record of the same kind stays beside it, after it.
  u->add_passive(data::find_condition_record(kStatHp), 1.0);
  EXPECT_EQ(own_entries(*u),
            (std::vector<std::pair<int32_t, double>>{{kPair, 3.5}, {kStatHp, 1.0}, {kPair, 3.5}}));
  // The kept entry moves behind the others of its kind.
  u->add_passive(data::find_condition_record(kPair), 0.5);
  EXPECT_EQ(own_entries(*u),
            (std::vector<std::pair<int32_t, double>>{{kStatHp, 1.0}, {kPair, 3.5}, {kPair, 3.5}}));
  const unit::passive_change_t none = u->add_passive(data::condition_record_t{}, 1.0);
  EXPECT_FALSE(none.changed);
  // No rows belong to this id, so nothing can be added. As with the empty record above, the call
  // reports no change and doesn't fail.
  const unit::passive_change_t rowless = u->add_passive(data::find_condition_record(kExtra0 + 0x1000), 1.0);
  EXPECT_FALSE(rowless.changed);
}

TEST_F(UnitTest, RemovalsWearAndClearTheOwnSet) {
  const auto u = make();
  grant(*u, kWearing, 1.0);
  grant(*u, kMarked);
  grant(*u, kSeal);
  // The first call takes the strength from 1 to 0 and reports no change. Only the second finds it
  // at 0 and removes the entry, so a strength of 1 lasts through one wearing. The other two
  // passives don't wear.
  EXPECT_TRUE(u->wear_passive().changed == false) << "strength 0 stays";
  EXPECT_EQ(u->own.size(), 3u);
  const unit::passive_change_t worn = u->wear_passive();
  EXPECT_TRUE(worn.changed);
  EXPECT_EQ(worn.ids_before, (std::vector<int32_t>{kWearing, kSeal, kMarked}));
  EXPECT_EQ(u->passive_ids(), (std::vector<int32_t>{kSeal, kMarked}));
  EXPECT_TRUE(u->remove_marked_passives().changed);
  EXPECT_EQ(u->passive_ids(), std::vector<int32_t>{kSeal});
  // The marked removal above has already taken kMarked, and removing an absent passive reports no
  // change.
  EXPECT_FALSE(u->remove_passive(kMarked).changed);
  EXPECT_TRUE(u->remove_passive(kSeal).changed);
  grant(*u, kSeal);
  EXPECT_TRUE(u->clear_passives().changed);
  EXPECT_TRUE(u->own.empty());
  // Clearing an empty set reports no change, so callers can rely on changed to mean that entries
  // really went.
  EXPECT_FALSE(u->clear_passives().changed);
}

// Three ways of passing passives on are covered: flagged ones are copied, transferable ones are
// moved and leave their source, and a whole copy replaces the target's set.
TEST_F(UnitTest, FlaggedAndTransferablePassivesMoveBetweenUnits) {
  const auto from = make();
  grant(*from, kCarriedA, 2.0);
  grant(*from, kCarriedB, 3.0);
  grant(*from, kSeal);
  grant(*from, kMoving);
  grant(*from, kMovingKept);

  struct case_t {
    bool a, b;
    std::vector<int32_t> added;
  };
  const case_t cases[] = {{true, false, {kCarriedA}},
                          {false, true, {kCarriedB}},
                          {true, true, {kCarriedA, kCarriedB}},
                          {false, false, {}}};
  for (const case_t& c : cases) {
    const auto to = make();
    // This has to be asked before the copy, and it tells whether the copy will change anything.
    // Asked again afterwards it gives false. kSeal is in the source but carries neither flag, so
    // it is never counted as lacking.
    EXPECT_EQ(to->lacks_flagged_passives(*from, c.a, c.b), !c.added.empty());
    const unit::passive_change_t change = to->copy_flagged_passives(*from, c.a, c.b);
    EXPECT_EQ(change.changed, !c.added.empty());
    EXPECT_EQ(change.added, c.added);
    EXPECT_EQ(to->passive_ids(), c.added);
    EXPECT_FALSE(to->lacks_flagged_passives(*from, c.a, c.b));
  }
  const auto copy = make();
  copy->copy_flagged_passives(*from, false, true);
  EXPECT_EQ(own_entries(*copy), (std::vector<std::pair<int32_t, double>>{{kCarriedB, 3.0}}))
      << "strength kept";

  // Transfers: a unit with type bit 0x02 leaves the kept ones behind.
  const auto valet_like = make(race_of_kind(1), unit::type_word::kValet);
  // The source loses what was taken. Only kMoving goes to this unit, and kMovingKept stays behind
  // for the next taker, which has no such type bit.
  const unit::passive_change_t moved = valet_like->take_transferable_passives(*from);
  EXPECT_TRUE(moved.changed);
  EXPECT_EQ(valet_like->passive_ids(), std::vector<int32_t>{kMoving});
  EXPECT_EQ(from->passive_ids(), (std::vector<int32_t>{kSeal, kCarriedA, kCarriedB, kMovingKept}));
  const auto other = make();
  EXPECT_TRUE(other->take_transferable_passives(*from).changed);
  EXPECT_EQ(other->passive_ids(), std::vector<int32_t>{kMovingKept});
  // Nothing transferable is left in the source after two transfers, so a further one reports no
  // change.
  EXPECT_FALSE(other->take_transferable_passives(*from).changed);

  // A whole copy only when the sets differ.
  const auto twin = make();
  EXPECT_TRUE(twin->copy_passives_from(*from).changed);
  EXPECT_EQ(twin->passive_ids(), from->passive_ids());
  EXPECT_FALSE(twin->copy_passives_from(*from).changed);
  // A source without an own set counts as empty even though its entries are still there, so
  // copying from it clears the target.
  from->has_own = false;
  const unit::passive_change_t emptied = twin->copy_passives_from(*from);
  EXPECT_TRUE(emptied.changed);
  EXPECT_TRUE(twin->own.empty());
}

}  // namespace passives_test
