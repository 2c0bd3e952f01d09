// What follows a command: the floor objects the player walked over handled
// one per call (kind first, farthest first, each with its pause), objects
// that went away meanwhile skipped, no second pick-up after a restore, the
// kind-4 chance with configuration 28 and the party's kind-13 sum, items
// that take a trap's hit, the class-1 stop, the exit prompts and their
// results, closing the turn, and the rules' pick-up on a cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/scene/event_collector.h"
#include "data/game_state.h"
#include "events_fixture.h"

namespace after_command_test {

using namespace events_fixture;

// ---- The after-command sequence ----

TEST_F(EventsTest, ObjectsGoKindFirstThenFarthestFirstOnePerCallEachWithItsPause) {
  // Distances from the player at (6, 6) are 2, 1 and 0. By distance alone the trap would lead, but
  // the expected order is the herb at (5, 6), the herb at (6, 6), then the trap.
  const auto trap = lay(kPlainTrap, {4, 6});      // the farthest, but the lowest kind
  const auto far_item = lay(kHerb, {5, 6});
  const auto near_item = lay(kHerb, {6, 6});      // under the player
  make_controller();
  // The player's own cell is not passed in. The three queue entries below show that the step adds
  // it to the cells walked over.
  walked_over({{4, 6}, {5, 6}});

  // The first call handles no object: it builds the queue, empties visited_cells, notes the
  // player's cell in step_state and moves after_step from 0 to 1.
  main().after_command_step();
  ASSERT_EQ(main().after_step, 1);
  ASSERT_NE(main().after_queue, nullptr);
  EXPECT_EQ(main().after_queue->entries.size(), 3u);
  EXPECT_TRUE(main().visited_cells.empty());
  EXPECT_EQ(mode_->step_state, stratum::cell_index(kPlayerCell));

  const std::vector<std::string> erased_in_order = {std::to_string(far_item->id()),
                                                    std::to_string(near_item->id())};
  main().after_command_step();
  // Just the first id is expected after this call. The full list follows one call later, which
  // pins both the order and the pace.
  EXPECT_EQ(calls("erase_actor"), std::vector<std::string>(erased_in_order.begin(), erased_in_order.begin() + 1));
  EXPECT_EQ(calls("wait_time"), std::vector<std::string>{"0.5"});
  EXPECT_EQ(main().after_step, 1) << "one object per call";
  main().after_command_step();
  EXPECT_EQ(calls("erase_actor"), erased_in_order);
  EXPECT_EQ(calls("wait_time").size(), 2u);
  EXPECT_FALSE(logged("trap Pit"));
  main().after_command_step();
  EXPECT_TRUE(logged("trap [40ff40]Pit[]"));
  EXPECT_TRUE(logged("snap [40ff40]Pit[]")) << "every variant of the message";
  EXPECT_EQ(calls("wait_time").size(), 3u);
  EXPECT_EQ(calls("erase_actor").size(), 2u) << "a trap stays";
  // The queue goes away in the call that handles its last entry, but after_step is still 1 then;
  // moving on to 2 takes one more call.
  EXPECT_EQ(main().after_queue, nullptr);

  main().after_command_step();
  EXPECT_EQ(main().after_step, 2);
  EXPECT_EQ(herbs(), 2);
  const std::vector<std::string> lines = calls("log_unless");
  // The pick-up messages are looked for among the log_unless commands and matched by a part of
  // their text, one for each herb taken.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("got [ffff40]") != std::string::npos; }),
            2)
      << testing::PrintToString(lines);
  EXPECT_TRUE(mode_->lowers.objects_at(stratum::cell_index({5, 6})).empty());
}

