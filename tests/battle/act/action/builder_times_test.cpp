// The times an action plays by: the figure's motion timing, a thrown item's
// flight, the motion without turning, the recovery cut to the motion's end,
// and a motion without a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "builder_stage.h"

namespace builder_times_test {

using namespace builder_stage;

// Checks the times the builder settles on for an action, from release and strike to finish and
// end. A test makes an action, gives the figure its motion timing and often adds a spy suborder,
// which build() runs so that it copies the settled times into the fixture. The recorded
// play_motion and play_se calls show which table row was used and whether its parts played. Loops
// put in a new context after each case.
class BuilderTimes : public BuilderStage {
 protected:
  void SetUp() override {
    BuilderStage::SetUp();
    user = put_unit(unit_recipe_t{}.at({2, 2}).facing(2));
    foe = put_unit(unit_recipe_t{}.at({3, 2}));
  }
  // Replaces the current action. The distance is set apart from the cells, so a case can fly 9.0
  // between neighbours; with gone at 0 the item counts as not erased.
  act::action_t& thrown(int32_t motion, double distance, float speed, int32_t gone) {
    make_action(*user, motion);
    add_subject(*foe);
    action->projectile = std::make_shared<act::flight_t>();
    action->projectile->distance = distance;
    action->projectile->speed = speed;
    action->projectile->gone = gone;
    action->projectile->start = {2, 2};
    action->projectile->target = action->projectile->landing = {3, 2};
    return *action;
  }
  bool played(const std::string& sound) const {
    const std::vector<std::string> sounds = calls("play_se");
    return std::any_of(sounds.begin(), sounds.end(),
                       [&](const std::string& s) { return s.find(sound) != std::string::npos; });
  }

  std::shared_ptr<test_unit_t> user, foe;
};

TEST_F(BuilderTimes, AThrownItemArrivesAfterItsFlight) {
  struct case_t {
    double distance;
    float speed;
    plovik::Interface::motion_info_t info;
  };
  const case_t cases[] = {
      {1.0, 3.0f, timing(0.4, 0.6, 0.8, 1.0)},   // the first cell costs only the fixed part
      {0.5, 3.0f, timing(0.4, 0.6, 0.8, 1.0)},   // nearer than one cell: no negative power
      {4.0, 0.5f, timing(0.4, 0.6, 0.8, 1.0)},   // three cells beyond the first
      {9.0, 0.25f, timing(0.9, 1.0, 1.1, 1.0)},  // lands after the motion's end: finish and end follow
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.distance);
    thrown(kSwing, c.distance, c.speed, 0);
    screen.motion_infos[user->id()] = c.info;
    // The spy goes into the action just made, so this must come after thrown() and before build(),
    // which fills t.
    const act::timing_t& t = spy_times();
    build();
    // Without the clamp, 0.5 would raise -0.5 to the power 2/3 and give NaN. For 9.0 at 0.25 the
    // flight is 4 * 0.25 + 0.17 = 1.17.
    const double flight =
        std::pow(std::max(0.0, c.distance - 1.0), 2.0 / 3.0) * static_cast<double>(c.speed) + 0.17;
    const double strike = c.info.time_l + flight;
    EXPECT_DOUBLE_EQ(t.flight, flight);
    EXPECT_EQ(t.release, c.info.time_l) << "the item leaves at the figure's strike";
    for (const double moved : {t.strike, t.react, t.recover, t.late, t.settle})
      EXPECT_DOUBLE_EQ(moved, strike);
    // A flight can outlast the motion: 0.9 + 1.17 = 2.07 takes the place of a total of 1.0, while
    // 0.4 + 0.17 = 0.57 leaves the total standing.
    const double finish = std::max(c.info.total, strike + std::numeric_limits<double>::epsilon());
    EXPECT_EQ(t.finish, finish);
    EXPECT_EQ(t.end, finish);
    EXPECT_EQ(
        calls("play_motion").back(), id(*user) + ", \"THROW\", false, " +
                                         [&] {
                                           // The screen records seconds through a stream, so the
                                           // expected text is made the same way; std::to_string
                                           // would turn 1 into 1.000000.
                                           std::ostringstream out;
                                           out << finish;
                                           return out.str();
                                         }())
        << "the throw's row names the motion";
    EXPECT_FALSE(played("se003")) << "the swing's parts stay out while the item is not erased";
    context = std::make_unique<act::context_t>(&screen);
  }
  EXPECT_EQ(act::presentation_sequence(), 4);
}

TEST_F(BuilderTimes, AnErasedItemLetsTheMotionsPartsTakePart) {
  thrown(kSwing, 1.0, 1.0f, act::flight_t::kHitUnit);
  screen.motion_infos[user->id()] = timing(0.4, 0.6, 0.8, 1.0);
  const act::timing_t& t = spy_times();
  build();
  EXPECT_TRUE(played("se003"));
  EXPECT_GT(t.recover, t.react) << "the recovery comes after the reaction";
  // Settling keeps the gap between reaction and recovery but counts it from the moment the item
  // leaves.
  EXPECT_DOUBLE_EQ(t.settle, t.recover - t.react + t.release);
  EXPECT_EQ(action->sequence, 1);
}

