// Each suborder kind at its moment: on which half of the action's timeline,
// at which time, and what it asks of the screen there.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/logic/orders/orders.h"
#include "suborder_stage.h"

namespace suborder_moments_test {

using namespace suborder_stage;
using act::suborder_t;
using starts_t = std::map<std::pair<char, double>, std::vector<std::string>>;

// Checks where on the timeline the commands of each suborder kind start and with which arguments.
// The table tests go through check(), which gives each case a fresh stage, builds the suborder and
// lets where_it_starts() run it, open the stage and walk half A and then half B. The result maps
// half and time to calls, so comparing it with a single entry also shows that nothing started at
// the other times visited. Other tests drive a stage themselves, where references, several
// suborders or changed times matter.
constexpr act::unit_id kUnit = 7;
// As the expected strings contain 7 and 8 literally, these two values cannot change alone.
constexpr act::unit_id kOther = 8;
// Four different numbers, so swapped coordinates would show in the printed area.
const act::area4_t kArea{1, 2, 3, 4};
constexpr double kFrame = 0.03333333333333333;

// The times of moments 0 to 8 on the stage's spread times.
std::vector<double> moment_times() { return {0.0, 0.25, 0.5, 1.0, 1.75, 1.5, 2.0, 2.5, 2.5 + kFrame}; }

// Runs the suborder, then reaches every moment and every extra time on half
// A, then on half B, and keeps what started where.
starts_t where_it_starts(stage_t& stage, suborder_t& order, const std::vector<double>& extra = {}) {
  stage.run(order);
  stage.open();
  // The set puts the times in ascending order, as moment 4 (1.75) is listed before moment 5 (1.5),
  // and drops an extra time that equals a moment.
  std::set<double> times(extra.begin(), extra.end());
  for (const double t : moment_times()) times.insert(t);
  starts_t out;
  for (const char half : {'a', 'b'}) {
    for (const double t : times) {
      // A command shows up at the first visited time that is not before its own, so one due at
      // 0.75 would be listed under 1.0 unless 0.75 is passed in extra.
      auto calls = stage_t::flat(stage.reach(half == 'a' ? stage.timeline->a : stage.timeline->b, t));
      if (!calls.empty()) out[{half, t}] = std::move(calls);
    }
  }
  return out;
}

struct case_t {
  const char* name;
  // A factory and not a finished suborder, as a run can use a suborder up by giving its references
  // away.
  std::function<std::unique_ptr<suborder_t>()> make;
  char half;
  double time;
  std::vector<std::string> calls;
};

void check(const std::vector<case_t>& cases) {
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // The commands and the time reached belong to the stage, so sharing one would let a case show
    // up in the next.
    stage_t stage;
    const auto order = c.make();
    // The case's own time goes in as an extra, since it may lie between moments or past the last
    // one, as 2.75 does.
    EXPECT_EQ(where_it_starts(stage, *order, {c.time}), (starts_t{{{c.half, c.time}, c.calls}}));
  }
}

template <class K, class... Args>
std::function<std::unique_ptr<suborder_t>()> make(Args... args) {
  // Captures by value because the factory runs after the call to make() has returned. Inside the
  // lambda the arguments are const, so each call copies from them and a move-only argument will
  // not do.
  return [=] { return std::unique_ptr<suborder_t>(std::make_unique<K>(args...)); };
}

// ---- timed kinds ----