TEST_F(EventsTest, AnObjectRemovedWhileItWaitsIsSkipped) {
  const auto first = lay(kActionTrap, {4, 6});
  // A weak pointer, so that the test itself does not keep the trap alive and expired() tells
  // whether anything else does.
  std::weak_ptr<battle::unit::lower_t> second = lay(kPlainTrap, {5, 6});
  const auto third = lay(kPlainTrap, {6, 6});
  // The id is taken now because the action below runs later and needs it for the removal.
  const uint32_t second_id = second.lock()->id();
  // Runs while the first trap is being handled, so the second one disappears after the queue was
  // built and before its turn.
  on_action_ = [&] { mode_->lowers.remove(second_id); };
  make_controller();
  walked_over({{4, 6}, {5, 6}});

  main().after_command_step();
  main().after_command_step();
  EXPECT_EQ(actions_, std::vector<uint32_t>{player_->id()}) << "only the first trap's action plays, on the player";
  // The queue has not reached the second entry yet, so an expired pointer here also shows that a
  // waiting entry does not own its object.
  EXPECT_TRUE(second.expired());
  // One call passes over the missing object and handles the next one. Skipping costs no call and
  // no pause: two handled traps give two waits, and the action's own wait makes three.
  main().after_command_step();
  EXPECT_EQ(main().after_queue, nullptr) << "the third was handled in the second's place";
  EXPECT_EQ(main().after_step, 1);
  EXPECT_EQ(calls("wait_time").size(), 3u) << "the action's own wait and two pauses";
  main().after_command_step();
  EXPECT_EQ(main().after_step, 2);
}

TEST_F(EventsTest, AnItemUnderARestoredPlayerIsNotPickedUpAgain) {
  lay(kHerb, kPlayerCell);
  make_controller();
  // step_state names the cell whose objects were already dealt with. While it equals the player's
  // cell, the step builds no queue and the herb stays where it is.
  mode_->step_state = stratum::cell_index(kPlayerCell);  // as the restore left it
  main().after_step = 0;
  main().after_command_step();
  EXPECT_EQ(main().after_queue, nullptr);
  for (int call = 0; call < 3; ++call) main().after_command_step();
  EXPECT_EQ(herbs(), 0);
  // The rules' pick-up keeps to the same rule, so calling it directly does not get round
  // step_state.
  EXPECT_TRUE(battle::pick_up_at_cell(*mode_, kPlayerCell).picked.empty());
  EXPECT_EQ(herbs(), 0);

  // Any other cell index in step_state makes the same herb count again: the first call below
  // builds the queue and the second takes the herb, from 0 to 1.
  mode_->step_state = stratum::cell_index({5, 6});  // the player moved on since
  main().after_step = 0;
  main().after_command_step();
  main().after_command_step();
  EXPECT_EQ(herbs(), 1);
}

TEST_F(EventsTest, AClassOneTrapWithANegativeRulesResultDropsTheRest) {
  struct case_t {
    int32_t answer;
    bool dropped;
  };
  // The order of the cases matters: -1 ends with no queue and after_step 0, which is where the
  // next round begins, while 0 ends with an entry still waiting.
  for (const case_t c : {case_t{-1, true}, case_t{0, false}}) {
    SCOPED_TRACE(c.answer);
    const auto skill = lay(kSkillTrap, {4, 6});
    const auto later = lay(kPlainTrap, {5, 6});
    std::vector<bool> hits;
    battle::scene_hooks().trap_skill = [&](battle::act::order_list_t& out, battle::unit::ltrap_t& trap,
                                           battle::unit::player_unit_t&, bool hit) {
      EXPECT_EQ(trap.id(), skill->id());
      hits.push_back(hit);
      // A null entry is enough, since the test looks at the number of orders handed on for playing
      // and not at what they hold.
      out.push_back(nullptr);
      return c.answer;
    };
    if (!controller()) make_controller();
    walked_over({{4, 6}, {5, 6}});
    // played_ keeps growing over both rounds, so the check compares with its size before this one.
    const size_t played_before = played_.size();
    main().after_command_step();
    // The first call builds the queue and this one handles the skill trap, the farther of the two.
    // With the answer 0 the trap at (5, 6) is still queued afterwards; with -1 it is dropped
    // unhandled.
    main().after_command_step();
    EXPECT_EQ(hits, std::vector<bool>{true});
    ASSERT_EQ(played_.size(), played_before + 1) << "the rules' orders are played";
    EXPECT_EQ(played_.back().orders, 1u);
    EXPECT_EQ(main().after_queue == nullptr, c.dropped);
    EXPECT_EQ(main().after_step, c.dropped ? 0 : 1);
    // Both traps are taken off so that the second round meets just its own pair.
    mode_->lowers.remove(skill->id());
    mode_->lowers.remove(later->id());
  }
}

