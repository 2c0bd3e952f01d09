// The system menu: its seven items and their rules, deciding them with keys,
// the screen-mode label, the settings command, and opening and toggling.
#include "system/sysmenu/system_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/hooks/toplevel_menu_hooks.h"
#include "platform/base/text_codec.h"
#include "script/system_layer_services.h"
#include "sysmenu_fixture.h"
#include "system/sysmenu/sysmenu_wiring.h"

namespace system_menu_test {

using namespace sysmenu_test;

std::string utf8(const std::string& cp932) { return platform::cp932_to_utf8(cp932); }

class SystemMenu : public sysmenu_fixture_t {
 protected:
  // Looks the menu up by its kind on each call, so a test does not keep a closed menu alive. The
  // static cast relies on that kind meaning a system_menu_t. It returns null when none is
  // registered, so texts and values need an open menu.
  std::shared_ptr<system_menu_t> the_menu() {
    for (const auto& m : toplevel_menus())
      if (m->kind() == toplevel_kind_t::system_menu) return std::static_pointer_cast<system_menu_t>(m);
    return nullptr;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& item : the_menu()->menu()->GetCurrentColumn()) out.push_back(utf8(item->text));
    return out;
  }
  std::vector<int32_t> values() {
    std::vector<int32_t> out;
    for (const auto& item : the_menu()->menu()->GetCurrentColumn()) out.push_back(system_item_value(*item));
    return out;
  }
  // The menu opened and drawn once, so it takes keys from the next frame.
  void open_drawn() {
    // A fatal assertion leaves this helper, not the test that called it.
    ASSERT_TRUE(open_system_menu());
    frame();
  }
  // Sets the cursor directly, so a disabled row can be decided too.
  void decide_row(int row) {
    the_menu()->menu()->SetCursorCell(0, row);
    tap(DIK_RETURN);
  }
};

TEST_F(SystemMenu, SevenItemsInOrderWithTheirRules) {
  struct row_t {
    uint32_t flags;
    bool slot_menu_open;
    std::vector<int32_t> values;
  };
  // Flag bit 0 rules loading and bit 1 saving, though saving is the first item, so bits and rows
  // cross over: 0b010 leaves row 0 usable and row 1 at 0. Screen mode, settings, quit and back
  // keep their values in each case.
  const row_t rows[] = {
      {0b111, false, {1, 2, 4, 5, 6, 7, 3}}, {0b000, false, {0, 0, 4, 5, 0, 7, 3}},
      {0b010, false, {1, 0, 4, 5, 0, 7, 3}},  // saving only
      {0b001, false, {0, 2, 4, 5, 0, 7, 3}},  // loading only
      {0b100, false, {0, 0, 4, 5, 6, 7, 3}},  // back to the title only
      {0b111, true, {0, 0, 4, 5, 6, 7, 3}},   // a save menu is open
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << "flags " << row.flags << " slot menu " << row.slot_menu_open);
    flags = row.flags;
    // Registered before the system menu opens, so its items take it into account: saving and
    // loading go to 0 although the flags allow them.
    if (row.slot_menu_open) open("save", false, toplevel_kind_t::save_menu);
    ASSERT_TRUE(open_system_menu());
    EXPECT_EQ(texts(), (std::vector<std::string>{"セーブ", "ロード", "フルスクリーンにする", "環境設定",
                                                 "タイトルに戻る", "ゲーム終了", "戻る"}));
    EXPECT_EQ(values(), row.values);
    // With no flags set the first two values are 0, so the cursor starts on row 2.
    const auto first_enabled =
        std::find_if(row.values.begin(), row.values.end(), [](int32_t v) { return v; });
    EXPECT_EQ(the_menu()->menu()->GetCursor().row, first_enabled - row.values.begin())
        << "the cursor starts on the first item that can be chosen";
    for (const auto& item : the_menu()->menu()->GetCurrentColumn()) {
      const bool enabled = system_item_value(*item) != 0;
      EXPECT_EQ(item->colors[0], enabled ? kSystemItemEnabled : kSystemItemDisabled) << utf8(item->text);
      EXPECT_TRUE(item->value.is_integer()) << "a disabled item still carries 0";
    }
    close_all_toplevel_menus();
  }
}

