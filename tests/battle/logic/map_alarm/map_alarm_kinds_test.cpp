// The map, log and alarm kinds on a small room: the bag forgetting its
// identifications, the map wipe that a trap set off, the alarm raised and
// cleared, the loss countdown, and the decisions' verdicts.
#include "battle/logic/map_alarm/map_alarm_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/ai/decision_log_services.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/marker_orders.h"
#include "battle/logic/use/action_base.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules/use.h"
#include "battle/unit/lower.h"
#include "battle/unit/ltrap.h"
#include "data/inventory.h"
#include "data/item.h"
#include "stratum/grid/coordinates.h"
#include "support/battle_fixture.h"
#include "support/battle_texts.h"

namespace map_alarm_test {

using namespace battle_fixture;
namespace battle = plovik::battle;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;
using item_t = plovik::data::item_t;

constexpr int32_t kHerb = 0x02000100;    // a plain item
constexpr int32_t kStone = 0x02000101;   // another plain item
constexpr int32_t kCoin = 0x02000102;    // always identified (+68 bit 0)
constexpr int32_t kSword = 0x03000100;   // equipment
constexpr int32_t kMarker = 0x01000900;  // a trap the map wipe hides again (+71 bit 0)
constexpr int32_t kPit = 0x01000901;     // a trap it leaves alone

// A test lays traps or fills the bag, calls begin with a row, then runs either apply() for the
// kinds that work on a target or before() for those that work on the whole floor. The results are
// read from the orders of act_ and from mode_->general.
class MapAlarmTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    using L = plovik::data::unit_layout;
    record_t coin = race_row(kCoin, 1, 6);
    coin.set(L::flags, uint8_t{0x01}, 0);
    record_t marker = race_row(kMarker, 1, 4);
    // Byte 3 of the flags that start at +68 is the byte at +71, the one the map wipe reads. kPit
    // is made without it and so serves as the counterpart.
    marker.set(L::flags, uint8_t{0x01}, 3);
    set_tables({}, {}, {},
               {marker, race_row(kPit, 1, 4), race_row(kHerb, 1, 6), race_row(kStone, 1, 6), coin,
                race_row(kSword, 1, 7)});
    // Raised and renewed, and started and renewed, have texts of their own, so the logged line
    // alone tells which path the kind took.
    test_support::set_battle_texts({{1, {{race_of_size(1), {"Hero"}}}},
                                    {2,
                                     {{136, {"Forgot"}},
                                      {147, {"Map lost"}},
                                      {148, {"Map hidden"}},
                                      {184, {"Alarm renewed"}},
                                      {185, {"Alarm raised"}},
                                      {248, {"<unit> loss renewed"}},
                                      {249, {"<unit> loss started"}}}}});
    ASSERT_TRUE(build_floor({"########", "#111111#", "#111111#", "#111111#", "########"}));
    logic::register_decision_log_services(battle::rules_table());
    // The player at (1, 1) and the foe at (4, 2) are not adjacent, which the verdict test depends
    // on. Traps laid at (1, 1) lie under the player.
    player_ = put_unit(unit_recipe_t{}.at({1, 1}).sides(1, 0));
    foe_ = put_unit(unit_recipe_t{}.at({4, 2}).sides(0, 1));
  }

  // An act action of a row of the code used by `user` on `target`, whose subject is hit.
  void begin(const skill_row_t& made, const std::shared_ptr<test_unit_t>& user,
             const std::shared_ptr<test_unit_t>& target) {
    const plovik::data::skill_record_t row = skill(made);
    act_ = std::make_shared<act::action_t>(act::user_t(*user, false, false), nullptr, true, row,
                                           plovik::data::skill_record_t{});
    user_ = std::make_unique<logic::participant_t>(user);
    target_ = std::make_unique<logic::participant_t>(target);
    // An existing use is kept, so a test that needs a certain cause sets use_ before it calls
    // begin. A test that begins twice therefore goes on with the use made from its first row.
    if (!use_) use_ = std::make_unique<logic::use_t>(row, std::weak_ptr<battle::unit::unit_t>{}, 0);
    // The kind receives plain pointers to the action, the user and the use, so these are made
    // first and have to live as long as the kind is run.
    kind_ = logic::make_map_alarm_kind(act_.get(), user_.get(), use_.get(), row, {});
    ASSERT_NE(kind_, nullptr);
    subject_ = &logic::subject_of(*act_, *target);
    // 2 is a full hit. Tests of a shielded (1) or evaded (0) target overwrite it after begin,
    // since begin would set it back.
    subject_->hit = 2;
  }
  bool apply() { return kind_->apply(*subject_, *target_); }
  // The cast is to a reference, so a kind without this step throws std::bad_cast and fails the
  // test instead of passing unnoticed.
  bool before() {
    logic::participant_list_t all{target_.get()};
    return dynamic_cast<logic::has_global_before_compute_t&>(*kind_).before_compute(all);
  }

  // Collects the lines of show_log_t<4> only. Each begin makes a new action, so the lines of an
  // earlier use are not in the result.
  std::vector<std::string> logged() const {
    std::vector<std::string> out;
    for (const auto& sub : act_->orders)
      if (auto* line = dynamic_cast<act::show_log_t<4>*>(sub.get())) out.emplace_back(line->text.c_str());
    return out;
  }
  // The pointers refer to orders that act_ owns and are gone after the next begin, so tests copy
  // nothing and read them at once.
  template <class Order>
  std::vector<const Order*> orders() const {
    std::vector<const Order*> out;
    for (const auto& sub : act_->orders)
      if (auto* order = dynamic_cast<const Order*>(sub.get())) out.push_back(order);
    return out;
  }

  // The trap is held by mode_->lowers and also returned, so a test can look at its `ext` after the
  // kind has run.
  std::shared_ptr<battle::unit::ltrap_t> lay(int32_t race, point_t at, bool shown) {
    auto init = battle::unit::lower_init_t::trap_from_args(mode_.get(), mode_->object_counter.get(),
                                                           plovik::data::find_unit_record(race), at, 0);
    // `ext` is the found state that the map wipe clears. It goes into the init record so that the
    // trap is already found when it joins the floor.
    init.ext = shown;
    auto trap = std::make_shared<battle::unit::ltrap_t>(init);
    mode_->lowers.add(trap);
    return trap;
  }

  // The state given is 0 for undecided, 1 for unidentified and 2 for identified. A nonzero owner
  // in count_or_owner is what marks the item as worn.
  static item_t worn(int32_t id, int32_t owner, int identified) {
    item_t item(id, identified);
    item.count_or_owner = owner;
    return item;
  }
  // One entry per item in bag order, true only when the identified flag is set, so an undecided
  // item reads as false.
  static std::vector<bool> known() {
    std::vector<bool> out;
    for (const item_t& item : plovik::data::bag())
      out.push_back((item.flags & plovik::data::kItemIdentified) != 0);
    return out;
  }
  // Counts the unidentified flag, which is separate from the one known() reads. An undecided item
  // has neither, so a test needs both helpers to show that an item really became unknown.
  static int unknown_count() {
    const auto& bag = plovik::data::bag();
    return static_cast<int>(std::count_if(bag.begin(), bag.end(), [](const item_t& item) {
      return (item.flags & plovik::data::kItemUnidentified) != 0;
    }));
  }

  std::shared_ptr<test_unit_t> player_;
  std::shared_ptr<test_unit_t> foe_;
  std::shared_ptr<act::action_t> act_;
  std::unique_ptr<logic::participant_t> user_;
  std::unique_ptr<logic::participant_t> target_;
  // Outlives begin, unlike the members above it; the map wipe test clears it between its cases.
  std::unique_ptr<logic::use_t> use_;
  logic::kind_ptr kind_;
  // Points into act_, so it is set anew by each begin.
  act::subject_t* subject_ = nullptr;
};