TEST(SuborderMoments, ATimedKindFiresOnHalfBAtTheTimeOfItsMoment) {
  // Entries hold their object weakly, so the token has to live until check() is done; otherwise
  // the figure cases would make no command.
  const auto token = std::make_shared<int>(0);
  const std::vector<act::token_entry_t> entries{{kUnit, token}};
  const auto object = std::make_shared<plovik::driver::node_t>();
  const std::string log = R"(log_unless("hit", expired, null))";
  // The template argument is the moment. Moments 4 and 5 are out of step with the clock, at 1.75
  // and 1.5. hides_so<7> leaves out its last two arguments and comes out with false and -1.
  check({
      {"a log line at the base", make<act::show_log_t<0>>(act::text_t("hit")), 'b', 0.0, {log}},
      {"at the strike", make<act::show_log_t<1>>(act::text_t("hit")), 'b', 0.25, {log}},
      {"at the release", make<act::show_log_t<2>>(act::text_t("hit")), 'b', 0.5, {log}},
      {"at the reaction", make<act::show_log_t<3>>(act::text_t("hit")), 'b', 1.0, {log}},
      {"late", make<act::show_log_t<4>>(act::text_t("hit")), 'b', 1.75, {log}},
      {"at the recovery", make<act::show_log_t<5>>(act::text_t("hit")), 'b', 1.5, {log}},
      {"at the finish", make<act::show_log_t<6>>(act::text_t("hit")), 'b', 2.0, {log}},
      {"at the end", make<act::show_log_t<7>>(act::text_t("hit")), 'b', 2.5, {log}},
      {"a frame after the end", make<act::show_log_t<8>>(act::text_t("hit")), 'b', 2.5 + kFrame, {log}},
      {"figures shown",
       make<act::shows_so<3>>(entries, true, false, 4),
       'b',
       1.0,
       {"show_actor(7, live, true, false, 4)"}},
      {"figures hidden",
       make<act::hides_so<5>>(entries, false, true, -1),
       'b',
       1.5,
       {"hide_actor(7, live, false, true, -1)"}},
      {"hidden at the end",
       make<act::hides_so<7>>(entries, true),
       'b',
       2.5,
       {"hide_actor(7, live, true, false, -1)"}},
      {"an object released",
       [object] {
         // make() would pass a const lvalue; this builds the suborder from a temporary, and the
         // capture keeps the object alive in between.
         return std::unique_ptr<suborder_t>(
             std::make_unique<act::discard_object_t<7>>(act::node_ptr(object)));
       },
       'b',
       2.5,
       {"callback(set)"}},
      {"objects released",
       [object] {
         // The same object stands twice in the list and is passed on twice, as [set set]:
         // duplicates are not merged.
         return std::unique_ptr<suborder_t>(
             std::make_unique<act::discard_objects_t<0>>(act::objects_t{object, object}));
       },
       'b',
       0.0,
       {"discard([set set])"}},
  });
}

TEST(SuborderMoments, ShowsAndHidesSkipEntriesWhoseObjectIsGone) {
  stage_t stage;
  const auto live = std::make_shared<int>(0);
  // Expired at once, as the temporary was its only owner; the entry for unit 7 then makes no
  // command while unit 8 keeps its own.
  std::weak_ptr<int> gone = std::make_shared<int>(0);
  act::hides_so<5> order(std::vector<act::token_entry_t>{{kUnit, gone}, {kOther, live}}, true);
  EXPECT_EQ(where_it_starts(stage, order),
            (starts_t{{{'b', 1.5}, {"hide_actor(8, live, true, false, -1)"}}}));
}

TEST(SuborderMoments, ReleasingSubordersGiveTheirReferencesUpToTheCommand) {
  stage_t stage;
  auto object = std::make_shared<plovik::driver::node_t>();
  const std::weak_ptr<plovik::driver::node_t> watched = object;
  // After the move the suborder holds the only reference, so the watcher follows where it goes:
  // the suborder until the run, then the callback until 1.75.
  act::discard_object_t<4> one(std::move(object));
  act::discard_objects_t<4> many(act::objects_t{std::make_shared<plovik::driver::node_t>()});
  stage.run(one);
  stage.run(many);
  EXPECT_EQ(one.object, nullptr) << "the suborder's own reference is dropped";
  EXPECT_TRUE(many.objects.empty());
  EXPECT_FALSE(watched.expired()) << "the callback keeps the object until it runs";
  stage.open();
  EXPECT_EQ(stage_t::flat(stage.reach(stage.timeline->b, 1.75)),
            (std::vector<std::string>{"callback(set)", "discard([set])"}));
  EXPECT_TRUE(watched.expired()) << "gone once the callback has run";
}

