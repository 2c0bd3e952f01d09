// The choice menu as the scripts build it (_select, _param) and as the player
// answers it: keys, shortcuts, cancel, the initial cursor, the placement, and
// what a decision leaves behind ("Result", "Code", the replay record, the
// backlog, the sounds).
#include "choice_fixture.h"
#include "script/choice_services.h"
#include "script/choices/choice_commands.h"

namespace choice_test {
namespace select_menu_test {

constexpr const char* kEmpty = "";

// _select with the given texts and empty ones after them.
void select(int32_t id, bool cancel, int32_t cursor, std::vector<const char*> texts) {
  // Script_select reads an array of fixed size without a length. The padding also ends the list,
  // since an empty text stops it.
  texts.resize(kChoiceSlots, kEmpty);
  Script_select(id, cancel, cursor, texts.data());
}

// Null stands for several menus as well as for none, so a test that asks for a non-null result
// also checks that exactly one menu exists.
CMenu* only_menu() { return CMenu::List().size() == 1 ? CMenu::List().front() : nullptr; }

std::vector<std::string> texts_of(CMenu* menu) {
  std::vector<std::string> out;
  for (const auto& row : menu->rows) out.push_back(row->text);
  return out;
}

using SelectMenu = ChoiceFixture;

TEST_F(SelectMenu, TextsUpToTheFirstEmptyOneBecomeFramedItemsNumberedFromZero) {
  select(3, false, 0, {"a", "b", kEmpty, "after the gap"});
  CMenu* menu = only_menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(texts_of(menu), (std::vector<std::string>{" a ", " b "}));
  EXPECT_EQ(menu->rows[0]->value, 0);
  EXPECT_EQ(menu->rows[1]->value, 1);
  EXPECT_EQ(CMenu::Active(), menu);
  EXPECT_TRUE(ChoiceServices().ChoiceShown());
  EXPECT_EQ(ChoiceState().menu, nullptr) << "no menu stays under construction";
}

// The marks stand before the text and are taken off it. In "!&+Yyes" the ! marks the initial item
// and &+Y sets the shortcut and shows it, which gives " yes(Y) ". In "&-Nno" the minus sets the
// shortcut without showing it, which gives " no ".
TEST_F(SelectMenu, ParamItemsCarryCodesDefaultsShortcutsAndMarks) {
  Script_param("!&+Yyes", 1, "");
  Script_param("&-Nno", 2, "balloon");
  Script_param("*+@marked", 3, "");
  // With no texts of its own, _select opens the menu that the _param calls have built.
  select(0, false, 0, {});
  auto* menu = dynamic_cast<CSelectMenu*>(only_menu());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(texts_of(menu), (std::vector<std::string>{" yes(Y) ", " no ", " marked "}));
  EXPECT_EQ(menu->rows[0]->value, 1);
  EXPECT_EQ(menu->rows[1]->value, 2);
  EXPECT_EQ(menu->rows[1]->balloon, "balloon");
  EXPECT_EQ(menu->rows[2]->flags, 8 | 4 | 16);
  EXPECT_EQ(menu->rows[2]->color, 0xFF0090FFu);
  EXPECT_EQ(menu->rows[0]->color, 0xFFFFFFFFu) << "-1: the menu's own colour";
  EXPECT_EQ(menu->current, 0) << "the item marked with ! is the initial cursor";
  ASSERT_TRUE(menu->shortcuts);
  EXPECT_EQ(menu->shortcuts->size(), 2u);
  // The second half of the key tells + from -, so a lookup needs both the letter and the sign it
  // was declared with.
  EXPECT_EQ(menu->shortcuts->at({'Y', true}).item, 0);
  EXPECT_EQ(menu->shortcuts->at({'N', false}).item, 1);
}

// The first _param already creates a menu and lists it, so discarding must delete that menu. The
// next _param then starts an empty one, in which "first" must not turn up again.
TEST_F(SelectMenu, AnEmptyParamDiscardsTheMenuBeingBuilt) {
  Script_param("first", 1, "");
  ASSERT_EQ(CMenu::List().size(), 1u);
  Script_param("", 0, "");
  EXPECT_TRUE(CMenu::List().empty());
  Script_param("second", 2, "");
  select(0, false, 0, {});
  ASSERT_NE(only_menu(), nullptr);
  EXPECT_EQ(texts_of(only_menu()), (std::vector<std::string>{" second "}));
}

TEST_F(SelectMenu, InitialCursorFromTheArgumentOrTheDefaultItemAndNeverOutsideTheMenu) {
  struct case_t {
    int32_t argument;
    bool with_default;
    int32_t cursor;
  };
  // Argument 0 counts as no wish, so the item marked with ! wins and the cursor is 1. Argument 2
  // beats the mark. 9 and -1 lie outside the three items and fall back to 0.
  for (const case_t c : {case_t{2, false, 2}, case_t{0, true, 1}, case_t{2, true, 2}, case_t{9, false, 0},
                         case_t{-1, false, 0}}) {
    Script_param("x", 10, "");
    Script_param(c.with_default ? "!y" : "y", 11, "");
    Script_param("z", 12, "");
    select(0, false, c.argument, {});
    ASSERT_NE(only_menu(), nullptr);
    EXPECT_EQ(only_menu()->current, c.cursor) << "argument " << c.argument;
    // The next case builds its own menu, and only_menu() would give null with two in the list.
    CMenu::DeleteAll();
  }
}

TEST_F(SelectMenu, ChoosingByKeySetsResultAndCodeAndRecordsTheDecision) {
  Script_param("one", 40, "");
  Script_param("two", 41, "");
  select(5, false, 0, {});
  tap(kMenuKeyDown);
  tap(kMenuKeyEnter);
  EXPECT_TRUE(CMenu::List().empty()) << "the menu is deleted";
  EXPECT_FALSE(ChoiceServices().ChoiceShown());
  // "Result" is the row's position in the menu and "Code" the number given to _param: the second
  // row gives 1 and 41. The record keeps them as a pair in that order.
  EXPECT_EQ(GetScriptVar("Result"), 1);
  EXPECT_EQ(GetScriptVar("Code"), 41);
  EXPECT_EQ(recorded(), (std::vector<std::pair<int32_t, int32_t>>{{1, 41}}));
  ASSERT_EQ(services.backlog.size(), 1u);
  EXPECT_EQ(services.backlog[0].first, "\x91\x49\x91\xf0");
  // The backlog gets the row's text with its framing spaces.
  EXPECT_EQ(services.backlog[0].second, " two ");
  EXPECT_EQ(services.sounds, (std::vector<std::string>{"se001"}));
  ASSERT_EQ(ChoiceHistoryTable().size(), 1u) << "the choice history keeps the point";
}

TEST_F(SelectMenu, CancelEndsWithMinusOneOnlyWhenAllowed) {
  for (const bool allowed : {false, true}) {
    // The variables have to be absent, not just zero, for Script_HasVar to show that a refused
    // cancel sets nothing.
    LocalScriptVars().clear();
    ChoiceReplay().choices.clear();
    services.sounds.clear();
    select(0, allowed, 0, {"a", "b"});
    tap(kMenuKeyEscape);
    if (!allowed) {
      EXPECT_NE(only_menu(), nullptr);
      EXPECT_FALSE(Script_HasVar("Result"));
      EXPECT_TRUE(recorded().empty());
      // A refused cancel leaves the menu open, so it has to be removed by hand before the next
      // round opens another.
      CMenu::DeleteAll();
      continue;
    }
    EXPECT_TRUE(CMenu::List().empty());
    EXPECT_EQ(GetScriptVar("Result"), -1);
    EXPECT_EQ(GetScriptVar("Code"), -1);
    EXPECT_EQ(recorded(), (std::vector<std::pair<int32_t, int32_t>>{{-1, -1}}));
    EXPECT_EQ(services.backlog.back().second, "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b");
    EXPECT_EQ(services.sounds, (std::vector<std::string>{"se002"}));
    EXPECT_EQ(Scenario().wheel_total, kWheelRest);
  }
}

TEST_F(SelectMenu, AShortcutHeldWhenTheMenuOpensWaitsForItsNextPress) {
  Script_param("&+Yyes", 1, "");
  Script_param("&-Nno", 2, "");
  select(0, false, 0, {});
  // No frame has run since the menu opened, so its first update already finds the key down. Such a
  // key is ignored until a frame sees it released; only the press after that decides.
  held_keys() = {'N'};
  update();
  update();
  EXPECT_NE(only_menu(), nullptr) << "held since the opening: not taken";
  held_keys().clear();
  update();
  held_keys() = {'N'};
  update();
  EXPECT_TRUE(CMenu::List().empty());
  EXPECT_EQ(GetScriptVar("Result"), 1);
  EXPECT_EQ(GetScriptVar("Code"), 2);
}

TEST_F(SelectMenu, AShortcutOfAnUndecidableItemIsIgnored) {
  Script_param("&+A@locked", 7, "");
  Script_param("&+Bopen", 8, "");
  select(0, false, 0, {});
  // One frame without keys comes first, so that A below counts as a new press. It is then ignored
  // because of its item and not because it was held at the opening.
  update();
  held_keys() = {'A'};
  update();
  EXPECT_NE(only_menu(), nullptr);
  // A stays down while B is added: a locked item's key must not block another shortcut.
  held_keys() = {'A', 'B'};
  update();
  EXPECT_EQ(GetScriptVar("Code"), 8);
}

TEST_F(SelectMenu, TheAnchorAndColourGoToTheNextMenuOnly) {
  SetMenuAnchor(0.25f, 0.75f);
  // 0x103 is cut to 0x03. With 255 in the top byte, the four arguments make 0xFF010203.
  SetMenuColour(255, 1, 2, 0x103);
  select(0, false, 0, {"a"});
  CMenu* menu = only_menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->color, 0xFF010203u) << "each argument keeps its low byte";
  const int32_t width = menu->outer.right - menu->outer.left;
  // The anchor shifts the centred menu by its distance from 0.5 times the scene size: (0.25 - 0.5)
  // x 1280 = -320 across and (0.75 - 0.5) x 720 = 180 down.
  EXPECT_EQ(menu->x_override, (1280 - width) / 2 - 320);
  EXPECT_EQ(menu->y_override, (720 - menu->height_override) / 2 + 180);
  EXPECT_EQ(menu->height_override, 24) << "one row of trunc(1.2 x 20)";
  CMenu::DeleteAll();
  select(0, false, 0, {"b"});
  menu = only_menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->x_override, (1280 - (menu->outer.right - menu->outer.left)) / 2)
      << "anchor back to the centre";
  EXPECT_EQ(menu->color, 0xFF010203u) << "the colour stays until changed";
}

