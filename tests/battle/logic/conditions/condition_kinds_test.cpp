// The kinds beside code 4: the user's carried conditions (code 28), the
// greedy pick (code 47), the hug with its record and the copy between units.
#include <gtest/gtest.h>

#include "battle/logic/conditions/condition_fixture.h"
#include "battle/logic/kinds/kind_factory.h"

namespace condition_kinds_test {

using namespace condition_fixture;
namespace act = battle::act;

// Each test builds a small world, calls begin for one target, constructs an effect kind over the
// current act, user and use, and drives it by hand through apply, give or after_compute. begin has
// to come before the constructor, which takes act_, user_ and use_ as they stand at that moment.
// Results are read back from the units' condition turns, the target's record and the dumped
// orders. The follow-up test also needs both gives to leave their tally in target_ before
// after_compute runs.
constexpr int32_t kHug = 0x24000007;
constexpr int32_t kCarried = 0x2A000010;  // kind 2: gives kPlain
constexpr int32_t kGreedy = 0x2A000011;   // kind 78

class KindsTest : public ConditionTest {
 protected:
  void make(const std::vector<int32_t>& player_passives = {}) {
    std::vector<record_t> conditions = {condition(kPlain, 4, 4, 2, 5), condition(kCharm, 4, 4, 2, 5),
                                        condition(kHug, 3, 3)};
    // Only kCharm gets the copy bit 0x20. The copy test relies on kPlain lacking it; with the bit
    // on both, both would go over to the valet.
    conditions[1].set(L::flags43, uint8_t{0x20});
    world({aimed(kSkill).effect(24)}, {},
          {granted(kPlain), granted(kCharm), granted(kHug),
           // rates 100 for ranks 0 and 1: sure; 2 extra turns
           battle_fixture::passive_row(kCarried, 2, kPlain, 100.0f, 100.0f, 2),
           battle_fixture::passive_row(kGreedy, 78)},
          player_passives, conditions);
  }
  act::subject_t& affected(battle::unit::unit_t& unit) {
    act::subject_t& subject = logic::subject_of(*act_, unit);
    // apply wants a subject that was hit. Left as subject_of returns it, the subject makes apply
    // answer false, which is how the missed case is built.
    subject.hit = 2;
    return subject;
  }
  std::string dump() { return act::dump_orders({act_}); }
};

TEST_F(KindsTest, CarriedConditionsLandWithTheirExtraTurns) {
  make({kCarried});
  auto foe = enemy({4, 5});
  begin(logic::inflict_row(), foe);
  logic::inflict_t kind(act_.get(), user_.get(), use_.get(), logic::inflict_row(), {});
  EXPECT_TRUE(kind.apply(affected(*foe), *target_));
  // 4 turns, 2 extra, 5 for the other side.
  EXPECT_EQ(turns_of(*foe, kPlain), std::vector<double>{11.0});
  EXPECT_EQ(target_->recheck, 1) << "the report asks for the signs";
  // Without the hit the kind does nothing.
  auto other = enemy({4, 4});
  // A second enemy is used because the first already has kPlain and could not show that nothing
  // landed.
  begin(logic::inflict_row(), other);
  logic::inflict_t missed(act_.get(), user_.get(), use_.get(), logic::inflict_row(), {});
  EXPECT_FALSE(missed.apply(logic::subject_of(*act_, *other), *target_));
  EXPECT_TRUE(turns_of(*other, kPlain).empty());
}

TEST_F(KindsTest, GreedGivesOneCandidateToATargetWithPassive78) {
  make();
  auto plain = enemy({4, 5});
  auto greedy = put_unit(unit_recipe_t{}.at({4, 4}).sides(0, 1).passive(kGreedy));
  // Three candidates are listed, but make() has condition rows just for kPlain and kCharm, none
  // for 0x24000030.
  const data::skill_record_t row =
      skill(aimed(kSkill).effect(47).param(0, 6).param(1, kPlain).param(2, 0x24000030).param(3, kCharm));
  begin(row, plain);
  logic::greed_t kind(act_.get(), user_.get(), use_.get(), row, {});
  // The hit is set here, so the refusal comes from the lacking passive of kind 78 and not from a
  // miss.
  EXPECT_FALSE(kind.apply(affected(*plain), *target_));
  // A known state and a raised flag are set after the plain target's turn, so the checks at the
  // end can only see what the greedy target's apply did.
  data::dungeon().raw().values_b[2] = 2463534242u;
  data::dungeon().bytes.present = true;
  begin(row, greedy);
  logic::greed_t taken(act_.get(), user_.get(), use_.get(), row, {});
  EXPECT_TRUE(taken.apply(affected(*greedy), *target_));
  // The pick depends on the shuffle, so the test adds up both candidates, 1 + 0 or 0 + 1, and does
  // not fix which one lands.
  const size_t given = turns_of(*greedy, kPlain).size() + turns_of(*greedy, kCharm).size();
  EXPECT_EQ(given, 1u);
  EXPECT_NE(data::dungeon().raw().values_b[2], 2463534242u) << "shuffled on the turns engine";
  EXPECT_FALSE(data::dungeon().bytes.present) << "the record is marked";
}

TEST_F(KindsTest, HugLinksTheUnitsOnceAndBeginsOnScreen) {
  make();
  auto foe = enemy({4, 7});
  const data::skill_record_t row = data::find_skill_record(kSkill);
  begin(row, foe);
  logic::condition_t kind(act_.get(), user_.get(), use_.get(), row, {});
  const data::condition_record_t hug = data::find_condition_record(kHug);
  ASSERT_TRUE(kind.accepts(*target_, hug));
  EXPECT_TRUE(kind.give(&affected(*foe), *target_, hug, 0, 3, 0, true, {}, {}).added);
  ASSERT_NE(player_->hug, nullptr);
  // The holder's hug pointer keeps the record alive, while the held unit is reached through a weak
  // link that must be locked, and so is the record from the held unit's side.
  EXPECT_EQ(player_->hug->held.lock(), foe);
  EXPECT_EQ(foe->hugged_by.lock(), player_->hug);
  // The foe stands at {4, 7}, so an offset of {0, 1} puts the holder at {4, 8}. Measured the other
  // way round it would be {0, -1}.
  EXPECT_EQ(player_->hug->values, (std::array<int32_t, 2>{0, 1})) << "the holder's offset from the held unit";
  EXPECT_EQ(user_->hug_started, 1);
  EXPECT_NE(dump().find("begin_hug_so"), std::string::npos) << dump();
  EXPECT_FALSE(kind.accepts(*target_, hug)) << "already holding";
}

TEST_F(KindsTest, CopyTakesTheUsersCopyableConditionsWithinASide) {
  make();
  // Side bytes 2, 0 put the valet on the player's side, which the copy bit 0x20 covers.
  auto valet = put_unit(unit_recipe_t{}.at({3, 8}).sides(2, 0));
  logic::put_condition(*player_, data::find_condition_record(kCharm), 0, 7, 0, player_.get());
  logic::put_condition(*player_, data::find_condition_record(kPlain), 0, 7, 0, player_.get());
  const data::skill_record_t row = skill(aimed(kSkill).effect(61));
  begin(row, valet);
  logic::copy_conditions_t kind(act_.get(), user_.get(), use_.get(), row, {});
  EXPECT_TRUE(kind.apply(affected(*valet), *target_));
  EXPECT_EQ(valet->passive_ids(), std::vector<int32_t>{kCharm}) << "only the copyable one";
  // Comparing with the user's own entry shows that the copy takes over what is left, not a new
  // duration from the row's 4 turns.
  EXPECT_EQ(turns_of(*valet, kCharm), turns_of(*player_, kCharm)) << "with its remaining turns";
}

}  // namespace condition_kinds_test

