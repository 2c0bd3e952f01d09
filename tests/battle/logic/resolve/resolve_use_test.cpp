// One use resolved: announcement, costs and the act action appended, the
// hit states of kinds and guard traps, the TP messages and MP cost.
#include "battle/logic/resolve/resolve_use.h"

#include <gtest/gtest.h>

#include <set>

#include "battle/logic/defeat/defeat_accounting.h"
#include "battle/logic/resolve/resolve_fixture.h"
#include "battle/unit/lower.h"
#include "battle/unit/ltrap.h"
#include "core/driver/driver.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/tables.h"

namespace resolve_use_test {

using namespace resolve_fixture;

// Checks what one skill use leaves behind: its return value, the player's MP, the order list and
// the subjects of the action it appended. The fixture tests set up a battle with world, place an
// enemy where one is needed, look up the skill and resolve the use. Rows and units have to be in
// place before that, since the lookup and the targeting read them. Kinds that the resolver adds on
// its own are observed or supplied through global hooks, which must be emptied again after the
// test.
constexpr int32_t kRows = kSkill | logic::kRowIdBit;

TEST_F(ResolveTest, UseThatOnlyAnnouncesAndPays) {
  // Code 24 reaches a foe in the next test; here flag 81 with bit 0x01 limits the use to its
  // announcement and its cost, although an enemy stands in place.
  world({aimed(kSkill).effect(24).costs(5).flag(81, 0x01)});
  auto foe = enemy({4, 5});
  logic::use_t made(data::find_skill_record(kSkill), {}, 0);
  EXPECT_EQ(use(made), 1);
  // The player begins with 20 MP, so a cost of 5 leaves 15. The announcement and the payment are
  // suborders of one action, which is why a single order is expected.
  EXPECT_EQ(battle::unit::player_mp_raw(), 15);
  ASSERT_EQ(orders_.size(), 1u);
  // The announcement, then the MP paid; nothing else happens to the foe.
  EXPECT_EQ(battle::act::dump_orders(orders_),
            "action_t user=536870913 row=285212768 motion=1\n"
            "  show_log_t<0> text=\"[80ffff]Hero[] casts [ff80ff]Spark[].\"\n"
            "  show_consumed_t unit=536870913 hp=nan mp=15 tp=-2147483648 dp=-2147483648\n");
}

// The records of a skill are judged together: an own record without a kind does not stop a row of
// the same skill from affecting the target. The row is tied to the skill by its id, which is the
// skill's id with the row bit set.
TEST_F(ResolveTest, CodeWithoutKindBesideATakingPartKind) {
  // The own record has code 10 (no kind); its row of code 24 reaches the foe.
  world({aimed(kSkill).effect(10), skill_row_t(kRows).effect(24)});
  auto foe = enemy({4, 5});
  logic::use_t made(data::find_skill_record(kSkill), {}, 0);
  EXPECT_EQ(use(made), 1);
  battle::act::action_t* act = last_action();
  ASSERT_NE(act, nullptr);
  ASSERT_EQ(act->subjects.size(), 1u);
  EXPECT_EQ(act->subjects[0].unit_id, foe->id());
  EXPECT_EQ(act->subjects[0].hit, 2) << "reached without a hit test: affected";
  EXPECT_EQ(act->origin_area, foe->area()) << "aimed at the chosen row";
}

// Neither code 10 nor code 57 affects the target, so it is listed as a subject with hit 0. The use
// still returns 1 and costs 3 of the 20 MP, so a return of 1 does not tell whether a target was
// affected.
TEST_F(ResolveTest, UseWithoutAnyKindStillStandsWhenForced) {
  world({aimed(kSkill).effect(10).costs(3), skill_row_t(kRows).effect(57)});
  auto foe = enemy({4, 5});
  logic::use_t made(data::find_skill_record(kSkill), {}, 0);
  EXPECT_EQ(use(made), 1);
  ASSERT_NE(last_action(), nullptr);
  EXPECT_EQ(last_action()->subjects.at(0).hit, 0);
  EXPECT_EQ(battle::unit::player_mp_raw(), 17);
}

// A shielded target stays in the subject list with hit 1, which differs from 2 for affected and 0
// for no kind taking part. The trap shields because it lies on the foe's own cell, (4,5).
TEST_F(ResolveTest, TargetOnAGuardTrapIsShielded) {
  constexpr int32_t kGuard = 0x01000730;
  record_t trap = battle_fixture::race_row(kGuard, 1, 3);
  trap.set(data::unit_layout::weapon_mask_or_price, 5);
  world({aimed(kSkill).effect(24)}, {trap});
  auto foe = enemy({4, 5});
  battle::unit::lower_init_t init;
  init.owner = mode_.get();
  // The id comes from the battle's own object counter, the source of ids for objects put on the
  // floor.
  init.id = battle::unit::next_object_id(*mode_->object_counter);
  init.race = data::find_unit_record(kGuard);
  init.x = 4;
  init.z = 5;
  ASSERT_TRUE(mode_->add_lower(std::make_shared<battle::unit::ltrap_t>(init)));
  logic::use_t made(data::find_skill_record(kSkill), {}, 0);
  EXPECT_EQ(use(made), 1);
  ASSERT_NE(last_action(), nullptr);
  EXPECT_EQ(last_action()->subjects.at(0).hit, 1);
}

// A cost of 127 takes all MP but at least 1, that is max(mp, 1). From 9 it pays 9 and from 1 it
// pays 1, both ending at 0; from 0 it still pays 1 and ends at -1, so the raw MP can be negative.
TEST_F(ResolveTest, AllMpCostTakesAtLeastOne) {
  const struct { int32_t mp, after; } cases[] = {{0, -1}, {9, 0}, {1, 0}};
  for (const auto& c : cases) {
    world({aimed(kSkill).effect(24).costs(127)});
    battle::unit::set_player_mp(c.mp);
    logic::use_t made(data::find_skill_record(kSkill), {}, 0);
    EXPECT_EQ(use(made), 1);
    EXPECT_EQ(battle::unit::player_mp_raw(), c.after) << "from " << c.mp;
    orders_.clear();
    mode_->units.clear();
  }
}

// Flag 79 with bit 0x08 and battle state bit 0x02 together make the use free. The second half
// repeats the same use with the state cleared: the cost of 5 is paid again, and with no display
// object waiting no discard is appended.
TEST_F(ResolveTest, TheBattlesMpFreeMarkPendingDisplayAndRememberedTargets) {
  world({aimed(kSkill).effect(24).costs(5).flag(79, 0x08)});
  auto foe = enemy({4, 5});
  mode_->battle_state = 0x02;
  mode_->pending_display = std::make_shared<plovik::driver::node_t>();
  logic::use_t made(data::find_skill_record(kSkill), {}, 0);
  EXPECT_EQ(use(made), 1);
  EXPECT_EQ(battle::unit::player_mp_raw(), 20) << "the MP-free mark: nothing paid";
  EXPECT_EQ(mode_->pending_display, nullptr) << "the use took the waiting display object";
  EXPECT_NE(battle::act::dump_orders(orders_).find("discard_object_t<2> held=1"), std::string::npos)
      << battle::act::dump_orders(orders_);
  EXPECT_EQ(player_->remembered_targets, (std::set<int32_t>{static_cast<int32_t>(foe->id())}));
  logic::begin_command(player_.get());
  EXPECT_TRUE(player_->remembered_targets.empty()) << "a new command forgets them";

  mode_->battle_state = 0;
  orders_.clear();
  EXPECT_EQ(use(made), 1);
  EXPECT_EQ(battle::unit::player_mp_raw(), 15);
  EXPECT_EQ(battle::act::dump_orders(orders_).find("discard_object_t"), std::string::npos);
}

// A message is due when TP passes a threshold on the way down: before above it and after at or
// below it. The thresholds 20 and 10 give 33, and reaching 0 from 1 gives 34. Starting on a
// threshold is no crossing, so 20 to 11 is silent, and 25 to 5 crosses two but yields a single 33.
TEST(TpMessages, ThresholdsOfTheDrop) {
  const struct {
    int32_t before, after, message;
  } cases[] = {{21, 20, 33}, {11, 10, 33}, {1, 0, 34}, {30, 25, 0}, {20, 11, 0}, {5, 2, 0}, {25, 5, 33}};
  for (const auto& c : cases)
    EXPECT_EQ(logic::tp_message(c.before, c.after), c.message) << c.before << " -> " << c.after;
}

// Calls resolve_use directly with the player's ordinary flags. Without a target it returns 0
// before anything is appended or paid, so a failed use costs no MP.
TEST_F(ResolveTest, NothingStandsWithoutTargetsUnlessForced) {
  world({aimed(kSkill).effect(24).costs(4)});
  logic::use_t made(data::find_skill_record(kSkill), {}, 0);
  const logic::use_flags flags = logic::kPlayerUseFlags;
  logic::resolve_args_t args;
  args.orders = &orders_;
  // The arguments hold pointers, so the flags and the order list must outlive the call.
  args.flags = &flags;
  EXPECT_EQ(logic::resolve_use(*player_, made, args), 0);
  EXPECT_TRUE(orders_.empty());
  EXPECT_EQ(battle::unit::player_mp_raw(), 20);
}

}  // namespace resolve_use_test

