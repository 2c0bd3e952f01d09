/*
 * Covers the options menu and the battle options page below it: their rows, children, sounds,
 * balloon help and stored settings. open_options creates the menu through the command menu's
 * open_child, so it gets a real chain, and open_battle_options goes on by deciding row 85 and
 * taking the back of camp_menu_stack. The tests then decide rows by value and compare the sounds,
 * the settings in memory and the registry. The tidy help is also tested directly, mode by mode.
 */
#include "camp/config/config_menu.h"

#include <gtest/gtest.h>

#include <optional>

#include "../options_fixture.h"
#include "camp/config/key_config_menu.h"
#include "platform/base/text_codec.h"
#include "plib/registry.h"

namespace config_menu_test {

using namespace camp_test;
namespace camp = plovik::camp;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kOpened = 0xFF40FF80u;

// Menu texts are in CP932 while the literals in this source are UTF-8, so one side has to be
// converted before a comparison.
std::string utf8(const plovik::string_t& text) { return platform::cp932_to_utf8(text.c_str()); }
std::string cp932(const char* text) { return platform::utf8_to_cp932(text); }

class ConfigMenu : public options_fixture_t {
 protected:
  // open_child hands the lambda the chain for the new node. The typed pointer is kept in made,
  // which stays null if the lambda is never called, hence the null checks in the tests.
  std::shared_ptr<camp::config_menu_t> open_options() {
    std::shared_ptr<camp::config_menu_t> made;
    plovik::inputter::state_t input;
    command->open_child(input, [&](const chain_t& chain) {
      made = camp::open_config_menu(*system, chain);
      return made;
    });
    return made;
  }
  std::shared_ptr<camp::any_config_menu_t> open_battle_options() {
    options = open_options();
    decide(*options, 85);
    // Reading the sounds also empties the record, so the tests that follow hear only their own
    // decisions.
    heard();
    auto page = std::dynamic_pointer_cast<camp::any_config_menu_t>(camp::camp_menu_stack().back().lock());
    return page;
  }
  // An absent value gives nullopt, which the tests must be able to tell from a stored 0.
  std::optional<uint32_t> stored(const char* name) {
    if (!RegistryValueExists("main", name)) return std::nullopt;
    return ReadRegistryDword("main", name);
  }