TEST_F(EventsTest, ClosingTheTurnPassesWhileStepsRunAheadAndElseCatchesUp) {
  make_controller();
  // The step number is two ahead of the turn, so closing starts another turn for the rules, marked
  // extra and without an action, and does not catch up.
  mode_->step_no = static_cast<uint32_t>(mode_->turn) + 2;
  main().close_turn();
  ASSERT_EQ(rules_.turns.size(), 1u);
  EXPECT_TRUE(rules_.turns.back().extra) << "the next step of the player starts as a pass";
  EXPECT_FALSE(rules_.turns.back().had_action);

  rules_.advance_step = rules_.advance_turn = false;
  // Turn and step number are now equal, so nothing runs ahead and the close takes the other way.
  // Starting at stage 2, a single call gets to 4, because no pending order holds it at the stage
  // between.
  mode_->turn = static_cast<int32_t>(mode_->step_no);
  main().after_step = 2;
  main().after_command_step();
  EXPECT_TRUE(caught_up());
  EXPECT_EQ(main().after_step, 4) << "nothing pending: the save stage runs at once";
  EXPECT_TRUE(battle::command_ran());
}

TEST_F(EventsTest, TheRestrictionStateLogsItsMessagesAndStartsTheNextStep) {
  struct case_t {
    int32_t state;
    std::vector<std::string> lines;
  };
  make_controller();
  rules_.advance_step = rules_.advance_turn = false;
  int32_t state = 0;
  // The stub reads state by reference, so each case changes the answer by setting the variable,
  // without a new stub.
  battle::rules_table().restriction_state = [&](battle::unit::player_unit_t&) { return state; };
  for (const case_t& c : {case_t{0, {}}, case_t{3, {"asleep"}}, case_t{4, {"bound"}},
                          case_t{5, {"asleep", "bound"}}}) {
    SCOPED_TRACE(c.state);
    state = c.state;
    screen_->records.clear();
    const size_t turns = rules_.turns.size();
    main().close_turn();
    std::vector<std::string> lines;
    // Every line without "asleep" is listed as "bound". An unexpected message would therefore
    // still turn up as an extra entry and fail the comparison.
    for (const std::string& line : calls("log"))
      lines.push_back(line.find("asleep") != std::string::npos ? "asleep" : "bound");
    EXPECT_EQ(lines, c.lines);
    // State 0 starts no turn. States 3, 4 and 5 start exactly one each, even though 5 logs two
    // messages.
    EXPECT_EQ(rules_.turns.size(), turns + (c.state != 0 ? 1u : 0u));
  }
}

// ---- Traps ----

TEST_F(EventsTest, ConfigurationOneStopsAZoneUnlessThePartysSumReachesOne) {
  struct case_t {
    std::vector<int32_t> grants;
    bool sprung;
  };
  // With the value 1.0 the outcome hangs on the party's sum alone: below 1 the zone is stopped,
  // from 1 on it springs. One kBendUp is enough, but kBendDown beside it takes the sum below 1
  // again.
  configure({{28, 1.0}});
  make_controller();
  for (const case_t& c : {case_t{{}, false}, case_t{{kBendNone}, false}, case_t{{kBendDown}, false},
                          case_t{{kBendUp, kBendDown}, false}, case_t{{kBendUp}, true},
                          case_t{{kBendMore}, true}}) {
    SCOPED_TRACE(c.grants.size());
    // Grants add up on the player, so those of the previous case have to go first.
    player_->own_passives_mut().clear();
    for (int32_t id : c.grants) grant(id);
    actions_.clear();
    screen_->records.clear();
    // Kept to compare afterwards: a draw changes the engine's state, and later outcomes that
    // depend on the engine would shift with it.
    const uint64_t engine = mode_->rbomb.state();
    const auto zone = lay(kZoneTrap, {5, 6});
    spring(*zone);
    EXPECT_EQ(!actions_.empty(), c.sprung);
    // The "quiet" message and the action exclude each other: a stopped zone logs it, a sprung one
    // does not.
    EXPECT_EQ(logged("quiet"), !c.sprung);
    EXPECT_EQ(mode_->rbomb.state(), engine) << "certain outcomes draw nothing";
    mode_->lowers.remove(zone->id());
  }
}

TEST_F(EventsTest, AnUncertainZoneChanceTakesOneDrawOfTheBombEngine) {
  configure({{28, 0.5}});
  make_controller();
  // A copy of the engine, so drawing from it here leaves the one in mode_ untouched for the trap.
  auto expected = mode_->rbomb;
  // The zone is stopped when the configured value is above the draw: a draw of 0.3 stops it, a
  // draw of 0.7 lets it spring.
  const bool stopped = 0.5 > expected.next_real();
  const auto zone = lay(kZoneTrap, {5, 6});
  spring(*zone);
  EXPECT_EQ(actions_.empty(), stopped);
  // The states match only if the trap drew as often as the copy did, which is once.
  EXPECT_EQ(mode_->rbomb.state(), expected.state());
}

