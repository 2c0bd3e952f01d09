// Steering by keys and pointer: the floor cursor, the modes, the attack hint
// and its marks, the command test and the facing test, over the rules double
// and scripted device frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "steering_fixture.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/grid_size.h"

namespace steering_test {

using namespace steering_fixture;
using plovik::input::pointer_manager;

// Checks kind and direction as a pair, since a command is told by both. In these tests kind 0 is
// no command, 1 a step, 2 a stand and 3 an attack; direction is -1 where none goes with it. The
// checks do not stop the test, so a table loop runs on, and the label names the failing case.
void expect_command(const command_t& got, int32_t kind, int32_t direction, const std::string& what) {
  EXPECT_EQ(got.kind, kind) << what;
  EXPECT_EQ(got.direction, direction) << what;
}

// ---- Walking by the held direction ----

TEST_F(SteeringTest, DiagonalBindingLetsOnlyDiagonalsMoveOrTurn) {
  // Directions count clockwise from north as 0, so even ones are orthogonal (2 is east) and odd
  // ones diagonal (3 is south-east).
  struct case_t {
    const char* name;
    bool lock;
    int32_t dir;
    int32_t kind, direction;
  };
  const case_t cases[] = {
      {"orthogonal under the lock neither moves", true, 2, 0, -1},
      {"diagonal under the lock moves", true, 3, 1, 3},
      {"orthogonal without the lock moves", false, 2, 1, 2},
  };
  for (const case_t& c : cases) {
    // The walk start is static and outlives a case. Left set, it would let the next case's first
    // poll count as a direction already held long enough.
    main_t::walk_start_time() = 0;
    const poll_t keys = c.lock ? roles({kDiagonalKey}) : poll_t{};
    expect_command(walk(c.dir, keys), c.kind, c.direction, c.name);
    EXPECT_EQ(main().pending_target, nullptr) << c.name << ": nothing remembered for facing";
    // With the last move at time 0 the 0.1 s repeat delay has long passed, so the -1 can only mean
    // that there is nothing to face.
    main().last_move_time = 0;
    EXPECT_EQ(facing(keys).direction, -1) << c.name;
  }
  // In turn mode the lock refuses an orthogonal turn and takes a diagonal one.
  set_direction(0, 2, 2);
  // State 2 marks the direction as freshly pressed, which needs no repeat delay. The two turns
  // therefore differ only in the direction, 2 against 7.
  EXPECT_EQ(facing(roles({kDiagonalKey, kTurnKey})).direction, -1);
  set_direction(0, 7, 2);
  EXPECT_EQ(facing(roles({kDiagonalKey, kTurnKey})).direction, 7);
}

TEST_F(SteeringTest, HeldDirectionWaitsForTheWalkStartAndSlidesWhereTheRulesSay) {
  set_direction(0, 1, 2);
  expect_command(command(), 0, -1, "first sight of the direction only starts the clock");
  // The rules are not asked for a step until the wait is over.
  EXPECT_TRUE(steer_.step_calls.empty());
  wait(0.05);
  set_direction(0, 1, -1);
  expect_command(command(), 0, -1, "0.05 s plus the sub-step have not passed");
  wait(0.05);
  // Set only now, after 0.1 s in two waits. The double answers 2 for direction 1, so the command
  // must carry the rules' direction and not the held one.
  steer_.steps[1] = 2;  // a wall ahead, the east side open
  expect_command(command(), 1, 2, "slides along the wall");
  EXPECT_FALSE(pointer_manager().visible()) << "the keys hide the pointer";
  EXPECT_EQ(main().attack_hint.cell_x, battle::floor_cursor_t::kUnset);
  set_direction(0, -1);
  command();
  // A new press must wait from its own first sight, so the start may not survive the release.
  EXPECT_EQ(main_t::walk_start_time(), 0.0) << "released: the start is forgotten";
}

// A refused step gives no command but leaves its direction in pending_target, which facing_input
// then takes. The order matters: command first, then facing.
TEST_F(SteeringTest, RefusedStepIsRememberedAndTurnsThePlayerOnceTheTurnDelayPassed) {
  struct case_t {
    const char* name;
    bool enemy;  // an enemy stands there (else a wall)
  };
  for (const case_t& c : {case_t{"wall", false}, case_t{"enemy", true}}) {
    main_t::walk_start_time() = 0;
    std::shared_ptr<marked_unit_t> enemy;
    if (c.enemy) enemy = put_marked(beside(1, 0), false);
    steer_.steps[2] = -1;
    // walk() itself lets 0.1 s pass, so the first facing() below sits at the edge of the turn
    // delay and must still be refused. The further 0.2 s puts the second one well past it.
    main().last_move_time = clock_now();
    expect_command(walk(2), 0, -1, c.name);
    ASSERT_NE(main().pending_target, nullptr) << c.name;
    EXPECT_EQ(main().pending_target->dir, 2) << c.name;
    EXPECT_EQ(facing().direction, -1) << c.name << ": a held repeat waits 0.1 s after the last move";
    EXPECT_EQ(main().pending_target, nullptr) << c.name << ": taken either way";
    wait(0.2);
    // The first facing() used up the pending target although it gave no turn, so the still held
    // direction has to be refused once more to leave a new one.
    command();
    const facing_t turned = facing();
    EXPECT_EQ(turned.direction, 2) << c.name;
    EXPECT_FALSE(turned.from_pointer) << c.name;
    if (enemy) mode_->units.erase(enemy->id());
  }
}

// A refused step normally leaves a pending target. With stand held and a marked follower in the
// way it becomes a command of kind 2 with the direction, and nothing stays pending.
TEST_F(SteeringTest, MarkedFollowerAheadGivesOneStandFacingIt) {
  struct case_t {
    const char* name;
    bool marked;
    int32_t kind, direction;
  };
  const case_t cases[] = {
      {"a marked follower: stand facing it", true, 2, 2},
      {"an unmarked unit: nothing", false, 0, -1},
  };
  constexpr size_t kMenuBinding = 6;
  keys_.rebuild_overlaps();
  for (const case_t& c : cases) {
    main_t::walk_start_time() = 0;
    // The marked case hides the pointer. The reset shows it again, so that visible() tells what
    // the unmarked case did.
    pointer_manager().reset();
    auto follower = put_marked(beside(1, 0), c.marked);
    steer_.steps[2] = -1;
    expect_command(walk(2, roles({kStandKey})), c.kind, c.direction, c.name);
    EXPECT_EQ(pointer_manager().visible(), !c.marked) << c.name;
    if (c.marked) {
      EXPECT_EQ(main().pending_target, nullptr) << c.name;
      // The stand key acts on nothing else until released: its shared
      // overlaps count as used.
      ASSERT_FALSE(keys_.bindings[kStandKey].key_overlaps.empty()) << "stand shares its key with the menu";
      for (const auto& overlap : keys_.bindings[kStandKey].key_overlaps)
        EXPECT_EQ(overlap->state, 2) << c.name;
      // An idle frame is the release of the shared key, the moment at which the menu binding would
      // fire had its overlap not been marked as used.
      const device_frame_t& released = devices_script_.idle();
      EXPECT_FALSE(keys_.bindings[kMenuBinding].triggered(released, {1, 1})) << "letting go opens no menu";
    }
    // Both cases use the cell east of the player, so the first unit has to go before the second is
    // put there.
    mode_->units.erase(follower->id());
  }
}

TEST_F(SteeringTest, ActionAttacksUnlessTheModifierOrStandIsHeld) {
  struct case_t {
    const char* name;
    bool latched;
    std::vector<role_t> held;
    int32_t kind;
  };
  const std::vector<case_t> cases = {
      {"action alone", false, {kActionKey}, 3},
      {"action with the modifier", false, {kActionKey, kModifierKey}, 2},
      {"action with stand", false, {kActionKey, kStandKey}, 2},
      {"a latched action", true, {}, 3},
      {"a latched action with stand held", true, {kStandKey}, 2},
      {"stand alone is no command", false, {kStandKey}, 0},
  };
  for (const case_t& c : cases) {
    // The latch holds a time and a flag and stands in for the key: these cases give an attack or a
    // stand with no action key in the poll.
    if (c.latched) main().action_latch = {clock_now(), 1};
    poll_t keys;
    for (role_t r : c.held) keys.key(keys_.bindings[r].key);
    expect_command(command(keys), c.kind, -1, c.name);
    if (c.kind == 2 && std::count(c.held.begin(), c.held.end(), kStandKey) != 0) {
      // Stand used its key: the menu sharing it must not fire on the release.
      ASSERT_FALSE(keys_.bindings[kStandKey].key_overlaps.empty()) << c.name;
      EXPECT_EQ(keys_.bindings[kStandKey].key_overlaps[0]->state, 2) << c.name << ": stand's key consumed";
    }
    // Without this release a key shared by two neighbouring cases would be seen as held on instead
    // of pressed anew.
    command();  // everything up again
  }
  // Nothing is returned while the player may not act or the keys are stale.
  main().can_act = 0;
  expect_command(command(roles({kActionKey})), 0, -1, "cannot act");
  main().can_act = 1;
  // Built by hand, as command() reads a control with fresh keys. The action key is down here too,
  // so only the staleness can explain the missing command.
  control_t stale = control_of(devices_script_.next(roles({kActionKey})), false);
  expect_command(main().command_input(stale), 0, -1, "stale keys");
}

// ---- The pointer ----

TEST_F(SteeringTest, PrimaryButtonStandsOnTheOwnAreaAndWalksElsewhereOneStepPerTurn) {
  // On the player's own area a press stands.
  point_at(kPlayerCell, -1);
  // This one control serves both hint updates below, while command() reads a new poll of its own
  // each time.
  control_t c = read({});
  main().update_attack_hint(c);
  ASSERT_EQ(main().attack_hint.active, 1);
  ASSERT_EQ(main().attack_hint.own, 1);
  expect_command(command(poll_t{}.button(0)), 2, -1, "click on the own area");
  // Lets the button go, so that the next poll with it down is a new press.
  command();

  // Elsewhere the held button walks toward the pointer, a step each time the
  // player may act.
  point_at(beside(3, 0), 2);
  main().update_attack_hint(c);
  ASSERT_EQ(main().attack_hint.active, 0);
  // Hidden first, so that finding it visible after the step shows that the pointer walk brought it
  // back.
  pointer_manager().hide();
  expect_command(command(poll_t{}.button(0)), 1, 2, "press");
  EXPECT_TRUE(pointer_manager().visible()) << "walking by pointer shows it";
  // The test only asks for commands and does not run them, so it records the step itself. The held
  // button goes on walking only while the last command was a step.
  main().last_command = 1;  // as the move's run does
  expect_command(command(poll_t{}.button(0)), 1, 2, "held: the next turn's step");
  main().can_act = 0;
  expect_command(command(poll_t{}.button(0)), 0, -1, "not while the turn is shown");
  main().can_act = 1;
  expect_command(command(), 0, -1, "released");
  EXPECT_EQ(main().last_command, 0);
  // The press gives a step, but last_command is left at 0 this time, so the same button held on
  // gives nothing in the next poll.
  command(poll_t{}.button(0));
  expect_command(command(poll_t{}.button(0)), 0, -1, "held on from an old press does not walk");
  command();
  main().cursor->inside = 0;
  expect_command(command(poll_t{}.button(0)), 0, -1, "a press outside the view");
  main().cursor->inside = 1;
  command();
  // The pointer's direction is 2 as before, and the rules now refuse it, so a fresh press inside
  // the view still yields no command.
  steer_.steps[2] = -1;
  expect_command(command(poll_t{}.button(0)), 0, -1, "a refused step");
}

TEST_F(SteeringTest, AttackHintFollowsThePointerCell) {
  control_t c = read({});
  // Nothing to reach: no hint.
  point_at(beside(2, 0), 2);
  main().update_attack_hint(c);
  EXPECT_EQ(main().attack_hint.active, 0);
  // The two entries are summed because which of them is asked depends on the player's attack. What
  // counts is that one cell costs one question.
  const int32_t asked = steer_.area_reach_calls + steer_.shaped_reach_calls;
  EXPECT_EQ(asked, 1);
  main().update_attack_hint(c);
  EXPECT_EQ(steer_.area_reach_calls + steer_.shaped_reach_calls, asked) << "the same cell asks nothing again";

  // A target area.
  auto area = std::make_shared<battle::logic::target_area_t>();
  area->rect = {8, 5, 9, 7};
  steer_.reach = area;
  point_at(beside(2, 1), 3);
  main().update_attack_hint(c);
  // A reference into the controller, so the checks further down see each later update without
  // fetching the hint again.
  const battle::attack_hint_t& hint = main().attack_hint;
  EXPECT_EQ(hint.active, 1);
  EXPECT_EQ(hint.own, 0);
  EXPECT_EQ((std::vector<int32_t>{hint.left, hint.top, hint.right, hint.bottom}),
            (std::vector<int32_t>{8, 5, 9, 7}));
  // If only the area entry was asked, the recorded width is still its initial -1 and says nothing.
  if (steer_.shaped_reach_calls) {
    EXPECT_EQ(steer_.shaped_width, 1) << "the shape fitted to the player's width";
  }

  // The marks: the area's frame and the turn-to pointer shape, kept while the
  // area stays.
  main().update_hint_marks(c);
  EXPECT_EQ(hint.far, 0);
  ASSERT_EQ(hint.marks.size(), 2u) << "frame and pointer shape";
  EXPECT_EQ(pointer_manager().shape(), 3);
  // Holding the old frame keeps its address in use, so a frame made anew could not compare equal
  // by chance.
  const std::shared_ptr<void> frame = hint.marks[0];
  main().update_hint_marks(c);
  EXPECT_EQ(hint.marks[0], frame) << "unchanged marks are not made again";

  // A click takes the hovered target.
  main().click_latch = {clock_now(), 1};
  expect_command(command(), 3, -1, "click on a target");

  // Hidden by the keys: no hint, no marks.
  pointer_manager().hide();
  point_at(beside(2, 2), 3);
  main().update_attack_hint(c);
  main().update_hint_marks(c);
  EXPECT_EQ(hint.active, 0);
  EXPECT_TRUE(hint.marks.empty());
  EXPECT_EQ(pointer_manager().shape(), 0);
  EXPECT_EQ(hint.far, 1);
}

// Facing by pointer needs a change of the screen position since the last call and a hint marked
// far. The first call has nothing to compare with and only stores the position.
TEST_F(SteeringTest, PointerFacesThePlayerWhenItMovesAndNoTargetHoldsIt) {
  control_t c = read({});
  point_at(beside(-2, 0), 6, 120.0f);
  main().update_attack_hint(c);
  main().update_hint_marks(c);  // nothing hovered: far
  main().facing_input(c);       // remembers where the pointer was
  EXPECT_EQ(main().facing_input(c).direction, -1) << "the pointer did not move";
  // Ten pixels within the same cell are enough: it is the screen position that is compared, not
  // the cell.
  main().cursor->screen_x = 130.0f;
  const facing_t turned = main().facing_input(c);
  EXPECT_EQ(turned.direction, 6);
  EXPECT_TRUE(turned.from_pointer);
  // Moved once more, or the -1 below could come from a resting pointer instead of the lock.
  main().cursor->screen_x = 140.0f;
  c = read(roles({kDiagonalKey}));
  EXPECT_EQ(main().facing_input(c).direction, -1) << "the diagonal lock refuses west";
}

// ---- Turn mode and the turn-target key ----

TEST_F(SteeringTest, DirectionRecordForcesTurnModeAndGivesTheFacing) {
  // Record 3 turns the mode on by itself, with no turn key down. State 2 is a fresh press and
  // gives the facing at once; -1 below is the same direction held on.
  set_direction(3, 6, 2);
  control_t c = read({});
  EXPECT_EQ(main().turn_mode, 1);
  EXPECT_EQ(main().facing_input(c).direction, 6);
  set_direction(3, 6, -1);
  main().last_move_time = clock_now();
  c = read({});
  EXPECT_EQ(main().facing_input(c).direction, -1) << "held on: waits 0.1 s after the last turn";
  wait(0.15);
  EXPECT_EQ(main().facing_input(c).direction, 6);
  set_direction(3, -1);
  c = read({});
  EXPECT_EQ(main().turn_mode, 0);
  c = read(poll_t{}.button(3));
  EXPECT_EQ(main().turn_mode, 1) << "pointer button 3 holds the turn mode";
  EXPECT_EQ(main().turn_mode_extra, 1) << "and its press asks for the next target";
}

// The search starts one past the facing and wraps from 7 to 0. From facing 5 it passes 6, 7, 0 and
// 1 before it finds 2: the target at 0 is of kind 7 and counts only once kind 8 has failed in all
// directions.
TEST_F(SteeringTest, TurnTargetCyclesClockwiseThroughTargets) {
  auto a = put_marked(beside(2, 0), false);     // east
  auto b = put_marked(beside(-2, 2), false);    // south-west
  auto far = put_marked(beside(0, -3), false);  // north, of another probe kind
  steer_.targets[{8, 2}] = a;
  steer_.targets[{8, 5}] = b;
  steer_.targets[{7, 0}] = far;
  struct case_t {
    int32_t facing;
    int32_t expected;
  };
  // From each facing the next target clockwise (kind 8 before kind 7).
  for (const case_t& c : {case_t{4, 5}, case_t{5, 2}, case_t{2, 5}, case_t{1, 2}}) {
    player_->dir = c.facing;
    // A poll with nothing held releases both keys, so that the next one is a press again and asks
    // for a target.
    facing();
    EXPECT_EQ(facing(roles({kTurnKey, kTurnTargetKey})).direction, c.expected) << "from facing " << c.facing;
  }
  steer_.targets.erase({8, 2});
  steer_.targets.erase({8, 5});
  player_->dir = 4;
  facing();
  EXPECT_EQ(facing(roles({kTurnKey, kTurnTargetKey})).direction, 0) << "kind 7 once kind 8 finds none";
  facing(roles({kTurnKey}));
  EXPECT_EQ(facing(roles({kTurnKey})).direction, -1) << "the key held on asks for no further target";
}

// With a target in each direction distance decides before order. Two steps out, an orthogonal
// target is 2 cells away and a diagonal one about 2.83, so from facing 4 the search passes 5 and
// takes 6, and from facing 0 it passes 1 and takes 2.
TEST_F(SteeringTest, TurnTargetWithTargetsAllRoundTakesTheNearest) {
  struct case_t {
    const char* name;
    int32_t facing;
    int32_t adjacent;  // the direction whose target stands next to the player, -1 none
    int32_t expected;
  };
  const case_t cases[] = {
      {"the adjacent target", 4, 0, 0},
      {"a tie: the first clockwise from facing + 1", 4, -1, 6},
      {"a tie from another facing", 0, -1, 2},
  };
  for (const case_t& c : cases) {
    std::vector<std::shared_ptr<marked_unit_t>> made;
    for (int32_t d = 0; d < 8; ++d) {
      const grid_point_t step = stratum::dir_offset(d);
      // The chosen direction gets its target one step away, the others two. With -1 no direction
      // matches and all stand two steps out.
      const int32_t n = d == c.adjacent ? 1 : 2;
      made.push_back(put_marked(beside(step.x * n, step.y * n), false));
      steer_.targets[{8, d}] = made.back();
    }
    player_->dir = c.facing;
    facing();
    EXPECT_EQ(facing(roles({kTurnKey, kTurnTargetKey})).direction, c.expected) << c.name;
    for (const auto& u : made) mode_->units.erase(u->id());
    steer_.targets.clear();
  }
}

// ---- The floor cursor ----

TEST_F(SteeringTest, CursorCastsThePointerOntoTheFloorGrid) {
  // A camera looking down at the floor from the south.
  auto& view = plovik::graphic::camera_snapshot.device;
  view.viewport = {0, 0, 640, 480, 0.0f, 1.0f};
  const D3DXVECTOR3 eye(0, 60, -40), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view.view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&view.projection, 0.8f, 640.0f / 480.0f, 1.0f, 500.0f);
  D3DXMatrixIdentity(&view.world);
  // Row-vector order, view before projection. The world matrix is the identity, so leaving it out
  // changes nothing.
  view.combined = view.view * view.projection;
  // Runs the cast backwards, from a grid position through the floor point at height 0 to the
  // screen. update_cursor must then recover the grid position it started from.
  auto screen_of = [&](float gx, float gy) {
    const D3DXVECTOR3 world(
        stratum::grid_to_world_axis(gx, static_cast<int>(stratum::grid_size().width), false), 0.0f,
        stratum::grid_to_world_axis(gy, static_cast<int>(stratum::grid_size().height), true));
    D3DXVECTOR3 screen;
    D3DXVec3Project(&screen, &world, &view.viewport, &view.projection, &view.view, &view.world);
    return screen;
  };
  plovik::input::input_t pointer;
  auto point = [&](float gx, float gy) {
    const D3DXVECTOR3 s = screen_of(gx, gy);
    pointer.cursor.position[0] = s.x;
    pointer.cursor.position[1] = s.y;
    pointer.cursor_read = pointer.updates;  // read already
  };
  control_t c = control_of(devices_script_.idle());
  c.pointer = &pointer;
  const float pi = std::numbers::pi_v<float>;

