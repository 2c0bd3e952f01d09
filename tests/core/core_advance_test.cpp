/*
 * Drives a core through hand-made frames and checks what its nodes receive: time steps, input
 * permission, draw order and lifetime. A frame is a device poll followed by advance with a chosen
 * step, and recording nodes log the state they are given. The first advance of a new core has a
 * zero step, so most tests spend it in start() and clear the logs. Lists of blockers, busy tokens
 * and hooks follow the lifetime of their objects, so tests end an entry by dropping its last
 * shared pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "platform/dinput/dinput_keys.h"

namespace core_advance_test {

using core_test::fn_advancer_t;
using core_test::fn_drawer_t;
using core_test::fn_inputter_t;
using plovik::core::kTinyStep;
using plovik::inputter::state_t;

class CoreAdvance : public core_test::core_fixture_t {
 protected:
  // A core on top of the stack whose first (zeroed) advance is done, with a
  // recording advancer and receiver.
  void start() {
    process = push_process("Battle");
    core = make_core();
    advancer = std::make_shared<fn_advancer_t>([this](const state_t& s) {
      steps.push_back(s.step);
      states.push_back(s);
    });
    receiver = std::make_shared<fn_inputter_t>([this](state_t& s) {
      ++dispatches;
      accepts.push_back(s.accept_input);
    });
    core->advancers->add(advancer);
    core->inputters->add(receiver);
    // Uses up the advance whose step is zeroed, whatever time is passed; without it the first
    // measured frame of each test would see 0.
    frame(0.1);
    clear_logs();
  }
  void frame(double step) {
    // The poll comes first because a core refuses input when there has been no new poll since its
    // last state.
    frame_poll();
    core->advance(process, false, step);
  }
  void clear_logs() {
    steps.clear();
    states.clear();
    accepts.clear();
    dispatches = 0;
    polls = 0;
  }

  core_test::test_process_t* process = nullptr;
  std::shared_ptr<plovik::core::core_t> core;
  std::shared_ptr<fn_advancer_t> advancer;
  std::shared_ptr<fn_inputter_t> receiver;
  // Filled by the node that start() adds: one entry for each advance step the node sees, so
  // sub-steps within a single frame show up separately.
  std::vector<double> steps;
  std::vector<state_t> states;
  std::vector<bool> accepts;
  int dispatches = 0;
};

// The time passed to the first advance is dropped, not saved up: the second frame gets 0.05 and
// not 0.10.
TEST_F(CoreAdvance, FirstAdvanceAfterTheMakerIsMadeHasNoStep) {
  process = push_process("Battle");
  core = make_core();
  auto a = std::make_shared<fn_advancer_t>([this](const state_t& s) { states.push_back(s); });
  core->advancers->add(a);
  frame(0.05);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].step, 0.0);
  EXPECT_EQ(states[0].elapsed, 0.0);
  frame(0.05);
  EXPECT_EQ(states.back().step, 0.05);
}

struct sub_step_case_t {
  const char* name;
  double frame;
  bool vsync;
  bool booster;
  std::vector<double> steps;  // what the advancers see, in order
  int dispatches;             // input dispatches, settling step included
  int polls;                  // extra device polls inside the frame
};

// A boosted frame is cut into sixtieths of a second: 0.05 s makes three steps and 0.1 s makes six.
// A frame of just one sixtieth still runs two steps, halved with vsync and followed by a tiny one
// without. Each step polls the devices once, and input is dispatched once more than there are
// steps. Without the booster the frame stays whole.
TEST_F(CoreAdvance, SubStepTable) {
  const double t = kTinyStep;
  const sub_step_case_t cases[] = {
      {"0.05 s vsync on", 0.05, true, true, {0.05 / 3, 0.05 / 3, 0.05 / 3}, 4, 3},
      {"1/60 s vsync on", 1.0 / 60, true, true, {1.0 / 120, 1.0 / 120}, 3, 2},
      {"1/60 s vsync off", 1.0 / 60, false, true, {1.0 / 60, t}, 3, 2},
      {"0.1 s vsync off", 0.1, false, true, std::vector<double>(6, 0.1 / 6), 7, 6},
      {"no booster", 0.05, true, false, {0.05}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_vsync(c.vsync);
    start();
    // Far longer than any frame in the table, so the booster cannot run out halfway through a
    // case.
    if (c.booster) core->boost(100);
    frame(c.frame);
    ASSERT_EQ(steps.size(), c.steps.size());
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_DOUBLE_EQ(steps[i], c.steps[i]) << "step " << i;
    EXPECT_EQ(dispatches, c.dispatches);
    EXPECT_EQ(polls, c.polls);
    // Lets go of the core and its process, so the next case starts with a fresh core and no
    // booster left over.
    cores.clear();
    processes.clear();
    core.reset();
  }
}

TEST_F(CoreAdvance, NodeAskingForARestepGetsZeroTimeSteps) {
  start();
  // The counter goes 2 to 1 and 1 to 0 with a request each time, then the third call asks for
  // nothing and the loop ends. The frame's own step comes first, followed by two steps of
  // kTinyStep, which are tiny rather than exactly zero.
  int asks = 2;
  auto asker = std::make_shared<fn_advancer_t>([&](const state_t&) {
    if (asks-- > 0) core->request_restep();
  });
  core->advancers->add(asker);
  frame(0.05);
  EXPECT_EQ(steps, (std::vector<double>{0.05, kTinyStep, kTinyStep}));
}

struct skip_case_t {
  const char* name;
  bool control_held;
  bool on_top;
  double rate;
  bool blocker;
  double boost_rate;
  double expected_step;
  bool boosted;
};

// A core with a skip factor set by the test, which also records each change of the boost state.
// make_pre_shared supplies the self pointer, so callers pass only the rate.
class rated_core_t : public plovik::core::core_t {
 public:
  rated_core_t(const std::shared_ptr<rated_core_t>& self, double rate) : core_t(self), rate(rate) {}
  double boost_rate() override { return rate; }
  void on_boost_changed(bool b) override { changes.push_back(b); }
  double rate;
  std::vector<bool> changes;
};

// The step is the frame time times the global rate, and times the core's boost rate while
// skipping: 0.02 * 2 * 5 = 0.2 with both. Skipping needs the key held, a boost rate other than 1
// and no living blocker. A core whose process is not on top gets a step of 0 and no boost at all.
TEST_F(CoreAdvance, SkipInputMultipliesTheStep) {
  const skip_case_t cases[] = {
      {"held on top", true, true, 1.0, false, 5.0, 0.1, true},
      {"not held", false, true, 1.0, false, 5.0, 0.02, false},
      {"rate 1 core (camp)", true, true, 1.0, false, 1.0, 0.02, false},
      {"blocker lives", true, true, 1.0, true, 5.0, 0.02, false},
      {"global rate only", false, true, 2.0, false, 5.0, 0.04, false},
      {"held and rate", true, true, 2.0, false, 5.0, 0.2, true},
      {"another process on top", true, false, 2.0, false, 5.0, 0.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* mine = push_process("Battle");
    auto rated = plovik::pre_shared::make_pre_shared<rated_core_t>(c.boost_rate);
    std::vector<state_t> seen;
    auto a = std::make_shared<fn_advancer_t>([&](const state_t& s) { seen.push_back(s); });
    rated->advancers->add(a);
    frame_poll();
    rated->advance(mine, false, 0.02);  // the zeroed first step
    if (!c.on_top) push_process("Script");
    // Kept in a variable because the maker holds blockers weakly; passed as a temporary, it would
    // be dead before the advance.
    auto blocker = std::make_shared<int>(0);
    if (c.blocker) rated->maker->push_skip_blocker(blocker);
    rated->maker->rate = c.rate;
    // DirectInput marks a held key with the high bit of its byte. The key is set before the poll
    // so that the next advance can see it.
    devices.keys[DIK_LCONTROL] = c.control_held ? 0x80 : 0;
    seen.clear();
    frame_poll();
    rated->advance(mine, false, 0.02);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].step, c.expected_step, 1e-12);
    EXPECT_EQ(seen[0].boosted, c.boosted);
    EXPECT_EQ(seen[0].advancing, c.on_top);
    // on_boost_changed must be called when boosting begins and must not be called in the cases
    // without a boost.
    EXPECT_EQ(rated->changes.empty(), !c.boosted);
    // The key state outlives the loop pass, so it is released here; otherwise a later case would
    // start with the key held during its first advance.
    devices.keys[DIK_LCONTROL] = 0;
    rated->maker->rate = 1.0;
    rated.reset();
    processes.clear();
  }
}

// Dead entries are dropped when a living blocker is pushed, not at the moment they die. Pushing an
// expired one returns early and leaves the dead front in place, so the size stays 2; pushing the
// third removes that front and adds one, which again makes 2.
TEST_F(CoreAdvance, SkipBlockersAreKeptOnlyWhileAlive) {
  start();
  auto& blockers = core->maker->skip_blockers;
  auto dead = std::make_shared<int>(1);
  std::weak_ptr<void> dead_weak = dead;
  auto live = std::make_shared<int>(2);
  core->maker->push_skip_blocker(dead);
  core->maker->push_skip_blocker(live);
  dead.reset();
  auto expired_only = std::weak_ptr<void>(dead_weak);
  core->maker->push_skip_blocker(expired_only);
  EXPECT_EQ(blockers.size(), 2u) << "an expired blocker changes nothing";
  auto third = std::make_shared<int>(3);
  core->maker->push_skip_blocker(third);
  EXPECT_EQ(blockers.size(), 2u) << "the dead front went";
}

TEST_F(CoreAdvance, InputIsRefusedAfterActivationAndWithoutAFreshPoll) {
  start();
  // The null window makes the null handle in the message below count as the main window.
  plovik::core::host().main_window = [] { return static_cast<HWND>(nullptr); };
  core->on_message(nullptr, 6, 1, process);  // WM_ACTIVATE for the main window
  // The three frames begin with 0.25, 0.15 and about 0.05 s of guard left, so all of them refuse
  // input. The fourth begins after it has run out.
  frame(0.1);
  frame(0.1);
  frame(0.1);
  EXPECT_EQ(accepts, (std::vector<bool>{false, false, false}));
  frame(0.1);
  EXPECT_TRUE(accepts.back()) << "0.25 s of guard has run out";
  accepts.clear();
  // Calls advance directly instead of frame() to leave out the poll. The guard is over by now, so
  // the refusal comes from the stale input alone.
  core->advance(process, false, 0.1);  // no poll since the last state
  EXPECT_EQ(accepts, (std::vector<bool>{false}));
}

// Nodes are still called while a menu is open, so they must look at the flags in the state; the
// step they get is 0.
TEST_F(CoreAdvance, OpenTopLevelMenusStopEveryCore) {
  start();
  toplevel_menus = 1;
  frame(0.05);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_FALSE(states[0].running);
  EXPECT_FALSE(states[0].advancing);
  EXPECT_EQ(states[0].step, 0.0);
}

TEST_F(CoreAdvance, PauseObjectAndHoldStopAdvancing) {
  start();
  auto pause = std::make_shared<int>(0);
  // The maker watches the pause object without owning it, so dropping the local pointer is what
  // ends the pause.
  core->maker->pause = pause;
  frame(0.05);
  EXPECT_FALSE(states.back().running);
  EXPECT_FALSE(states.back().accept_input);
  pause.reset();
  frame_poll();
  // The second argument is the hold. Unlike a pause it leaves the core running and only stops time
  // from advancing.
  core->advance(process, true, 0.05);
  EXPECT_TRUE(states.back().running);
  EXPECT_FALSE(states.back().advancing);
  EXPECT_EQ(states.back().step, 0.0);
}

TEST_F(CoreAdvance, HoldRunningOutIsReleasedOneAdvanceLater) {
  start();
  auto object = std::make_shared<int>(0);
  std::weak_ptr<int> watch = object;
  // The object is moved in so that the hold is its only owner and the weak pointer shows exactly
  // when the hold lets go.
  core->holds.push_back({0.1, std::move(object)});
  frame(0.05);
  EXPECT_FALSE(watch.expired());
  // The time is used up in this frame, but the entry is removed by the advance after it, so the
  // object lives through the frame in which its hold ends.
  frame(0.05);  // runs out here
  EXPECT_FALSE(watch.expired());
  frame(0.05);
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(core->holds.empty());
}

// The remaining time becomes the larger of the old and the new value: 0.1 rises to 0.3, while 0.2,
// 0 and -1 change nothing. The booster object is reused, not replaced.
TEST_F(CoreAdvance, BoostExtendsButNeverShortens) {
  start();
  core->boost(0.1);
  auto booster = core->booster.lock();
  ASSERT_TRUE(booster);
  core->boost(0.3);
  EXPECT_DOUBLE_EQ(booster->remaining, 0.3);
  core->boost(0.2);
  core->boost(0);
  core->boost(-1);
  EXPECT_DOUBLE_EQ(booster->remaining, 0.3);
  EXPECT_EQ(core->booster.lock(), booster) << "one booster";
}

TEST_F(CoreAdvance, EndedBoosterWaitsInTheGraveyardUntilTheDraw) {
  start();
  // Shorter than the frame that follows, so the booster ends within that one advance.
  core->boost(0.04);
  std::weak_ptr<plovik::core::core_t::advance_booster_t> watch = core->booster;
  frame(0.05);
  EXPECT_FALSE(watch.expired()) << "still in the graveyard";
  EXPECT_TRUE(core->owned->size() == 2u) << "out of the owned list: letterbox and restore remain";
  core->draw(process);
  EXPECT_TRUE(watch.expired());
}

// Ending a node while the advancer list is being walked must not break the walk. The first node
// ends the second and then itself, and both are destroyed by the time the frame returns; the
// recording node from start() still gets its step in both frames.
TEST_F(CoreAdvance, NodesEndingThemselvesAndOthersDuringTheAdvance) {
  start();
  struct ender_t : plovik::advancer::node_t, plovik::suicider::node_t {
    void advance(const state_t&) override {
      ++calls;
      if (victim) plovik::suicider::suicide(victim);
      suicide();
    }
    plovik::suicider::node_t* victim = nullptr;
    int calls = 0;
  };
  auto first = std::make_shared<ender_t>();
  auto second = std::make_shared<ender_t>();
  first->victim = second.get();
  core->advancers->add(first);
  core->advancers->add(second);
  // Adoption makes the core an owner, so the two nodes survive when the local pointers are dropped
  // below and their end is decided by the core.
  core->adopt(first);
  core->adopt(second);
  std::weak_ptr<ender_t> w1 = first, w2 = second;
  first.reset();
  second.reset();
  frame(0.05);
  EXPECT_TRUE(w1.expired());
  EXPECT_TRUE(w2.expired()) << "ended by the first before its turn";
  frame(0.05);
  EXPECT_EQ(steps.size(), 2u);
}

// The core's last outside owner lets it go during its advance or its draw:
// the nodes after the one that let go still run on a live core, which goes
// once the call returns.
TEST_F(CoreAdvance, CoreReleasedDuringItsAdvanceOrDrawLivesUntilItReturns) {
  for (const bool drawing : {false, true}) {
    SCOPED_TRACE(drawing ? "draw" : "advance");
    start();
    // The calls go through a raw pointer because the shared one is reset in the middle of them.
    plovik::core::core_t* const raw = core.get();
    const std::weak_ptr<plovik::core::core_t> watch = core;
    std::vector<std::string> log;
    // Drops both the fixture's reference and the test's own. The core is still alive right after
    // that, so the running call itself must be holding one.
    auto let_go = [&] {
      cores.clear();
      core.reset();
      log.push_back(watch.expired() ? "gone" : "let go");
    };
    auto after = [&] { log.push_back(watch.expired() ? "gone" : "after"); };
    // Priorities 5 and 6 fix the order, so the second node is sure to run after the release.
    auto first_advancer = std::make_shared<fn_advancer_t>([&](const state_t&) { let_go(); }, 5);
    auto next_advancer = std::make_shared<fn_advancer_t>([&](const state_t&) { after(); }, 6);
    auto first_drawer = std::make_shared<fn_drawer_t>(let_go, 5);
    auto next_drawer = std::make_shared<fn_drawer_t>(after, 6);
    if (drawing) {
      raw->draws->add(first_drawer);
      raw->draws->add(next_drawer);
      raw->draw(process);
    } else {
      raw->advancers->add(first_advancer);
      raw->advancers->add(next_advancer);
      frame_poll();
      raw->advance(process, false, 0.05);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"let go", "after"}));
    EXPECT_TRUE(watch.expired()) << "released as the call returned";
    processes.clear();
  }
}

// The caller keeps a hook active by keeping its token. A null function is not stored, hence two
// entries for three calls. The message runs the hook whose token lives and removes the entry whose
// token is gone.
TEST_F(CoreAdvance, RestoreHooksRunWhileTheirTokenLives) {
  start();
  int a = 0, b = 0;
  auto token_a = core->add_restore_hook([&] { ++a; });
  auto token_b = core->add_restore_hook([&] { ++b; });
  auto empty = core->add_restore_hook(nullptr);
  EXPECT_EQ(core->restore_hooks.size(), 2u);
  token_a.reset();
  EXPECT_TRUE(core->on_message(nullptr, 1046, 0, process));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(core->restore_hooks.size(), 1u);
}

// Lower priorities draw first, whatever the order in which the nodes were added. The largest value
// used, 2147483645, is one below the letterbox's, so the bars still come after it.
TEST_F(CoreAdvance, DrawFollowsPriorityAndReportsBusy) {
  start();
  std::vector<int> order;
  std::vector<std::shared_ptr<fn_drawer_t>> drawers;
  for (int p : {7, -3, 0, 2147483645, -2147483647})
    drawers.push_back(std::make_shared<fn_drawer_t>([&order, p] { order.push_back(p); }, p));
  for (auto& d : drawers) core->draws->add(d);
  EXPECT_FALSE(core->draw(process));
  EXPECT_EQ(order, (std::vector<int>{-2147483647, -3, 0, 7, 2147483645}));

  auto busy_token = std::make_shared<int>(0);
  // The list does not own its entries: once the token is dropped, the next draw reports not busy
  // without anyone removing the entry.
  core->busy->entries.push_back(busy_token);
  EXPECT_TRUE(core->draw(process));
  busy_token.reset();
  EXPECT_FALSE(core->draw(process));
}

TEST_F(CoreAdvance, SeeThroughCoreDrawsTheProcessUnderItOnlyOnTop) {
  // Pushed before start(), so that the core's process ends up on top of it.
  auto* under = push_process("Script");
  start();
  core->see_through = true;
  core->draw(process);
  EXPECT_EQ(under->draws, 1);
  EXPECT_TRUE(process->IsDrawEnabled()) << "its own draw flag is put back";
  auto* above = push_process("SystemMenu");
  core->draw(process);
  EXPECT_EQ(under->draws, 1) << "not the top: nothing drawn under it";
  EXPECT_EQ(above->draws, 0);
}

// The first call removes both dead entries, 10 to 8, and raises the mark to 40. The second call
// finds 8 entries, below the mark, so it only pops the dead one at the end; the dead one at the
// front stays, which gives 7. With all of them dead, popping from the end empties the list and the
// result is false.
TEST_F(CoreAdvance, BusyListCompactsOnlyPastItsMark) {
  plovik::core::busy_t busy;
  std::vector<std::shared_ptr<int>> live;
  for (int i = 0; i < 10; ++i) {
    live.push_back(std::make_shared<int>(i));
    busy.entries.push_back(live.back());
  }
  live[0].reset();
  live[9].reset();
  EXPECT_TRUE(busy.prune());
  EXPECT_EQ(busy.entries.size(), 8u);
  EXPECT_EQ(busy.prune_at, 40);
  live[1].reset();
  live[8].reset();
  EXPECT_TRUE(busy.prune());
  EXPECT_EQ(busy.entries.size(), 7u) << "only the dead tail goes below the mark";
  live.clear();
  EXPECT_FALSE(busy.prune());
}

struct letterbox_case_t {
  RECT scene;
  int32_t width, height;
  RECT first, second;
};

// Bars fill whatever the scene leaves free on one axis. A scene from y = 60 to 780 in a height of
// 840 gives bars at 0 to 60 and 780 to 840; side bars work the same way with x. When the scene
// fills the screen, both are empty rectangles.
TEST(Letterbox, BarsOutsideTheScene) {
  const letterbox_case_t cases[] = {
      {{0, 0, 1280, 720}, 1280, 720, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {{0, 60, 1280, 780}, 1280, 840, {0, 0, 1280, 60}, {0, 780, 1280, 840}},
      {{160, 0, 1120, 540}, 1280, 540, {0, 0, 160, 540}, {1120, 0, 1280, 540}},
  };
  for (const auto& c : cases) {
    plovik::core::letterbox_t box(c.scene, c.width, c.height);
    EXPECT_EQ(box.priority, 2147483646);
    const RECT* expected[2] = {&c.first, &c.second};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(box.bars[i].left, expected[i]->left);
      EXPECT_EQ(box.bars[i].top, expected[i]->top);
      EXPECT_EQ(box.bars[i].right, expected[i]->right);
      EXPECT_EQ(box.bars[i].bottom, expected[i]->bottom);
    }
  }
}

}  // namespace

namespace core_advance_test {

// A 3-D layer that records what the core asks of it.
struct fake_layer_t : plovik::core::has_3d_t {
  void attach_to_core(plovik::core::core_t&) override { ++attached; }
  // Runs the predraw callback once and then asks for layer 0 and layer 1, with a marker logged
  // before each, so the log shows what was drawn on which side of the passes. log must be set
  // before the core draws.
  void draw(const std::function<void()>& predraw, const std::function<void(int)>& layer) override {
    predraw();
    log->push_back(-1000);  // the 3-D passes between the two layers
    layer(0);
    log->push_back(-2000);
    layer(1);
  }
  int attached = 0;
  std::vector<int>* log = nullptr;
};

// Logs ten times its priority in predraw and the plain priority in draw, so both phases can be
// told apart in one list, except for priority 0, which logs 0 in each.
struct predrawer_t : plovik::draw::node_t {
  predrawer_t(int32_t p, std::vector<int>* log) : log(log) { priority = p; }
  void predraw(const plovik::draw::state_t&) override { log->push_back(priority * 10); }
  void draw(const plovik::draw::state_t&) override { log->push_back(priority); }
  std::vector<int>* log;
};

class Core3DLayer : public core_test::core_fixture_t {};

TEST_F(Core3DLayer, BackAndFrontLayersAroundThe3DPasses) {
  std::vector<int> log;
  // The core gets only a pointer to the layer, so the layer is declared first and outlives it.
  fake_layer_t layer;
  layer.log = &log;
  auto* process = push_process("Battle");
  auto core = plovik::pre_shared::make_pre_shared<plovik::core::core_t>(&layer, nullptr);
  core->activate();
  EXPECT_EQ(layer.attached, 1);
  std::vector<std::shared_ptr<predrawer_t>> nodes;
  // Added out of order on purpose: predraw shows the order of adding, 20, -10, 0, -70, while
  // drawing sorts. Negative priorities go to layer 0 as -7, -1, and the rest go to layer 1 as 0,
  // 2.
  for (int p : {2, -1, 0, -7}) {
    nodes.push_back(std::make_shared<predrawer_t>(p, &log));
    core->draws->add(nodes.back());
  }
  core->draw(process);
  // Predraw walks the current order; each layer draws its own range sorted.
  EXPECT_EQ(log, (std::vector<int>{20, -10, 0, -70, -1000, -7, -1, -2000, 0, 2}));
}

}  // namespace

namespace core_advance_test {

class SteppingCore : public core_test::core_fixture_t {};

// Being busy shows in what draw returns and does not stop the advancers: the two frames before the
// resume give steps of 0 and 0.05. Resuming ends the busy state and zeroes the next step, so time
// passed while waiting does not reach the nodes.
TEST_F(SteppingCore, BusyUntilResumedAndTheFirstStepAfterIsZero) {
  auto* process = push_process("Battle");
  auto core = plovik::pre_shared::make_pre_shared<plovik::core::stepping::core_t>(nullptr, nullptr);
  std::vector<double> steps;
  auto a = std::make_shared<core_test::fn_advancer_t>([&](const state_t& s) { steps.push_back(s.step); });
  core->advancers->add(a);
  for (int i = 0; i < 2; ++i) {
    frame_poll();
    core->advance(process, false, 0.05);
  }
  EXPECT_TRUE(core->draw(process)) << "busy before the first resume";
  core->resume();
  EXPECT_FALSE(core->draw(process));
  frame_poll();
  core->advance(process, false, 0.05);
  EXPECT_EQ(steps, (std::vector<double>{0.0, 0.05, 0.0}));
}

}  // namespace
