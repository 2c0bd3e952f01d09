// Conditions put on units: durations by side and kind, resistance by rank,
// the message pair of a condition given twice, reflection by a shield, the
// end messages of lost conditions and the refresh kind.
#include <gtest/gtest.h>

#include <bit>

#include "battle/logic/conditions/condition_fixture.h"
#include "battle/logic/conditions/condition_report.h"

namespace condition_give_test {

using namespace condition_fixture;
namespace act = battle::act;

constexpr int32_t kBad = 0x2400000a;      // a bad condition: messages 64 / 65, end 66
constexpr int32_t kFixed = 0x2400000c;    // durations not adjusted
constexpr int32_t kEndless = 0x2400000e;  // table durations 32767
constexpr int32_t kResist = 0x2A000001;
constexpr int32_t kShield = 0x2A000002;
constexpr int32_t kReactingRace = 0x01000700;

// Minimum and maximum are equal in every row, so a duration is exact and needs no draw; the next
// two numbers are the bonuses for the same and the other side. kCharm must stay first, because the
// refresh test replaces conditions[0].
const std::vector<record_t> kConditions = {
    condition(kCharm, 4, 4, 2, 5),
    condition(kPlain, 4, 4, 2, 5),
    condition(kSlow, 4, 4, 0, 1),
    condition(kFixed, 4, 4, 9, 9, 0x20),
    condition(kEndless, 32767, 32767, 3, 5),
    condition(kBad, 3, 3, 0, 0, 0x08),
};
// One passive row per condition. turns_of reads the unit's passive entries, one for each granted
// row, so a single row makes it return a single number and a condition without a row would return
// none.
const std::vector<record_t> kGranted = {granted(kCharm), granted(kPlain),   granted(kSlow),
                                        granted(kFixed), granted(kEndless), granted(kBad)};

// Group 1 holds names and group 2 messages. A condition has one text for being given again, one
// for being given fresh and one for its end, such as 38, 39 and 40 for kCharm.
void set_texts() {
  test_support::set_battle_texts({{1, {{kPlayerRace, {"Hero"}}, {kSkill, {"Spark"}}}},
                                  {2,
                                   {{38, {"<unit> is charmed again."}},
                                    {39, {"<unit> is charmed."}},
                                    {40, {"<unit> is free."}},
                                    {46, {"<unit> recovers."}},
                                    {49, {"<unit> wakes."}},
                                    {64, {"<unit> is hurt again."}},
                                    {65, {"<unit> is hurt."}},
                                    {66, {"<unit> heals."}},
                                    {246, {"<unit> turns <skill> back!"}},
                                    {247, {"<unit> turns it back!"}}}}});
}

// Tests first build the tables with make(), then call begin() to set up the action and
// participants that a kind works on.
class GiveTest : public ConditionTest {
 protected:
  // The extra passives are added to the granted rows rather than replacing them, so every
  // condition of the table can still be put on a unit.
  void make(const std::vector<record_t>& passives = {}, const std::vector<record_t>& units = {}) {
    std::vector<record_t> all = kGranted;
    all.insert(all.end(), passives.begin(), passives.end());
    world({aimed(kSkill).effect(4).real(0, 100.0f).real(1, 100.0f)}, units, all, {}, kConditions);
    set_texts();
  }
  data::condition_record_t record(int32_t id) { return data::find_condition_record(id); }
  // Shows only the action of the latest begin(), which therefore has to come first; a second
  // begin() starts with a fresh log.
  std::string dump() { return act::dump_orders({act_}); }
};

TEST_F(GiveTest, DurationsBySideKindAndRecord) {
  make();
  auto foe = enemy({4, 5});
  // kUnsetTurns takes the duration from the record, while another value is used in its place:
  // kFixed given 7 stays 7, touched neither by the table's 4 nor by the bonus of 9.
  const struct {
    int32_t id;
    bool on_foe;
    int32_t turns;
    double expected;
  } cases[] = {
      {kPlain, true, logic::kUnsetTurns, 9.0},             // other side: 4 + 5
      {kPlain, false, logic::kUnsetTurns, 6.0},            // the player on itself: 4 + 2
      {kSlow, true, logic::kUnsetTurns, 10.0},             // (4 + 1) doubled off the player
      {kFixed, true, 7, 7.0},                              // not adjusted
      {kEndless, true, logic::kUnsetTurns, 2147483647.0},  // endless, bonus or not
      {kPlain, true, 2147483647, 2147483647.0},            // given endless stays endless
  };
  for (const auto& c : cases) {
    battle::unit::unit_t& target = c.on_foe ? static_cast<battle::unit::unit_t&>(*foe) : *player_;
    // kPlain is put on the foe in two cases, so the earlier entry has to go first; otherwise the
    // later one would be a second giving and not a new condition.
    target.remove_passive(c.id);
    const logic::put_result_t put = logic::put_condition(target, record(c.id), 0, c.turns, 0, player_.get());
    EXPECT_TRUE(put.added) << std::hex << c.id;
    EXPECT_EQ(turns_of(target, c.id), std::vector<double>{c.expected}) << std::hex << c.id;
  }
  // The player is not doubled; a foe's source is on the other side of it.
  logic::put_condition(*player_, record(kSlow), 0, logic::kUnsetTurns, 0, foe.get());
  // The bonus for the other side still counts, 4 + 1 = 5, where the same condition on the foe gave
  // 10.
  EXPECT_EQ(turns_of(*player_, kSlow), std::vector<double>{5.0});
}

TEST_F(GiveTest, ResistanceByRank) {
  // Kind-3 entries keyed on the condition: rates by rank 0, 1, 2.
  const auto resist = [](int32_t id, int32_t key, float a, float b, float c) {
    // The row builder takes the first two rates; the third is stored in value40 as the bits of a
    // float.
    record_t row = battle_fixture::passive_row(id, 3, key, a, b);
    row.set(data::passive_layout::value40, std::bit_cast<int32_t>(c));
    return row;
  };
  make({resist(kResist, kPlain, 1.0f, 0.0f, 0.0f), resist(kResist + 1, kPlain, 0.0f, 0.0f, 1.0f)});
  // Rates of 0 and 1 leave nothing to chance. Sides (2, 0) read rank 0, (0, 1) rank 1 and (0, 3)
  // rank 2. So kResist, with rates 1, 0, 0, stops the condition only on the first, and kResist +
  // 1, with 0, 0, 1, only on the last.
  const struct {
    uint8_t ally, foe;
    int32_t passive;
    bool lands;
  } cases[] = {
      {2, 0, kResist, false},    {0, 1, kResist, true},     {0, 3, kResist, true},
      {2, 0, kResist + 1, true}, {0, 1, kResist + 1, true}, {0, 3, kResist + 1, false},
  };
  const data::skill_record_t row = data::find_skill_record(kSkill);
  int x = 1;
  for (const auto& c : cases) {
    auto unit = put_unit(unit_recipe_t{}.at({x++, 2}).sides(c.ally, c.foe).passive(c.passive));
    // begin() replaces the action, the user and the use, and the kind holds raw pointers to them,
    // so a new kind is built after it in each round.
    begin(row, unit);
    logic::condition_t kind(act_.get(), user_.get(), use_.get(), row, {});
    EXPECT_EQ(kind.lands(*target_, record(kPlain), false), c.lands)
        << int(c.ally) << "/" << int(c.foe) << " " << std::hex << c.passive;
  }
}

TEST_F(GiveTest, SecondGivingShowsTheFirstMessageAndReactsWhenForced) {
  record_t reacting = battle_fixture::race_row(kReactingRace, 1);
  reacting.set(data::unit_layout::flags, uint8_t{0x20}, 2);
  make({}, {reacting});
  auto foe = put_unit(unit_recipe_t{}.race(kReactingRace).at({4, 5}).sides(0, 1));
  const data::skill_record_t row = data::find_skill_record(kSkill);
  begin(row, foe);
  logic::condition_t kind(act_.get(), user_.get(), use_.get(), row, {});
  // The subject belongs to the current action, so it is fetched after begin() and shared by the
  // three givings below, which lets its reactions add up.
  act::subject_t& subject = logic::subject_of(*act_, *foe);
  // The seventh argument forces the reaction. A new condition reacts without it, a repeated one
  // only with it, so the list goes from one 18 to two.
  EXPECT_TRUE(kind.give(&subject, *target_, record(kCharm), 0, 5, 0, false, {}, {}).added);
  EXPECT_EQ(subject.reactions, std::vector<int32_t>{18});
  kind.give(&subject, *target_, record(kCharm), 0, 5, 0, false, {}, {});
  EXPECT_EQ(subject.reactions, std::vector<int32_t>{18}) << "not new and not forced";
  kind.give(&subject, *target_, record(kCharm), 0, 5, 0, true, {}, {});
  EXPECT_EQ(subject.reactions, (std::vector<int32_t>{18, 18}));
  // Still 1 after three givings, so it does not count them.
  EXPECT_EQ(target_->recheck, 1);
  const std::string out = dump();
  // The full stop keeps this search from matching "is charmed again.", so the two positions belong
  // to different messages.
  const size_t fresh = out.find("is charmed.");
  const size_t again = out.find("is charmed again.");
  ASSERT_NE(fresh, std::string::npos) << out;
  ASSERT_NE(again, std::string::npos) << out;
  EXPECT_LT(fresh, again);
}

TEST_F(GiveTest, ShieldTurnsABadConditionBackOrReportsItOnce) {
  // The row's byte 80 bit 5 (aimed at foes) meets the target's passive 101.
  make({battle_fixture::passive_row(kShield, 101)});
  auto foe = put_unit(unit_recipe_t{}.at({4, 5}).sides(0, 1).passive(kShield));
  {
    // A sure chance: the condition lands on the user.
    const data::skill_record_t row =
        skill(aimed(kSkill).effect(4).param(0, kBad).param(1, 3).real(0, 100.0f));
    begin(row, foe);
    logic::condition_t kind(act_.get(), user_.get(), use_.get(), row, {});
    act::subject_t& subject = logic::subject_of(*act_, *foe);
    // apply() is called here without the resolution that would run before it, so the test fills in
    // the hit itself.
    subject.hit = 2;
    // The result is true although the foe gets nothing: a condition that lands on the user counts
    // as applied.
    EXPECT_TRUE(kind.apply(subject, *target_));
    EXPECT_FALSE(turns_of(*player_, kBad).empty());
    EXPECT_TRUE(turns_of(*foe, kBad).empty());
    EXPECT_EQ(subject.reflected, 1);
    // The name is followed by the closing colour mark "[]". Finding it before "back!" shows that
    // message 246, which names the skill, was used and not 247.
    EXPECT_NE(dump().find("Spark[] back!"), std::string::npos) << dump();
  }
  // The reflected condition from the first block would otherwise still be on the player and upset
  // the check that the failed roll gives nothing.
  player_->remove_passive(kBad);
  {
    // A chance of 0: the user's roll fails; the reflection is logged once.
    const data::skill_record_t row = skill(aimed(kSkill).effect(4).param(0, kBad).param(1, 3).real(0, 0.0f));
    begin(row, foe);
    logic::condition_t kind(act_.get(), user_.get(), use_.get(), row, {});
    act::subject_t& subject = logic::subject_of(*act_, *foe);
    subject.hit = 2;
    EXPECT_FALSE(kind.apply(subject, *target_));
    // The same subject is used again on purpose, to show that a second reflection adds no second
    // message.
    EXPECT_FALSE(kind.apply(subject, *target_));
    EXPECT_TRUE(turns_of(*player_, kBad).empty());
    const std::string out = dump();
    // The first and the last position are equal when the text occurs no more than once.
    EXPECT_EQ(out.find("Spark[] back!"), out.rfind("Spark[] back!")) << out;
    EXPECT_NE(out.find("show_log_t<3>"), std::string::npos) << out;
  }
}

TEST_F(GiveTest, LostConditionsEndWithTheirMessagesUnlessSkipped) {
  make();
  auto foe = enemy({4, 5});
  begin(data::find_skill_record(kSkill), foe);
  // Three ids were there before and none remain. kPlain is in the skip list, and 0x24000022 has no
  // record in the table and adds no line, so only kCharm's end message is left. The foe appears as
  // Hero because names go by race and it shares the player's.
  logic::report_conditions(*act_, *foe, {kCharm, kPlain, 0x24000022}, {}, {kPlain}, false);
  EXPECT_EQ(dump(),
            "action_t user=536870913 row=285212768 motion=1\n"
            "  show_log_t<4> text=\"[ff8000]Hero[] is free.\"\n");
  // The turn's form: 0x24000004 ends in a log for the foe and the ally that acted last.
  act::order_list_t orders;
  // With an ally passed, the log is addressed to both units, the foe's id first; with null it goes
  // to the foe alone. Both calls append to the same list, hence the two lines in order.
  logic::report_conditions(orders, *foe, {0x24000004}, {}, {}, player_.get());
  logic::report_conditions(orders, *foe, {0x24000004}, {}, {}, nullptr);
  EXPECT_EQ(act::dump_orders(orders),
            "log_t @=[536870914,536870913] sync text=\"[ff8000]Hero[] wakes.\" delay=0\n"
            "log_t @=536870914 sync text=\"[ff8000]Hero[] wakes.\" delay=0\n");
}

TEST_F(GiveTest, RefreshWithoutAnIdKeepsWhatIsNotRefreshable) {
  std::vector<record_t> conditions = kConditions;
  conditions[0] = condition(kCharm, 4, 4);
  // This value makes kCharm refreshable. kPlain keeps the table's row without it, and so it is the
  // one that survives.
  conditions[0].set(L::value44, int16_t{1});
  // The world is built directly because make() would bring the giving skill and the unchanged
  // conditions, so the texts have to be set here as well. The cast is needed because 0x80000000
  // does not fit a positive int32_t; as a parameter it stands for no particular condition.
  world({aimed(kSkill).effect(5).param(0, static_cast<int32_t>(0x80000000u))}, {}, kGranted, {}, conditions);
  set_texts();
  auto foe = enemy({4, 5});
  logic::put_condition(*foe, record(kCharm), 0, 3, 0, player_.get());
  logic::put_condition(*foe, record(kPlain), 0, 3, 0, player_.get());
  const data::skill_record_t row = data::find_skill_record(kSkill);
  begin(row, foe);
  logic::refresh_t kind(act_.get(), user_.get(), use_.get(), row, {});
  act::subject_t& subject = logic::subject_of(*act_, *foe);
  subject.hit = 2;
  EXPECT_TRUE(kind.apply(subject, *target_));
  EXPECT_EQ(foe->passive_ids(), std::vector<int32_t>{kPlain});
  EXPECT_EQ(target_->recheck, 1);
  EXPECT_NE(dump().find("is free."), std::string::npos) << dump();
}

}  // namespace condition_give_test
