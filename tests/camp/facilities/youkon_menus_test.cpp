/*
 * Checks how youkon moves between a valet, who holds it as four numbers, and the shared pool. A
 * list of valets opens a submenu for the one decided. Return asks a question there and does its
 * work in the answer callback, and the report that follows has a completion callback that rebuilds
 * the submenu. The tests call these callbacks by hand, which lets them look at the state between
 * the steps. Distribute opens a grid on top of the submenu instead.
 */
#include "camp/facilities/youkon_menus.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "camp/facilities/distribute_menu.h"
#include "camp/viewers/money_viewer.h"
#include "growth_fixture.h"

namespace youkon_menus_test {

using camp_test::kKuro;
using plovik::camp::youkon_menu_t;
using plovik::camp::youkon_sub_menu_t;
namespace camp = plovik::camp;

// A second valet, which open_submenu does not add: a test puts it into the valet map itself or
// uses it as one that is absent.
constexpr int32_t kShiro = 0x00000322;
using camp::widget_t;

class YoukonMenus : public camp_test::growth_fixture_t {
 protected:
  std::shared_ptr<youkon_sub_menu_t> open_submenu(std::array<int32_t, 4> youkon, int32_t pool) {
    put_valet(youkon);
    set_purse(pool, 1000);
    auto menu = open_below_command<youkon_sub_menu_t>(kKuro);
    EXPECT_TRUE(menu && menu->widget);
    // Drops what opening the submenu played and drew, so that a test finds the results of its own
    // steps.
    sounds();
    figures.clear();
    return menu;
  }
  std::shared_ptr<camp::itemlike_menu_t> open_list() {
    std::shared_ptr<camp::menu_node_t> made;
    plovik::inputter::state_t input;
    input.accept_input = true;
    // open_child supplies the chain and the factory from youkon_list builds the menu on it; `made`
    // catches the menu on its way through.
    command->open_child(input, [&](const camp::chain_t& chain) {
      made = camp::youkon_list(*system)(chain);
      return made;
    });
    sounds();
    return std::dynamic_pointer_cast<camp::itemlike_menu_t>(made);
  }
  static menu2::CMenu2Item& cell_of(youkon_sub_menu_t& menu, int64_t id) {
    menu2::CMenu2Item* found = nullptr;
    menu.widget->for_each_item([&](any::CAny& v, menu2::CMenu2Item& text, menu2::CMenu2Item*) {
      // Returning false ends the walk at the match. The id must belong to a listed row, since the
      // pointer found is followed as it is.
      if (v.int64_value() == id) found = &text;
      return found == nullptr;
    });
    return *found;
  }
};

// A single point in one of the four numbers is enough for a white Return. With all of them 0 the
// row turns grey but is still listed.
TEST_F(YoukonMenus, TheSubmenuListsItsCommandsWithTheReturnGreyWithoutYoukon) {
  struct case_t {
    std::array<int32_t, 4> youkon;
    uint32_t return_colour;
  } cases[] = {{{0, 1, 0, 0}, 0xFFFFFFFFu}, {{0, 0, 0, 0}, 0xFF808080u}};
  for (const case_t& c : cases) {
    auto menu = open_submenu(c.youkon, 0);
    EXPECT_EQ(rows(*menu->widget), (std::vector<camp_test::row_t>{{75, "Distribute", "", 0xFFFFFF00u},
                                                                    {74, "Return", "", c.return_colour},
                                                                    {57, "Back", "", 0xFFFFFFFFu}}));
    menu->suicide();
  }
}

// The valet gives up all 10 + 12 + 8 = 30 points although the pool has room for 9, so 21 are lost.
TEST_F(YoukonMenus, ReturningNearThePoolLimitLosesThePointsAboveIt) {
  auto menu = open_submenu({0, 10, 12, 8}, 990);
  decide(*menu, camp::kReturnYoukon);
  ASSERT_EQ(screen.questions, (std::vector<std::string>{"Take youkon back from Kuro?"}));
  EXPECT_EQ(cell_of(*menu, camp::kReturnYoukon).colors[0], camp::kChosenRowColour);
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se001"}));
  EXPECT_EQ(youkon_of(), (std::array<int32_t, 4>{0, 10, 12, 8})) << "nothing before the answer";

  const widget_t* asked = menu->widget.get();
  // The answer makes the transfer at once, but the widget stays the same until the report's
  // completion callback runs.
  screen.answers.back()(true);
  EXPECT_EQ(pool(), 999) << "990 + 30 stops at the limit of 999";
  EXPECT_EQ(youkon_of(), (std::array<int32_t, 4>{}));
  EXPECT_EQ(sounds(), (std::vector<std::string>{"ef098"}));
  ASSERT_EQ(screen.notices, (std::vector<std::string>{"Kuro returned all youkon\n"}));
  EXPECT_EQ(figures, (std::vector<figure_call_t>{{kKuro, 4, {}, false, 0}}))
      << "the youkon table stays while the report is read";
  EXPECT_EQ(menu->widget.get(), asked) << "the submenu stays open";
  screen.completions.back()();
  EXPECT_NE(menu->widget.get(), asked) << "rebuilt once the report is read";
  // Row 1 is Return, grey now that the valet has nothing left.
  EXPECT_EQ(rows(*menu->widget)[1].colour, 0xFF808080u);
}

TEST_F(YoukonMenus, NothingToReturnOnlyExplains) {
  auto menu = open_submenu({}, 10);
  decide(*menu, camp::kReturnYoukon);
  EXPECT_TRUE(screen.questions.empty());
  EXPECT_EQ(screen.notices, (std::vector<std::string>{"No youkon to return"}));
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se003"}));
  EXPECT_EQ(pool(), 10);

  // A valet that left the valet map meanwhile cannot return anything either.
  auto gone = open_below_command<youkon_sub_menu_t>(kShiro);
  decide(*gone, camp::kReturnYoukon);
  EXPECT_EQ(screen.notices.size(), 2u);
}

// No report follows a "no", so the rebuild comes with the answer itself instead of waiting for a
// completion.
TEST_F(YoukonMenus, AnsweringNoChangesNothingAndRebuilds) {
  auto menu = open_submenu({0, 5, 0, 0}, 20);
  decide(*menu, camp::kReturnYoukon);
  const widget_t* asked = menu->widget.get();
  screen.answers.back()(false);
  EXPECT_EQ(youkon_of(), (std::array<int32_t, 4>{0, 5, 0, 0}));
  EXPECT_EQ(pool(), 20);
  EXPECT_TRUE(screen.notices.empty());
  EXPECT_NE(menu->widget.get(), asked);
}

// The name is filled in when %s occurs once and is the sole conversion; %% is an escape and does
// not count. Other texts are shown as they stand, since a second %s or a %d would ask for an
// argument that is not there.
TEST_F(YoukonMenus, TheQuestionIsFormattedOnlyWithExactlyOneName) {
  const std::pair<std::string, std::string> cases[] = {
      {"Back from %s?", "Back from Kuro?"},
      {"%s and %s?", "%s and %s?"},
      {"%d points?", "%d points?"},
      {"100%% of %s?", "100% of Kuro?"},
      {"no name", "no name"},
  };
  auto menu = open_submenu({0, 5, 0, 0}, 0);
  for (const auto& [format, shown] : cases) {
    auto texts = growth_texts();
    // Entry 208 of text group 0 is the question that Return asks.
    texts[0][208] = {format};
    test_support::set_battle_texts(texts);
    screen.questions.clear();
    decide(*menu, camp::kReturnYoukon);
    EXPECT_EQ(screen.questions, (std::vector<std::string>{shown})) << format;
  }
}

TEST_F(YoukonMenus, DistributeOpensTheGridAndBackEndsTheSubmenu) {
  auto menu = open_submenu({0, 5, 0, 0}, 20);
  decide(*menu, camp::kDistributeYoukon);
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se001"}));
  EXPECT_EQ(cell_of(*menu, camp::kDistributeYoukon).colors[0], camp::kChosenRowColour);
  auto top = camp::camp_menu_stack().back().lock();
  auto* grid = dynamic_cast<camp::distribute_menu_t*>(top.get());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->valet, kKuro);
  EXPECT_NE(menu->widget, nullptr) << "the submenu stays below the grid";