  std::shared_ptr<camp::config_menu_t> options;
};

TEST_F(ConfigMenu, OptionsMenuSitsRightOfItsParentAndListsItsThreeRows) {
  command->widget->position.x = 100;
  command->widget->logical_width = 300;
  auto menu = open_options();
  ASSERT_NE(menu, nullptr);
  // The parent's right edge is at 100 + 300 = 400, and the menu starts 7 before it, at 393.
  EXPECT_EQ(menu->position.x, 393);
  EXPECT_EQ(menu->position.y, 133);
  EXPECT_EQ(
      rows(*menu->widget),
      (std::vector<row_t>{{80, "Keys", "", kWhite}, {85, "Battle", "", kWhite}, {57, "Back", "", kWhite}}));

  // Without a list along the chain the position is left to the widget.
  auto alone = plovik::pre_shared::make_pre_shared<camp::config_menu_t>(*system, chain_t{});
  EXPECT_EQ(alone->position.x, camp::kUnset);
  EXPECT_EQ(alone->position.y, camp::kUnset);
  alone->suicide();
}

TEST_F(ConfigMenu, DecisionsOpenTheChildrenMarkTheirRowAndRefuseTheRest) {
  auto menu = open_options();
  ASSERT_NE(menu, nullptr);
  decide(*menu, 85);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  EXPECT_NE(std::dynamic_pointer_cast<camp::any_config_menu_t>(camp::camp_menu_stack().back().lock()),
            nullptr);
  // Row 85 is the second of the three, so its colour is at index 1.
  const auto opened = rows(*menu->widget);
  EXPECT_EQ(opened[1].colour, kOpened);
  camp::camp_menu_stack().back().lock()->suicide();

  decide(*menu, 80);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  EXPECT_NE(std::dynamic_pointer_cast<camp::key_config_menu_t>(camp::camp_menu_stack().back().lock()),
            nullptr);
  camp::camp_menu_stack().back().lock()->suicide();

  // No row has the value 12, so the decision is refused with se003 and opens nothing.
  decide(*menu, 12);
  EXPECT_EQ(heard(), std::vector<std::string>{"se003"});
  plovik::inputter::state_t input;
  menu2::CMenu2Item cell;
  menu->decide(cell, any::CAny("text"), input, true);
  EXPECT_EQ(heard(), std::vector<std::string>{"se003"}) << "a row without an integer value";

  // The menu closes itself on row 57. That shows as an expired pointer only if the test holds no
  // reference of its own, so menu is reset and lock() keeps the object alive just for the call.
  std::weak_ptr<camp::config_menu_t> watch = menu;
  menu.reset();
  decide(*watch.lock(), 57);
  EXPECT_EQ(heard(), std::vector<std::string>{"se002"});
  EXPECT_TRUE(watch.expired());
}

TEST_F(ConfigMenu, BattleOptionsAreStoredOnlyWhenNotTheDefaultOrAlreadyStored) {
  struct case_t {
    const char* what;
    const char* name;
    int64_t row;
    int32_t before;
    std::optional<uint32_t> stored_before;
    int32_t after;
    std::optional<uint32_t> stored_after;
  };
  // The tidy rows -1 to -4 select modes 0 to 3, so row -3 gives 3 - 1 = 2. Choosing mode 2 or
  // turning the texts on writes nothing when the registry has no value, but with a 0 already
  // stored the new value has to replace it, or the old one would come back.
  const case_t cases[] = {
      {"skip on", "BtlSkipEnable", 87, 0, {}, 1, 1u},
      {"skip back off", "BtlSkipEnable", 87, 1, 1u, 0, 0u},
      {"texts off", "BtlTextVisible", 88, 1, {}, 0, 0u},
      {"texts on, default, nothing stored", "BtlTextVisible", 88, 0, {}, 1, {}},
      {"texts on, default, stored", "BtlTextVisible", 88, 0, 0u, 1, 1u},
      {"mark off", "BtlExclamation", 90, 1, {}, 0, 0u},
      {"tidy mode 2, nothing stored", "BtlSortMode", -3, 0, {}, 2, {}},
      {"tidy mode 0", "BtlSortMode", -1, 2, {}, 0, 0u},
      {"tidy mode 2, stored", "BtlSortMode", -3, 0, 0u, 2, 2u},
      {"tidy mode 3", "BtlSortMode", -4, 2, {}, 3, 3u},
  };
  auto page = open_battle_options();
  ASSERT_NE(page, nullptr);
  for (const case_t& c : cases) {
    // Without the deletion a value written by the case before would count as already stored.
    DeleteRegistryValue(HKEY_CURRENT_USER, "main", c.name);
    if (c.stored_before) WriteRegistryDword(*c.stored_before, "main", c.name);
    int32_t* variable = nullptr;
    // Finds the setting's variable by its registry key. A case for another setting needs an entry
    // in this list, or variable stays null and the next step dereferences it.
    for (const setting_t* s : {&main_setting::BtlSkipEnable, &main_setting::BtlTextVisible,
                               &main_setting::BtlExclamation, &main_setting::BtlSortMode})
      if (std::string(s->key) == c.name) variable = s->value;
    *variable = c.before;
    decide(*page, c.row);
    EXPECT_EQ(*variable, c.after) << c.what;
    EXPECT_EQ(stored(c.name), c.stored_after) << c.what;
    EXPECT_EQ(heard(), std::vector<std::string>{"se001"}) << c.what;
  }
}

TEST_F(ConfigMenu, BattleOptionRowsCarryTheCheckIconOfTheCurrentValues) {
  AppSettings.BtlSkipEnable = 0;
  AppSettings.BtlTextVisible = 1;
  AppSettings.BtlExclamation = 0;
  // Mode 1 belongs to row -(1 + 1) = -2, so that row is the one that carries the check.
  AppSettings.BtlSortMode = 1;
  auto page = open_battle_options();
  ASSERT_NE(page, nullptr);
  const std::string check = "`{20}";
  const std::vector<row_t> expected = {
      {87, "{00} Skip", "", kWhite},
      {88, "{00} Texts" + check, "", kWhite},
      {90, "{00} Mark", "", kWhite},
      {-1, "{00} " + cp932("整頓しない"), "", kWhite},
      {-2, "{00} " + cp932("ダンジョンでは整頓しない") + check, "", kWhite},
      {-3, "{00} " + cp932("整頓できる"), "", kWhite},
      {-4, "{00} " + cp932("自動で整頓する"), "", kWhite},
      {57, "Back", "", kWhite},
  };
  EXPECT_EQ(rows(*page->widget), expected);

  // A toggle rebuilds the page at once.
  decide(*page, 90);
  EXPECT_EQ(rows(*page->widget)[2].left, "{00} Mark" + check);
  // Exactly one tidy row is checked: going from mode 1 to 3 takes the icon from index 4 and puts
  // it on index 6.
  decide(*page, -4);
  EXPECT_EQ(rows(*page->widget)[4].left, "{00} " + cp932("ダンジョンでは整頓しない"));
  EXPECT_EQ(rows(*page->widget)[6].left, "{00} " + cp932("自動で整頓する") + check);
}

TEST_F(ConfigMenu, TheSettingsDialogClosingRefreshesAnOpenPageUntilItsBackRow) {
  AppSettings.BtlSkipEnable = 0;
  auto page = open_battle_options();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->settings_listener, nullptr);
  AppSettings.BtlSkipEnable = 1;  // as the dialog leaves it
  // The setting was changed in memory only, so the row keeps its old text until this message makes
  // the page build its rows again.
  system->on_message(nullptr, 1046, 0, nullptr);
  EXPECT_EQ(rows(*page->widget)[0].left, "{00} Skip`{20}");