TEST_F(SystemMenu, DecidingEachItem) {
  struct row_t {
    int row;
    std::vector<std::string> events;
    std::vector<posted_t> posted;
    bool stays_open;
  };
  // Items 2 to 5 post a message instead of acting at once. Returning to the title and quitting
  // make no sound, and of these four the settings item alone closes the menu.
  const std::vector<row_t> rows = {
      {0, {"read mouse", "open save", "se001"}, {}, true},
      {1, {"read mouse", "open load", "se001"}, {}, true},
      {2, {"read mouse", "se001"}, {{WM_COMMAND, 41004, 0}}, true},
      {3, {"read mouse", "se001"}, {{WM_COMMAND, 41012, 0}}, false},
      {4, {"read mouse"}, {{WM_COMMAND, 41002, 0}}, true},
      {5, {"read mouse"}, {{WM_CLOSE, 0, 0}}, true},
      {6, {"read mouse", "se002"}, {}, false},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.row);
    open_drawn();
    // Drops whatever opening the menu recorded, so the lists hold the decision alone.
    events.clear();
    posted.clear();
    decide_row(row.row);
    EXPECT_EQ(events, row.events);
    EXPECT_EQ(posted, row.posted);
    EXPECT_EQ(the_menu() != nullptr, row.stays_open);
    close_all_toplevel_menus();
  }
}

TEST_F(SystemMenu, RefusedItemsAnswerWithTheRefusalSound) {
  flags = 0;
  open_drawn();
  decide_row(0);
  // A disabled item stops before its action: no "open save" is recorded.
  EXPECT_EQ(events, (std::vector<std::string>{"read mouse", "se003"}));
  EXPECT_TRUE(posted.empty());
  // A save menu that cannot open (none built, or it failed) is refused too.
  flags = 0b111;
  // This time the item is enabled, so the load menu is asked for, and its false result brings the
  // same refusal.
  slot_menus_open = false;
  close_all_toplevel_menus();
  open_drawn();
  events.clear();
  decide_row(1);
  EXPECT_EQ(events, (std::vector<std::string>{"read mouse", "open load", "se003"}));
  EXPECT_NE(the_menu(), nullptr);
}

TEST_F(SystemMenu, KeysMoveTheCursorWithWrapAndEscapeCloses) {
  open_drawn();
  tap(DIK_UP);  // wraps to "戻る"
  EXPECT_EQ(the_menu()->menu()->GetCursor().row, 6);
  // The first step down wraps from row 6 to row 0, the second reaches row 1.
  tap(DIK_DOWN);
  tap(DIK_DOWN);
  EXPECT_EQ(the_menu()->menu()->GetCursor().row, 1);
  tap(DIK_ESCAPE);
  EXPECT_EQ(events, (std::vector<std::string>{"se002"}));
  EXPECT_EQ(toplevel_menu_count(), 0u);
}

TEST_F(SystemMenu, TheScreenModeItemFollowsTheMode) {
  full_screen = true;
  open_drawn();
  // The label names the mode the item switches to, so full screen offers the window.
  EXPECT_EQ(texts()[2], "ウィンドウ表示にする");
  const HWND w = nullptr;
  // The switch command passes on, with the relabelling message posted.
  EXPECT_TRUE(find_toplevel()->dispatch_message(w, WM_COMMAND, 41004, 0));
  EXPECT_EQ(posted, (std::vector<posted_t>{{1109, 0, 0}}));
  full_screen = false;
  const int32_t before = the_menu()->menu()->GetCurrentColumn()[2]->change_count;
  EXPECT_TRUE(find_toplevel()->dispatch_message(w, 1109, 0, 0));
  EXPECT_EQ(texts()[2], "フルスクリーンにする");
  EXPECT_NE(the_menu()->menu()->GetCurrentColumn()[2]->change_count, before);
  // Relabelling keeps the item's value, so it can still be decided.
  EXPECT_EQ(values()[2], kSystemMenuScreenMode);
}