TEST_F(SelectMenu, ReplayFeedsRecordedChoicesAndLogsWhenTheRecordRunsOut) {
  test_support::log_lines_t log;
  ChoiceReplay().replaying = true;
  ChoiceReplay().choices = {{2, 30}};
  select(7, false, 0, {"a", "b", "c"});
  EXPECT_TRUE(CMenu::List().empty()) << "no menu while replaying";
  EXPECT_EQ(GetScriptVar("Result"), 2);
  EXPECT_EQ(GetScriptVar("Code"), 30);
  select(8, false, 0, {"a"});
  EXPECT_EQ(log.count("Script Loading Error. select(8)"), 1u);
  EXPECT_EQ(GetScriptVar("Result"), 2) << "unchanged";
  // The position moves on even when no record is left: the two calls take it from 0 to 2, although
  // there is only one pair.
  EXPECT_EQ(ChoiceReplay().replay_position, 2u);
  Script_startlink(false, "", "");
  EXPECT_EQ(log.count("Script Loading Error. startlink"), 1u);
  EXPECT_EQ(Scenario().wait_count, 0) << "the replay waits for nothing";
  EXPECT_EQ(ChoiceReplay().choices.size(), 1u) << "nothing recorded meanwhile";
}

TEST_F(SelectMenu, SkippingToTheChoiceStopsTheReplayAndShowsTheMenu) {
  ChoiceReplay().replaying = true;
  ChoiceReplay().skip_to_choice = true;
  ChoiceReplay().choices = {{0, 0}};
  select(1, false, 0, {"a", "b"});
  EXPECT_TRUE(ChoiceReplay().replay_stopped);
  EXPECT_NE(only_menu(), nullptr);
  // The recorded pair is not used up; the player answers this menu instead.
  EXPECT_EQ(ChoiceReplay().replay_position, 0u);
}

TEST_F(SelectMenu, BranchOutsideItsSixteenLabelsLogsAndGoesOn) {
  test_support::log_lines_t log;
  std::vector<const char*> labels(kChoiceSlots, kEmpty);
  // -1 and 16 lie just outside the valid labels 0 to 15, one on each side.
  Script_branch(-1, labels.data());
  Script_branch(16, labels.data());
  Script_branch(3, labels.data());  // an empty label: nothing
  EXPECT_EQ(log.count("Branch(16): error no. (-1)"), 1u);
  EXPECT_EQ(log.count("Branch(16): error no. (16)"), 1u);
  // The total over all "Branch(" lines shows that the empty label 3 logged nothing.
  EXPECT_EQ(log.count("Branch("), 2u);
}

}  // namespace select_menu_test
}  // namespace choice_test
