// Motions asked of a figure: table motions requested while a watched object
// lives (the higher index winning), requests that never happen, a motion
// played directly and held to its minimum time, the early end of that hold,
// and the hungry motion switched by unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "operations_fixture.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"
#include "puppet/motion/anime.h"

namespace motions_test {

using plovik::Interface::actor_t;

constexpr double kFrame = 0.05;

const plovik::puppet::motion_state_t& motion_of(const actor_t& actor) { return actor.puppet->body->motion; }

// The request the figure plays, or "" when it plays none of the queue's.
std::string current_request(const actor_t& actor) {
  // The figure refers to its current request weakly, so a request that has ended reads as none.
  const auto request = motion_of(actor).current.lock();
  return request ? request->name.to_std_string() : std::string();
}

// The live requests of the figure's queue by name.
std::vector<std::string> queued(const actor_t& actor) {
  std::vector<std::string> names;
  // Entries of the queue are weak too; one whose request is gone is skipped and not counted as
  // live.
  for (const auto& placed : motion_of(actor).queue)
    if (const auto request = placed.lock()) names.push_back(request->name.to_std_string());
  return names;
}

bool plays_locked(const actor_t& actor) {
  const auto& running = motion_of(actor).running;
  return running && running->locked;
}

class Motions : public operations_test::OperationsFixture {
 protected:
  void frames(int count) { harness().steps(count, kFrame); }
};

// The tokens alone decide how long the requests last. Both stay queued while DEAD plays, so
// letting its token go brings DAMAGE back without a new call.
TEST_F(Motions, ARequestLastsWhileItsWatchedObjectLivesAndTheHigherIndexWins) {
  const auto figure = add(5, actor_rows::kSlime);
  auto damage_token = std::make_shared<int>(0), dead_token = std::make_shared<int>(0);
  run(screen().motion(5, 3, damage_token, {}));
  EXPECT_EQ(current_request(*figure), "DAMAGE");
  run(screen().motion(5, 4, dead_token, {}));
  EXPECT_EQ(current_request(*figure), "DEAD") << "index 4 over index 3";
  frames(3);
  EXPECT_EQ(current_request(*figure), "DEAD") << "held by the screen, not by the command";

  // The release itself changes nothing visible; the frames after it let the screen drop the
  // request and choose again.
  dead_token.reset();
  frames(2);
  EXPECT_EQ(current_request(*figure), "DAMAGE") << "the DEAD request went with its token";
  damage_token.reset();
  frames(2);
  const std::vector<std::string> left = queued(*figure);
  // The figure may have requests of its own in the queue, so the test looks for DAMAGE by name and
  // does not expect an empty queue.
  EXPECT_EQ(std::count(left.begin(), left.end(), "DAMAGE"), 0);
  EXPECT_NE(current_request(*figure), "DAMAGE");
}

TEST_F(Motions, NoRequestWithoutANameOrALiveWatchedObjectButTheKeepObjectIsKept) {
  const auto figure = add(5, actor_rows::kSlime);
  auto first = std::make_shared<int>(0);
  const std::weak_ptr<void> first_part = first;
  // Moving the pointer in makes the figure its sole owner, so the weak pointer expires exactly
  // when the part is replaced.
  figure->motion_parts = {std::move(first)};
  // Later checks compare with this list, since the queue need not be empty at the start.
  const std::vector<std::string> before = queued(*figure);

  struct case_t {
    const char* name;
    int32_t index;
    bool released_before_run;
  };
  const case_t cases[] = {{"index 9, past the table", 9, false},
                          {"a negative index", -1, false},
                          {"index 0, the empty name", 0, false},
                          {"DEAD whose watched object went before the run", 4, true}};
  // Follows the keep object of the last pass. The local pointer goes at the end of each pass, so
  // by then the figure alone holds the object, and the next call must release it.
  std::weak_ptr<void> previous_keep;
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    auto watched = std::make_shared<int>(0);
    auto keep = std::make_shared<int>(1);
    auto command = screen().motion(5, c.index, watched, keep);
    // The command exists already when the object goes, so whether it still lives has to be checked
    // when the command runs, and the command must not keep it alive itself.
    if (c.released_before_run) watched.reset();
    run(std::move(command));
    EXPECT_EQ(queued(*figure), before) << "nothing requested";
    ASSERT_EQ(figure->motion_parts.size(), 1u);
    EXPECT_EQ(figure->motion_parts[0], keep) << "the keep object is the only part";
    EXPECT_TRUE(first_part.expired()) << "the earlier part was let go";
    EXPECT_TRUE(previous_keep.expired()) << "so was the last call's keep object";
    previous_keep = keep;
  }
  // The watched object is a temporary that lives until the end of this statement, long enough for
  // the command, which runs inside the call.
  run(screen().motion(5, 1, std::make_shared<int>(0), {}));
  EXPECT_TRUE(figure->motion_parts.empty()) << "an empty keep object leaves no part";
  EXPECT_TRUE(previous_keep.expired());
}