TEST_F(BuilderTimes, TheMotionWithoutTurningHasNoTimesAndSoundsTheThrow) {
  make_action(*user, kStill);
  add_subject(*foe);
  // The figure does have times here, so the zeros below come from the motion and not from a
  // missing entry.
  screen.motion_infos[user->id()] = timing(0.4, 0.6, 0.8, 1.0);
  const act::timing_t& t = spy_times();
  build();
  for (const double time : {t.strike, t.react, t.finish, t.end, t.release}) EXPECT_EQ(time, 0.0);
  // The row's parts take part: the recovery still comes after the reaction.
  const double after_react = std::nextafter(0.0, 1.0);
  for (const double time : {t.recover, t.late, t.settle}) EXPECT_EQ(time, after_react);
  EXPECT_TRUE(calls("turn_actor").empty());
  // The STILL row has no parts, so this sound is not one of the table's.
  EXPECT_EQ(calls("play_se"), std::vector<std::string>{"\"ef014\", 1"});
  EXPECT_EQ(calls("play_motion"), std::vector<std::string>{id(*user) + ", \"STILL\", false, 0"});

  // Thrown, it flies by its own row, not the throw's.
  thrown(kStill, 1.0, 1.0f, 0);
  context = std::make_unique<act::context_t>(&screen);
  build();
  // With strike and total at 0 the finish is the flight alone, and a distance of 1.0 costs just
  // the fixed 0.17.
  EXPECT_EQ(calls("play_motion").back(), id(*user) + ", \"STILL\", false, 0.17");
  EXPECT_TRUE(calls("turn_actor").empty());
}

TEST_F(BuilderTimes, TheRecoveryIsCutToTheMotionsEndUnlessTheActionKeepsIt) {
  struct case_t {
    int32_t motion;
    uint8_t flags;
    double recover;
  };
  // The figure recovers at 1.5, after its total of 1.0. Flag 0x02 keeps the 1.5; without it, even
  // with 0x01 set, the recovery becomes 1.0, whether or not the motion has a row.
  const case_t cases[] = {{kSwing, 0x00, 1.0},
                          {kSwing, 0x02, 1.5},
                          {kSwing, 0x01, 1.0},
                          {kRowless, 0x00, 1.0},
                          {kRowless, 0x02, 1.5}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(std::to_string(c.motion) + " flags " + std::to_string(c.flags));
    make_action(*user, c.motion);
    add_subject(*foe);
    action->action_flags = c.flags;
    screen.motion_infos[user->id()] = timing(0.4, 0.6, 1.5, 1.0);
    const act::timing_t& t = spy_times();
    build();
    EXPECT_EQ(t.recover, c.recover);
    EXPECT_EQ(t.finish, 1.0);
    context = std::make_unique<act::context_t>(&screen);
  }
}

TEST_F(BuilderTimes, AMotionWithoutARowPlaysTheBasicAttackWithoutParts) {
  make_action(*user, kRowless);
  add_subject(*foe);
  screen.motion_infos[user->id()] = timing(0.4, 0.6, 0.8, 1.0);
  build();
  EXPECT_EQ(calls("play_motion"), std::vector<std::string>{id(*user) + ", \"ATTACK0\", false, 1"});
  EXPECT_FALSE(played("se003"));
  EXPECT_EQ(action->sequence, 0) << "no row: no presentation number";
  EXPECT_EQ(act::presentation_sequence(), 0);

  // With a row, the swing's parts play and the action is numbered; the
  // number skips 0 when it wraps.
  act::presentation_sequence() = -1;
  make_action(*user, kSwing);
  add_subject(*foe);
  // The flag in play_motion follows this count and not the subjects, of which there is one.
  // make_action() sets the count to 1, so the change must come after it.
  action->target_count = 2;
  build();
  EXPECT_EQ(calls("play_motion").back(), id(*user) + ", \"SWING\", true, 1") << "many targets";
  EXPECT_TRUE(played("se003"));
  EXPECT_EQ(action->sequence, 1);
}

TEST_F(BuilderTimes, AUserWithoutAFigureTakesItsPuppetKindsTiming) {
  struct case_t {
    int32_t race;
    int32_t kind;
  };
  for (const case_t& c : {case_t{kKindRace, kPuppetKind}, case_t{kKindlessRace, kKindlessRace}}) {
    SCOPED_TRACE(c.race);
    auto figureless = put_unit(unit_recipe_t{}.race(c.race).at({5, 3}));
    make_action(*figureless, kSwing);
    add_subject(*foe);
    screen.template_asks.clear();
    screen.template_infos[c.kind] = timing(0.25, 0.5, 0.75, 1.25);
    const act::timing_t& t = spy_times();
    build();
    // The first kind's entry stays in the map with the same times, so in the second case it is
    // this recorded question that shows which kind was used.
    EXPECT_EQ(screen.template_asks, std::vector<std::string>{std::to_string(c.kind) + " SWING"});
    EXPECT_EQ(t.strike, 0.25);
    EXPECT_EQ(t.end, 1.25);
    context = std::make_unique<act::context_t>(&screen);
  }
}

}  // namespace builder_times_test