TEST(SuborderMoments, ALogLineCarriesItsOwnerAndSkipFlag) {
  stage_t stage;
  const auto owner = std::make_shared<int>(0);
  act::show_log_t<6> order(act::text_t("line"));
  order.owner = owner;
  // The command is made although the flag is true: the suborder hands the flag over without acting
  // on it, and the screen prints only that it is set.
  order.skip = std::make_shared<bool>(true);
  EXPECT_EQ(where_it_starts(stage, order), (starts_t{{{'b', 2.0}, {R"(log_unless("line", live, set))"}}}));
}

// ---- plain kinds ----

TEST(SuborderMoments, SignsSoundsAndShakesStartAtTheirMomentsAndOffsets) {
  const auto token = std::make_shared<int>(0);
  const std::weak_ptr<void> object = token;
  // The offsets, traced: the shake starts 0.5 x 0.5 = 0.25 early, at 1.0 - 0.25 = 0.75 or, with
  // the flag, at 1.75 - 0.25 = 1.5. The effect starts 0.25 late, at 1.0 + 0.25 = 1.25 or 2.5 +
  // 0.25 = 2.75. The seen cells take the largest double below 1.5, so they come before whatever
  // hangs at 1.5 itself.
  check({
      {"a shake leads the reaction by lead x duration",
       make<act::shake_so>(2.5, 0.5, false, 0.5),
       'b',
       0.75,
       {"shake(2.5, 0.5)"}},
      {"with the flag, the late point",
       make<act::shake_so>(2.5, 0.5, true, 0.5),
       'b',
       1.5,
       {"shake(2.5, 0.5)"}},
      {"an effect after the reaction",
       make<act::singly_so>(77, 7, kArea, 0.25, false),
       'b',
       1.25,
       {"effect(77, (1 2 3 4), 7, (1 2 3 4))"}},
      {"with the flag, after the end",
       make<act::singly_so>(77, 7, kArea, 0.25, true),
       'b',
       2.75,
       {"effect(77, (1 2 3 4), 7, (1 2 3 4))"}},
      {"a sound at the reaction",
       make<act::sound_so>(act::text_t("se1"), 0.5f, false),
       'b',
       1.0,
       {R"(play_se("se1", 0.5))"}},
      {"late with the flag",
       make<act::sound_so>(act::text_t("se1"), 0.5f, true),
       'b',
       1.75,
       {R"(play_se("se1", 0.5))"}},
      {"the spotlight", make<act::scope_so>(3, object, true), 'b', 1.75, {"scope(3, live, true)"}},
      {"the alert", make<act::show_alert_so>(true), 'b', 1.0, {"callback()", "show_alert(true)"}},
      {"the loss sign", make<act::show_loss_so>(true), 'b', 1.0, {"show_loss(true, false)"}},
      {"seen cells just before the recovery",
       make<act::touch_ladar_so>(std::vector<int32_t>{5, 6}),
       'b',
       std::nextafter(1.5, 0.0),
       {"touch_radar([5 6])"}},
  });
}