  // The submenu gets Back while the grid is still above it, and closes all the same.
  decide(*menu, camp::kBackRowId);
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se002"}));
  EXPECT_EQ(menu->widget, nullptr);
}

TEST_F(YoukonMenus, TheSubmenuPreviewsWhatEachCommandWouldDo) {
  // Set before the submenu opens, so its previews go to this viewer; the cast on the next line
  // relies on this type.
  system->money_viewer = plovik::pre_shared::make_pre_shared<camp::dynamic_youkon_viewer_t>(*system);
  auto* viewer = static_cast<camp::dynamic_youkon_viewer_t*>(system->money_viewer.get());
  auto menu = open_submenu({0, 4, 3, 2}, 20);

  figures.clear();
  camp::handles_t handles;
  const any::CAny back_value(int64_t{camp::kReturnYoukon});
  menu->cursor_moved(&back_value, handles);
  ASSERT_FALSE(viewer->modifications.empty());
  // 4 + 3 + 2 = 9. The viewer holds its entries weakly, so they are read before `handles` is
  // cleared.
  EXPECT_EQ(viewer->modifications.front().lock()->amount, 9) << "the pool gains the valet's total";
  EXPECT_EQ(viewer->changes.back().lock()->amount, 0);
  EXPECT_TRUE(figures.empty());

  handles.clear();
  const any::CAny distribute(int64_t{camp::kDistributeYoukon});
  // Brings up the youkon table, which the Return row left hidden.
  menu->cursor_moved(&distribute, handles);
  EXPECT_EQ(figures, (std::vector<figure_call_t>{{kKuro, 4, {}, false, 0}}));
  EXPECT_EQ(help_at(*menu, camp::kBackRowId), (std::vector<std::string>{"Back", "back help"}));
}

