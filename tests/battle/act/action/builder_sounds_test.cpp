// What an action says and sounds beside its units' own shows: the hit sound
// where reported units stand, the user's line when nobody showed a result,
// and the context's token released at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "builder_stage.h"

namespace builder_sounds_test {

using namespace builder_stage;

// Builds small actions of one user against a shared foe and reads what the recording screen was
// asked for: effects, speech and dropped objects. Each test sets the user's motion times, makes
// the action, adds its subject and then builds, since the subject goes into the action just made.
// When a command plays is read from the waits it hangs from, as in "wait_time(0.6) < B".
class BuilderSounds : public BuilderStage {
 protected:
  void SetUp() override {
    BuilderStage::SetUp();
    foe = put_unit(unit_recipe_t{}.at({3, 2}));
  }
  std::shared_ptr<test_unit_t> foe;
};

TEST_F(BuilderSounds, ReportedUnitsGetTheHitEffectAndItsSoundAtTheReaction) {
  auto user = put_unit(unit_recipe_t{}.at({2, 2}).facing(2));
  screen.motion_infos[user->id()] = timing(0.4, 0.6, 0.8, 1.0);
  make_action(*user, kRowless);
  add_subject(*foe);
  // Spots are keyed by unit id and belong to this action, so the second action below has none and
  // must yield no effect.
  action->sound_spots[foe->id()] = {5, 3, 6, 4};
  build();
  const std::string effect = "effect(80, (2 2 3 3), [" + id(*foe) + " (5 3 6 4)])";
  EXPECT_EQ(screen.above(effect), "wait_time(0.6) < B");
  EXPECT_EQ(screen.parent("play_se(\"ef228\", 1)"), effect);

  make_action(*user, kRowless);
  add_subject(*foe);
  build();
  EXPECT_TRUE(calls("effect").empty()) << "no reported unit: no hit effect";
}

TEST_F(BuilderSounds, AUserWhoseRaceSpeaksRemarksWhenNoTargetShowedAResult) {
  struct case_t {
    int32_t race;
    bool silent;
    bool wounded;  // the subject shows its HP change
    bool spoken;
  };
  // Only the first row speaks; each other row changes one thing in it: a wounded target, a
  // silenced user, a race without the speaking bit.
  const case_t cases[] = {
      {kSpeakingRace, false, false, true},
      {kSpeakingRace, false, true, false},
      {kSpeakingRace, true, false, false},
      {kPlainRace, false, false, false},
  };
  int32_t x = 4;
  for (const case_t& c : cases) {
    SCOPED_TRACE(x);
    // The trace took x before this step, so a failure marked 4 belongs to the user in column 5.
    const unit_recipe_t recipe = unit_recipe_t{}.race(c.race).at({++x, 3});
    auto user = put_unit(c.silent ? unit_recipe_t(recipe).condition(kSilence) : recipe);
    screen.motion_infos[user->id()] = timing(0.4, 0.6, 0.8, 1.0);
    make_action(*user, kRowless);
    // Evaded, or wounded: whether the target showed a result.
    act::subject_t& subject = add_subject(*foe, c.wounded ? 2 : 0);
    if (c.wounded) subject.record_hp(false, 100.0, 90.0, 100.0, -10.0);
    // The spoken lines pile up over the cases, since build() moves only the start of the records.
    screen.said.clear();
    build();
    std::vector<std::string> lines;
    for (const auto& said : screen.said)
      for (const auto& line : said.lines) lines.push_back(units_fixture::line_text(line));
    EXPECT_EQ(lines, c.spoken ? std::vector<std::string>{std::to_string(c.race) + " 0 3"}
                              : std::vector<std::string>{});
    if (c.spoken) {
      EXPECT_EQ(screen.above("speak_list(1, 0)"), "wait_time(1) < B") << "at the motion's finish";
    }
    context = std::make_unique<act::context_t>(&screen);
  }
}

TEST_F(BuilderSounds, TheContextsTokenIsReleasedAtTheEnd) {
  auto user = put_unit(unit_recipe_t{}.at({2, 2}).facing(2));
  screen.motion_infos[user->id()] = timing(0.4, 0.6, 0.8, 1.5);
  make_action(*user, kRowless);
  add_subject(*foe);
  context->token = std::make_shared<int32_t>(0);
  build();
  EXPECT_EQ(context->token, nullptr);
  // More than one object may be dropped by such a callback, so the count picks those hanging from
  // the motion's end, 1.5.
  const std::vector<std::string> drops = screen.all_above("callback(set)");
  EXPECT_EQ(std::count(drops.begin(), drops.end(), "wait_time(1.5) < B"), 1)
      << "at the end, on the second half";
}

}  // namespace builder_sounds_test