// ---- Item forgetting ----

TEST_F(MapAlarmTest, ForgettingHalfOfFiveCandidatesLeavesTwoIdentified) {
  // Five identified candidates, and two items the kind never touches: a worn
  // sword and an always-identified coin.
  plovik::data::bag_for_write().items = {item_t(kHerb, 2),   item_t(kStone, 2), item_t(kHerb, 2),
                                         worn(kSword, 1, 2), item_t(kStone, 2), item_t(kCoin, 2),
                                         item_t(kHerb, 2)};
  begin(skill_row_t(0x11000900).effect(29).param(0, -1).param(1, -5), foe_, player_);
  ASSERT_TRUE(apply());
  // 5 - floor(6 / 2) = 2 stay known and 3 become unknown. Which candidates are forgotten is left
  // open, so only the counts are checked. The sword and the coin are known as well but are not
  // part of this count.
  EXPECT_EQ(logic::count_forgettable_identified(), 2) << "n - floor((n + 1) / 2) of 5 stay known";
  EXPECT_EQ(unknown_count(), 3);
  const auto& bag = plovik::data::bag();
  EXPECT_TRUE(bag[3].flags & plovik::data::kItemIdentified) << "the worn sword";
  EXPECT_TRUE(bag[5].flags & plovik::data::kItemIdentified) << "the coin";
  EXPECT_EQ(logged(), std::vector<std::string>{"Forgot"});
}

