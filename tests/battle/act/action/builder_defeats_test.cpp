// The units an action shows falling: the hit list built from the subjects,
// their knock-back results and the user, and the defeat step's lines, falls,
// the player's death poses and the victory line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "builder_stage.h"

namespace builder_defeats_test {

using namespace builder_stage;

// Writes an entry as one line, for example "named 7 1 2 0 shows". "unit" means that the entry
// holds the unit itself, "named" that it has only an id; the three counts follow, and "shows"
// closes the line when the flag is set.
std::string entry_text(const act::hit_entry_t& e) {
  return std::string(e.unit ? "unit " : "named ") + std::to_string(e.id) + " " + std::to_string(e.first) +
         " " + std::to_string(e.second) + " " + std::to_string(e.third) + (e.shows_something ? " shows" : "");
}

// Makes a result that names a unit without making it a subject. A first count of 0 means that the
// unit did not fall, and the caller owns the record. The race is the plain one whatever the unit's
// own race is.
std::unique_ptr<act::result_record_t> felled(const unit::unit_t& unit, int32_t first, int32_t second = 0) {
  auto record = std::make_unique<act::result_record_t>();
  record->unit_id = unit.id();
  record->race_id = kPlainRace;
  record->first_count = first;
  record->second_count = second;
  return record;
}

// Only the user is placed here, in a corner; each test adds the units that are to fall. With this
// timing a fall comes at 0.8 s and the end at 1.0 s.
class BuilderDefeats : public BuilderStage {
 protected:
  void SetUp() override {
    BuilderStage::SetUp();
    user = put_unit(unit_recipe_t{}.at({1, 1}).facing(2));
    screen.motion_infos[user->id()] = timing(0.4, 0.6, 0.8, 1.0);
  }
  // With the default ally of 0 the unit stands against the player, its second side value being 1;
  // any other ally value sets that one to 0.
  std::shared_ptr<test_unit_t> unit_at(int32_t x, int32_t y, int32_t race = kPlainRace, uint8_t ally = 0) {
    return put_unit(unit_recipe_t{}.race(race).at({x, y}).sides(ally, ally ? 0 : 1));
  }
  std::vector<std::string> hit_list() const {
    std::vector<std::string> out;
    for (const act::hit_entry_t& e : action->hits) out.push_back(entry_text(e));
    return out;
  }

