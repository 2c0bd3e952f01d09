// The top-level menus through their registry: the layer and the caller record
// that live while any menu does, the listeners told once per opening and
// closing, the closing rules, and the messages and tick the layer hands on.
#include <gtest/gtest.h>

#include "app/frame/main_loop.h"
#include "app/hooks/toplevel_menu_hooks.h"
#include "core/core_host.h"
#include "menu2/widgets.h"
#include "script/system_layer_services.h"
#include "system/sysmenu/sysmenu_wiring.h"
#include "system/toplevel/toplevel_wiring.h"
#include "toplevel_fixture.h"

namespace toplevel_menu_test {

using namespace toplevel_test;

// Two listeners, told apart by core number, are enough to show both the order of the notices and a
// doubled one. They are added after the base SetUp because that call clears the listener list.
class ToplevelMenus : public toplevel_fixture_t {
 protected:
  void SetUp() override {
    toplevel_fixture_t::SetUp();
    add_toplevel_listener(record, core(1));
    add_toplevel_listener(record, core(2));
  }
};

// Follows one whole life of the layer. The first menu creates it and puts its process on top, a
// second menu joins it, and it goes only with the last menu. The weak pointers returned by open
// let the test see when the registry lets go of a menu without keeping that menu alive.
TEST_F(ToplevelMenus, TheFirstMenuBringsTheLayerAndTheLastTakesItAway) {
  const auto system = open("system");
  ASSERT_NE(find_toplevel(), nullptr);
  EXPECT_TRUE(CProcess::IsTop("SystemMenu"));
  EXPECT_EQ(heard(), (std::vector<heard_t>{{true, false, 1}, {true, false, 2}}));

  // A box above the system menu shares the layer; nobody is told again.
  const auto box = open("box", true, toplevel_kind_t::messagebox);
  // The registry lists the newest menu first, so the box stands before the system menu that was
  // opened earlier.
  EXPECT_EQ(registered(), (std::vector<std::string>{"box", "system"}));
  EXPECT_EQ(heard().size(), 2u);
  EXPECT_EQ(box.lock()->layer(), system.lock()->layer());

  // The temporary shared pointer from lock keeps the menu alive until the end of this statement,
  // so close can finish even though the registry drops its own pointer. On the next line the weak
  // pointer has expired.
  EXPECT_TRUE(box.lock()->close(false));
  EXPECT_TRUE(box.expired()) << "the registry was the box's only owner";
  EXPECT_NE(find_toplevel(), nullptr);
  EXPECT_EQ(heard().size(), 2u);

  EXPECT_TRUE(system.lock()->close(false));
  EXPECT_TRUE(system.expired());
  EXPECT_EQ(find_toplevel(), nullptr);
  EXPECT_EQ(CProcess::Count(), 0u);
  // The log still holds the two opening notices. The closing ones follow in reverse order,
  // listener 2 before listener 1, and carry interrupted as false because both menus were closed
  // with false.
  EXPECT_EQ(heard(),
            (std::vector<heard_t>{{true, false, 1}, {true, false, 2}, {false, false, 2}, {false, false, 1}}));
}

// The closing notice goes out once, when the last menu leaves, yet it has to speak for the whole
// session. An interruption is therefore remembered until then: in the second case b closes with
// true while a is still open, a closes with false, and both listeners still hear true.
TEST_F(ToplevelMenus, TheClosedNoticeTellsWhetherTheMenusWereInterrupted) {
  struct case_t {
    const char* what;
    std::function<void(std::weak_ptr<test_menu_t>&, std::weak_ptr<test_menu_t>&)> close;
    bool interrupted;
  };
  const case_t cases[] = {
      {"both backed out of", [](auto& a, auto& b) { b.lock()->close(false), a.lock()->close(false); }, false},
      {"one closed with true", [](auto& a, auto& b) { b.lock()->close(true), a.lock()->close(false); }, true},
      {"marked",
       [](auto& a, auto& b) {
         // The mark is set while both menus are open. Both then close with false, so the true in
         // the notice can come only from the mark.
         mark_toplevel_interrupted();
         b.lock()->close(false), a.lock()->close(false);
       },
       true},
      {"all closed", [](auto&, auto&) { close_all_toplevel_menus(); }, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    heard().clear();
    auto a = open("a");
    auto b = open("b");
    c.close(a, b);
    ASSERT_EQ(toplevel_menu_count(), 0u);
    EXPECT_EQ(heard(),
              (std::vector<heard_t>{
                  {true, false, 1}, {true, false, 2}, {false, c.interrupted, 2}, {false, c.interrupted, 1}}));
  }
}

// The system menu's chain is made up of the menus registered with system_menu set, whatever their
// kind. Closing it takes out three of the four menus here, and the result tells whether anything
// was closed.
TEST_F(ToplevelMenus, ClosingTheSystemMenusChainLeavesWhatScriptsOpened) {
  open("script save", false, toplevel_kind_t::save_menu);
  EXPECT_FALSE(close_toplevel_menus(false)) << "nothing of the chain was open";
  open("system", true, toplevel_kind_t::system_menu);
  open("load", true, toplevel_kind_t::load_menu);
  open("box", true, toplevel_kind_t::messagebox);
  EXPECT_TRUE(close_toplevel_menus(false));
  EXPECT_EQ(registered(), (std::vector<std::string>{"script save"}));
  // These two are the opening notices from the script's menu. No closing notice may go out while
  // that menu is still registered, and the layer must stay for it.
  EXPECT_EQ(heard().size(), 2u) << "the script's menu keeps the menus open";
  EXPECT_NE(find_toplevel(), nullptr);
}

// A menu is picked only if it has the right kind and was not opened by the system menu. Repeating
// the save call returns false because its one match is gone, and the load menu of the system menu
// survives both calls.
TEST_F(ToplevelMenus, AResetClosesTheScriptsMenusByKind) {
  open("system load", true, toplevel_kind_t::load_menu);
  open("script save", false, toplevel_kind_t::save_menu);
  open("script load", false, toplevel_kind_t::load_menu);
  EXPECT_TRUE(close_script_save_menu());
  EXPECT_FALSE(close_script_save_menu());
  EXPECT_TRUE(close_script_load_menu());
  EXPECT_EQ(registered(), (std::vector<std::string>{"system load"}));
  EXPECT_FALSE(close_script_load_menu()) << "the system menu's load menu is not a script's";
  close_all_toplevel_menus();
  EXPECT_EQ(toplevel_menu_count(), 0u);
  // Closing runs through the listeners backwards, so listener 1 is the last entry. Its interrupted
  // flag is true because close_all_toplevel_menus counts as an interruption.
  EXPECT_EQ(heard().back(), (heard_t{false, true, 1}));
}

// An end box also counts as a message box, but not the other way round, and save and load menus
// share one answer. The same facts are then read through the hook tables, which must agree with
// the registry.
TEST_F(ToplevelMenus, TheRegistryAnswersWhatKindsAreOpen) {
  struct case_t {
    toplevel_kind_t kind;
    bool box, end_box, save_load;
  };
  const case_t cases[] = {
      {toplevel_kind_t::system_menu, false, false, false},  {toplevel_kind_t::messagebox, true, false, false},
      {toplevel_kind_t::end_messagebox, true, true, false}, {toplevel_kind_t::save_menu, false, false, true},
      {toplevel_kind_t::load_menu, false, false, true},
  };
  // Copies both hook tables on construction and puts them back in its destructor, so they are
  // restored even when the test body is left early. It has to be constructed before the two
  // register calls below, or it would save the tables they have already changed.
  struct saved_t {
    toplevel_menu_hooks_t shell = TopLevelMenuHooks();
    scenario_system_layer_t scenario = ScenarioSystemLayer();
    ~saved_t() {
      TopLevelMenuHooks() = shell;
      ScenarioSystemLayer() = scenario;
    }
  } saved;
  register_toplevel();
  register_sysmenu();  // the shell's table of the top-level menus
  for (const case_t& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const auto menu = open("m", true, c.kind);
    EXPECT_EQ(is_messagebox_open(), c.box);
    EXPECT_EQ(is_end_messagebox_open(), c.end_box);
    EXPECT_EQ(is_toplevel_menu_open(), c.save_load);
    // What the shell, the engine core and the scenario engine see.
    EXPECT_EQ(TopLevelMenuHooks().save_load_menu_open(), c.save_load);
    EXPECT_TRUE(TopLevelMenuHooks().any_open());
    EXPECT_EQ(plovik::core::host().toplevel_menu_count(), 1u);
    EXPECT_TRUE(SystemLayerServices().ToplevelMenuOpen());
    EXPECT_EQ(SystemLayerServices().SaveLoadMenuOpen(), c.save_load);
    menu.lock()->close(false);
    EXPECT_FALSE(TopLevelMenuHooks().any_open());
    EXPECT_FALSE(SystemLayerServices().ToplevelMenuOpen());
  }
  // The comma opens the menu first and then closes it through the service. The weak pointer from
  // open is thrown away, which does no harm because the registry owns the menu. The extra
  // parentheses keep the macro from reading two arguments.
  EXPECT_TRUE((open("again"), SystemLayerServices().CloseToplevelMenus(false)));
  EXPECT_EQ(toplevel_menu_count(), 0u);
}

// Newer handlers first; the first that takes a message ends the walk and
// keeps it from the window procedure.
TEST_F(ToplevelMenus, MessagesReachTheNewestMenuFirst) {
  const auto a = open("a");
  const auto b = open("b");
  const auto layer = find_toplevel();
  // WindowMessage returns 1 when no menu took the message and 0 when one did. The log shows the
  // message number in decimal, so 0x100 appears as 256.
  EXPECT_EQ(layer->WindowMessage(nullptr, 0x100, 0, 0), 1);
  EXPECT_EQ(messages, (std::vector<std::string>{"b:256", "a:256"}));
  messages.clear();
  // With the message in takes, on_message returns false, which ends the walk before it reaches a.
  b.lock()->takes.insert(0x100);
  EXPECT_EQ(layer->WindowMessage(nullptr, 0x100, 0, 0), 0);
  EXPECT_EQ(messages, (std::vector<std::string>{"b:256"}));
}

TEST_F(ToplevelMenus, TheFrameTickCarriesTheStepAndDecidesWhetherTheProcessBelowRuns) {
  struct below_t : CProcess {
    below_t() : CProcess("Script") {}
    bool Update(double step) override {
      steps.push_back(step);
      return true;
    }
    std::vector<double> steps;
  };
  // The process is created before the menu so that the layer comes to lie above it, which the
  // assertion below confirms. It is released by hand at the end, after the menus and their layer
  // have gone.
  auto* below = new below_t;
  const auto menu = open("m");
  ASSERT_TRUE(CProcess::IsTop("SystemMenu"));
  UpdateProcessStack(0.25, "SystemMenu");
  EXPECT_EQ(menu.lock()->step, 0.25);
  EXPECT_EQ(below->steps, (std::vector<double>{0.25}));
  // The menu double stores the step before it answers, so step becomes 0.5 although the tick is
  // taken. The process below keeps its single entry from the first update.
  menu.lock()->takes.insert(kToplevelTick);
  UpdateProcessStack(0.5, "SystemMenu");
  EXPECT_EQ(menu.lock()->step, 0.5);
  EXPECT_EQ(below->steps.size(), 1u) << "a menu that takes the tick holds the game still";
  close_all_toplevel_menus();
  below->Release();
}

// A handler that closes its own menu, and with it the last one, ends the layer
// safely once the walk is done.
TEST_F(ToplevelMenus, AMenuClosingItselfDuringTheTickEndsTheLayerAfterTheWalk) {
  const auto a = open("a");
  const auto b = open("b");
  // After this callback on_message still reads the menu's takes set, so the walk must keep b alive
  // although the registry has already dropped it. The layer likewise has to last until its own
  // Update returns.
  b.lock()->on_tick = [](test_menu_t&) { close_all_toplevel_menus(); };
  find_toplevel()->Update(0.1);
  EXPECT_EQ(messages, (std::vector<std::string>{"b:1104"})) << "a left with b, before the walk reached it";
  EXPECT_EQ(find_toplevel(), nullptr);
  EXPECT_EQ(CProcess::Count(), 0u);
}

TEST_F(ToplevelMenus, TheMenusDecideReachesItsOwnerWhileItLives) {
  const auto a = open("a");
  // This shared pointer lets the toolkit menu outlive the top-level menu that made it, so its
  // on_decide can still be called after the owner has closed. The callback must then notice that
  // the owner is gone: a second log entry, "a:cancelled", would mean it had been reached.
  const std::shared_ptr<menu2::CMenu2> kept = a.lock()->menu();
  kept->on_decide(*kept, true, nullptr, false);
  EXPECT_EQ(messages, (std::vector<std::string>{"a:decided"}));
  a.lock()->close(false);
  kept->on_decide(*kept, false, nullptr, false);
  EXPECT_EQ(messages.size(), 1u) << "the closed menu is not called";
}

// Popping every process leaves the layer to the menus that own it.
TEST_F(ToplevelMenus, PoppingEveryProcessLeavesTheLayerToItsMenus) {
  const auto a = open("a");
  // Emptying the stack does not destroy the layer, so the close that follows has to work with a
  // layer that is no longer on the stack.
  CProcess::PopAll();
  EXPECT_EQ(CProcess::Count(), 0u);
  EXPECT_NE(find_toplevel(), nullptr);
  a.lock()->close(false);
  EXPECT_EQ(find_toplevel(), nullptr);
}

// The menus of the layer go in front of a guard that keeps the toolkit from
// drawing anything older; the guard's mark goes with the layer.
TEST_F(ToplevelMenus, OnlyWidgetsMadeAfterTheLayerAreDrawn) {
  auto older = add("older");
  const auto a = open("a");
  menu2::CWidgets& root = menu2::GetRootWidgets();
  EXPECT_GT(root.minimum_drawn_order, older->order);
  EXPECT_GE(a.lock()->menu()->order, root.minimum_drawn_order);
  // Forgets earlier draws, so that only the frame below decides whether the older widget was
  // drawn.
  older->draws.clear();
  frame();
  EXPECT_TRUE(older->draws.empty());
  a.lock()->close(false);
  // Zero lifts the limit, since no order lies below it, and the older widget is drawn again in the
  // next frame.
  EXPECT_EQ(root.minimum_drawn_order, 0u);
  frame();
  EXPECT_FALSE(older->draws.empty());
}

}  // namespace toplevel_menu_test