TEST(SuborderMoments, MarkersFootersAndAurasStartAtTheirMoments) {
  const auto token = std::make_shared<int>(0);
  // Masks print in decimal: 0x20 as 32, 0x10 as 16, 0x40 as 64. The flag of marker_so chooses the
  // reaction when true and the late point when false, while the flag of actor_condition_so moves
  // the icons from the late point, 1.75, to the finish, 2.0.
  check({
      {"marked at the reaction",
       make<act::marker_so>(act::unit_set_t{kUnit, kOther}, true),
       'b',
       1.0,
       {"marker([7 8])"}},
      {"marked late", make<act::marker_so>(act::unit_set_t{kUnit}, false), 'b', 1.75, {"marker([7])"}},
      {"blind markers", make<act::marker_blind_so>(true), 'b', 1.75, {"marker_blind(true)"}},
      {"markers refreshed with the mask first",
       make<act::update_marker_t>(0x20),
       'b',
       1.0,
       {"set_marker_visible(32)", "update_marker()"}},
      {"markers reset with the mask first",
       make<act::reset_marker_t>(0x10, act::unit_set_t{kUnit}),
       'b',
       1.0,
       {"set_marker_visible(16)", "reset_markers([7])"}},
      {"the mask just before the reaction",
       make<act::update_detect_so>(0x40),
       'b',
       std::nextafter(1.0, 0.0),
       {"set_marker_visible(64)"}},
      {"a marker hidden 0.1 s before the reaction",
       make<act::hide_marker_t>(kUnit, std::weak_ptr<void>(token)),
       'b',
       1.0 - 0.1,
       {"hide_marker(7, live)"}},
      {"a footer text at the end",
       make<act::footer_so>(kUnit, act::text_t("Zzz")),
       'b',
       2.5,
       {R"(footer_text(7, "Zzz"))"}},
      {"condition icons late",
       make<act::actor_condition_so>(kUnit, act::id_list_t{1, 2}, act::id_list_t{3}, false),
       'b',
       1.75,
       {"set_conditions(7, [1 2], [{3 1}])"}},
      {"at the finish with the flag",
       make<act::actor_condition_so>(kUnit, act::id_list_t{1}, act::id_list_t{}, true),
       'b',
       2.0,
       {"set_conditions(7, [1], [])"}},
      {"an aura late",
       make<act::change_aura_so>(kUnit, act::aura_t{2, 0.5f}, true),
       'b',
       1.75,
       {"change_aura(7, {2 0.5}, true)"}},
  });
}

TEST(SuborderMoments, WithoutTheApplyFlagNoMaskIsSet) {
  stage_t stage;
  act::update_marker_t update(0x20);
  // Clearing apply drops the set_marker_visible call only; the update and the reset are still
  // made.
  update.apply = 0;
  act::reset_marker_t reset(0x10, {kUnit});
  reset.apply = 0;
  // Run by hand before where_it_starts opens the stage, so both suborders land on the same 1.0 and
  // their calls come in the order they were run.
  stage.run(update);
  EXPECT_EQ(where_it_starts(stage, reset),
            (starts_t{{{'b', 1.0}, {"update_marker()", "reset_markers([7])"}}}));
}

TEST(SuborderMoments, FiguresChangeAtTheirMomentsOnTheirHalves) {
  act::footer_record_t gauge{act::text_t(), 30.0, 40.0, 2};
  act::footer_record_t text{act::text_t("Boss"), 30.0, 40.0, 2};
  const act::look_t look{12, 1.5f, 1};
  // Argument order differs between kinds: end_hug_so takes the cell and then the direction, (3 4)
  // and 2, while move_actor_t and dash_actor_t take the direction first, 3 or 6, and then the cell
  // (4 5). Commands chained behind one another, such as the sound behind its 0.1 s wait, are
  // listed under the same time, because reach() follows a chain on through its links.
  check({
      {"a hug ends on half A: placed, turned, let go",
       make<act::end_hug_so>(kUnit, 3, 4, 2),
       'a',
       1.0,
       {"place_actor(7, (3 4))", "turn_actor(7, 2, false, false)", "end_hug(7)"}},
      {"a look changes on half A, then the gauge",
       make<act::modify_actor_s>(kUnit, kArea, look, false, 4, gauge),
       'a',
       1.0,
       {"modify_actor(7, 12, 1.5, true, 4)", "footer_gauge(7, 2, 30, 40)"}},
      {"or the footer's text",
       make<act::modify_actor_s>(kUnit, kArea, look, true, 4, text),
       'a',
       1.0,
       {"modify_actor(7, 12, 1.5, true, 4)", R"(footer_text(7, "Boss"))"}},
      {"a hug begins at the reaction",
       make<act::begin_hug_so>(kUnit, kOther, true),
       'b',
       1.0,
       {"begin_hug(7, 8, true)"}},
      {"a figure erased at the reaction",
       make<act::erase_actor_t>(kUnit, false),
       'b',
       1.0,
       {"erase_actor(7)"}},
      {"or late", make<act::erase_actor_t>(kUnit, true), 'b', 1.75, {"erase_actor(7)"}},
      {"figures erased",
       make<act::erase_actors_t>(std::vector<act::unit_id>{kUnit, kOther}),
       'b',
       1.0,
       {"erase_actor(7)", "erase_actor(8)"}},
      {"an object released first, then smoke and the erase",
       make<act::erase_actors_t>(kUnit, std::shared_ptr<void>(std::make_shared<int>(0)), true, 3),
       'b',
       1.75,
       {"callback(set)", "play_bomb_remove(7, 3)", "erase_actor(7)"}},
      {"a figure hidden by a token it keeps",
       make<act::hide_actor_t>(kUnit),
       'b',
       1.0,
       {"keep_with_actor(7, set)", "hide_actor(7, live, true, false, -1)"}},
      {"a figure lit with its sound 0.1 s later",
       make<act::ignite_actor_t>(kUnit, true, true),
       'b',
       1.0,
       {"ignite_actor(7, true, false)", "wait_time(0.1)", R"(play_se("sb050", 1))"}},
      {"put out without a sound",
       make<act::ignite_actor_t>(kUnit, false, true),
       'b',
       1.0,
       {"ignite_actor(7, false, false)"}},
      {"moved at the finish, the camera jumping first",
       make<act::move_actor_t>(kUnit, 3, 4, 5, true),
       'b',
       2.0,
       {"clear_pending()", "look_at_cell((4 5), nan, 0)", "turn_actor(7, 3, false, false)",
        "place_actor(7, (4 5))"}},
      {"dashed without the camera",
       make<act::dash_actor_t>(kUnit, 6, 4, 5, false),
       'b',
       2.0,
       {"turn_actor(7, 6, false, false)", "place_actor(7, (4 5))"}},
  });
}