  struct case_t {
    const char* name;
    float gx, gy;
    int32_t cell_x, cell_z, dir;
    float angle;
  };
  const float px = static_cast<float>(kPlayerCell.x), py = static_cast<float>(kPlayerCell.y);
  // Whole numbers are cell centres, and the angle is atan2(dy, dx) + pi/2, so 0 is north and it
  // grows clockwise. The knight's move gives about 153 degrees, nearer to direction 3 at 135 than
  // to 4 at 180. On the player's own cell the whole-cell offset is 0, 0, so the offset within the
  // cell is used: -45 degrees, which is direction 7.
  const case_t cases[] = {
      {"two cells east", px + 2.1f, py - 0.2f, kPlayerCell.x + 2, kPlayerCell.y, 2, pi / 2},
      {"a knight's move: the whole-cell angle", px + 1.0f, py + 2.0f, kPlayerCell.x + 1, kPlayerCell.y + 2, 3,
       std::atan2(2.0f, 1.0f) + pi / 2},
      {"on the player, north-west of its centre", px - 0.3f, py - 0.3f, kPlayerCell.x, kPlayerCell.y, 7,
       std::atan2(-0.3f, -0.3f) + pi / 2},
  };
  for (const case_t& k : cases) {
    point(k.gx, k.gy);
    main().update_cursor(c, player_.get());
    const battle::floor_cursor_t& cur = *main().cursor;
    EXPECT_EQ(cur.inside, 1) << k.name;
    EXPECT_NEAR(cur.grid_x, k.gx, 1e-2) << k.name;
    EXPECT_NEAR(cur.grid_z, k.gy, 1e-2) << k.name;
    EXPECT_EQ(cur.cell_x, k.cell_x) << k.name;
    EXPECT_EQ(cur.cell_z, k.cell_z) << k.name;
    EXPECT_EQ(cur.dir, k.dir) << k.name;
    EXPECT_NEAR(cur.angle, k.angle, 2e-2) << k.name;
    EXPECT_FLOAT_EQ(cur.player_x, px) << k.name;
  }