TEST_F(MapAlarmTest, WithFewerThanThreeCandidatesEveryForgettableItemIsUnknownAndTheRestKnown) {
  // Two identified candidates; an unidentified worn sword and an undecided coin become known.
  item_t coin(kCoin, 0);
  // Entries 0 and 2 are the identified candidates and entry 4 is a forgettable item that is
  // already unknown. Entries 1 and 3 start without the identified flag and must gain it.
  plovik::data::bag_for_write().items = {item_t(kHerb, 2), worn(kSword, 1, 1), item_t(kStone, 2), coin,
                                         item_t(kHerb, 1)};
  begin(skill_row_t(0x11000901).effect(29).param(0, 2).param(1, 2), foe_, player_);
  ASSERT_TRUE(apply());
  EXPECT_EQ(known(), (std::vector<bool>{false, true, false, true, false}));
  // The three unknown items are entries 0, 2 and 4. This also shows that they carry the
  // unidentified flag and are not merely undecided.
  EXPECT_EQ(unknown_count(), 3);
}

TEST_F(MapAlarmTest, OnlyThePlayerForgetsAndOnlyWhenHit) {
  plovik::data::bag_for_write().items = {item_t(kHerb, 2), item_t(kStone, 2), item_t(kHerb, 2)};
  struct case_t {
    const char* name;
    bool on_player;
    int32_t hit;
  };
  for (const case_t c : {case_t{"an enemy target", false, 2}, case_t{"evaded", true, 0}}) {
    SCOPED_TRACE(c.name);
    // The player is the user in both cases, so being the user is not enough to forget. The first
    // case fails on its target alone, the second on its hit state alone.
    begin(skill_row_t(0x11000902).effect(29).param(0, 3).param(1, 3), player_, c.on_player ? player_ : foe_);
    subject_->hit = c.hit;
    EXPECT_FALSE(apply());
    EXPECT_EQ(known(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(logged().empty());
  }
}

// ---- Map wipe ----

TEST_F(MapAlarmTest, AMapWipeATrapCausedKeepsThatTrapAndHidesTheOtherFoundOnes) {
  struct case_t {
    const char* name;
    bool by_id;  // the use names the trap, else the cause record under the user
  };
  for (const case_t c : {case_t{"named by id", true}, case_t{"found under the user", false}}) {
    SCOPED_TRACE(c.name);
    // Laid on the player's cell, which is what lets the second case find the cause with no id to
    // go by. The other two traps lie elsewhere.
    const auto cause = lay(kMarker, {1, 1}, true);
    const auto other = lay(kMarker, {5, 3}, true);
    const auto pit = lay(kPit, {3, 3}, true);
    // Gives the floor one source of map knowledge and works out its effect. Without it there would
    // be nothing to lose and no \"Map lost\" line to expect.
    mode_->general->sources = {{7, 0x01}};
    mode_->general->recompute();
    const skill_row_t row = skill_row_t(0x11000903).effect(27);
    // Has to come before begin, which keeps a use that is already there. The id is 0 in the second
    // case, leaving only the record of the trap's race to identify the cause.
    use_ = std::make_unique<logic::use_t>(skill(row), c.by_id ? static_cast<int32_t>(cause->id()) : 0,
                                          plovik::data::skill_record_t(cause->race.data()), 1);
    begin(row, player_, player_);
    ASSERT_TRUE(before());
    EXPECT_TRUE(cause->ext) << "the trap that caused the use stays found";
    EXPECT_FALSE(other->ext);
    EXPECT_TRUE(pit->ext) << "a trap without the flag is left alone";
    // Only the trap that changed gets an order to go dark; the cause and the pit were left as they
    // were.
    const auto ignited = orders<act::ignite_actor_t>();
    ASSERT_EQ(ignited.size(), 1u);
    EXPECT_EQ(ignited[0]->unit, other->id());
    EXPECT_EQ(ignited[0]->on, 0);
    const auto reset = orders<act::reset_marker_t>();
    ASSERT_EQ(reset.size(), 1u);
    // The marker reset names the three traps on the floor, including the two that stay found.
    EXPECT_EQ(reset[0]->units, (act::unit_set_t{cause->id(), other->id(), pit->id()}));
    EXPECT_TRUE(mode_->general->sources.empty());
    EXPECT_EQ(logged(), (std::vector<std::string>{"Map lost", "Map hidden"}))
        << "the map knowledge from a source is gone";
    use_.reset();
    // The second case lays its traps on the same cells, so those of the first must go or the cause
    // under the user and the set of reset markers would be wrong.
    for (const auto& trap : {cause, other, pit}) mode_->lowers.remove(trap->id());
  }
}

TEST_F(MapAlarmTest, AFloorEventAimedAtNobodyWipesNothing) {
  const auto trap = lay(kMarker, {5, 3}, true);
  const skill_row_t row = skill_row_t(0x11000904).effect(27);
  // The trap's race is given as the cause, but the id is 0 and the last argument is 0, where the
  // map wipe test above passes 1. The wipe is then refused before it gives a single order.
  use_ = std::make_unique<logic::use_t>(skill(row), 0, plovik::data::skill_record_t(trap->race.data()), 0);
  begin(row, player_, player_);
  EXPECT_FALSE(before());
  EXPECT_TRUE(trap->ext);
  EXPECT_TRUE(act_->orders.empty());
}

// ---- Alarm and loss ----

TEST_F(MapAlarmTest, AnAlarmRaisedTwiceKeepsTheLongerCountdownAndTheSecondRowsFactors) {
  begin(skill_row_t(0x11000905).effect(31).param(0, 6).param(1, 2).real(0, 0.5f), foe_, player_);
  ASSERT_TRUE(before());
  ASSERT_NE(mode_->general->alert, nullptr);
  EXPECT_EQ(logged(), std::vector<std::string>{"Alarm raised"});
  ASSERT_EQ(orders<act::show_alert_so>().size(), 1u);
  EXPECT_EQ(orders<act::show_alert_so>()[0]->on, 1);
  ASSERT_NE(foe_->ai_log, nullptr);
  EXPECT_EQ(foe_->ai_log->woken, 1) << "the enemies are alerted";

  // The second row has a shorter countdown, 3 against 6, but different factors. The alarm keeps
  // max(6, 3) = 6 and takes the new scale of 2.0 and the new value of -1.
  begin(skill_row_t(0x11000906).effect(31).param(0, 3).param(1, -1).real(0, 2.0f), foe_, player_);
  ASSERT_TRUE(before());
  const auto& alarm = *mode_->general->alert;
  EXPECT_EQ(alarm.level, 6);
  EXPECT_EQ(alarm.scale, 2.0f);
  EXPECT_EQ(alarm.value, -1);
  // A single line, because begin started a new action and the first alarm's line stayed with the
  // old one.
  EXPECT_EQ(logged(), std::vector<std::string>{"Alarm renewed"});
}

TEST_F(MapAlarmTest, ALossCountdownRenewedKeepsTheLongerOneAndNamesTheUser) {
  begin(skill_row_t(0x11000907).effect(56).param(0, 4), player_, player_);
  ASSERT_TRUE(before());
  ASSERT_NE(mode_->general->loss, nullptr);
  EXPECT_EQ(mode_->general->loss->value, 4);
  EXPECT_EQ(logged(), std::vector<std::string>{"[80ffff]Hero[] loss started"});
  ASSERT_EQ(orders<act::show_loss_so>().size(), 1u);
  // Here the second row is the longer one, so the countdown goes from 4 to max(4, 9) = 9.
  begin(skill_row_t(0x11000908).effect(56).param(0, 9), player_, player_);
  ASSERT_TRUE(before());
  EXPECT_EQ(mode_->general->loss->value, 9);
  EXPECT_EQ(logged(), std::vector<std::string>{"[80ffff]Hero[] loss renewed"});
}

TEST_F(MapAlarmTest, ClearingTheAlarmNeedsOne) {
  begin(skill_row_t(0x11000909).effect(52), player_, player_);
  EXPECT_FALSE(before()) << "no alarm to clear";
  EXPECT_TRUE(act_->orders.empty());

  // The alarm is put in place by hand, so this test does not depend on the kind that raises it.
  mode_->general->alert = std::make_unique<battle::general_t::alert_t>();
  begin(skill_row_t(0x11000909).effect(52), player_, player_);
  EXPECT_TRUE(before());
  EXPECT_EQ(mode_->general->alert, nullptr);
  ASSERT_EQ(orders<act::show_alert_so>().size(), 1u);
  // The same order type announces both changes: `on` is 1 when an alarm is raised and 0 when it is
  // cleared.
  EXPECT_EQ(orders<act::show_alert_so>()[0]->on, 0);
}

// ---- Route scramble ----

TEST_F(MapAlarmTest, AScrambledEnemyHeadsWhereItHasNotBeen) {
  // Called for its effect: it makes the foe's decision log, which the next line needs.
  battle::unit::decision_log_of(*foe_);
  ASSERT_NE(foe_->ai_log, nullptr);
  logic::ai_t& log = *foe_->ai_log;
  // The foe at (4, 2): its west and east neighbours were on its trail.
  const int32_t west = plovik::stratum::cell_index({3, 2});
  const int32_t east = plovik::stratum::cell_index({5, 2});
  log.trail = {west, east};
  // A stand-by goal that differs from -1, so that the reset checked below can be seen.
  log.goal = 7;
  begin(skill_row_t(0x1100090B).effect(25), player_, foe_);
  ASSERT_TRUE(apply());
  // Eight floor cells surround (4, 2). Without the two on the old trail six remain, which is the
  // length the new trail must have.
  EXPECT_EQ(log.trail.size(), 6u);
  EXPECT_EQ(std::count(log.trail.begin(), log.trail.end(), west), 0);
  EXPECT_EQ(std::count(log.trail.begin(), log.trail.end(), east), 0);
  EXPECT_EQ(log.goal, -1);

  // No new begin: the same kind and subject are used again with a shorter trail, so a kind that
  // ignored the hit state of 1 would change its length.
  log.trail = {west};
  subject_->hit = 1;
  EXPECT_FALSE(apply()) << "only shielded";
  EXPECT_EQ(log.trail.size(), 1u);
}

// ---- The decisions' verdicts ----

TEST_F(MapAlarmTest, AnEnemyRaisesTheAlarmOnlyBesideTheUnwarnedPlayer) {
  // At (2, 1), right beside the player at (1, 1), while foe_ is three columns away. The two
  // enemies differ only in distance.
  const auto near = put_unit(unit_recipe_t{}.at({2, 1}).sides(0, 1));
  const plovik::data::skill_record_t row = skill(skill_row_t(0x1100090A).effect(31));
  // A verdict of 0 means the use is worth making and 2 means it is not.
  EXPECT_EQ(logic::alarm_worth(*near, *player_, row), 0);
  EXPECT_EQ(logic::alarm_worth(*foe_, *player_, row), 2) << "not adjacent";
  EXPECT_EQ(logic::alarm_worth(*player_, *near, row), 2) << "the player's side never raises it";
  EXPECT_EQ(logic::dealert_worth(*player_, *player_, row), 2) << "no alarm to clear";
  // With an alarm in place the two verdicts swap: raising another is pointless, and clearing it
  // becomes worthwhile for the player but not for the enemy.
  mode_->general->alert = std::make_unique<battle::general_t::alert_t>();
  EXPECT_EQ(logic::alarm_worth(*near, *player_, row), 2) << "already alarmed";
  EXPECT_EQ(logic::dealert_worth(*player_, *player_, row), 0);
  EXPECT_EQ(logic::dealert_worth(*near, *player_, row), 2);
}

}  // namespace map_alarm_test