namespace resolve_use_test {

// Empties the resolution's hooks when the test ends.
struct hooks_guard_t {
  // Being a destructor, this also runs when a failed ASSERT leaves the test early, so the global
  // hooks do not reach the next test.
  ~hooks_guard_t() { logic::resolve_hooks() = {}; }
};

// Bit 0 of the first parameter adds kind 28 and a user with passive kind 114 adds kind 60,
// independently of each other. The parameter 2 lacks that bit and adds nothing. Comparing whole
// vectors also fixes the order, 28 before 60, and rules out further calls.
TEST_F(ResolveTest, ResolverAddsItsOwnKindsThroughTheHook) {
  constexpr int32_t kBadPassive = 0x24000090;
  const struct {
    const char* name;
    int32_t attack_param;  // the first parameter of the code-2 own record
    bool bad_passive;      // the user has passive kind 114
    std::vector<int32_t> added;
  } cases[] = {
      {"inflict bit", 1, false, {28}},
      {"no inflict bit", 2, false, {}},
      {"bad condition passive", 0, true, {60}},
      {"both", 1, true, {28, 60}},
  };
  const hooks_guard_t guard;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> added;
    // The hook only notes the type and returns an empty pointer, so no kind is supplied. It
    // captures this pass's vector by reference and must therefore be set anew in each pass.
    logic::resolve_hooks().added_kind = [&](battle::act::action_t*, logic::participant_t*, logic::use_t*,
                                            data::skill_record_t row, data::skill_record_t) {
      added.push_back(row.type());
      return logic::kind_ptr{};
    };
    world({aimed(kSkill).effect(2).param(0, c.attack_param)}, {},
          {battle_fixture::passive_row(kBadPassive, 114)},
          c.bad_passive ? std::vector<int32_t>{kBadPassive} : std::vector<int32_t>{});
    enemy({4, 5});
    logic::use_t made(data::find_skill_record(kSkill), {}, 0);
    use(made);
    EXPECT_EQ(added, c.added);
    orders_.clear();
    mode_->units.clear();
  }
}

}  // namespace resolve_use_test