  // Without a player: no direction, offsets 0.
  point(px + 2.0f, py);
  main().update_cursor(c, nullptr);
  // Direction and angle are relative to the player and have no value without one, while the cell
  // under the pointer is still found.
  EXPECT_EQ(main().cursor->dir, -1);
  EXPECT_TRUE(std::isnan(main().cursor->angle));
  EXPECT_EQ(main().cursor->off_cell_x, 0);
  EXPECT_EQ(main().cursor->cell_x, kPlayerCell.x + 2);

  // Outside the view, and without any pointer position.
  pointer.cursor.position[0] = 700.0f;
  main().update_cursor(c, player_.get());
  EXPECT_EQ(main().cursor->inside, 0);
  // NaN stands for a pointer without a position; the cell and the direction must both fall back to
  // their unset values.
  pointer.cursor.position[0] = pointer.cursor.position[1] = std::nanf("");
  main().update_cursor(c, player_.get());
  EXPECT_EQ(main().cursor->cell_x, battle::floor_cursor_t::kUnset);
  EXPECT_EQ(main().cursor->dir, -1);
}

TEST_F(SteeringTest, PointerHiddenByTheKeysComesBackWhenTheControllerEnds) {
  steer_.steps[2] = 2;
  expect_command(walk(2), 1, 2, "a step by the keys");
  ASSERT_FALSE(pointer_manager().visible());
  // The pointer manager is shared and outlives the controller, so a pointer left hidden here would
  // stay hidden for whatever comes next.
  main().suicide();
  EXPECT_TRUE(pointer_manager().visible());
}

}  // namespace steering_test