TEST_F(EventsTest, ACarriedItemOfKindSeventyTakesTheHitOfAShownExit) {
  for (const bool takes : {true, false}) {
    SCOPED_TRACE(takes);
    player_->own_passives_mut().clear();
    player_->refresh();
    // A result left from the first round would break the check for -1 at the end of the second.
    data::result_section().reset();
    make_controller();
    screen_->records.clear();
    boxes_.clear();
    // Both rounds start from three herbs, so the count tells them apart: 2 when a herb took the
    // hit, 3 when the trap hit.
    data::bag_for_write().reset(15);
    carry_herbs(3);
    if (takes) grant(kHerbTakes);
    const auto stairs = lay(kShownExitTrap, {6, 6});
    spring(*stairs);
    EXPECT_EQ(herbs(), takes ? 2 : 3);
    EXPECT_EQ(logged("saved by [ffff40]"), takes);
    // Compares two truth values: the list of sounds has to be empty exactly when the item takes
    // the hit.
    EXPECT_EQ(calls("play_se") == std::vector<std::string>{}, takes) << "\"sc183\" only when the trap hit";
    EXPECT_EQ(boxes_.size(), takes ? 0u : 1u);
    if (!takes) {
      EXPECT_EQ(boxes_.front().text, "Leave by Stairs?\nShownBody");
      const std::vector<std::string> sounds = calls("play_se");
      EXPECT_NE(std::find(sounds.begin(), sounds.end(), "\"sc183\", 1"), sounds.end());
    }
    // Still -1 in both rounds, as the prompt is at most open here and nobody has answered it.
    EXPECT_EQ(data::result().result, -1);
    // The round without the item leaves its prompt unanswered, so the controller is ended by hand
    // and the next round can make a new one.
    if (auto made = controller()) made->suicide();
    mode_->lowers.remove(stairs->id());
  }
}

TEST_F(EventsTest, AFlaggedTrapLeavesTheFloorAndAHiddenOneIsRevealed) {
  make_controller();
  const auto removed = lay(kRemovedTrap, {5, 6});
  // The generation changes when an object leaves the floor. The test asks for a different value,
  // not for a particular one.
  const int32_t generation = mode_->lowers.generation();
  spring(*removed);
  EXPECT_TRUE(mode_->lowers.objects_at(stratum::cell_index({5, 6})).empty());
  EXPECT_NE(mode_->lowers.generation(), generation);
  EXPECT_EQ(calls("erase_actor"), std::vector<std::string>{std::to_string(removed->id())});

  const auto hidden = std::static_pointer_cast<battle::unit::ltrap_t>(lay(kVisibleTrap, {7, 6}));
  // ext is false while the trap is hidden. Springing it sets ext, lights the actor and leaves the
  // object on its cell.
  hidden->ext = false;
  spring(*hidden);
  EXPECT_TRUE(hidden->ext);
  ASSERT_EQ(calls("ignite_actor").size(), 1u);
  // rfind with position 0 can match at the start alone, so this asks that the arguments begin with
  // the trap's id.
  EXPECT_EQ(calls("ignite_actor")[0].rfind(std::to_string(hidden->id()), 0), 0u);
  EXPECT_EQ(mode_->lowers.objects_at(stratum::cell_index({7, 6})).size(), 1u) << "a revealed trap stays";
}

// ---- Exits ----

TEST_F(EventsTest, ARescueExitAsksWithItsTextsAndYesTakesTheExit) {
  make_controller();
  const auto rescue = lay(kExitTrap, kPlayerCell, kRescue);
  spring(*rescue);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "RescueTitle\nRescueBody");
  EXPECT_TRUE(logged("rescue?"));
  // The open prompt holds one entry in modals until it is answered.
  EXPECT_EQ(main().modals.size(), 1u);
  EXPECT_EQ(data::get_ivalue(data::kForceMonsterFloor), 0);
  // Yes on box 0 writes result 4 with the exit's value, and the controller ends within that
  // answer, with no orders to finish first.
  answer_box(0, true);
  EXPECT_EQ(data::result().result, 4);
  EXPECT_EQ(data::result().value, kRescue);
  EXPECT_EQ(controller(), nullptr) << "the controller ends with the floor";
}