TEST_F(Motions, ADirectDamageHoldsItsEndUntilTheMinimumTimeUnlessUnlocked) {
  // The animation is shorter than the minimum time of 0.8 s asked for below, which leaves a
  // stretch from 0.3 s to 0.8 s where the motion is over and only held.
  lengths["DAMAGE"] = 0.3;
  const auto unlocked = add(5, actor_rows::kSlime, {2, 3});
  const auto held = add(6, actor_rows::kSlime, {4, 3});
  // One token serves both CHARGE requests and lives to the end of the test, so neither request can
  // lapse while it waits.
  auto charge = std::make_shared<int>(0);
  // Both figures get the same calls; only unit 5 is unlocked later, so unit 6 shows what happens
  // without it.
  for (const plovik::Interface::unit_id_t unit : {5u, 6u}) {
    auto keep = std::make_shared<int>(0);
    run(screen().play_damage(unit, keep, 0.8));
    const auto& figure = unit == 5 ? unlocked : held;
    ASSERT_TRUE(plays_locked(*figure));
    EXPECT_EQ(figure->motion_parts, std::vector<std::shared_ptr<void>>{keep});
    EXPECT_EQ(operations_test::timed_holder(*figure).last_played, "DAMAGE");
    // Requested while the damage plays: it waits for the play's end.
    run(screen().motion(unit, 5, charge, {}));
    EXPECT_TRUE(plays_locked(*figure));
    // CHARGE has the higher index, 5 over 3, yet a locked play is not interrupted by the queue.
    EXPECT_NE(current_request(*figure), "CHARGE");
  }

  run(screen().unlock_motion(5));
  EXPECT_TRUE(plays_locked(*unlocked)) << "its 0.3 s are not over: nothing happens";

  frames(8);  // 0.4 s: the motion is over and only held
  EXPECT_TRUE(plays_locked(*unlocked));
  // The same call that did nothing at 0 s works now, because the animation has run its 0.3 s and
  // only the minimum time still holds it.
  run(screen().unlock_motion(5));
  EXPECT_FALSE(plays_locked(*unlocked));
  EXPECT_EQ(current_request(*unlocked), "CHARGE") << "the queued request plays at once";
  EXPECT_TRUE(plays_locked(*held));

  frames(7);  // 0.75 s
  EXPECT_TRUE(plays_locked(*held)) << "held until 0.8 s";
  // The frames so far add up to 0.75 s, and these two bring it to 0.85 s, clear of the 0.8 s limit
  // and of rounding at it.
  frames(2);
  EXPECT_FALSE(plays_locked(*held));
  EXPECT_EQ(current_request(*held), "CHARGE");
}

TEST_F(Motions, AnEmptyNamePlaysNothingAndOnlyKeeps) {
  const auto figure = add(5, actor_rows::kSlime);
  auto keep = std::make_shared<int>(0);
  // The empty name skips the play, so no lock appears in spite of the minimum time of 1 s, but the
  // keep object is still stored.
  run(screen().play_motion(5, "", true, keep, 1.0));
  EXPECT_FALSE(plays_locked(*figure));
  EXPECT_EQ(figure->motion_parts, std::vector<std::shared_ptr<void>>{keep});
  // The empty keep object takes the place of the earlier one, so the parts end up empty although a
  // motion plays.
  run(screen().play_motion(5, "CAST", true, {}, 1.0));
  EXPECT_EQ(operations_test::timed_holder(*figure).last_played, "CAST");
  EXPECT_TRUE(plays_locked(*figure));
  EXPECT_TRUE(figure->motion_parts.empty());
}

TEST_F(Motions, HungerIsSwitchedByUnit) {
  const auto figure = add(5, actor_rows::kSlime);
  body().set_hungry(77, true);  // no figure: nothing to do
  body().set_hungry(5, true);
  // The part stands for the hunger state: it exists while the unit is hungry and goes when that is
  // switched off.
  ASSERT_TRUE(figure->hungry_part);
  EXPECT_EQ(current_request(*figure), "HUNGRY");
  body().set_hungry(5, false);
  EXPECT_FALSE(figure->hungry_part);
}

}  // namespace motions_test