// The update_valet call is no command: it shows once its callback has run,
// beside the turn chained after that callback.
TEST(SuborderMoments, PanelsChangeAtTheirMoments) {
  const act::unit_snapshot_t player{kUnit, kArea, 1, 1, 0};
  const act::unit_snapshot_t valet{kUnit, kArea, 2, 0, 1};
  const act::unit_snapshot_t foe{kUnit, kArea, 0, 0, 0};
  // The player's panel takes whole HP, so 30.9 becomes 30 while the footer gauge keeps 30.9. In
  // update_valet_so(9, 2, 5, 4, false) the fourth number replaces the turn, giving 4; with true,
  // or without a fourth number, the turn stays 2; the form with the flag alone changes no turn at
  // all.
  check({
      {"the player's HP at the end",
       make<act::show_hp_t>(player, 30.9, 40.0, 2, false),
       'b',
       2.5,
       {"change_pc_hp({false 40}, 30)", "footer_gauge(7, 2, 30.9, 40)"}},
      {"a valet's at the base",
       make<act::show_hp_t>(valet, 30.0, 40.0, 2, true),
       'b',
       0.0,
       {"change_valet_hp(7, false, 30, 40)", "footer_gauge(7, 2, 30, 40)"}},
      {"a foe's footer only",
       make<act::show_hp_t>(foe, 30.0, 40.0, 1, false),
       'b',
       2.5,
       {"footer_gauge(7, 1, 30, 40)"}},
      {"the DP", make<act::show_dp_t>(12), 'b', 2.5, {"change_dp(12)"}},
      {"a valet's turns", make<act::show_valet_turn_t>(9, 2, 5), 'b', 2.5, {"change_valet_turn(9, 2, 5)"}},
      {"the valet panels, then the alternative turn",
       make<act::update_valet_so>(9, 2, 5, 4, false),
       'b',
       2.5,
       {"callback()", "change_valet_turn(9, 4, 5)", "update_valet()"}},
      {"immediate: the own turn",
       make<act::update_valet_so>(9, 2, 5, 4, true),
       'b',
       2.5,
       {"callback()", "change_valet_turn(9, 2, 5)", "update_valet()"}},
      {"no alternative: the own turn",
       make<act::update_valet_so>(9, 2, 5, false),
       'b',
       2.5,
       {"callback()", "change_valet_turn(9, 2, 5)", "update_valet()"}},
      {"no valet: the panels only",
       make<act::update_valet_so>(true),
       'b',
       2.5,
       {"callback()", "update_valet()"}},
      {"a valet panel added late",
       make<act::add_valet_cockpit_t>(9, 3, 30.7, 40.2, 1, 5),
       'b',
       1.75,
       {"callback()", "add_valet_cockpit(set)"}},
  });
}

