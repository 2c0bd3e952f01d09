// A unit's reaction voices: the stronger code of a pair wins, one random
// code joins, the action flags move codes to fixed moments, the rest play at
// the motion's finish; a silent unit or a race that does not answer aloud
// says nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/act/units/compose.h"
#include "plib/xorshift.h"
#include "units_fixture.h"

namespace reaction_voices_test {

using namespace units_fixture;

class ReactionVoices : public UnitsTest {
 protected:
  // Each spoken code as "code@time", the time being the half-B node it hangs
  // from among the moments the voices use.
  std::vector<std::string> spoken() {
    const double moments[] = {times.react + kT, times.end, times.finish};
    std::vector<std::string> out;
    for (const auto& said : screen.said) {
      std::string when = "?";
      for (const double t : moments) {
        const auto& next = timeline().b.at(t)->next;
        if (std::find(next.begin(), next.end(), said.node) != next.end())
          when = std::to_string(t).substr(0, 4);
      }
      for (const auto& line : said.lines) {
        EXPECT_EQ(line.race, kVoicedRace);
        EXPECT_EQ(line.variant, 0);
        out.push_back(std::to_string(line.code) + "@" + when);
      }
    }
    return out;
  }

  static constexpr double kT = 0.25;
  speaking_screen_t screen;
};

TEST_F(ReactionVoices, PairsFlagsAndTheFinish) {
  struct case_t {
    std::vector<int32_t> codes;
    uint8_t action_flags;
    std::vector<std::string> spoken;
  };
  // Moments: react + t = 1.75, end = 4, finish = 3.
  const case_t cases[] = {
      {{15, 16}, 0, {"16@3.00"}},
      {{17, 15, 16}, 0, {"17@3.00"}},
      {{34, 33}, 0, {"34@3.00"}},
      {{16, 5, 16}, 0, {"5@3.00", "16@3.00"}},  // duplicates say once, ascending
      {{12, 13, 20}, 0x01, {"12@1.75", "13@1.75", "20@3.00"}},
      {{12, 33, 34}, 0x02, {"34@4.00", "12@3.00"}},
      {{12, 33}, 0x03, {"12@1.75", "33@4.00"}},
  };
  auto user = put_unit(unit_recipe_t{}.at({1, 1}));
  auto voiced = put_unit(unit_recipe_t{}.at({3, 2}).race(kVoicedRace));
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.codes));
    act::action_t& action = make_action(screen, *user);
    action.action_flags = c.action_flags;
    act::subject_t& subject = action.subjects.emplace_back(*voiced);
    subject.reactions = c.codes;
    screen.said.clear();
    act::reaction_voices(subject, screen, action, timeline(), times, kT);
    EXPECT_EQ(spoken(), c.spoken);
  }
}

TEST_F(ReactionVoices, OneRandomCodeJoinsDrawnFromTheProgramEngine) {
  auto user = put_unit(unit_recipe_t{}.at({1, 1}));
  auto voiced = put_unit(unit_recipe_t{}.at({3, 2}).race(kVoicedRace));
  // Sorted and without duplicates {7, 9} once the leading 0 is dropped: the
  // engine's next word picks one of the two.
  for (const uint32_t w : {4u, 5u}) {
    SCOPED_TRACE(w);
    plovik::Xorshift::xorshift_t<128>& engine = plovik::Xorshift::global();
    engine = {1, 2, 3, w};
    plovik::Xorshift::xorshift_t<128> copy = engine;
    const int32_t picked = copy.next() % 2 == 0 ? 7 : 9;

    act::action_t& action = make_action(screen, *user);
    act::subject_t& subject = action.subjects.emplace_back(*voiced);
    subject.reactions = {40};
    subject.random_codes = {9, 0, 7, 9};
    screen.said.clear();
    act::reaction_voices(subject, screen, action, timeline(), times, kT);
    EXPECT_EQ(spoken(), (std::vector<std::string>{std::to_string(picked) + "@3.00", "40@3.00"}));
    EXPECT_EQ(engine.w, copy.w) << "one draw";
  }
}

TEST_F(ReactionVoices, SilentOrMuteUnitsSayNothing) {
  auto user = put_unit(unit_recipe_t{}.at({1, 1}));
  auto silent = put_unit(unit_recipe_t{}.at({3, 2}).race(kVoicedRace).condition(kSilence));
  auto mute = put_unit(unit_recipe_t{}.at({5, 2}));  // the fixture's race: byte 70 without 0x20
  for (test_unit_t* unit : {silent.get(), mute.get()}) {
    act::action_t& action = make_action(screen, *user);
    act::subject_t& subject = action.subjects.emplace_back(*unit);
    subject.reactions = {16, 15};
    screen.said.clear();
    const size_t from = screen.records.size();
    act::reaction_voices(subject, screen, action, timeline(), times, kT);
    EXPECT_TRUE(screen.said.empty());
    EXPECT_EQ(screen.records.size(), from);
    EXPECT_EQ(subject.reactions, (std::vector<int32_t>{16, 15})) << "left as the rules gave them";
  }
}

TEST_F(ReactionVoices, TheUserSpeaksItsOwnCodes) {
  auto user = put_unit(unit_recipe_t{}.at({1, 1}).race(kVoicedRace));
  act::action_t& action = make_action(screen, *user);
  action.user.reactions = {21};
  action.user.speaker[21] = {kVoicedRace, 22};
  screen.said.clear();
  act::reaction_voices(action.user, screen, action, timeline(), times, 0.0);
  EXPECT_EQ(spoken(), (std::vector<std::string>{"21@3.00"}));
  EXPECT_EQ(screen.calls("speak"), (std::vector<std::string>{"1, 1"}))
      << "the unit's replies go with its line";
}

}  // namespace reaction_voices_test
