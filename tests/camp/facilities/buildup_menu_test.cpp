/*
 * Checks the submenu that sells levels to a valet and the list that leads to it. The submenu turns
 * the valet's level, its cap and the purse into rows when it is built, so tests place the valet
 * and the money before opening it. A decision carries the row's value: a number of levels, true
 * for back, or nothing for a message row. The price is compared with the purse again at the
 * decision, and a purchase then changes level, experience and money together and closes the
 * submenu.
 */
#include "camp/facilities/buildup_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/viewers/money_viewer.h"
#include "data/valet.h"
#include "purchase_fixture.h"

namespace buildup_menu_test {

using camp_test::kKuro;
using camp_test::kShiro;
using camp_test::row_t;
using plovik::camp::buildup_menu_t;
using plovik::camp::chain_t;
using plovik::camp::widget_t;
namespace camp = plovik::camp;
namespace data = plovik::data;

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Levels 6 to 10 cost 3400, 3300, 3200, 3100 and 3000.
constexpr int32_t kFromFive[] = {0, 3400, 6700, 9900, 13000, 16000};

// Opens the submenu directly, without going through the list, and builds the rows the tests
// expect.
class BuildupMenu : public camp_test::purchase_fixture_t {
 protected:
  std::shared_ptr<buildup_menu_t> open_submenu(int32_t id) {
    auto menu = open_below_command<buildup_menu_t>(buildup_menu_t::data_t(system, {}, id));
    EXPECT_TRUE(menu && menu->widget);
    // Empties the sound record, so the next sounds() returns only what the test itself caused.
    sounds();
    return menu;
  }
  // The row's value is the number of levels it buys, which is also what decide is given in the
  // tests below.
  static row_t step(int32_t n) { return {n, "+" + std::to_string(n) + " levels", "", kWhite}; }
  static row_t back() { return {0, "Back", "", kWhite}; }  // true reads as 0
  static row_t message(const std::string& text) { return {0, text, "", kWhite}; }
  // Dereferences the lookup unchecked, so the valet must have been placed with put_valet_at first.
  static const data::valet_t& kuro() { return *data::find_valet(kKuro); }
};

// The amounts sit on the price boundaries: 9900 offers three levels, 9899 only two. Rows run from
// the largest step down to one level, with back last, and a valet with nothing to buy gets a
// single message row instead.
TEST_F(BuildupMenu, TheSubmenuOffersTheLevelsTheMoneyPaysUpToTheCap) {
  struct case_t {
    const char* what;
    int32_t level, money;
    std::vector<row_t> rows;
  } cases[] = {
      {"one level", 5, kFromFive[1], {step(1), back()}},
      {"two levels", 5, kFromFive[2], {step(2), step(1), back()}},
      {"three of five", 5, kFromFive[3], {step(3), step(2), step(1), back()}},
      {"one short of three", 5, kFromFive[3] - 1, {step(2), step(1), back()}},
      {"all five up to the cap", 5, 1000000, {step(5), step(4), step(3), step(2), step(1), back()}},
      {"money for none", 5, kFromFive[1] - 1, {message("Too little money")}},
      {"at the cap", 10, 1000000, {message("At the level cap")}},
  };
  for (const case_t& c : cases) {
    put_valet_at(kKuro, c.level);
    set_purse(0, c.money);
    auto menu = open_submenu(kKuro);
    ASSERT_TRUE(menu && menu->widget) << c.what;
    EXPECT_EQ(rows(*menu->widget), c.rows) << c.what;
    // A message stands alone while a real offer has at least one step and back, so the row count
    // tells the two apart.
    const bool listed = c.rows.size() > 1;
    EXPECT_EQ(camp::buildup_state().has_options, listed) << c.what;
    EXPECT_EQ(camp::buildup_state().current.lock(), menu) << c.what;
    EXPECT_EQ(menu->widget->toolkit().empty_list_mark, !listed) << c.what;
    if (listed) {
      // Back is the last row and one level sits just above it: with three steps there are 4 rows
      // and the cursor starts on row 2.
      EXPECT_EQ(menu->widget->pending_row, static_cast<int32_t>(c.rows.size()) - 2)
          << c.what << ": on one level";
      EXPECT_EQ(menu->widget->visible_rows, static_cast<int32_t>(c.rows.size())) << c.what;
      // costs holds a leading 0 and one total per step. That is as many entries as there are rows,
      // since back makes up for the 0: three steps give 0, 3400, 6700, 9900.
      EXPECT_EQ(menu->costs, std::vector<int32_t>(kFromFive, kFromFive + c.rows.size())) << c.what;
    }
    EXPECT_EQ(kuro().level, c.level) << c.what << ": building buys nothing";
    menu->suicide();
  }
  // A valet outside the valet map can never grow.
  auto absent = open_submenu(kShiro);
  EXPECT_EQ(rows(*absent->widget), (std::vector<row_t>{message("At the level cap")}));
}

// The text comes from data, so it is used as a format only if it holds exactly one integer
// conversion; %% does not count as one. Anything else is shown unchanged, because a conversion
// such as %s or %n would take the number for a pointer.
TEST_F(BuildupMenu, TheLevelTextIsFormattedOnlyWithExactlyOneInteger) {
  const std::pair<std::string, std::string> cases[] = {
      {"%i more", "1 more"},
      {"+%d (100%%)", "+1 (100%)"},
      {"%s levels", "%s levels"},
      {"%d of %d", "%d of %d"},
      {"%n", "%n"},
      {"one more", "one more"},
  };
  put_valet_at(kKuro, 5);
  // Pays for exactly one level, so the first row is the one-level step and the number put into the
  // text is 1.
  set_purse(0, kFromFive[1]);
  for (const auto& [format, shown] : cases) {
    auto texts = growth_texts();
    for (auto& [id, text] : purchase_texts()) texts[0][id] = {text};
    // Written after the purchase texts are merged in, so that the case's format is the one that
    // remains under 162. The texts must be in place before the submenu builds its rows.
    texts[0][162] = {format};
    test_support::set_battle_texts(texts);
    auto menu = open_submenu(kKuro);
    EXPECT_EQ(rows(*menu->widget)[0].left, shown) << format;
    menu->suicide();
  }
}

TEST_F(BuildupMenu, ManyLevelsShowTenRowsAtMost) {
  put_valet_at(kKuro, 1);
  set(6, 15);
  set_purse(0, 1000000);
  auto menu = open_submenu(kKuro);
  EXPECT_EQ(rows(*menu->widget).size(), 15u) << "fourteen levels and back";
  EXPECT_EQ(menu->widget->visible_rows, 10);
  // The cursor starts on the one-level row even though it lies beyond the ten visible ones: steps
  // take rows 0 to 13 and back is row 14.
  EXPECT_EQ(menu->widget->pending_row, 13);
}

TEST_F(BuildupMenu, BuyingTwoLevelsPaysExactlyTheirCostAndCloses) {
  put_valet_at(kKuro, 5);
  // Enough for three levels while two are bought, so the 3200 left over shows that only the chosen
  // step was charged.
  set_purse(0, kFromFive[3]);
  auto menu = open_submenu(kKuro);
  decide(*menu, 2);
  EXPECT_EQ(kuro().level, 7);
  EXPECT_EQ(money(), kFromFive[3] - kFromFive[2]);
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se087"}));
  ASSERT_EQ(screen.notices.size(), 1u);
  EXPECT_EQ(screen.notices[0], "Kuro grew\n\nNow level 7\n");
  EXPECT_EQ(menu->widget, nullptr);
}

// What the valet has beyond the start of its level is added to the start of the bought level, then
// cut at that level's last point. From 550 the surplus is 50 and level 7 starts at 1100, giving
// 1150. From 900 the surplus is 400, and 1400 is cut to 1099, the end of level 6.
TEST_F(BuildupMenu, SurplusExperienceCarriesOverButNeverPastTheBoughtLevel) {
  // Level 5 spans 500 to 999 of experience; levels from 6 on span 100.
  struct case_t {
    const char* what;
    int32_t experience, levels;
    int32_t level_after, experience_after;
  } cases[] = {
      {"no surplus", 500, 1, 6, 1000},
      {"surplus kept", 550, 2, 7, 1150},
      {"surplus cut at the top of the bought level", 900, 1, 6, 1099},
  };
  for (const case_t& c : cases) {
    put_valet_at(kKuro, 5, c.experience);
    set_purse(0, 1000000);
    auto menu = open_submenu(kKuro);
    decide(*menu, c.levels);
    EXPECT_EQ(kuro().level, c.level_after) << c.what;
    EXPECT_EQ(kuro().best_level, c.level_after) << c.what;
    EXPECT_EQ(kuro().experience, c.experience_after) << c.what;
    EXPECT_EQ(money(), 1000000 - kFromFive[c.levels]) << c.what;
  }
}

TEST_F(BuildupMenu, RefusedDecisionsChangeNothing) {
  put_valet_at(kKuro, 5);
  set_purse(0, kFromFive[2]);
  auto menu = open_submenu(kKuro);

  decide(*menu, 3);  // not offered
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se003"}));

  set_purse(0, kFromFive[1]);  // spent since the submenu was built
  // The row for two levels is still listed, since the submenu was built with 6700, but the purse
  // now holds 3400. The decision must go by the current money.
  decide(*menu, 2);
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se003"}));
  EXPECT_EQ(kuro().level, 5);
  EXPECT_EQ(money(), kFromFive[1]);
  EXPECT_TRUE(screen.notices.empty());
  ASSERT_NE(menu->widget, nullptr);

  plovik::inputter::state_t input;
  menu2::CMenu2Item cell;
  menu->decide(cell, any::CAny(false), input, true);
  EXPECT_NE(menu->widget, nullptr) << "a back row carrying false does nothing";
  menu->decide(cell, any::CAny(true), input, true);
  // The sounds were last emptied before the false row was decided, so the single se002 also shows
  // that it was silent.
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se002"}));
  EXPECT_EQ(menu->widget, nullptr);

  put_valet_at(kKuro, 10);
  menu = open_submenu(kKuro);
  // An empty value is what a message row carries, and deciding it closes the submenu just as back
  // does.
  menu->decide(cell, any::CAny(), input, true);
  EXPECT_EQ(menu->widget, nullptr) << "the message closes the submenu";
}

TEST_F(BuildupMenu, StepsPreviewTheirPriceAndTheListRowThePriceOfOneLevel) {
  system->money_viewer = plovik::pre_shared::make_pre_shared<camp::dynamic_money_viewer_t>(
      *system, camp::kCurrencyMoney, 0.0f, false);
  auto* viewer = static_cast<camp::dynamic_money_viewer_t*>(system->money_viewer.get());
  put_valet_at(kKuro, 5);
  set_purse(0, kFromFive[3]);
  auto menu = open_submenu(kKuro);
  struct case_t {
    any::CAny row;
    int32_t amount;
  } cases[] = {{any::CAny(int64_t{1}), -3400}, {any::CAny(int64_t{3}), -9900}, {any::CAny(true), 0}};
  for (const case_t& c : cases) {
    // The viewer only refers weakly to its changes; these handles keep the change alive while its
    // amount is read.
    camp::handles_t handles;
    menu->cursor_moved(&c.row, handles);
    ASSERT_FALSE(viewer->changes.empty());
    EXPECT_EQ(viewer->changes.back().lock()->amount, c.amount);
  }
  camp::handles_t back_shown;
  const any::CAny back_row(true);
  menu->cursor_moved(&back_row, back_shown);
  EXPECT_EQ(page_texts(back_shown), (std::vector<std::string>{"Back", "back help"}));

  // The list row prices one level even when the money is short of it.
  set_purse(0, 0);
  // Outlives both show calls, so the change made by the first can still be read after it.
  camp::handles_t handles;
  buildup_menu_t::data_t(system, {}, kKuro).show(handles, system->balloon_viewer.get());
  EXPECT_EQ(viewer->changes.back().lock()->amount, -3400);
  const size_t before = viewer->changes.size();
  put_valet_at(kKuro, 10);
  buildup_menu_t::data_t(system, {}, kKuro).show(handles, system->balloon_viewer.get());
  EXPECT_EQ(viewer->changes.size(), before) << "nothing to price at the cap";
}

// The purse pays for just one of Kuro's levels, which is enough to open a real submenu, while
// Shiro at the cap leads only to the message.
TEST_F(BuildupMenu, TheListShowsLevelsDimAtTheCapAndOpensTheSubmenu) {
  put_valet_at(kKuro, 5);
  put_valet_at(kShiro, 10);
  data::party_for_write() = {kKuro};
  set_purse(0, kFromFive[1]);
  auto list = open_list(camp::buildup_list(*system));
  ASSERT_TRUE(list && list->widget);
  const std::vector<row_t> shown = rows(*list->widget);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].right, "5");
  EXPECT_EQ(shown[0].colour, 0xFFFFA060u) << "a party member below its cap";
  EXPECT_EQ(shown[1].right, "10");
  EXPECT_EQ(shown[1].colour, 0xFF808080u) << "at its cap";
  EXPECT_EQ(shown[2].value, camp::kBackRowId);
  EXPECT_EQ(list->plugin->title().to_std_string(), "Build-up");
  EXPECT_EQ(list->plugin->caption().to_std_string(), "Whose level?");
  EXPECT_EQ(list->position.x, 422);
  EXPECT_EQ(buildup_menu_t::data_t(system, {}, kKuro).colour(false), 0xFF73533Eu);

  widget_t& w = *list->widget;
  auto submenu = decide_row<buildup_menu_t>(w, 0, "se001");
  ASSERT_NE(submenu, nullptr);
  EXPECT_EQ(submenu->valet(), kKuro);
  // With levels to choose from, the submenu holds nothing on show itself; only the message case
  // below does.
  EXPECT_TRUE(submenu->held.empty());
  submenu->suicide();

  submenu = decide_row<buildup_menu_t>(w, 1, "se003");  // only the message
  ASSERT_NE(submenu, nullptr);
  EXPECT_EQ(submenu->valet(), kShiro);
  EXPECT_FALSE(submenu->held.empty()) << "the valet stays on show beside the message";
}

TEST_F(BuildupMenu, CommandSixtySevenOpensTheList) {
  auto list = run_command(camp::kBuildupCommand);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->plugin->title().to_std_string(), "Build-up");
}

}  // namespace