namespace condition_kinds_test {

constexpr int32_t kFollowUp = 0x2A000012;  // kind 114: gives kCharm
constexpr int32_t kCounted = 0x2400000d;   // counted for the follow-up: messages 75 / 76

TEST_F(KindsTest, CountedConditionsBringTheFollowUpOnceWithItsMessage) {
  // The last argument, 0x10, is what makes kCounted count. kPlain has the same turns without it,
  // so two gives still leave a count of 1.
  std::vector<record_t> conditions = {condition(kPlain, 4, 4), condition(kCharm, 4, 4),
                                      condition(kCounted, 4, 4, 0, 0, 0, 0x10)};
  world({aimed(kSkill).effect(24)}, {},
        {granted(kPlain), granted(kCharm), granted(kCounted),
         battle_fixture::passive_row(kFollowUp, 114, kCharm)},
        {}, conditions);
  // Both messages get a text, so the dump can tell which was chosen: 266 names the single
  // condition, 267 stands for several.
  test_support::set_battle_texts(
      {{1, {{kPlayerRace, {"Hero"}}, {kCounted, {"Dread"}}}},
       {2, {{266, {"<unit> gives in to <str>."}}, {267, {"<unit> gives in to all."}}}}});
  auto foe = put_unit(unit_recipe_t{}.at({4, 5}).sides(0, 1).passive(kFollowUp));
  const data::skill_record_t row = data::find_skill_record(kSkill);
  begin(row, foe);
  logic::condition_t giver(act_.get(), user_.get(), use_.get(), row, {});
  giver.give(&affected(*foe), *target_, data::find_condition_record(kCounted), 0, 3, 0, true, {}, {});
  giver.give(&affected(*foe), *target_, data::find_condition_record(kPlain), 0, 3, 0, true, {}, {});
  EXPECT_EQ(target_->counted_condition, kCounted);
  EXPECT_EQ(target_->counted_count, 1) << "only the counted one";

  logic::bad_condition_t kind(act_.get(), user_.get(), use_.get(), logic::bad_condition_row(), {});
  logic::participant_list_t all{target_.get()};
  // after_compute works from the tally the gives left in target_, so it has to run after them. It
  // puts kCharm, the follow-up's parameter, on the foe.
  kind.after_compute(all, true);
  EXPECT_FALSE(turns_of(*foe, kCharm).empty());
  const std::string out = dump();
  EXPECT_NE(out.find("gives in to Dread."), std::string::npos) << out;
  EXPECT_EQ(out.find("gives in to all."), std::string::npos) << out;
  EXPECT_NE(out.find("actor_condition_so unit=536870914"), std::string::npos) << out;
}

}  // namespace condition_kinds_test