namespace resolve_use_test {

// The first pass learns which facing the draw gives, and the second starts from that facing. If
// the draw is 3, the first pass turns the user from 7 to 3; the second draws 3 again, finds it
// equal to the facing and ends at 7.
TEST_F(ResolveTest, ConfusedUserNeverKeepsItsFacing) {
  constexpr int32_t kConfusion = 0x24000091;
  int32_t drawn = -1;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    world({aimed(kSkill).effect(24).flag(80, 0x80)}, {}, {battle_fixture::passive_row(kConfusion, 26)},
          {kConfusion});
    auto& config = plovik::battle::config();
    config.values = std::make_unique<std::vector<any::CAny>>(40, any::CAny(0));
    (*config.values)[29] = any::CAny(1.0);  // a use's confusion always strikes
    data::set_dungeon(nullptr);             // the same draws on both passes
    // First from facing 7 (never drawn); then from the facing drawn first.
    player_->dir = pass == 0 ? 7 : drawn;
    logic::use_t made(data::find_skill_record(kSkill), {}, 0);
    EXPECT_EQ(use(made), 1);
    ASSERT_NE(last_action(), nullptr);
    EXPECT_EQ(last_action()->user.turned, 1);
    if (pass == 0) {
      drawn = player_->dir;
      ASSERT_GE(drawn, 0);
      ASSERT_LE(drawn, 6);
    } else {
      EXPECT_EQ(player_->dir, 7) << "a draw equal to the facing turns the user to 7";
    }
    plovik::battle::reset_config();
    orders_.clear();
    mode_->units.clear();
  }
}

}  // namespace resolve_use_test