  std::weak_ptr<camp::any_config_menu_t> watch = page;
  page.reset();
  decide(*watch.lock(), 57);
  EXPECT_EQ(heard(), std::vector<std::string>{"se002"});
  EXPECT_TRUE(watch.expired());
  AppSettings.BtlSkipEnable = 0;
  // Sent again after the page has expired: a listener that outlived it would act on a dead page
  // here.
  system->on_message(nullptr, 1046, 0, nullptr);  // no page to refresh
}

TEST_F(ConfigMenu, TheBalloonExplainsTheRowUnderTheCursor) {
  auto menu = open_options();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(help_at(*menu, 80), (std::vector<std::string>{"Keys", "keys help"}));
  // No row has the value 0, so the balloon stays empty.
  EXPECT_TRUE(help_at(*menu, 0).empty());
  auto page = open_battle_options();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(help_at(*page, 57), (std::vector<std::string>{"Back", "back help"}));
  // Row -4 is mode 3, so the balloon's title has to match the one tidy_mode_help gives for 3.
  const camp::tidy_help_t tidy = camp::tidy_mode_help(3);
  // The body's "/" separates the balloon's lines.
  EXPECT_EQ(help_at(*page, -4),
            (std::vector<std::string>{tidy.title.to_std_string(),
                                      cp932("{00}道具一覧を開くたびに自動で整頓します。"),
                                      cp932("{00}Shiftキーを押しながら道具一覧を開いたときは "
                                            "この設定を無視し、整頓コマンドを表示します。")}));
}

TEST_F(ConfigMenu, TidyHelpCutsTheModesDescriptionAndTheShiftLineFromTheHelpText) {
  const std::string shift =
      "Shiftキーを押しながら道具一覧を開いたときは この設定を無視し、整頓コマンドを表示します。";
  struct case_t {
    int32_t mode;
    const char* title;
    std::string body;
  };
  // Each body starts with {00} and the mode's description; the Shift line follows after "/{00}".
  // Mode 2 is the exception and has no Shift line, so its body has no separator either.
  const case_t cases[] = {
      {0, "整頓しない", "{00}整頓コマンドが表示されません。/{00}" + shift},
      {1, "ダンジョンでは整頓しない", "{00}ダンジョン内では整頓コマンドが表示されません。/{00}" + shift},
      {2, "整頓できる", "{00}整頓コマンドが表示されます。"},
      {3, "自動で整頓する", "{00}道具一覧を開くたびに自動で整頓します。/{00}" + shift},
  };
  for (const case_t& c : cases) {
    const camp::tidy_help_t help = camp::tidy_mode_help(c.mode);
    EXPECT_EQ(utf8(help.title), c.title) << c.mode;
    EXPECT_EQ(utf8(help.body), c.body) << c.mode;
  }
}

}  // namespace
