// The damage part: how each target reacts (turn, damage motion by its
// timing, the kept pose of a falling unit, the user's locked reaction), the
// units a knocked-back target crashed into reacting as it reaches them, and
// the closing that drops the part's token and show handle.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "parts_fixture.h"

namespace damage_test {

using namespace parts_fixture;

class DamagePart : public PartsTest {
 protected:
  void SetUp() override {
    PartsTest::SetUp();
    act_by(unit_recipe_t{}.at({1, 5}));
  }
};

TEST_F(DamagePart, WithoutUnitsOnlyTheTokenIsDroppedAfterHalfASecondOrMore) {
  struct row_t {
    double recover, part_time;
    std::string hold;
  };
  for (const row_t& row : std::vector<row_t>{{0.6, 0.3, "0.5"}, {1.5, 0.25, "1.25"}}) {
    compose(*make_part(2, {}), row.part_time, times_of(0.2, 0.4, row.recover, 1.0, 1.0));
    EXPECT_EQ(calls(), (std::vector<std::string>{"wait_time(" + row.hold + ")", "callback(set)"}));
  }
  // A recover time that is no number makes no wait.
  compose(*make_part(2, {}), 0.3, times_of(0.2, 0.4, std::nan(""), 1.0, 1.0));
  EXPECT_EQ(calls(), (std::vector<std::string>{"callback(set)"}));
}

TEST_F(DamagePart, EachTargetReactsByItsTimingItsFallAndWhetherItIsTheUser) {
  act::subject_t& plain = add_subject(unit_recipe_t{}.at({2, 1}), 2);
  act::subject_t& timed = add_subject(unit_recipe_t{}.at({3, 1}), 3);
  timed.turned = 3;
  timed.defeat = 1;
  screen.motion_infos[timed.unit_id] = {0.1, 0.2, 0.3, 0.8, true};
  act::subject_t& quiet = add_subject(unit_recipe_t{}.at({4, 1}), 2);
  quiet.quiet = 1;
  act::subject_t& felled = add_subject(unit_recipe_t{}.at({5, 1}), 2);
  felled.main_result = std::make_unique<act::result_record_t>();
  felled.main_result->first_count = 1;
  add_subject(unit_recipe_t{}.at({6, 1}), 1);  // below grade 2: no target
  // The user among its own targets.
  act::subject_t& self = action_->subjects.emplace_back(*action_->user.unit);
  self.hit = 2;
  action_->target_refs.push_back(&self);

  // H0 = recover 1.2 - part time 0.2.
  compose(*make_part(2, {}), 0.2, times_of(0.5, 0.6, 1.2, 1.5, 1.5));
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "motion(" + id(plain) + ", 7, live, null)",
                         "turn_actor(" + id(timed) + ", 3, false, false)",
                         "play_damage(" + id(timed) + ", null, 0.8)",
                         "motion(" + id(timed) + ", 3, live, null)",
                         "keep_with_actor(" + id(timed) + ", set)",
                         // quiet, without a result: nothing
                         "motion(" + id(felled) + ", 7, live, null)",
                         "motion(" + id(felled) + ", 3, live, null)",
                         "keep_with_actor(" + id(felled) + ", set)",
                         "play_damage(" + user_id() + ", null, 1)",
                         "wait_time(1)",
                         "unlock_motion(" + user_id() + ")",
                         "wait_time(1)",
                         "callback(set)",
                     }));
  screen.finish_all();
  EXPECT_TRUE(record(12).finished) << "the token's drop runs after its hold";
}

TEST_F(DamagePart, CrashedIntoUnitsReactAsTheChainReachesThemAndLengthenTheHold) {
  act::subject_t& knocked = add_subject(unit_recipe_t{}.at({2, 2}), 2);
  auto first = bystander(unit_recipe_t{}.at({4, 2}));
  auto second = bystander(unit_recipe_t{}.at({5, 2}));
  knocked.pileup = act::pileup_t::make_shared(*first, 2, {4, 2, 5, 3}, {5, 2, 6, 3}, 0);
  knocked.pileup->crash_time = 0.3;
  knocked.pileup->main_result = std::make_unique<act::result_record_t>();
  knocked.pileup->main_result->unit_id = first->id();
  knocked.pileup->next = act::pileup_t::make_shared(*second, 2, {5, 2, 6, 3}, {6, 2, 7, 3}, 0);
  knocked.pileup->next->crash_time = 0.7;
  knocked.pileup->next->shown_again = 1;
  const std::string a = std::to_string(first->id());
  const std::string b = std::to_string(second->id());

  // H0 0.5; the hold grows to the last crash 0.7 + H0. The shown figure
  // shows at react - 0.25 after its reaction starts; the show handle goes at
  // min(max(finish - 0.25, recover), H0 - 0.075).
  compose(*make_part(2, {true}), 0.0, times_of(0.2, 0.6, 0.3, 1.0, 1.0));
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "motion(" + id(knocked) + ", 7, live, null)",
                         "wait_time(0.366667)",
                         "turn_actor(" + a + ", 2, false, false)",
                         "motion(" + a + ", 7, live, null)",
                         "motion(" + a + ", 3, live, null)",
                         "keep_with_actor(" + a + ", set)",
                         "wait_time(0.766667)",
                         "turn_actor(" + b + ", 2, false, false)",
                         "wait_time(0.35)",
                         "show_actor(" + b + ", live, true, false, 0)",
                         "wait_time(1.2)",
                         "callback(set)",
                         "wait_time(0.425)",
                         "callback(set)",
                     }));
}

TEST_F(DamagePart, ClearedTargetFlagOnlyShowsAgainTheSubjectsThatMust) {
  add_subject(unit_recipe_t{}.at({2, 2}), 2);
  act::subject_t& hidden = add_subject(unit_recipe_t{}.at({3, 2}), 0);
  hidden.shown_again = 1;
  compose(*make_part(2, {false}), 0.1, times_of(0.2, 0.2, 0.3, 1.0, 1.0));
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "wait_time(0)",
                         "show_actor(" + id(hidden) + ", live, true, false, 0)",
                         "wait_time(0.5)",
                         "callback(set)",
                         "wait_time(0.425)",
                         "callback(set)",
                     }));
}

}  // namespace damage_test