TEST_F(EventsTest, AClassTwoExitAnsweredNoLeavesEverything) {
  make_controller();
  const auto exit = lay(kExitTrap, kPlayerCell, kExitNext);
  spring(*exit);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "NextTitle\n(no body)") << "an empty body falls back to text 15";
  EXPECT_TRUE(logged("exit?"));
  // No leaves the result at -1 and the controller running, unlike the shown exit in the next test,
  // which is taken on either answer.
  answer_box(0, false);
  EXPECT_EQ(data::result().result, -1);
  EXPECT_NE(controller(), nullptr);
}

TEST_F(EventsTest, AShownExitTakesTheExitOnEitherAnswerYesOnlyFromTheFirstQueue) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    // The first round ends with a result, and a result already written is not replaced, so it has
    // to be cleared before the second.
    data::result_section().reset();
    boxes_.clear();
    make_controller();
    const auto stairs = lay(kShownExitTrap, {6, 6}, kExitNext);
    spring(*stairs);
    ASSERT_EQ(boxes_.size(), 1u);
    answer_box(0, yes);
    if (yes) {
      // After yes the exit is a queued command with its own entry in modals, two together with the
      // prompt's. The result arrives once finish_orders() has run the queue; after no it is there
      // at once.
      EXPECT_EQ(data::result().result, -1) << "waits for the first queue";
      ASSERT_NE(controller(), nullptr);
      EXPECT_EQ(main().modals.size(), 2u) << "the queued command holds the input too";
      finish_orders();
    }
    EXPECT_EQ(data::result().result, 4);
    EXPECT_EQ(data::result().value, kExitNext);
    EXPECT_EQ(controller(), nullptr);
    mode_->lowers.remove(stairs->id());
  }
}

TEST_F(EventsTest, AnExitWhosePromptCannotOpenIsTakenAtOnceAndTheFirstResultStays) {
  make_controller();
  boxes_fail_ = true;
  // With a result of 1 in place, taking the exit must not put 4 over it. The controller still
  // ends, which shows that the exit was taken.
  data::result_section().for_write().result = 1;  // an escape came first
  const auto rescue = lay(kExitTrap, kPlayerCell, kRescue);
  spring(*rescue);
  EXPECT_FALSE(logged("rescue?"));
  EXPECT_EQ(data::result().result, 1);
  EXPECT_EQ(controller(), nullptr);
}

// ---- The rules' pick-up ----

TEST_F(EventsTest, TheRulesPickUpOnACellTakesItemsUnlessAnActiveObjectBlocks) {
  make_controller();
  const grid_point_t cell{5, 6};
  // Shares the cell with the herb, to show that an object's presence alone does not block the
  // pick-up.
  const auto inactive = lay(kInactiveTrap, cell);
  const auto herb = lay(kHerb, cell);
  battle::main_t::pick_up_t picked = battle::pick_up_at_cell(*mode_, cell);
  EXPECT_FALSE(picked.blocked) << "an inactive object does not block";
  ASSERT_EQ(picked.picked.size(), 1u);
  EXPECT_EQ(picked.picked[0], herb);
  EXPECT_EQ(herbs(), 1);
  // The pick-up notes its cell in step_state, the same mark that keeps a restored player from
  // taking an item twice.
  EXPECT_EQ(mode_->step_state, stratum::cell_index(cell));

  const grid_point_t other{7, 6};
  // An active trap blocks the whole cell: the herb beside it is not taken and the count stays at
  // 1.
  lay(kPlainTrap, other);
  lay(kHerb, other);
  picked = battle::pick_up_at_cell(*mode_, other);
  EXPECT_TRUE(picked.blocked);
  EXPECT_TRUE(picked.picked.empty());
  EXPECT_EQ(herbs(), 1);

  const grid_point_t full{8, 6};
  // A bag reset to 0 has no room, so the herb is reported in left and not in picked.
  data::bag_for_write().reset(0);
  lay(kHerb, full);
  picked = battle::pick_up_at_cell(*mode_, full);
  EXPECT_TRUE(picked.picked.empty());
  EXPECT_EQ(picked.left.size(), 1u) << "the full bag leaves it on the floor";
}

}  // namespace after_command_test
