// How an action opens: the camera's move before the user acts and its follow
// of the strike, and the opening effect with its voice and its wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "builder_stage.h"

namespace builder_opening_test {

using namespace builder_stage;

// Counts exact matches only, so a wait of "0" is not found inside "0.3".
size_t count_of(const std::vector<std::string>& list, const std::string& value) {
  return static_cast<size_t>(std::count(list.begin(), list.end(), value));
}

// Spells an area the way the screen records it, as in "(2 2 3 3)", so that expected commands can
// be put together as text.
std::string area_text(const act::area4_t& a) {
  return "(" + std::to_string(a.x0) + " " + std::to_string(a.y0) + " " + std::to_string(a.x1) + " " +
         std::to_string(a.y1) + ")";
}

// The tests set single bits of the skill row and read which camera, effect and wait commands come
// out. The user's race is the one that marks subjects, which matters for the rows that look at a
// marked unit.
class BuilderOpening : public BuilderStage {
 protected:
  void SetUp() override {
    BuilderStage::SetUp();
    user = put_unit(unit_recipe_t{}.race(kMarkingRace).at({2, 2}).facing(2));
    player = put_unit(unit_recipe_t{}.at({4, 2}).sides(1, 0));
    foe = put_unit(unit_recipe_t{}.at({4, 3}));
    // The second extent is the height: half of 3.0 gives the 1.5 found in the expected looks.
    screen.extents[user->id()] = {1.0f, 3.0f};
    screen.extents[player->id()] = {1.0f, 3.0f};
  }
  // An action of `who` on the player's unit (its area after the action moved
  // to (6, 3)) with the skill row's camera bytes.
  act::action_t& aimed(unit::unit_t& who, uint8_t b77, uint8_t b78, uint8_t b82, uint8_t b83) {
    skill_row_t row(1);
    row.flag(77, b77).flag(78, b78).flag(82, b82).flag(83, b83);
    make_action(who, kRowless, row);
    // The area after the action differs from the cell the player's unit stands on, so a test can
    // tell which of the two the camera used.
    add_subject(*player).area_after = kMovedTo;
    action->origin_area = {5, 1, 6, 2};
    // The reaction at 0.65 s puts the camera's follow at 0.45 s, a number that none of the other
    // times here has.
    screen.motion_infos[who.id()] = timing(0.4, 0.65, 0.8, 1.0);
    return *action;
  }
  // The camera's commands as "name(arguments)", in the order made.
  std::vector<std::string> looks() const {
    // Starts at the current action's first record, so looks from earlier builds in the same test
    // are left out.
    std::vector<std::string> out;
    for (size_t i = from; i < screen.records.size(); ++i) {
      const auto& r = screen.records[i];
      // Matches on the start of the name, which takes in both look_at_area and look_at_point.
      if (r.name.rfind("look_at", 0) == 0) out.push_back(r.name + "(" + r.arguments + ")");
    }
    return out;
  }
  std::vector<std::string> waits() const {
    std::vector<std::string> out;
    for (size_t i = from; i < screen.records.size(); ++i)
      if (screen.records[i].name == "wait_time") out.push_back(screen.records[i].arguments);
    return out;
  }