TEST(SuborderMoments, AValetPanelIsAddedWithItsTurnsAndWholeHp) {
  stage_t stage;
  act::add_valet_cockpit_t order(9, 3, 30.7, 40.2, 1, 5);
  // Called only to carry the stage past the late point; what matters is the record left on the
  // screen.
  where_it_starts(stage, order);
  ASSERT_EQ(stage.screen.valet_records.size(), 1u);
  const auto& record = *stage.screen.valet_records[0];
  EXPECT_EQ(record.valet_id, 9);
  EXPECT_EQ(record.level, 3);
  EXPECT_EQ(record.level_a, 1);
  EXPECT_EQ(record.level_b, 5);
  EXPECT_FALSE(record.now);
  EXPECT_EQ(record.hp, 30);
  EXPECT_EQ(record.max_hp, 40);
}

TEST(SuborderMoments, ALevelUpHangsTheFooterAfterThePanelsHp) {
  stage_t stage;
  act::show_levelup_t order({kUnit, kArea, 1, 1, 0}, 5, 30.0, 40.0, 2, 1, true);
  stage.run(order);
  stage.open();
  // Each wave waits for the one before: the level, then the HP, then the sign and the footer gauge
  // together. The footer therefore changes only when the panel already has its new HP.
  EXPECT_EQ(stage.reach(stage.timeline->b, 2.5),
            (waves_t{{"change_lv(5)"},
                     {"change_pc_hp({false 40}, 30)"},
                     {"pop_levelup((1 2 3 4), 7, true)", "footer_gauge(7, 2, 30, 40)"}}));

  stage_t foe_stage;
  act::show_levelup_t foe({kUnit, kArea, 0, 0, 0}, 5, 30.0, 40.0, 2, 1, true);
  EXPECT_EQ(where_it_starts(foe_stage, foe), (starts_t{{{'b', 2.5}, {"footer_gauge(7, 2, 30, 40)"}}}))
      << "without a panel the footer hangs on the moment";
}

TEST(SuborderMoments, WhatAUseCostIsShownAtTheStrikeAndItsLinesAfterTheFinish) {
  stage_t stage;
  act::show_consumed_t order(kUnit);
  order.hp = 30.5;
  order.hp_maximum = 40.0;
  order.mp = 3;
  order.mp_maximum = 9;
  order.tp = 50;
  order.tp_maximum = 100;
  order.dp = 7;
  order.lines = std::make_shared<act::speech_lines_t>(1);
  // HP 30.5 shows as 30. The lines come at 2.25, between the finish at 2.0 and the end at 2.5, so
  // that time has to be passed as an extra or they would be listed under 2.5.
  EXPECT_EQ(
      where_it_starts(stage, order, {2.25}),
      (starts_t{{{'b', 0.25},
                 {"change_pc_hp({false 40}, 30)", "change_mp(3, 9)", "change_tp(50, 100)", "change_dp(7)"}},
                {{'b', 2.25}, {"speak(1, 0)"}}}));
}

TEST(SuborderMoments, NothingToShowMakesNoCommandAtAll) {
  stage_t stage;
  act::show_consumed_t consumed(kUnit);
  act::sound_so silent{act::text_t(), 1.0f};
  act::footer_so no_text(kUnit, act::text_t());
  // The temporary dies with this statement, so the suborder holds an expired object.
  act::hide_marker_t gone(kUnit, std::make_shared<int>(0));
  const size_t before = stage.screen.records.size();
  for (suborder_t* order : std::vector<suborder_t*>{&consumed, &silent, &no_text, &gone}) stage.run(*order);
  EXPECT_EQ(stage.screen.records.size(), before) << stage.screen.names().back();
}

