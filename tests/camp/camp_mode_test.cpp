/*
 * Runs camps on the process stack and checks how they start, what they keep running and what they
 * leave behind. A start takes a facility, picks a game-state interface, opens the first menu and
 * may add an advancer that updates a process underneath. The later tests cover the listeners for
 * player changes and closed menus, then the tables that turn a facility or floor kind into a
 * facility. The stack, the camp's body, the services and the makers are global, so a test that
 * starts several camps releases one before it relies on the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/camp_services.h"
#include "camp_fixture.h"
#include "core/core_host.h"

namespace camp_mode_test {

using namespace camp_test;
using plovik::camp::process_advancer_t;

std::vector<std::string> stack_names() {
  // The names run from the bottom of the stack to the top, so the last one is the topmost process.
  std::vector<std::string> names;
  for (const CProcess* p : CProcess::Stack()) names.emplace_back(p->GetName().c_str());
  return names;
}

// The scenario's nested-run counter as the camp's table reaches it.
int32_t nested_runs = 0;

class CampMode : public camp_fixture_t {
 protected:
  void SetUp() override {
    camp_fixture_t::SetUp();
    // The counter is global and would otherwise carry a value over from the test before.
    nested_runs = 0;
    plovik::camp::services().begin_nested_run = [] { ++nested_runs; };
    plovik::camp::services().end_nested_run = [] { --nested_runs; };
  }
  void TearDown() override {
    plovik::camp::services().begin_nested_run = nullptr;
    plovik::camp::services().end_nested_run = nullptr;
    camp_fixture_t::TearDown();
  }
};

TEST_F(CampMode, StartProcessPushesOnceAndRefusesWhileABodyIsHeld) {
  auto make = [this] {
    auto f = std::make_shared<test_facility_t>();
    f->released = &facilities_released;
    return f;
  };
  auto io = std::make_shared<plovik::data::io_t>();
  EXPECT_EQ(plovik::camp::start_process(io, make()), 1);
  CProcess* first = plovik::process::camp_process().body;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(stack_names(), std::vector<std::string>{"Camp"});

  // Someone else holds the body: this module's hold goes, nothing new starts.
  first->AddRef();
  // This facility has no counter attached, so its own end goes unseen and the 1 expected below can
  // only come from the first camp.
  EXPECT_EQ(plovik::camp::start_process(io, std::make_shared<test_facility_t>()), -1);
  EXPECT_EQ(plovik::process::camp_process().body, first);
  EXPECT_EQ(CProcess::Count(), 1u);
  // When that holder lets go the old camp ends with its facility.
  first->Release();
  EXPECT_EQ(plovik::process::camp_process().body, nullptr);
  EXPECT_EQ(facilities_released, 1);

  // Without a live body a new camp starts.
  EXPECT_EQ(plovik::camp::start_process(io, make()), 1);
  EXPECT_EQ(CProcess::Count(), 1u);
}

TEST_F(CampMode, RunFacilityAnswersWhetherACampRuns) {
  ASSERT_NE(start(), nullptr);
  // A camp still held elsewhere: true, and still the same camp.
  CProcess* body = plovik::process::camp_process().body;
  body->AddRef();
  auto second = std::make_shared<test_facility_t>();
  // True means that some camp is running, not that this facility got one: the body is still the
  // first camp's.
  EXPECT_TRUE(plovik::camp::run_facility(second));
  EXPECT_EQ(plovik::process::camp_process().body, body);
  // Ends the first camp, so the failing start below begins with no body at all.
  body->Release();

  // A facility that cannot open its first menu: no process, false.
  auto failing = std::make_shared<test_facility_t>();
  failing->fail = true;
  // The exception from the facility's open does not reach the caller. It becomes false, and the
  // half-started process is gone from the stack.
  EXPECT_FALSE(plovik::camp::run_facility(failing));
  EXPECT_EQ(plovik::process::camp_process().body, nullptr);
  EXPECT_EQ(CProcess::Count(), 0u);
}

TEST_F(CampMode, TheInterfaceIsTheBattlesWhileOneRuns) {
  link.running = true;
  link.io = std::make_shared<battle_io_t>();
  system_t* system = start();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->io, link.io);
  EXPECT_TRUE(system->io->in_battle());
  // The system pointer is dead from here on; the next start supplies a new one.
  plovik::camp::release_process_body();

  // A battle whose controller gives no interface, and no battle at all.
  for (const bool running : {true, false}) {
    // Both cases have a null link interface. Even with a battle running, the camp must fall back
    // to a game state that says it is not in battle.
    link.running = running;
    link.io.reset();
    system = start();
    ASSERT_NE(system, nullptr);
    EXPECT_FALSE(system->io->in_battle());
    plovik::camp::release_process_body();
  }
}

TEST_F(CampMode, TheSystemIsSeeThroughWithTheFacilitysFirstMenu) {
  system_t* system = start();
  ASSERT_NE(system, nullptr);
  EXPECT_TRUE(system->see_through);
  EXPECT_EQ(system->boost_rate(), 1.0);
  auto command = facility->command.lock();
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->system, system);
  // The menu node holds plain pointers to the interface and the facility; the system's side owns
  // them, so a node must not use them once its system is gone.
  EXPECT_EQ(command->io, system->io.get());
  EXPECT_EQ(command->facilitator, facility.get());
  ASSERT_NE(command->widget, nullptr);
  // Every camp node keeps the core busy: the camp process runs while one lives.
  EXPECT_TRUE(system->is_busy());
}

TEST_F(CampMode, DestroyingTheSystemReleasesTheFacility) {
  ASSERT_NE(start(), nullptr);
  // Drops the test's own reference, leaving the system to keep the facility alive. The count is
  // still 0 here and becomes 1 only with the release.
  facility.reset();
  EXPECT_EQ(facilities_released, 0);
  plovik::camp::release_process_body();
  EXPECT_EQ(facilities_released, 1);
  EXPECT_EQ(CProcess::Count(), 0u);
}

TEST_F(CampMode, TheProcessUnderneathIsKeptRunning) {
  struct case_t {
    bool keep_scenario, from_script;
    const char* kept;  // null: none
  };
  // keep_scenario decides first: with it the script is kept whatever from_script says. Without it,
  // a camp not opened from a script keeps the battle, and one opened from a script keeps nothing.
  const case_t cases[] = {
      {true, true, "Script"},
      {true, false, "Script"},
      {false, false, "Battle"},
      {false, true, nullptr},
  };
  for (const case_t& c : cases) {
    // Both processes are present in each case, so the flags alone explain which one is kept.
    push_process("Script");
    push_process("Battle");
    system_t* system = start(c.keep_scenario, c.from_script);
    ASSERT_NE(system, nullptr);
    std::vector<std::string> walked;
    system->advancers->walk([&](plovik::advancer::node_t& node) {
      // Advancers of other kinds are skipped. Comparing the whole list below also proves that no
      // second process advancer was added.
      auto* advancer = dynamic_cast<process_advancer_t*>(&node);
      if (advancer) walked.emplace_back(advancer->process->GetName().c_str());
    });
    EXPECT_EQ(walked, c.kept ? std::vector<std::string>{c.kept} : std::vector<std::string>{});
    // The camp goes before the processes its advancer refers to. Clearing them then keeps a
    // leftover Script or Battle from being found in the next case.
    plovik::camp::release_process_body();
    processes.clear();
  }
}

TEST_F(CampMode, TheScenarioRunsNestedAtTheTopForOneUpdate) {
  test_process_t* script = push_process("Script");
  test_process_t* camp = push_process("Camp");
  std::vector<std::string> seen;
  bool camp_update = true;
  int32_t nested = 0;
  // The swapped stack exists only during the update, so it has to be sampled from inside the
  // script's own callback.
  script->on_update = [&] {
    seen = stack_names();
    camp_update = camp->IsUpdateEnabled();
    nested = nested_runs;
  };
  // The second argument asks for the nested run; no camp system is needed to try it.
  auto advancer = std::make_shared<process_advancer_t>(script, true);
  plovik::inputter::state_t state;
  state.step = 0.025;
  advancer->advance(state);

  EXPECT_EQ(script->updates, std::vector<double>{0.025});
  // The script started below the camp and is on top while it runs, with the camp's own updates
  // switched off and the nested-run counter at 1.
  EXPECT_EQ(seen, (std::vector<std::string>{"Camp", "Script"}));
  EXPECT_FALSE(camp_update);
  EXPECT_EQ(nested, 1);
  // Afterwards everything is as it was.
  EXPECT_EQ(stack_names(), (std::vector<std::string>{"Script", "Camp"}));
  EXPECT_TRUE(camp->IsUpdateEnabled());
  EXPECT_EQ(nested_runs, 0);
  // Back to one reference, so the advance kept no hold on the camp process.
  EXPECT_EQ(camp->GetRefCount(), 1);
}

TEST_F(CampMode, ANestedUpdateThatThrowsStillPutsEverythingBack) {
  test_process_t* script = push_process("Script");
  test_process_t* camp = push_process("Camp");
  script->on_update = [] { throw std::runtime_error("script"); };
  process_advancer_t advancer(script, true);
  plovik::inputter::state_t state;
  // The exception still reaches the caller, but only after the stack order, the camp's update flag
  // and the counter are restored; a camp left disabled would never update again.
  EXPECT_THROW(advancer.advance(state), std::runtime_error);
  EXPECT_EQ(stack_names(), (std::vector<std::string>{"Script", "Camp"}));
  EXPECT_TRUE(camp->IsUpdateEnabled());
  EXPECT_EQ(nested_runs, 0);
}

TEST_F(CampMode, TheBattleIsUpdatedInPlaceAndTheAdvancerEndsWithItsProcess) {
  test_process_t* battle = push_process("Battle");
  push_process("Camp");
  // Starts at -1 so that the 0 expected later proves the callback ran, and ran outside a nested
  // run.
  int32_t nested = -1;
  battle->on_update = [&] { nested = nested_runs; };
  system_t* system = start(false, false);
  ASSERT_NE(system, nullptr);
  // Weak, so that the system's advancer list stays the owner and expiry shows that the list has
  // let go.
  std::weak_ptr<process_advancer_t> watch;
  system->advancers->walk([&](const std::shared_ptr<plovik::advancer::node_t>& node) {
    watch = std::dynamic_pointer_cast<process_advancer_t>(node);
  });
  ASSERT_FALSE(watch.expired());
  plovik::inputter::state_t state;
  state.step = 0.5;
  watch.lock()->advance(state);
  EXPECT_EQ(battle->updates, std::vector<double>{0.5});
  EXPECT_EQ(nested, 0);

  // The battle leaves the stack: the advancer ends itself silently.
  processes.erase(processes.begin());
  // The temporary from lock keeps the advancer alive while it removes itself during the call. It
  // is destroyed at the end of this statement, so the next line can see the expiry.
  watch.lock()->advance(state);
  EXPECT_TRUE(watch.expired());
}

struct listener_t : plovik::camp::on_switch_player_t {
  explicit listener_t(std::vector<int>* log, int id) : log(log), id(id) {}
  // One number holds both facts: listener 3 told of player 7 logs 3 * 100 + 7 = 307.
  void on_switch_player(int32_t player) override { log->push_back(id * 100 + player); }
  std::vector<int>* log;
  int id;
};

TEST_F(CampMode, SwitchPlayerTellsLiveListenersAndDropsExpiredOnes) {
  system_t* system = start();
  ASSERT_NE(system, nullptr);
  // Removes the entry that the first menu registered at the start, so the sizes below count only
  // the test's own listeners.
  system->switch_listeners.clear();
  std::vector<int> log;
  auto a = std::make_shared<listener_t>(&log, 1);
  auto b = std::make_shared<listener_t>(&log, 2);
  auto c = std::make_shared<listener_t>(&log, 3);
  system->switch_listeners = {a, b, c};
  // The list holds weak references, so this ends the listener and leaves an expired entry behind.
  b.reset();
  system->switch_player(7);
  EXPECT_EQ(log, (std::vector<int>{107, 307}));
  // The walk also removed the expired entry: a and c remain of the three.
  EXPECT_EQ(system->switch_listeners.size(), 2u);

  // A listener ending the next one during the walk: that one is skipped.
  log.clear();
  auto d = std::make_shared<listener_t>(&log, 4);
  system->switch_listeners.push_back(d);
  struct killer_t : plovik::camp::on_switch_player_t {
    std::shared_ptr<listener_t>* victim;
    void on_switch_player(int32_t) override { victim->reset(); }
  };
  auto killer = std::make_shared<killer_t>();
  killer->victim = &c;
  // The list is now a, killer, c, d. The walk logs 102, the killer then ends c, whose turn is
  // skipped, and d logs 402. Three entries are left, so c's was dropped in the same walk that
  // expired it.
  system->switch_listeners.insert(system->switch_listeners.begin() + 1, killer);
  system->switch_player(2);
  EXPECT_EQ(log, (std::vector<int>{102, 402}));
  EXPECT_EQ(system->switch_listeners.size(), 3u);
}

TEST_F(CampMode, OpenMenusRefreshTheirRowViewersWhenThePlayerChanges) {
  system_t* system = start();
  ASSERT_NE(system, nullptr);
  auto command = facility->command.lock();
  auto child = child_of(*command);
  ASSERT_NE(child, nullptr);
  // Opening the menus has already logged some rows, so the checks compare against the counts from
  // before the switch.
  const size_t before = child->shown.size();
  const size_t command_before = command->shown.size();
  system->switch_player(3);
  // Exactly one refresh each: the command menu is told as well, although the child is open above
  // it.
  EXPECT_EQ(child->shown.size(), before + 1);
  EXPECT_EQ(command->shown.size(), command_before + 1);

  // A closed menu is dropped from the listeners without error.
  std::weak_ptr<test_menu_t> watch = child;
  plovik::inputter::state_t input;
  child->close(input, plovik::camp::kEndThis);
  // After the close the test holds the last reference, so the menu ends here.
  child.reset();
  EXPECT_TRUE(watch.expired());
  system->switch_player(4);
  // The child's expired entry goes during the next switch, not when the menu ends. What is left is
  // the first menu's.
  EXPECT_EQ(system->switch_listeners.size(), 1u);
}

TEST_F(CampMode, ClosingTheSystemMenuShowsTheActiveMenuBelowTheSystemMenu) {
  std::vector<std::pair<plovik::core::toplevel_listener_t, plovik::core::core_t*>> listeners;
  // Replaced before the start, because the core and the camp register while the system is being
  // made.
  plovik::core::host().add_toplevel_listener = [&](plovik::core::toplevel_listener_t f,
                                                   plovik::core::core_t* core) {
    listeners.emplace_back(f, core);
  };
  plovik::core::host().remove_toplevel_listener = [&](plovik::core::toplevel_listener_t f,
                                                      plovik::core::core_t* core) {
    // An entry is matched by function and core together, so only that core's registration of that
    // function goes.
    std::erase(listeners, std::make_pair(f, core));
  };
  system_t* system = start();
  ASSERT_NE(system, nullptr);
  // The core's own listener and the camp's.
  ASSERT_EQ(listeners.size(), 2u);
  auto listener = [&](bool opened, bool interrupted, plovik::core::core_t*) {
    // Walks a copy, so a listener may add or remove registrations while it is being called.
    for (auto& [f, c] : std::vector(listeners)) f(opened, interrupted, c, 0);
  };
  auto command = facility->command.lock();
  push_process("SystemMenu");
  const size_t before = command->shown.size();

  listener(true, false, system);  // a menu opened: nothing
  EXPECT_EQ(command->shown.size(), before);
  listener(false, true, system);  // closed by an interruption: left to its interrupter
  EXPECT_EQ(command->shown.size(), before);
  listener(false, false, system);
  // A plain close refreshes the active menu once; the opening and the interrupted close before it
  // left the count alone.
  EXPECT_EQ(command->shown.size(), before + 1);
  EXPECT_EQ(stack_names(), (std::vector<std::string>{"Camp", "SystemMenu"}));

  // Without a system menu the camp ends on top.
  processes.clear();
  // Other now lies above the camp. The next close lifts the camp over it, where a SystemMenu would
  // have stayed on top.
  push_process("Other");
  listener(false, false, system);
  EXPECT_EQ(stack_names(), (std::vector<std::string>{"Other", "Camp"}));

  // The camp's registration ends with its system.
  plovik::camp::release_process_body();
  // Both registrations are gone, the core's as well as the camp's.
  EXPECT_TRUE(listeners.empty());
}

TEST_F(CampMode, FacilityKindsOutsideTheTableOpenNothing) {
  int made = 0;
  plovik::camp::facility_makers().barn = [&] {
    ++made;
    auto f = std::make_shared<test_facility_t>();
    return std::shared_ptr<plovik::camp::facilitator_t>(f);
  };
  // 8 lies just past the kinds in the table and 0 just before them; neither may start a process.
  EXPECT_FALSE(plovik::camp::open_facility(8, {}));
  EXPECT_FALSE(plovik::camp::open_facility(0, {}));
  EXPECT_EQ(CProcess::Count(), 0u);
  // Kinds without a registered facility open nothing either.
  EXPECT_FALSE(plovik::camp::open_facility(3, {}));
  EXPECT_TRUE(plovik::camp::open_facility(7, {}));
  // One call in all, so kinds 8, 0 and 3 did not reach the barn's maker and kind 7 did.
  EXPECT_EQ(made, 1);
  EXPECT_EQ(stack_names(), std::vector<std::string>{"Camp"});
}

TEST_F(CampMode, ShopsDifferOnlyInTheirCurrency) {
  std::vector<std::pair<std::vector<int32_t>, int32_t>> shops;
  // One maker serves both shop kinds. Recording its arguments shows what the kind adds: 2 passes
  // currency 0 and 6 passes currency 2, with the goods handed on unchanged.
  plovik::camp::facility_makers().shop = [&](const std::vector<int32_t>& goods, int32_t currency) {
    shops.emplace_back(goods, currency);
    return std::shared_ptr<plovik::camp::facilitator_t>(std::make_shared<test_facility_t>());
  };
  EXPECT_TRUE(plovik::camp::open_facility(2, {5, 7}));
  plovik::camp::release_process_body();
  EXPECT_TRUE(plovik::camp::open_facility(6, {9}));
  ASSERT_EQ(shops.size(), 2u);
  EXPECT_EQ(shops[0], (std::pair<std::vector<int32_t>, int32_t>{{5, 7}, 0}));
  EXPECT_EQ(shops[1], (std::pair<std::vector<int32_t>, int32_t>{{9}, 2}));
}

TEST_F(CampMode, TheFloorOpensTheCampOrTheShortcutFacility) {
  std::vector<std::string> made;
  // The makers log the arguments they receive, so the comparison at the end covers both the choice
  // of maker and what was passed to it.
  plovik::camp::facility_makers().camp = [&](bool from_battle) {
    made.push_back(from_battle ? "camp 1" : "camp 0");
    return std::shared_ptr<plovik::camp::facilitator_t>(std::make_shared<test_facility_t>());
  };
  plovik::camp::facility_makers().shortcut = [&](bool flag, int32_t argument) {
    made.push_back("shortcut " + std::to_string(flag) + " " + std::to_string(argument));
    return std::shared_ptr<plovik::camp::facilitator_t>(std::make_shared<test_facility_t>());
  };
  auto io = std::make_shared<battle_io_t>();
  // Floor kind 5 opens nothing. It also leaves no entry in made, which ends with just the two from
  // kinds 1 and 10.
  EXPECT_EQ(plovik::camp::open_from_floor(5, 0, io), nullptr);
  EXPECT_EQ(CProcess::Count(), 0u);

  auto camp = plovik::camp::open_from_floor(1, 0, io);
  ASSERT_NE(camp, nullptr);
  EXPECT_EQ(camp.get(), plovik::camp::running_system());
  EXPECT_EQ(camp->io, io);
  // The returned pointer shares ownership of the system, so it is dropped first; otherwise the
  // system would outlive the release of its process.
  camp.reset();
  plovik::camp::release_process_body();

  EXPECT_NE(plovik::camp::open_from_floor(10, 42, io), nullptr);
  // Kind 1 tells the camp's maker that it comes from a battle. Kind 10 hands its argument 42 to
  // the shortcut's maker with the flag off, printed as 0.
  EXPECT_EQ(made, (std::vector<std::string>{"camp 1", "shortcut 0 42"}));
}

// A floor whose battle gives no game-state interface still gets its camp:
// over the game state outside a battle, never over nothing.
TEST_F(CampMode, TheFloorsCampWithoutAnInterfaceRunsOverTheOutsideGameState) {
  plovik::camp::facility_makers().camp = [](bool) {
    return std::shared_ptr<plovik::camp::facilitator_t>(std::make_shared<test_facility_t>());
  };
  auto camp = plovik::camp::open_from_floor(1, 0, nullptr);
  ASSERT_NE(camp, nullptr);
  // Checked before the call below, which would otherwise go through a null interface.
  ASSERT_NE(camp->io, nullptr);
  EXPECT_FALSE(camp->io->in_battle());
  EXPECT_EQ(stack_names(), std::vector<std::string>{"Camp"});
  camp.reset();
  plovik::camp::release_process_body();
}

}  // namespace
