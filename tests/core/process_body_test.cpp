/*
 * Checks the handles that put a core on the global process stack, and the script calls a core
 * queues to run from there. An immediate handle (camp) keeps its body until a draw finds the core
 * idle, and then the body is deleted. A stepping handle (battle) starts suspended and moves
 * between resume and suspend, changing its place in the stack each time. For the script calls, the
 * global script host is replaced by lambdas that record into the fixture. Stack contents are
 * compared by name, bottom first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/process/has_adv.h"
#include "core/process/process_body.h"
#include "core/process/script_host.h"
#include "core_fixture.h"

namespace process_body_test {

using plovik::core::stepping::core_t;

std::vector<std::string> stack_names() {
  std::vector<std::string> names;
  for (const CProcess* p : CProcess::Stack()) names.emplace_back(p->GetName().c_str());
  return names;
}

class stepping_probe_t : public core_t {
 public:
  // make_pre_shared supplies `self`, so callers pass only the log.
  stepping_probe_t(const std::shared_ptr<stepping_probe_t>& self, std::vector<std::string>* log)
      : core_t(self), log(log) {}
  void resume() override {
    log->push_back("resume");
    // The base must still run: the core starts busy and is expected to be idle after a resume.
    core_t::resume();
  }
  void on_suspend() override { log->push_back("suspend"); }
  std::vector<std::string>* log;
};

class ProcessBody : public core_test::core_fixture_t {
 protected:
  std::shared_ptr<stepping_probe_t> make_battle_core() {
    return plovik::pre_shared::make_pre_shared<stepping_probe_t>(&log);
  }
  std::vector<std::string> log;
};

TEST_F(ProcessBody, CampRunsUntilItsCoreIsIdle) {
  plovik::process::immediate::process_t camp;
  // Stands for pending work: the core counts as busy while this token lives. The entry in the core
  // does not keep it alive, so resetting it here is enough to make the core idle.
  auto token = std::make_shared<int>(0);
  std::weak_ptr<plovik::core::core_t> core_watch;
  ASSERT_EQ(camp.create([&] {
    auto core = plovik::pre_shared::make_pre_shared<plovik::core::core_t>(nullptr, nullptr);
    core->busy->entries.push_back(token);
    core_watch = core;
    return core;
  }),
            1);
  ASSERT_NE(camp.body, nullptr);
  EXPECT_EQ(CProcess::Top(), camp.body);
  EXPECT_EQ(camp.body->active, 1);
  // create answers 1 for a new body, -1 when the handle already has one and 0 when the factory
  // yields no core. The existing body stays in place.
  EXPECT_EQ(camp.create([] { return std::shared_ptr<plovik::core::core_t>(); }), -1);

  // A raw copy, used because the calls go to the body directly. It dangles after the draw that
  // returns false.
  CProcess* body = camp.body;
  EXPECT_TRUE(body->Update(0.016));
  EXPECT_TRUE(body->Draw());
  EXPECT_EQ(body->WindowMessage(nullptr, 0x200, 0, 0), 1) << "never consumed";
  token.reset();
  EXPECT_FALSE(body->Draw());  // the body is deleted inside
  EXPECT_EQ(camp.body, nullptr);
  EXPECT_EQ(CProcess::Count(), 0u);
  EXPECT_TRUE(core_watch.expired());
  // Once its body is gone the handle can be used again.
  EXPECT_EQ(
      camp.create([] { return plovik::pre_shared::make_pre_shared<plovik::core::core_t>(nullptr, nullptr); }),
      1);
}

TEST_F(ProcessBody, PopAllReleasesBodiesAndTheirHandlesForgetThem) {
  plovik::process::immediate::process_t camp;
  plovik::process::stepping::process_t battle;
  std::weak_ptr<plovik::core::core_t> camp_core, battle_core;
  ASSERT_EQ(camp.create([&] {
    auto core = plovik::pre_shared::make_pre_shared<plovik::core::core_t>(nullptr, nullptr);
    camp_core = core;
    return core;
  }),
            1);
  ASSERT_EQ(battle.create([&] {
    auto core = make_battle_core();
    battle_core = core;
    return core;
  }),
            1);
  // The bodies go without their handles being asked, so each handle must have its pointer cleared
  // or it would be left dangling.
  CProcess::PopAll();
  EXPECT_EQ(camp.body, nullptr);
  EXPECT_EQ(battle.body, nullptr);
  EXPECT_EQ(CProcess::Count(), 0u);
  EXPECT_TRUE(camp_core.expired());
  EXPECT_TRUE(battle_core.expired());
  battle.resume();  // nothing to resume: no crash, nothing pushed
  EXPECT_EQ(CProcess::Count(), 0u);
}

TEST_F(ProcessBody, FailingFactoriesPushNothing) {
  plovik::process::immediate::process_t camp;
  // The exception stays inside create and gives the same 0 as a null core. The return type is
  // spelled out because a lambda that only throws would deduce void.
  EXPECT_EQ(camp.create([]() -> std::shared_ptr<plovik::core::core_t> { throw std::runtime_error("no"); }),
            0);
  EXPECT_EQ(camp.create([] { return std::shared_ptr<plovik::core::core_t>(); }), 0);
  EXPECT_EQ(camp.body, nullptr);
  EXPECT_EQ(CProcess::Count(), 0u);
}

TEST_F(ProcessBody, BattleIsCreatedSuspendedAndResumedOnce) {
  plovik::process::stepping::process_t battle;
  ASSERT_EQ(battle.create([&] { return make_battle_core(); }), 1);
  ASSERT_NE(battle.body, nullptr);
  EXPECT_FALSE(battle.body->IsUpdateEnabled());
  EXPECT_FALSE(battle.body->IsDrawEnabled());
  EXPECT_FALSE(battle.active);
  EXPECT_TRUE(battle.body->core->is_busy()) << "a stepping core starts busy";
  // Covers the battle, so the resume below has to bring it back to the top.
  auto* other = push_process("Title");
  // resume returns the handle and does nothing when already active, hence a single log entry for
  // two calls.
  battle.resume().resume();
  EXPECT_EQ(log, (std::vector<std::string>{"resume"}));
  EXPECT_EQ(CProcess::Top(), battle.body);
  EXPECT_TRUE(battle.body->IsUpdateEnabled());
  EXPECT_FALSE(battle.body->IsDrawEnabled()) << "only the battle switches its draw flag";
  EXPECT_FALSE(battle.body->core->is_busy());
  (void)other;
}

TEST_F(ProcessBody, SuspendLiftsTheScriptsUnderTheBattle) {
  struct case_t {
    std::vector<const char*> under;  // bottom to top, below the battle
    std::vector<std::string> after;
  } cases[] = {
      {{"Title", "Script", "Script"}, {"Title", "Battle", "Script", "Script"}},
      {{"Script", "Title"}, {"Script", "Title", "Battle"}},
      {{}, {"Battle"}},
  };
  // Only the unbroken run of scripts directly beneath the battle is lifted. With Script, Title
  // below it, Title ends the run at once and the battle stays on top.
  for (const auto& c : cases) {
    for (const char* name : c.under) push_process(name);
    plovik::process::stepping::process_t battle;
    // Creating suspends at once: the scripts under it go above it.
    ASSERT_EQ(battle.create([&] { return make_battle_core(); }), 1);
    EXPECT_EQ(stack_names(), c.after);
    delete battle.body;  // leaves the stack; the handle forgets it
    EXPECT_EQ(battle.body, nullptr);
    // Empties the stack for the next case, whose expected names assume nothing is left over.
    processes.clear();
  }
}

TEST_F(ProcessBody, SuspendWhenNotOnTopStillStops) {
  plovik::process::stepping::process_t battle;
  ASSERT_EQ(battle.create([&] { return make_battle_core(); }), 1);
  battle.resume();
  push_process("Script");
  battle.suspend();
  // A suspend from below the top leaves the order as it is, but still clears the active flags.
  EXPECT_EQ(stack_names(), (std::vector<std::string>{"Battle", "Script"}));
  EXPECT_FALSE(battle.active);
  EXPECT_EQ(battle.body->active, 0);
  EXPECT_FALSE(battle.body->IsUpdateEnabled());
  // The suspend done by create leaves no entry here; only the one following a resume reaches
  // on_suspend.
  EXPECT_EQ(log, (std::vector<std::string>{"resume", "suspend"}));
}

TEST_F(ProcessBody, BattleSuspendsOnTheFirstIdleDraw) {
  push_process("Script");
  plovik::process::stepping::process_t battle;
  ASSERT_EQ(battle.create([&] { return make_battle_core(); }), 1);
  battle.resume();
  // The resumed core has no work, so the first draw suspends it. Unlike the camp, the body
  // survives and the draw answers true.
  EXPECT_TRUE(battle.body->Draw()) << "the handle answers true after suspending";
  EXPECT_FALSE(battle.active);
  // The script was lifted at creation, passed by the resume and lifted again by this suspend.
  EXPECT_EQ(stack_names(), (std::vector<std::string>{"Battle", "Script"}));
}

// ---------------------------------------------------------------- scenario calls

class ScriptCalls : public ProcessBody {
 protected:
  void SetUp() override {
    ProcessBody::SetUp();
    // The host is global, so it is reset before the lambdas go in.
    plovik::core::reset_script_host();
    auto& h = plovik::core::script_host();
    h.running_scripts = [this] { return running; };
    h.resolve_path = [](const std::string& name) {
      return plovik::basic_string_t<char>(("script\\" + name).c_str());
    };
    h.call_label = [this](const plovik::basic_string_t<char>& path,
                          const plovik::basic_string_t<char>& label) {
      calls.push_back(std::string(path.c_str()) + ":" + label.c_str());
      // The label "missing" plays a call that fails to start. It is recorded all the same, so
      // tests can see the attempt.
      return std::string(label.c_str()) != "missing";
    };
    h.skip_mode_on = [this] { return skip; };
    h.toggle_skip_mode = [this] { skip = !skip; };
  }
  void TearDown() override {
    // The lambdas hold `this`, so they must leave the global host before the fixture is destroyed.
    plovik::core::reset_script_host();
    ProcessBody::TearDown();
  }
  std::vector<std::string> running;
  std::vector<std::string> calls;
  // Starts on, so that a test can see it being switched off.
  bool skip = true;
};

TEST_F(ScriptCalls, CurrentScriptSkipsTestScripts) {
  struct case_t {
    std::vector<std::string> running;  // newest first
    const char* path;
  } cases[] = {
      {{"battle_test.lua", "main.lua"}, "script\\main"},
      {{"TEST"}, "script\\TEST"},
      {{"test", "Battle_Test"}, "script\\test"},
      {{"floor01", "test"}, "script\\floor01"},
      {{}, ""},
  };
  // The newest script that is not a test wins, without its extension: battle_test.lua is passed
  // over and main.lua gives script\main. Letter case does not matter. If all are tests the newest
  // is taken, and with none running the path is empty.
  for (const auto& c : cases) {
    running = c.running;
    EXPECT_STREQ(plovik::core::has_adv_t::current_script_path().c_str(), c.path);
  }
}

TEST_F(ScriptCalls, QueuedCallsRunOneAtATimeAndKeepTheCoreBusy) {
  running = {"main"};
  auto* process = push_process("Battle");
  auto core = make_core();
  plovik::core::has_adv_t adv(core.get());
  std::vector<std::string> order;
  // An empty path means the current script, here main.
  adv.queue(
      {"", "missing", [&] { order.push_back("before missing"); }, [&] { order.push_back("after missing"); }});
  adv.queue({"other", "second", [&] { order.push_back("before second"); },
             [&] { order.push_back("after second"); }});
  adv.queue({"", "third", nullptr, nullptr});
  plovik::core::busy_t busy;

  // One step goes past the failed call and starts the second, so two calls are recorded although
  // only one is running.
  EXPECT_TRUE(adv.after_step(process, busy));
  EXPECT_EQ(calls, (std::vector<std::string>{"script\\main:missing", "script\\other:second"}));
  EXPECT_EQ(order, (std::vector<std::string>{"before missing", "before second"}))
      << "a call that does not start is dropped with its after-callback";
  EXPECT_FALSE(skip) << "skip mode switched off";
  EXPECT_TRUE(busy.prune());

  // The next step finishes the second call first, running its after-callback, and then starts the
  // third.
  EXPECT_TRUE(adv.after_step(process, busy));
  EXPECT_EQ(order.back(), "after second");
  EXPECT_EQ(calls.back(), "script\\main:third");

  EXPECT_FALSE(adv.after_step(process, busy));
  // The token is let go in the draw, not in the step that found the queue empty.
  adv.on_draw(process, busy);
  EXPECT_FALSE(busy.prune()) << "token released once the queue is empty";
  EXPECT_TRUE(core->maker->suppress_active || !core->maker->window_active);
}

TEST_F(ScriptCalls, NothingStartsWhileAnotherProcessIsOnTop) {
  running = {"main"};
  auto* process = push_process("Battle");
  // With the menu on top the battle may not start its call. The call stays queued instead of being
  // dropped.
  push_process("SystemMenu");
  auto core = make_core();
  plovik::core::has_adv_t adv(core.get());
  adv.queue({"", "label", nullptr, nullptr});
  plovik::core::busy_t busy;
  EXPECT_FALSE(adv.after_step(process, busy));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(busy.prune()) << "queued calls keep it busy";
}

TEST_F(ScriptCalls, PendingAfterCallbackRunsOnDestruction) {
  running = {"main"};
  auto* process = push_process("Battle");
  auto core = make_core();
  int after = 0;
  {
    // The block ends the life of adv while its call is started but not finished. The destructor
    // then runs the after-callback, so whatever that captures must outlive adv, as `after` does
    // here.
    plovik::core::has_adv_t adv(core.get());
    adv.queue({"", "label", nullptr, [&] { ++after; }});
    plovik::core::busy_t busy;
    EXPECT_TRUE(adv.after_step(process, busy));
    EXPECT_EQ(after, 0);
  }
  EXPECT_EQ(after, 1);
}

}  // namespace