namespace resolve_use_test {

// Takes a target's HP to 0 as a damaging kind does.
class felling_kind_t : public logic::action_t {
 public:
  using action_t::action_t;
  bool apply(battle::act::subject_t& subject, logic::participant_t& target) override {
    // The HP is read before anything changes it, because change_hp needs the old value. For a
    // target with 50 HP it gets 0.0, 50.0 and -50.0.
    const double before = target.unit_ptr->hp();
    logic::set_gauge(21, 0.0, target);
    logic::change_hp(0.0, before, subject, target, -before);
    return true;
  }
};

// The parameter 1 makes the resolver ask the hook for an added kind, and the hook supplies the
// felling one. The kind itself just lowers the HP; the defeat mark, the reason, the removal from
// the unit map and the erase order come from the resolution that follows.
TEST_F(ResolveTest, TargetBroughtToZeroFallsAndLeavesTheBattle) {
  const hooks_guard_t guard;
  logic::resolve_hooks().added_kind = [](battle::act::action_t* act, logic::participant_t* user,
                                         logic::use_t* use, data::skill_record_t row,
                                         data::skill_record_t item) -> logic::kind_ptr {
    return std::make_unique<felling_kind_t>(act, user, use, row, item);
  };
  world({aimed(kSkill).effect(2).param(0, 1)});
  auto foe = enemy({4, 5});
  logic::use_t made(data::find_skill_record(kSkill), {}, 0);
  EXPECT_EQ(use(made), 1);
  battle::act::action_t* act = last_action();
  ASSERT_NE(act, nullptr);
  ASSERT_EQ(act->subjects.size(), 1u);
  EXPECT_EQ(act->subjects[0].hit, 2);
  EXPECT_NE(act->subjects[0].defeat, 0);
  EXPECT_EQ(act->subjects[0].dead_reason, logic::kFallOrdinary);
  EXPECT_EQ(mode_->units.count(foe->id()), 0u) << "taken out of the unit map";
  ASSERT_NE(act->subjects[0].hp_delta, nullptr);
  EXPECT_DOUBLE_EQ(act->subjects[0].hp_delta->after, 0.0);
  const std::string dump = battle::act::dump_orders(orders_);
  // If the first search fails, npos + 1 wraps to 0 and the second search starts at the beginning
  // and finds nothing either, so just the first check fails.
  const size_t erase = dump.find("erase_actor_t");
  EXPECT_NE(erase, std::string::npos) << dump;
  EXPECT_EQ(dump.find("erase_actor_t", erase + 1), std::string::npos) << "erased once: " << dump;
}

}  // namespace resolve_use_test