  std::shared_ptr<test_unit_t> user;
};

TEST_F(BuilderDefeats, AnActionWithoutResultsShowsNoFalls) {
  make_action(*user, kSwing);
  build();
  EXPECT_TRUE(action->hits.empty());
  EXPECT_TRUE(calls("log").empty());
  EXPECT_TRUE(calls("dead").empty());
}

TEST_F(BuilderDefeats, TheHitListNamesEveryFallingUnitOnceInItsOrder) {
  // One unit for each way onto or past the list. The areas given to the pile-ups below are cells
  // of this same row.
  auto a = unit_at(2, 1), b = unit_at(3, 1), c = unit_at(4, 1), d = unit_at(5, 1), e = unit_at(6, 1),
       f = unit_at(7, 1), g = unit_at(8, 1), h = unit_at(9, 1);
  make_action(*user, kSwing);
  // Each subject is filled in before the next is added, so no reference is used after the subject
  // list has grown.
  act::subject_t& sa = add_subject(*a);
  sa.defeat = 1;
  // This subject has no defeat of its own, so it stays off the list although its result puts
  // another unit on it.
  act::subject_t& sb = add_subject(*b, 3);
  sb.main_result = felled(*c, 1, 2);  // a unit only named: listed after the subjects
  act::subject_t& sd = add_subject(*d);
  sd.defeat_count = 2;  // falls by an event
  sd.pileup = act::pileup_t::make_shared(*e, 2, {6, 1, 7, 2}, {7, 1, 8, 2}, 0);
  sd.pileup->main_result = felled(*e, 1);
  // A second naming adds no entry, but it does mark the existing one as showing something.
  sd.pileup->second_result = felled(*a, 1);  // already listed
  sd.pileup->next = act::pileup_t::make_shared(*f, 2, {7, 1, 8, 2}, {8, 1, 9, 2}, 0);
  sd.pileup->next->main_result = felled(*f, 0);  // not felled
  act::subject_t& sg = add_subject(*g, 1);
  sg.defeat_count = -1;  // no event: not listed
  act::subject_t& sh = add_subject(*h);
  sh.main_result = felled(*user, 1);  // the user is listed by its own entry
  action->user.defeat = 1;
  action->user.dead_reason = 3;
  build();
  // Falling subjects come first, in the order they were added, then the units known only from
  // results, then the user. The user's counts 1 and 3 are its defeat and dead_reason.
  EXPECT_EQ(hit_list(), (std::vector<std::string>{
                            "unit " + id(*a) + " 1 0 0 shows",  // named by d's pile-up
                            "unit " + id(*d) + " 0 0 2 shows",  // it has a result list
                            "named " + id(*c) + " 1 2 0 shows",
                            "named " + id(*e) + " 1 0 0 shows",
                            "unit " + id(*user) + " 1 3 0",
                        }));
  // A reference is kept for a, b, d and h, whether or not they fall; g is left out for its grade
  // of 1. That is why b sits at index 1 and h at index 3.
  ASSERT_EQ(action->target_refs.size(), 4u) << "grades 2 and above";
  EXPECT_EQ(action->target_refs[1]->unit_id, b->id());
  EXPECT_EQ(action->target_refs[3]->unit_id, h->id());
}

TEST_F(BuilderDefeats, EachFallGetsItsLineAndItsChain) {
  // first, second and third are written to the subject's defeat, dead_reason and defeat_count. The
  // last three fields say which line, which place in the chain and which scenario event should
  // follow from them.
  struct case_t {
    const char* name;
    int32_t race;
    uint8_t ally;
    int32_t first, second, third;
    std::string line;   // empty: none
    std::string fall;   // what the death motion hangs from
    std::string event;  // the scenario's event; empty: none
  };
  const std::string late_b = "wait_time(0.8) < B";
  // A dead_reason of 1 gives the "fell" line and 2 the "wore out" one, while the race or the side
  // picks the others. In the last row a defeat_count of 1 makes the fall an event's: it gives no
  // line, moves to the first half and raises "seize" instead of "kill".
  const case_t cases[] = {
      {"felled by one blow", kPlainRace, 0, 1, 1, 0, "[ff8000]Imp[] fell", late_b, "kill"},
      {"worn down", kPlainRace, 0, 1, 2, 0, "[ff8000]Imp[] wore out", late_b, "kill"},
      {"a leaving race", kLeavingRace, 0, 1, 0, 0, "[ff8000]Fox[] left", late_b, "kill"},
      {"a valet raises no event", kPlainRace, 2, 1, 0, 0, "[80ffff]Imp[] is down", late_b, ""},
      {"a race without defeat lines", kKeyedRace, 0, 1, 0, 0, "", late_b, "kill"},
      {"an event's fall hangs on the first half", kPlainRace, 0, 1, 0, 1, "", "wait_time(0.8) < R", "seize"},
  };
  int32_t x = 1;
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier foes are still on the board, so each row moves one column on.
    auto foe = unit_at(++x, 2, c.race, c.ally);
    make_action(*user, kRowless);
    act::subject_t& s = add_subject(*foe);
    s.defeat = c.first;
    s.dead_reason = c.second;
    s.defeat_count = c.third;
    build();
    const std::vector<std::string> logs = calls("log");
    EXPECT_EQ(logs,
              c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{'"' + c.line + '"'});
    if (!c.line.empty()) {
      EXPECT_EQ(screen.above("log(\"" + c.line + "\")"), late_b) << "at late";
    }
    // The death motion is looked for in every row, as a unit falls even when it has no line and no
    // event.
    EXPECT_EQ(screen.above("motion(" + id(*foe) + ", 4, live, null)"), c.fall);
    const std::vector<std::string> events = calls("named_callback");
    EXPECT_EQ(events,
              c.event.empty() ? std::vector<std::string>{} : std::vector<std::string>{'"' + c.event + '"'});
    if (!c.event.empty()) {
      // The event hangs from the same wait as the fall, so the scenario hears of it at the moment
      // the unit goes down.
      EXPECT_EQ(screen.above("named_callback(\"" + c.event + "\")"), c.fall);
    }
    // Replaced after the row, as the fixture has already made a context for the first one.
    context = std::make_unique<act::context_t>(&screen);
  }
}

TEST_F(BuilderDefeats, AUnitTakenOffAtOnceLeavesWithoutALine) {
  auto foe = unit_at(3, 2);
  make_action(*user, kRowless);
  act::subject_t& s = add_subject(*foe);
  // This value takes the unit off with a "dead" command at 0.8 s, in place of the death motion
  // that an ordinary defeat plays.
  s.defeat = act::kUnsetDefeat;
  s.main_result = felled(*foe, 0);  // shows something: a line would wait for the end
  build();
  EXPECT_TRUE(calls("log").empty());
  EXPECT_EQ(calls("dead"), std::vector<std::string>{id(*foe) + ", true"});
  EXPECT_EQ(screen.above("dead(" + id(*foe) + ", true)"), "wait_time(0.8) < B");
  EXPECT_TRUE(calls("named_callback").empty()) << "no scenario event";
}

TEST_F(BuilderDefeats, AUnitThatShowsSomethingSaysItsLineAtTheEnd) {
  auto foe = unit_at(3, 2);
  make_action(*user, kRowless);
  act::subject_t& s = add_subject(*foe);
  s.defeat = 1;
  s.dead_reason = 1;
  // The count of 0 adds no fall; it is the presence of a result that marks the unit as showing
  // something. Its line then moves from 0.8 s to the end at 1.0 s, while the fall stays at 0.8 s.
  s.main_result = felled(*foe, 0);
  build();
  EXPECT_EQ(screen.above("log(\"[ff8000]Imp[] fell\")"), "wait_time(1) < B");
  EXPECT_EQ(screen.above("motion(" + id(*foe) + ", 4, live, null)"), "wait_time(0.8) < B");
}