TEST_F(SystemMenu, TheSettingsCommandClosesEveryMenuAndComesAgain) {
  open("script save", false, toplevel_kind_t::save_menu);
  open_drawn();
  // False holds the command back while menus are open. It is posted again behind a mouse move at
  // the cursor position of the fixture, (12, 34), by which time the menus are closed.
  EXPECT_FALSE(find_toplevel()->dispatch_message(nullptr, WM_COMMAND, 41012, 0));
  EXPECT_EQ(toplevel_menu_count(), 0u);
  EXPECT_EQ(posted, (std::vector<posted_t>{{WM_MOUSEMOVE, 0, MAKELPARAM(12, 34)}, {WM_COMMAND, 41012, 0}}));
}

TEST_F(SystemMenu, OpeningAndTogglingFollowTheRegistry) {
  EXPECT_TRUE(can_open_system_menu());
  ASSERT_TRUE(open_system_menu());
  EXPECT_FALSE(open_system_menu()) << "one system menu at a time";
  // Still true with the menu open, since a toggle would then close it.
  EXPECT_TRUE(can_open_system_menu());
  // A menu of the system menu's chain above it: it may not be toggled.
  open("save", true, toplevel_kind_t::save_menu);
  EXPECT_FALSE(can_open_system_menu());
  close_all_toplevel_menus();

  // A script's save menu below: the system menu opens above it, and its
  // toggle closes only the chain.
  open("script save", false, toplevel_kind_t::save_menu);
  EXPECT_TRUE(toggle_system_menu());
  ASSERT_NE(the_menu(), nullptr);
  EXPECT_EQ(texts()[0], "セーブ");
  EXPECT_EQ(values()[0], 0) << "a save menu is registered";
  EXPECT_TRUE(toggle_system_menu());
  EXPECT_EQ(the_menu(), nullptr);
  EXPECT_EQ(registered(), (std::vector<std::string>{"script save"}));
}

TEST_F(SystemMenu, AMovieOrTheNativeFlagKeepsItClosed) {
  movie = true;
  EXPECT_FALSE(can_open_system_menu());
  EXPECT_FALSE(toggle_system_menu());
  movie = false;
  // Bit 7 is the same flag that turns the message boxes native.
  flags |= 1u << 7;
  EXPECT_FALSE(toggle_system_menu());
  EXPECT_EQ(toplevel_menu_count(), 0u);
  flags &= ~(1u << 7);
  EXPECT_TRUE(toggle_system_menu());
}

TEST_F(SystemMenu, TheShellAndTheScenarioReachIt) {
  // Registering changes global tables, so both are copied first and put back at the end.
  const toplevel_menu_hooks_t saved = TopLevelMenuHooks();
  const scenario_system_layer_t saved_layer = ScenarioSystemLayer();
  register_sysmenu();
  ASSERT_NE(TopLevelMenuHooks().toggle_system_menu, nullptr);
  EXPECT_TRUE(TopLevelMenuHooks().system_menu_can_open());
  EXPECT_TRUE(SystemLayerServices().SystemMenuMayOpen());
  // The toggle goes through the scenario's services here and through the shell's hooks below, and
  // both act on the same menu.
  EXPECT_TRUE(SystemLayerServices().ToggleSystemMenu());
  EXPECT_NE(the_menu(), nullptr);
  EXPECT_FALSE(TopLevelMenuHooks().message_box_open());
  EXPECT_FALSE(TopLevelMenuHooks().quit_box_open());
  // A box of the quit kind counts as a message box as well. The handle does not own it, so it is
  // locked before closing.
  const auto quit = open("quit", true, toplevel_kind_t::end_messagebox);
  EXPECT_TRUE(TopLevelMenuHooks().message_box_open());
  EXPECT_TRUE(TopLevelMenuHooks().quit_box_open());
  EXPECT_FALSE(TopLevelMenuHooks().system_menu_can_open()) << "a box of the chain is above the system menu";
  // With the box gone nothing of the chain lies above the system menu, so it may be toggled again.
  quit.lock()->close(false);
  EXPECT_TRUE(TopLevelMenuHooks().toggle_system_menu()) << "the second toggle closes it";
  EXPECT_EQ(the_menu(), nullptr);
  TopLevelMenuHooks() = saved;
  ScenarioSystemLayer() = saved_layer;
}

}  // namespace system_menu_test