  static constexpr act::area4_t kMovedTo{6, 3, 7, 4};
  std::shared_ptr<test_unit_t> user, player, foe;
};

TEST_F(BuilderOpening, TheCameraMovesBeforeTheUserActs) {
  // set_up is a function because its work, on the action and the context, has to wait until the
  // row's own context exists.
  struct case_t {
    const char* name;
    std::function<void()> set_up;
    std::vector<std::string> looks;
    size_t camera_waits;  // the 0.3 s the move takes, on each half
    uint8_t pending;
    bool remembers;  // camera_area becomes the facing area
  };
  const std::string user_area = area_text({2, 2, 3, 3});
  // Points are the middle of the areas' first corners. The user at (2, 2) and the player's unit at
  // (4, 2) give (3, 2), at the mean of their half heights, 1.5. For the strike, (5, 1) and (6, 3)
  // give (5.5, 2), and the ground's 0 with the unit's 1.5 gives 0.75.
  const case_t cases[] = {
      {"the player's own action looks at it",
       [&] {
         aimed(*player, 0, 0, 0x02, 0x20);
         context->camera_pending = 1;
       },
       {"look_at_area(" + area_text({4, 2, 5, 3}) + ", 0)"},
       0,
       0,
       false},
      {"an action shown whole looks at its user",
       [&] { aimed(*user, 0, 0, 0x02, 0); },
       {"look_at_area(" + user_area + ", 1.5)"},
       2,
       1,
       true},
      {"one that frames its units looks at their middle",
       [&] { aimed(*user, 0, 0, 0x02, 0x20); },
       {"look_at_point(3, 2, 1.5)"},
       2,
       1,
       true},
      {"a framed action that follows the strike looks at the user",
       [&] { aimed(*user, 0, 0, 0x06, 0x20); },
       {"look_at_area(" + user_area + ", 1.5)", "look_at_point(5.5, 2, 0.75)"},
       2,
       1,
       true},
      {"a pending move is flushed",
       [&] {
         aimed(*user, 0, 0, 0, 0);
         context->camera_pending = 1;
         // No unit or target is here, so a look at this area can only come from what the context
         // had stored.
         context->camera_area = {8, 1, 9, 2};
       },
       {"look_at_area(" + area_text({8, 1, 9, 2}) + ", nan)"},
       2,
       0,
       false},
      {"a marked subject is looked at",
       [&] { aimed(*user, 0x04, 0, 0, 0x08); },
       {"look_at_area(" + area_text({4, 2, 5, 3}) + ", 0)"},
       0,
       1,
       true},
      {"without the race's bit no marked subject is looked at",
       [&] { aimed(*foe, 0x04, 0, 0, 0); },
       {},
       0,
       0,
       false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before set_up, as some rows write a pending move into the new context.
    context = std::make_unique<act::context_t>(&screen);
    c.set_up();
    build();
    EXPECT_EQ(looks(), c.looks);
    EXPECT_EQ(count_of(waits(), "0.3"), c.camera_waits);
    EXPECT_EQ(context->camera_pending, c.pending);
    if (c.remembers) {
      EXPECT_EQ(area_text(context->camera_area), area_text(kMovedTo));
    }
  }
}

TEST_F(BuilderOpening, WithTheCameraKeptOffTheActionOnlyItsPendingMovesAreCleared) {
  // These bits ask for both an opening look and a follow, as the framed row of the table above
  // shows, so the empty list below is the work of camera_allowed alone.
  aimed(*user, 0, 0, 0x06, 0x20);
  action->camera_allowed = 0;
  build();
  EXPECT_TRUE(looks().empty());
  EXPECT_EQ(count_of(waits(), "0.3"), 0u) << "no camera move to wait for";
  EXPECT_GE(count_of(waits(), "0"), 2u) << "one for the opening, one for the follow";
  EXPECT_EQ(context->camera_pending, 1) << "the follow still remembers the facing area";
  const std::vector<std::string> t = trace();
  EXPECT_EQ(std::count_if(t.begin(), t.end(),
                          [](const std::string& s) { return s.find("clear_pending") != s.npos; }),
            3)
      << ::testing::PrintToString(t);
}

TEST_F(BuilderOpening, TheCameraFollowsTheStrikeAFifthOfASecondBeforeTheReaction) {
  aimed(*user, 0, 0, 0x04, 0);
  build();
  EXPECT_EQ(looks(), std::vector<std::string>{"look_at_area(" + area_text({5, 1, 6, 2}) + ", 0)"});
  // The reaction at 0.65 s less 0.2 s.
  EXPECT_EQ(count_of(waits(), "0.45"), 1u) << "on the second half only";
  EXPECT_EQ(context->camera_pending, 1);
  EXPECT_EQ(area_text(context->camera_area), area_text(kMovedTo));

  // Framing the units: the aimed area's centre on the ground and the
  // subjects where they end, at half their height.
  aimed(*user, 0, 0, 0x04, 0x20);
  // With the aimed area at (4, 2) and the subject ending at (8, 2), the middle is (6, 2), and the
  // height is half of 1.5, or 0.75.
  action->subjects.front().area_after = {8, 2, 9, 3};
  action->origin_area = {4, 2, 5, 3};
  // The reaction at 0.1 s would put the follow at -0.1 s, so its wait is held at 0.
  screen.motion_infos[user->id()] = timing(0.1, 0.1, 0.8, 1.0);
  context = std::make_unique<act::context_t>(&screen);
  build();
  EXPECT_EQ(looks(), std::vector<std::string>{"look_at_point(6, 2, 0.75)"});
  EXPECT_EQ(count_of(waits(), "0"), 1u) << "a reaction before 0.2 s follows at once";
}

TEST_F(BuilderOpening, ReleasingTheCameraAfterTheStrikeSkipsActionsThatAimedItThemselves) {
  struct case_t {
    uint8_t b77, b78, b82;
    bool released;
  };
  // Byte 83 has 0x08 in every row. Bit 0x02 of byte 82 and bit 0x04 of byte 77 each stop the
  // release, as they aim the camera at the opening; bit 0x04 of byte 78 makes no difference.
  for (const case_t& c : {case_t{0, 0, 0, true}, case_t{0, 0x04, 0, true}, case_t{0, 0, 0x02, false},
                          case_t{0x04, 0, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.b77) + " " + std::to_string(c.b78) + " " + std::to_string(c.b82));
    context = std::make_unique<act::context_t>(&screen);
    aimed(*user, c.b77, c.b78, c.b82, 0x08);
    // Otherwise the row with byte 77 set would look at the player's unit and leave a pending move
    // of its own.
    action->subjects.front().ally_flags = 0;  // no marked subject to look at
    build();
    // The 0x02 row also ends with a pending move, but one left by its opening look and not by the
    // release.
    EXPECT_EQ(context->camera_pending, c.released || c.b82 ? 1 : 0);
    if (c.released) {
      // A release remembers the player's area, where the looks and follows tested above remember
      // the place the target moved to.
      EXPECT_EQ(area_text(context->camera_area), area_text(action->player_area));
    }
  }
}

TEST_F(BuilderOpening, TheOpeningEffectAndItsVoice) {
  struct case_t {
    const char* name;
    uint8_t b81, b76, b82;
    int32_t motion;
    bool silent, thrown, held;
    int32_t effect;
    bool voiced;
  };
  // Effect 0 means that none is expected. Bit 0x04 of byte 81 gives effect 10 and goes first; bit
  // 0x01 gives 11 unless 0x02 is set too. The voice needs bit 0x80 of byte 76, a user that can
  // speak and effect 11: the first two rows have the bit and still stay quiet.
  const case_t cases[] = {
      {"bit 0x04", 0x04, 0x80, 0, kRowless, false, false, false, 10, false},
      {"bit 0x04 wins over 0x01", 0x05, 0x80, 0, kRowless, false, false, false, 10, false},
      {"bit 0x01 alone charges", 0x01, 0, 0, kRowless, false, false, false, 11, false},
      {"with a voice", 0x01, 0x80, 0, kRowless, false, false, false, 11, true},
      {"a silent user charges quietly", 0x01, 0x80, 0, kRowless, true, false, false, 11, false},
      {"bit 0x02 stops the charge", 0x03, 0x80, 0, kRowless, false, false, false, 0, false},
      {"none with a thrown item", 0x04, 0, 0, kRowless, false, true, false, 0, false},
      {"none with a valet flash", 0x04, 0, 0, kFlashing, false, false, false, 0, false},
      {"none with byte 82 bit 0x08", 0x04, 0, 0x08, kRowless, false, false, false, 0, false},
      {"none while the context holds a token", 0x04, 0, 0, kRowless, false, false, true, 0, false},
  };
  int32_t x = 0;
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // A new cell for every row, as the users of earlier rows stay where they are.
    const point_t cell{++x, 4};
    auto who = put_unit(c.silent ? unit_recipe_t{}.at(cell).condition(kSilence) : unit_recipe_t{}.at(cell));
    skill_row_t row(1);
    row.flag(81, c.b81).flag(76, c.b76).flag(82, c.b82);
    make_action(*who, c.motion, row);
    add_subject(*foe);
    if (c.thrown) {
      action->projectile = std::make_shared<act::flight_t>();
      action->projectile->distance = 1.0;
    }
    context = std::make_unique<act::context_t>(&screen);
    // Set on the row's new context, as a token put on the old one would be gone with it.
    if (c.held) context->token = std::make_shared<int32_t>(0);
    build();
    const std::vector<std::string> effects = calls("effect");
    const std::string at = area_text({cell.x, cell.y, cell.x + 1, cell.y + 1});
    // The effect is drawn over the user's own cell: for the first row, at (1, 4), the area is "(1
    // 4 2 5)".
    const std::string opening = std::to_string(c.effect) + ", " + at + ", " + id(*who) + ", " + at;
    EXPECT_EQ(count_of(effects, opening), c.effect ? 1u : 0u) << ::testing::PrintToString(effects);
    EXPECT_EQ(count_of(calls("voice"), std::to_string(kPlainRace) + ", 8, 0"), c.voiced ? 1u : 0u);
    EXPECT_EQ(count_of(waits(), "0.75"), c.effect ? 2u : 0u) << "the effect's wait, on both halves";
  }
}

TEST_F(BuilderOpening, TheUserTurnsThenPausesWhenItsRaceDoes) {
  struct case_t {
    int32_t race;
    double pause;
    uint8_t ally;
    bool tilt;
    size_t pauses;
  };
  int32_t x = 5;
  // Only the first row pauses: the second has the right race but a pause of 0, and the third has
  // the pause but not the race. A pause of 0.5 appears as a wait of 0.3 on each half. The third
  // user, on the player's side, also turns without the tilt.
  for (const case_t& c : {case_t{kPausingRace, 0.5, 0, true, 2}, case_t{kPausingRace, 0.0, 0, true, 0},
                          case_t{kPlainRace, 0.5, 1, false, 0}}) {
    SCOPED_TRACE(c.race);
    auto who = put_unit(unit_recipe_t{}.race(c.race).at({++x, 3}).facing(5).sides(c.ally, 0));
    make_action(*who, kRowless);
    action->user.pause = c.pause;
    add_subject(*foe);
    context = std::make_unique<act::context_t>(&screen);
    build();
    // Takes the last turn recorded, which should keep the user's facing of 5.
    EXPECT_EQ(calls("turn_actor").back(), id(*who) + ", 5, " + (c.tilt ? "true" : "false") + ", false");
    EXPECT_EQ(count_of(waits(), "0.3"), c.pauses);
  }
}

}  // namespace builder_opening_test
