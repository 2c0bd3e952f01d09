/*
 * Buys youriki ranks for a valet through a submenu and checks what is offered, charged, played and
 * reported. A test writes rank, value and purse into the shared game data first, because the
 * submenu works out its rows from them when it opens, and then feeds row values to decide() or
 * cursor_moved(). A row's value is the number of ranks it buys, so the rows shown and the
 * decisions taken speak the same numbers. The later tests cover the price preview on the money
 * viewer and the list that leads to the submenu. Reading sounds() also empties the record, so its
 * order among the steps matters.
 */
#include "camp/facilities/youriki_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/viewers/money_viewer.h"
#include "data/youriki.h"
#include "purchase_fixture.h"

namespace youriki_menu_test {

using camp_test::kKuro;
using camp_test::kShiro;
using camp_test::row_t;
using plovik::camp::chain_t;
using plovik::camp::widget_t;
using plovik::camp::youriki_menu_t;
namespace camp = plovik::camp;
namespace data = plovik::data;

constexpr uint32_t kWhite = 0xFFFFFFFFu;

class YourikiMenu : public camp_test::purchase_fixture_t {
 protected:
  // Rank and value are written straight into the game data, past any purchase, so a case can start
  // from a rank the valet never paid for.
  static void put_ranked(int32_t id, int32_t rank, int32_t value) {
    put_valet_at(id, 5);
    data::youriki_ranks().for_write()[id] = rank;
    data::youriki_values().for_write()[id] = value;
  }
  // The bare sounds() call throws away what opening the submenu played; later checks then see only
  // the sounds of the test's own decisions.
  std::shared_ptr<youriki_menu_t> open_submenu(int32_t id) {
    auto menu = open_below_command<youriki_menu_t>(youriki_menu_t::data_t(system, {}, id));
    EXPECT_TRUE(menu && menu->widget);
    sounds();
    return menu;
  }
  static row_t step(int32_t n) { return {n, "+" + std::to_string(n) + " ranks", "", kWhite}; }
  static row_t back() { return {0, "Back", "", kWhite}; }  // true reads as 0
  static row_t message(const std::string& text) { return {0, text, "", kWhite}; }
};

// Prices add up along the steps: from rank 2 they are 300, 400 and 500. A purse of 700 therefore
// pays for exactly two ranks and 1200 for exactly three, while 299 misses the first by one. When
// no step is possible a single message row takes the place of the steps and of Back.
TEST_F(YourikiMenu, TheSubmenuOffersWhatValueRankLimitAndMoneyAllow) {
  struct case_t {
    const char* what;
    int32_t valet, rank, value, money;
    std::vector<row_t> rows;
  } cases[] = {
      {"money for two of three", kKuro, 2, 50, 700, {step(2), step(1), back()}},
      {"money and value for all three", kKuro, 2, 50, 1200, {step(3), step(2), step(1), back()}},
      {"value for one", kKuro, 2, 35, 5000, {step(1), back()}},
      {"from rank 0", kKuro, 0, 10, 100, {step(1), back()}},
      {"the master's limit below config 172", kShiro, 1, 50, 5000, {step(2), step(1), back()}},
      {"value short for the first step", kKuro, 2, 20, 5000, {message("Too little youriki")}},
      {"money short for the first step", kKuro, 2, 50, 299, {message("Too little money")}},
      {"both short: the value is told", kKuro, 2, 20, 0, {message("Too little youriki")}},
      {"at the rank limit", kKuro, 5, 50, 5000, {message("At the rank limit")}},
      {"at the master's limit", kShiro, 3, 50, 5000, {message("At the rank limit")}},
      {"no valet", 0, 0, 0, 5000, {message("Nobody")}},
  };
  for (const case_t& c : cases) {
    // Both valets go back to rank 0 on each pass, so a rank set by an earlier case cannot leak
    // into the next one.
    put_ranked(kKuro, 0, 0);
    put_ranked(kShiro, 0, 0);
    if (c.valet != 0) put_ranked(c.valet, c.rank, c.value);
    set_purse(0, c.money);
    auto menu = open_submenu(c.valet);
    ASSERT_TRUE(menu && menu->widget) << c.what;
    // Back rows carry true, step rows their count, the message nothing.
    std::vector<row_t> shown = rows(*menu->widget);
    EXPECT_EQ(shown, c.rows) << c.what;
    const bool listed = c.rows.size() > 1;
    EXPECT_EQ(camp::youriki_state().has_options, listed) << c.what;
    EXPECT_EQ(camp::youriki_state().current.lock(), menu) << c.what;
    EXPECT_EQ(menu->widget->toolkit().empty_list_mark, !listed) << c.what;
    // The cursor starts on the smallest step, the row just above Back: with the rows +3, +2, +1
    // and Back, size 4 minus 2 gives index 2, which is +1.
    if (listed) {
      EXPECT_EQ(menu->widget->pending_row, static_cast<int32_t>(c.rows.size()) - 2)
          << c.what << ": on one step";
      EXPECT_EQ(menu->widget->visible_rows, static_cast<int32_t>(c.rows.size())) << c.what;
    }
    EXPECT_EQ(data::get_valet_youriki_rank(c.valet), c.rank) << c.what << ": building buys nothing";
    menu->suicide();
  }
}

// Steps are cumulative, so the offer stops at the first rank whose config entry is 0. With the
// entry of rank 4 cleared, +1 to rank 3 remains, but rank 5 cannot be reached by skipping over
// rank 4.
TEST_F(YourikiMenu, AnUnconfiguredRankEndsTheOffer) {
  struct case_t {
    const char* what;
    int32_t config;
    std::vector<row_t> rows;
  } cases[] = {
      {"rank 2 to 3 has no price", 178, {message("At the rank limit")}},
      {"rank 3 has no requirement", 177, {message("At the rank limit")}},
      {"rank 4 has none: rank 5 is not offered either", 179, {step(1), back()}},
  };
  for (const case_t& c : cases) {
    put_ranked(kKuro, 2, 50);
    set_purse(0, 5000);
    // The old entry is kept and put back at the end of the pass; otherwise the next case would run
    // with two entries cleared and could pass for the wrong reason.
    const int32_t kept = plovik::battle::config_int(c.config, 0);
    set(c.config, 0);
    auto menu = open_submenu(kKuro);
    EXPECT_EQ(rows(*menu->widget), c.rows) << c.what;
    menu->suicide();
    set(c.config, kept);
  }
}

TEST_F(YourikiMenu, BuyingTwoRanksPaysTheirSumReportsAndCloses) {
  put_ranked(kKuro, 2, 50);
  set_purse(0, 750);
  auto menu = open_submenu(kKuro);
  // Both ranks are bought by one decision, so there is one sound and one notice that lists both
  // skills. The purse goes from 750 to 50.
  decide(*menu, 2);
  EXPECT_EQ(data::get_valet_youriki_rank(kKuro), 4);
  EXPECT_EQ(money(), 50) << "300 for rank 3 and 400 for rank 4";
  EXPECT_EQ(data::get_valet_youriki(kKuro), 50) << "the value is not spent";
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se087"}));
  EXPECT_EQ(screen.notices, (std::vector<std::string>{"Kuro ranked up\n\nLearned R3\nLearned R4\n"}))
      << "the skills of ranks 3 and 4";
  EXPECT_EQ(menu->widget, nullptr);
}

TEST_F(YourikiMenu, RefusedDecisionsChangeNothing) {
  put_ranked(kKuro, 2, 50);
  set_purse(0, 700);
  auto menu = open_submenu(kKuro);

  decide(*menu, 3);  // not offered
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se003"}));

  // The rows were built with 700 in the purse and still offer +1. The decision has to check the
  // money again, because 299 no longer covers the 300 for rank 3.
  set_purse(0, 299);  // spent since the submenu was built
  decide(*menu, 1);
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se003"}));
  EXPECT_EQ(data::get_valet_youriki_rank(kKuro), 2);
  EXPECT_EQ(money(), 299);
  EXPECT_TRUE(screen.notices.empty());
  EXPECT_NE(menu->widget, nullptr) << "still open";

  plovik::inputter::state_t input;
  menu2::CMenu2Item cell;
  // A false value is neither a step nor Back: nothing closes and nothing is played. The same cell
  // with true is Back and closes the submenu.
  menu->decide(cell, any::CAny(false), input, true);
  EXPECT_NE(menu->widget, nullptr);
  EXPECT_TRUE(sounds().empty());

  menu->decide(cell, any::CAny(true), input, true);
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se002"}));
  EXPECT_EQ(menu->widget, nullptr);
}

// The message row carries an empty value, unlike Back with its true, and closes without a sound.
TEST_F(YourikiMenu, TheMessageRowClosesTheSubmenu) {
  put_ranked(kKuro, 5, 50);
  auto menu = open_submenu(kKuro);
  plovik::inputter::state_t input;
  menu2::CMenu2Item cell;
  menu->decide(cell, any::CAny(), input, true);
  EXPECT_EQ(menu->widget, nullptr);
  EXPECT_TRUE(sounds().empty());
}

TEST_F(YourikiMenu, StepsPreviewTheirPriceOnTheYoukonViewer) {
  system->money_viewer = plovik::pre_shared::make_pre_shared<camp::dynamic_youkon_viewer_t>(*system);
  // This plain pointer owns nothing; it is usable as long as the system keeps the viewer.
  auto* viewer = static_cast<camp::dynamic_youkon_viewer_t*>(system->money_viewer.get());
  put_ranked(kKuro, 2, 50);
  set_purse(0, 1200);
  auto menu = open_submenu(kKuro);
  struct case_t {
    any::CAny row;
    int32_t amount;
  } cases[] = {{any::CAny(int64_t{1}), -300}, {any::CAny(int64_t{3}), -1200}, {any::CAny(true), 0}};
  for (const case_t& c : cases) {
    // The viewer records weak references, so the amount is read while handles, which
    // cursor_moved() fills, is still in scope.
    camp::handles_t handles;
    menu->cursor_moved(&c.row, handles);
    ASSERT_FALSE(viewer->changes.empty());
    EXPECT_EQ(viewer->changes.back().lock()->amount, c.amount);
  }
  camp::handles_t back_shown;
  const any::CAny back_row(true);
  menu->cursor_moved(&back_row, back_shown);
  EXPECT_EQ(page_texts(back_shown), (std::vector<std::string>{"Back", "back help"}));

  camp::handles_t handles;
  const any::CAny beyond(int64_t{4});
  // A step outside the offer must add no change at all, so the count is compared rather than the
  // last amount.
  const size_t before = viewer->changes.size();
  menu->cursor_moved(&beyond, handles);
  EXPECT_EQ(viewer->changes.size(), before) << "no step 4 is offered";

  // The list row shows the price of one rank.
  youriki_menu_t::data_t row(system, {}, kKuro);
  row.show(handles, system->balloon_viewer.get());
  EXPECT_EQ(viewer->changes.back().lock()->amount, -300);
}

TEST_F(YourikiMenu, TheListShowsRanksDimAtTheLimitAndOpensTheSubmenu) {
  put_ranked(kKuro, 2, 50);
  // Rank 3 is already Shiro's limit, which makes this the dimmed row even with money in the purse.
  put_ranked(kShiro, 3, 0);
  data::party_for_write() = {kKuro};
  set_purse(0, 700);
  auto list = open_list(camp::youriki_list(*system));
  ASSERT_TRUE(list && list->widget);
  const std::vector<row_t> shown = rows(*list->widget);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].right, "2");
  EXPECT_EQ(shown[0].colour, 0xFFFFA060u) << "a party member below its limit";
  EXPECT_EQ(shown[1].right, "3");
  EXPECT_EQ(shown[1].colour, 0xFF808080u) << "at its limit";
  EXPECT_EQ(shown[2].value, camp::kBackRowId);
  EXPECT_EQ(list->plugin->title().to_std_string(), "Youriki");
  EXPECT_EQ(list->plugin->caption().to_std_string(), "Whose rank?");
  EXPECT_EQ(list->position.x, 422);
  EXPECT_EQ(youriki_menu_t::data_t(system, {}, kKuro).colour(false), 0xFF73533Eu);

  widget_t& w = *list->widget;
  auto submenu = decide_row<youriki_menu_t>(w, 0, "se001");
  ASSERT_NE(submenu, nullptr);
  EXPECT_EQ(submenu->valet(), kKuro);
  // The options hold the steps without Back: 700 pays for ranks 3 and 4, hence two.
  EXPECT_EQ(submenu->options.size(), 2u);
  EXPECT_TRUE(submenu->held.empty());
  submenu->suicide();

  // The dimmed row still opens a submenu, but with the refusal sound, since there is nothing in it
  // to buy.
  submenu = decide_row<youriki_menu_t>(w, 1, "se003");  // only the message
  ASSERT_NE(submenu, nullptr);
  EXPECT_EQ(submenu->valet(), kShiro);
  EXPECT_FALSE(submenu->held.empty()) << "the valet stays on show beside the message";
}

TEST_F(YourikiMenu, CommandSeventyNineOpensTheList) {
  auto list = run_command(camp::kYourikiCommand);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->plugin->title().to_std_string(), "Youriki");
}

}  // namespace