TEST_F(YoukonMenus, TheListShowsTotalsPartyColoursAndABackRow) {
  put_valet({0, 4, 3, 2}, kKuro);
  put_valet({}, kShiro);
  // The party is set before the list opens, so that Shiro's row is built in the party colour while
  // Kuro's stays white.
  plovik::data::party_for_write() = {kShiro};
  auto list = open_list();
  ASSERT_TRUE(list && list->widget);
  const auto shown = rows(*list->widget);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].left, "{00}Kuro");
  EXPECT_EQ(shown[0].right, "9");
  EXPECT_EQ(shown[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(shown[1].right, "0");
  EXPECT_EQ(shown[1].colour, 0xFFFFA060u) << "a party member";
  EXPECT_EQ(shown[2].value, camp::kBackRowId);
  EXPECT_EQ(list->plugin->title().to_std_string(), "Youkon");
  EXPECT_EQ(list->position.y, 133);
  EXPECT_EQ(list->position.x, 422) << "(1280 - 337) / 2 - 50 = 421.5, to the nearest even";

  // These rows are made without a list. For Shiro colour(false) differs from the colour in the
  // open list, and an id outside the valet map counts 0 and is grey.
  youkon_menu_t::data_t party(system, {}, kShiro);
  EXPECT_EQ(party.colour(false), 0xFF73533Eu);
  youkon_menu_t::data_t absent(system, {}, 0x999);
  EXPECT_EQ(absent.count_text().to_std_string(), "0");
  EXPECT_EQ(absent.colour(false), 0xFF808080u);
}

TEST_F(YoukonMenus, DecidingAValetOpensItsSubmenu) {
  put_valet({0, 4, 3, 2});
  auto list = open_list();
  ASSERT_TRUE(list && list->widget);
  plovik::inputter::state_t input;
  input.accept_input = true;
  widget_t& w = *list->widget;
  // Row 0 is Kuro, the valet put in above. The list marks the row as chosen and hands its valet on
  // to the submenu.
  w.on_decided(input, w.text_cell(0), w.item_data(0), false);
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se001"}));
  EXPECT_EQ(w.text_cell(0)->colors[0], camp::kChosenRowColour);
  auto top = camp::camp_menu_stack().back().lock();
  auto* submenu = dynamic_cast<youkon_sub_menu_t*>(top.get());
  ASSERT_NE(submenu, nullptr);
  EXPECT_EQ(submenu->valet, kKuro);
}

}  // namespace