TEST_F(BuilderDefeats, ThePlayersUnitsPoseDeadOneAfterAnother) {
  auto first = unit_at(3, 2, kPlainRace, 1);
  auto second = unit_at(4, 2, kPlainRace, 1);
  make_action(*user, kRowless);
  // The end is set well past the recovery, so 1.5 s can only come from the latest of the times and
  // not from the usual 0.8 s.
  screen.motion_infos[user->id()] = timing(0.4, 0.6, 0.8, 1.5);
  for (auto& unit : {first, second}) add_subject(*unit).defeat = 1;
  build();
  EXPECT_EQ(calls("log"),
            (std::vector<std::string>{"\"[80ffff]Imp[] is down\"", "\"[80ffff]Imp[] is down\""}));
  EXPECT_EQ(screen.above("motion(" + id(*first) + ", 4, live, null)"), "wait_time(1.5) < R")
      << "after the latest of late, finish and end";
  EXPECT_EQ(screen.parent("keep_with_actor(" + id(*first) + ", set)"),
            "motion(" + id(*first) + ", 4, live, null)");
  // The second death hangs from the command that closes the first, so the two poses run in turn
  // however long the first one takes.
  EXPECT_EQ(screen.parent("motion(" + id(*second) + ", 4, live, null)"),
            "keep_with_actor(" + id(*first) + ", set)");
  EXPECT_TRUE(calls("named_callback").empty()) << "the player's unit raises no event here";
  EXPECT_TRUE(calls("dead").empty());
}

TEST_F(BuilderDefeats, TheFlashingRaceSoundsAndFlashesAsItFalls) {
  auto wisp = unit_at(3, 2, kFlashRace);
  make_action(*user, kRowless);
  add_subject(*wisp).defeat = 1;
  build();
  EXPECT_EQ(calls("play_se"), std::vector<std::string>{"\"se_fall\", 1"});
  // The sound starts with the fall, at 0.8 s on the second half, and the effect covers the unit's
  // own cell, (3, 2) to (4, 3).
  EXPECT_EQ(screen.above("play_se(\"se_fall\", 1)"), "wait_time(0.8) < B");
  EXPECT_EQ(calls("effect"), std::vector<std::string>{"45, (3 2 4 3), " + id(*wisp) + ", (3 2 4 3)"});
  EXPECT_EQ(calls("log"), std::vector<std::string>{"\"[ff8000]Wisp[] fell\""});
}

TEST_F(BuilderDefeats, APlayerWhoseRaceSpeaksClaimsItsVictory) {
  struct case_t {
    int32_t race;
    int32_t first;
    int32_t flags;
    bool silent;
    bool spoken;
  };
  // The first row meets every condition: a race that speaks, a defeat of 1, the 0x100 flag and a
  // user that is not silenced. Each of the other rows changes just one of them and has to stay
  // quiet.
  const case_t cases[] = {
      {kSpeakingRace, 1, 0x100, false, true},  {kSpeakingRace, 1, 0x000, false, false},
      {kSpeakingRace, 2, 0x100, false, false}, {kSpeakingRace, 1, 0x100, true, false},
      {kPlainRace, 1, 0x100, false, false},
  };
  int32_t x = 1;
  for (const case_t& c : cases) {
    SCOPED_TRACE(x);
    auto hero = put_unit(c.silent ? unit_recipe_t{}.race(c.race).at({++x, 3}).sides(1, 0).condition(kSilence)
                                  : unit_recipe_t{}.race(c.race).at({++x, 3}).sides(1, 0));
    // The foe stands right below the hero, in the column that the hero's placement has just moved
    // on to.
    auto foe = unit_at(x, 4);
    screen.motion_infos[hero->id()] = timing(0.4, 0.6, 0.8, 1.0);
    make_action(*hero, kRowless);
    act::subject_t& s = add_subject(*foe);
    s.defeat = c.first;
    s.flags = c.flags;
    // What was said is gathered apart from the command records, so lines from the row before would
    // otherwise be found again.
    screen.said.clear();
    build();
    const std::string victory = "speak_list(1, 0)";
    bool spoken = false;
    // Looks for a list of exactly one line that reads as the race followed by "0 2", so anything
    // else said during the build can't count as the victory.
    for (const auto& said : screen.said)
      if (said.lines.size() == 1 &&
          units_fixture::line_text(said.lines[0]) == std::to_string(c.race) + " 0 2")
        spoken = true;
    EXPECT_EQ(spoken, c.spoken);
    if (c.spoken) {
      // The claim waits for the end at 1.0 s, after the foe has gone down at 0.8 s.
      EXPECT_EQ(screen.above(victory), "wait_time(1) < B");
    }
    context = std::make_unique<act::context_t>(&screen);
  }
}

}  // namespace builder_defeats_test