TEST(SuborderMoments, AHiddenMarkerDropsItsReferenceWhenItRuns) {
  stage_t stage;
  const auto token = std::make_shared<int>(0);
  act::hide_marker_t order(kUnit, token);
  stage.run(order);
  EXPECT_TRUE(order.object.expired()) << "the suborder's reference is gone while the object lives";
  // The command exists before the stage is opened: the run makes it, and opening only lets it
  // start.
  EXPECT_EQ(stage.screen.calls("hide_marker"), std::vector<std::string>{"7, live"});
}

// ---- edge times ----

TEST(SuborderMoments, EarlyReactionsAreClampedToTheBase) {
  const auto token = std::make_shared<int>(0);
  struct clamp_case_t {
    const char* name;
    double react;
    std::function<std::unique_ptr<suborder_t>()> make;
    double time;
    std::string call;
  };
  // Traced: 0.05 - 0.1 is below zero and is raised to 0.0; 0.1 - 0.1 is 0.0 already and needs no
  // raising; the hug's own -0.5 is raised to 0.0 as well.
  const std::vector<clamp_case_t> cases{
      {"a hug before the base", -0.5, make<act::begin_hug_so>(kUnit, kOther, false), 0.0,
       "begin_hug(7, 8, false)"},
      {"a marker hidden for a reaction below 0.1", 0.05,
       make<act::hide_marker_t>(kUnit, std::weak_ptr<void>(token)), 0.0, "hide_marker(7, live)"},
      {"at 0.1 exactly", 0.1, make<act::hide_marker_t>(kUnit, std::weak_ptr<void>(token)), 0.0,
       "hide_marker(7, live)"},
  };
  for (const clamp_case_t& c : cases) {
    SCOPED_TRACE(c.name);
    stage_t stage;
    // Changed before the run, because the suborder picks its time there.
    stage.times.react = c.react;
    const auto order = c.make();
    EXPECT_EQ(where_it_starts(stage, *order), (starts_t{{{'b', c.time}, {c.call}}}));
  }
}

TEST(SuborderMoments, TheDetectionMaskIsSetBeforeAnythingHungAtTheReaction) {
  stage_t stage;
  act::show_alert_so alert(true);
  act::update_detect_so detect(0x40);
  // The alert runs first, so only the earlier time can put the mask ahead of it.
  stage.run(alert);
  stage.run(detect);
  const double before = std::nextafter(stage.times.react, 0.0);
  ASSERT_LT(before, stage.times.react);
  stage.open();
  EXPECT_EQ(stage_t::flat(stage.reach(stage.timeline->b, before)),
            std::vector<std::string>{"set_marker_visible(64)"});
  EXPECT_EQ(stage_t::flat(stage.reach(stage.timeline->b, stage.times.react)),
            (std::vector<std::string>{"callback()", "show_alert(true)"}));
}

TEST(SuborderMoments, ANanTimeHangsOnTheHalfsBaseInsteadOfANeverEndingWait) {
  stage_t stage;
  stage.times.react = std::numeric_limits<double>::quiet_NaN();
  // One suborder for each half: the shake hangs on B and the end of the hug on A.
  act::shake_so shake(1.0, 0.5, false, 0.0);
  act::end_hug_so hug(kUnit, 1, 1, 0);
  stage.run(shake);
  stage.run(hug);
  EXPECT_TRUE(stage.screen.calls("wait_time").empty()) << "no wait is made for a NaN time";
  // Opening ends the base of both halves and reaches no later time, so whatever has started by now
  // hung on the base itself.
  stage.open();
  ASSERT_NE(stage.screen.find("shake"), nullptr);
  EXPECT_EQ(stage.screen.find("shake")->queue, 'b') << "started as soon as half B's base ended";
  ASSERT_NE(stage.screen.find("place_actor"), nullptr);
  EXPECT_EQ(stage.screen.find("place_actor")->queue, 'a');
}

}  // namespace suborder_moments_test
