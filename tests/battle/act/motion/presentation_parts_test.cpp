// The presentation parts composed from their rows: the guard-aware sound,
// voices and silent speakers, the hit marks for one and several targets,
// the shake, the single effect at the user and the valets' flash; each with
// its arguments' defaults, chained after the second queue's node.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "battle/act/motion/unit_reads.h"
#include "battle/unit/unit.h"
#include "motion_fixture.h"

namespace presentation_parts_test {

using namespace motion_test;
using battle_fixture::unit_recipe_t;

// The kinds of part as they stand first in a part's row, followed by its arguments. Arguments left
// out at the end take their defaults.
constexpr int32_t kSound = 3;
constexpr int32_t kHitmark = 4;
constexpr int32_t kShake = 9;
constexpr int32_t kVoice = 15;
constexpr int32_t kSingly = 17;
constexpr int32_t kValetsFlash = 19;

// Writes an area the way the recorded screen calls do, such as "(3 3 4 4)", so that expected
// strings can be built from the live subjects.
std::string area(const act::area4_t& a) {
  std::ostringstream out;
  out << '(' << a.x0 << ' ' << a.y0 << ' ' << a.x1 << ' ' << a.y1 << ')';
  return out.str();
}

using PresentationParts = MotionStage;

// A guard-aware sound is replaced as soon as one target has a guard or a hit of 3. The replacement
// depends on the user's side, and its second argument is 1 instead of the row's 0.5.
TEST_F(PresentationParts, TheSoundPlaysItsOwnNameUnlessGuardAwareAndATargetWasGuardedOrStruckHard) {
  struct case_t {
    const char* what;
    bool guard_aware;
    int32_t hit;
    uint8_t guard;
    bool ally_user;
    std::string played;
  };
  const case_t cases[] = {
      {"no guard", true, 2, 0, true, "\"se010\", 0.5"},
      {"struck hard, ally user", true, 3, 0, true, "\"sb022\", 1"},
      {"guarded, ally user", true, 0, 1, true, "\"sb022\", 1"},
      {"struck hard, enemy user", true, 3, 0, false, "\"ef073\", 1"},
      {"not guard-aware", false, 3, 1, true, "\"se010\", 0.5"},
  };
  for (const case_t& c : cases) {
    screen.records.clear();
    // The user is built anew from a unit of the wanted side, because that side picks between
    // "sb022" and "ef073".
    action->user = act::user_t(c.ally_user ? *user_unit : *second_unit, false, false);
    // The first target stays at an ordinary hit in every case, so a replaced sound shows that one
    // struck or guarded target among several is enough.
    subject(0).hit = 2;
    subject(1).hit = c.hit;
    subject(1).guard = c.guard;
    target({0, 1});
    compose({{kSound, std::string("se010"), 0.5, c.guard_aware}});
    EXPECT_EQ(screen.calls("play_se"), std::vector<std::string>{c.played}) << c.what;
  }
  screen.records.clear();
  // The second subject is still guarded with a hit of 3 from the last case. That no replacement
  // plays here shows that a row without the argument is not guard-aware.
  compose({{kSound}});
  EXPECT_EQ(screen.calls("play_se"), std::vector<std::string>{"\"\", 1"}) << "the defaults";
}

TEST_F(PresentationParts, TheSoundRunsOnTheSecondQueueAtItsTime) {
  // The first entry is a selector and time, not a part: it puts the parts after it at 0.5 past the
  // strike.
  compose({{0x200, 0.5}, {kSound, std::string("se010")}});
  ASSERT_NE(screen.find("play_se"), nullptr);
  // The call is already recorded when composed, but it carries queue 0 until a queue has run it.
  // Only after finish_all() does it show the second queue, 'b'.
  EXPECT_EQ(screen.find("play_se")->queue, 0) << "waits for its time";
  screen.finish_all();
  EXPECT_EQ(screen.find("play_se")->queue, 'b');
}

class Voices : public MotionStage {
 protected:
  // The silence as a granting condition with its one passive row.
  void set_up_tables() override {
    // The condition grants the passive of the same id. A unit given the condition in its recipe is
    // then silent through the tables, without setting a flag by hand.
    set_tables({battle_fixture::passive_row(kSilentPassive, 1)},
               {battle_fixture::condition_row(kSilentPassive)});
  }
  static constexpr int32_t kSilentPassive = 0x24000005;
  static constexpr int32_t kUserRace = battle_fixture::race_of_size(1);
  static constexpr int32_t kOtherRace = battle_fixture::race_of_size(2);
};

// The arguments are a voice number and a race. Without a race the user's own is taken, and without
// a number it is 0.
TEST_F(Voices, TheUserOrTheFirstSubjectOfTheRaceSpeaksUnlessSilent) {
  // The second subject is of another race; the first shares the user's.
  auto big = put_unit(unit_recipe_t{}.size(2).at({5, 3}));
  // The last subject is swapped for a unit of size 2, so that the two subjects differ in race and
  // a named race picks out just one of them.
  action->subjects.pop_back();
  action->subjects.emplace_back(*big);
  ASSERT_EQ(act::race_of(action->user), kUserRace);

  // The third race, 0x01000699, belongs to neither subject and comes out as 16778905. With nobody
  // of that race to be silent, its voice still plays.
  compose({{kVoice, 12}, {kVoice, 13, kOtherRace}, {kVoice, 14, 0x01000699}, {kVoice}});
  EXPECT_EQ(
      screen.calls("voice"),
      (std::vector<std::string>{std::to_string(kUserRace) + ", 12, 0", std::to_string(kOtherRace) + ", 13, 0",
                                "16778905, 14, 0", std::to_string(kUserRace) + ", 0, 0"}))
      << "a race of no subject speaks too";

  screen.records.clear();
  subject(1).silent = 1;
  // Only the voice of the silent subject's race is dropped; the next part in the row is composed
  // as usual.
  compose({{kVoice, 13, kOtherRace}, {kVoice, 12, kUserRace}});
  EXPECT_EQ(screen.calls("voice"), std::vector<std::string>{std::to_string(kUserRace) + ", 12, 0"})
      << "a silent subject of the race keeps quiet";

  // The user's race, named or not, asks the user: a subject of that race
  // that is silent does not matter, a silent user does.
  screen.records.clear();
  subject(0).silent = 1;
  compose({{kVoice, 12, kUserRace}});
  EXPECT_EQ(screen.calls("voice"), std::vector<std::string>{std::to_string(kUserRace) + ", 12, 0"});
  screen.records.clear();
  // This silence comes from the unit's condition, read when the user is built from it, unlike the
  // subjects' flag set directly above.
  auto quiet = put_unit(unit_recipe_t{}.at({1, 1}).condition(kSilentPassive));
  action->user = act::user_t(*quiet, false, false);
  // The first two parts ask the user, by default and by name, and the third asks the other
  // subject, whose flag is still set from before.
  compose({{kVoice, 12}, {kVoice, 14, kUserRace}, {kVoice, 13, kOtherRace}});
  EXPECT_TRUE(screen.calls("voice").empty()) << "a silent user, and the silent subject";
}

TEST_F(PresentationParts, OneTargetsHitMarkGoesFromTheUserToIt) {
  // A critical blow adds the critical mark (53) after the motion's own.
  struct case_t {
    int32_t effect;
    int32_t hit;
    uint8_t guard;
    uint8_t critical;
    std::vector<int32_t> shown;
  };
  // Only effect 52 is graded: a guard gives 51, otherwise a hit of 3 gives 50, so a guarded hit of
  // 3 gives 51 and not 50. Effect 60 stays as it is. The critical mark needs a blow that landed,
  // so with hit 0 the critical flag adds nothing.
  const case_t cases[] = {
      {52, 2, 0, 0, {52}},     {52, 3, 0, 0, {50}}, {52, 3, 1, 0, {51}},
      {52, 0, 1, 0, {51}},     {60, 3, 1, 0, {60}}, {52, 2, 0, 1, {52, 53}},
      {60, 2, 0, 1, {60, 53}}, {52, 0, 0, 1, {52}},  // evaded: no blow landed
  };
  // Moved away from the user's area so that the expected text proves the mark ends at the target's
  // area after the action.
  subject(0).area_after = {3, 3, 4, 4};
  for (const case_t& c : cases) {
    screen.records.clear();
    subject(0).hit = c.hit;
    subject(0).guard = c.guard;
    subject(0).critical = c.critical;
    target({0});
    compose({{kHitmark, c.effect}});
    std::vector<std::string> shown;
    // The critical mark runs between the same two areas as the motion's own mark, so the expected
    // lines differ only in the leading number.
    for (int32_t mark : c.shown)
      shown.push_back(std::to_string(mark) + ", (2 2 3 3), " + std::to_string(id_of(0)) + ", (3 3 4 4)");
    EXPECT_EQ(screen.calls("effect"), shown)
        << c.effect << " hit " << c.hit << " guard " << int{c.guard} << " critical " << int{c.critical};
  }
  screen.records.clear();
  compose({{kHitmark}});
  EXPECT_TRUE(screen.calls("effect").empty()) << "no mark for effect 0";
}

// With several targets each mark is shown once with a list of those it applies to. The second
// target appears twice, under 52 for its ordinary hit and under 53 for the critical one, while the
// first is only under 50.
TEST_F(PresentationParts, SeveralTargetsCriticalOnesTakeTheCriticalMarkAsAGroup) {
  subject(0).hit = 3;
  subject(1).hit = 2;
  subject(1).critical = 1;
  target({0, 1});
  compose({{kHitmark, 52}});
  const std::string first = std::to_string(id_of(0)) + " " + area(subject(0).area_after);
  const std::string second = std::to_string(id_of(1)) + " " + area(subject(1).area_after);
  EXPECT_EQ(screen.calls("effect"),
            (std::vector<std::string>{"52, (2 2 3 3), [" + second + "]", "50, (2 2 3 3), [" + first + "]",
                                      "53, (2 2 3 3), [" + second + "]"}));
}

TEST_F(PresentationParts, SeveralTargetsHitMarksSplitByGradeOrLandAtTheUsersArea) {
  subject(0).hit = 3;
  subject(1).hit = 2;
  target({0, 1});
  const std::string first = std::to_string(id_of(0)) + " " + area(subject(0).area_after);
  const std::string second = std::to_string(id_of(1)) + " " + area(subject(1).area_after);
  // Effect 52 is split into one group for each grade, the ordinary group first. Effect 60 has no
  // grades and takes both targets in one call.
  compose({{kHitmark, 52}, {kHitmark, 60}});
  EXPECT_EQ(screen.calls("effect"),
            (std::vector<std::string>{"52, (2 2 3 3), [" + second + "]", "50, (2 2 3 3), [" + first + "]",
                                      "60, (2 2 3 3), [" + first + " " + second + "]"}));

  screen.records.clear();
  // Only the area after the action changes. The mark still starts from the user's area before it,
  // (2 2 3 3), and lands at (1 1 2 2), so the two cannot be mixed up.
  action->user.area_after = {1, 1, 2, 2};
  target({1});
  // The flag is carried in the part's kind, above the number that names it. It also replaces the
  // target's own area with the user's in the list.
  compose({{0x200000 | kHitmark, 52}});
  EXPECT_EQ(screen.calls("effect"),
            std::vector<std::string>{"52, (2 2 3 3), [" + std::to_string(id_of(1)) + " (1 1 2 2)]"})
      << "with the flag even one target takes the spot form, at the user's area after the action";
}

TEST_F(PresentationParts, ShakeSinglyAndTheValetsFlash) {
  action->valets = {7, 9};
  // The shake's two arguments both default to 0.5. The single effect has the user at both ends,
  // and without an id it shows nothing.
  compose({{kShake}, {kShake, 1.5, 2.0}, {kSingly, 33}, {kSingly}, {kValetsFlash}});
  EXPECT_EQ(screen.calls("shake"), (std::vector<std::string>{"0.5, 0.5", "1.5, 2"}));
  EXPECT_EQ(
      screen.calls("effect"),
      (std::vector<std::string>{"33, (2 2 3 3), " + std::to_string(action->user.unit_id) + ", (2 2 3 3)"}))
      << "no effect for id 0";
  // The flash shows effect 11 once for each valet, in the order of the action's list.
  EXPECT_EQ(screen.calls("effect_on_actor"), (std::vector<std::string>{"11, 7", "11, 9"}));
}

}  // namespace presentation_parts_test
