/*
 * Checks the weapon refinery from its price arithmetic up to the flash it draws. The first tests
 * call list_refine_costs on tables made by hand. The RefineMenu fixture then runs a refinery,
 * opens its bag list and from there the submenu of levels, where a decided level goes through
 * levels_io_t, which can refuse or cap the change. The tests read the outcome from the bag, the
 * money, the sounds and the recorded draw calls. Reading the sounds empties them, so a check sees
 * what was played since the last one.
 */
#include "camp/facilities/refine_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../store_fixture.h"
#include "app/frame/main_loop.h"
#include "camp/viewers/money_viewer.h"
#include "platform/d3d9/device_extras.h"

namespace refine_menu_test {

using namespace camp_test;
using plovik::data::item_t;
using refine_menu_t = camp::refine_menu_t;

constexpr int32_t kSword = game_test::kSword;
constexpr int32_t kArmor = game_test::kArmor;
constexpr int32_t kPotion = game_test::kPotion;
constexpr int32_t kMissing = game_test::kMissing;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrey = 0xFF808080u;

// ---------------------------------------------------------------- price listing

TEST(RefineCosts, ListsTheAffordableLevelsWithTheirCumulativePrices) {
  using cost_t = std::tuple<int32_t, int32_t, int32_t>;  // gained, level reached, price
  // Indexed by the level reached: the step from 0 to 1 costs prices[1], 200, while prices[0] is
  // the base price for a step that starts below 0. The closing 0 makes the last level free, so six
  // entries allow levels up to 5.
  const std::vector<int32_t> prices{100, 200, 300, 400, 500, 0};
  struct case_t {
    const char* what;
    std::vector<int32_t> prices;
    item_t item;
    int32_t money;
    bool all;
    // The expected return value: whether a level is left to climb to. It stays true with an empty
    // list when the money buys none, and is false at or past the last level and for an empty
    // table.
    bool listed;
    std::vector<cost_t> costs;
  };
  // No tables here: the flags make the item equipment.
  const auto sword = [](int32_t level) {
    item_t item;
    item.id = kSword;
    item.flags = plovik::data::kItemEquipment;
    item.set_level(level);
    return item;
  };
  // Money equal to the sum is enough and one less is not. From level 2 with 900, 400 + 500 uses it
  // all and the free level 5 still comes along. From level -2 with 400, the steps cost 100 to -1,
  // 100 to 0 and 200 to 1.
  const case_t cases[] = {
      {"money for exactly two levels", prices, sword(0), 500, false, true, {{1, 1, -200}, {2, 2, -500}}},
      {"one short of two levels", prices, sword(0), 499, false, true, {{1, 1, -200}}},
      {"not even one level", prices, sword(0), 199, false, true, {}},
      {"every level, the last one free",
       prices,
       sword(0),
       0,
       true,
       true,
       {{1, 1, -200}, {2, 2, -500}, {3, 3, -900}, {4, 4, -1400}, {5, 5, -1400}}},
      {"from a middle level, the free last one with it",
       prices,
       sword(2),
       900,
       false,
       true,
       {{1, 3, -400}, {2, 4, -900}, {3, 5, -900}}},
      {"from a middle level, short of the next", prices, sword(2), 899, false, true, {{1, 3, -400}}},
      {"a negative level climbs at the base price first",
       prices,
       sword(-2),
       400,
       false,
       true,
       {{1, -1, -100}, {2, 0, -200}, {3, 1, -400}}},
      {"the climb stops when money runs out", prices, sword(-2), 150, false, true, {{1, -1, -100}}},
      {"a base price of 0 climbs at the first level's",
       {0, 200, 300, 0},
       sword(-1),
       1000,
       false,
       true,
       {{1, 0, -200}, {2, 1, -400}, {3, 2, -700}, {4, 3, -700}}},
      {"at the last level", prices, sword(5), 99999, false, false, {}},
      {"past the last level", prices, sword(9), 99999, true, false, {}},
      {"an empty table", {}, sword(0), 99999, true, false, {}},
      {"an item that is no equipment starts at level 1",
       prices,
       made(kPotion, 2),
       200,
       false,
       true,
       {{1, 1, -200}}},
  };
  for (const case_t& c : cases) {
    camp::refine_costs_t costs{{7, {7, 7}}};  // whatever was there goes
    // The entry put in beforehand must also be gone where the call returns false, since those
    // cases expect an empty list.
    EXPECT_EQ(camp::list_refine_costs(c.prices, c.item, c.money, c.all, costs), c.listed) << c.what;
    std::vector<cost_t> got;
    for (const auto& [gained, cost] : costs) got.emplace_back(gained, cost.first, cost.second);
    EXPECT_EQ(got, c.costs) << c.what;
  }
}

// Two steps of INT32_MAX already add up to 4294967294, past int32_t, so the running sum is held at
// the limit and all three entries show -INT32_MAX, the free one included. Money is 0, so the
// levels are listed because of the `all` argument.
TEST(RefineCosts, AHugeTableSumsWithoutOverflowing) {
  const std::vector<int32_t> prices{INT32_MAX, INT32_MAX, INT32_MAX, 0};
  camp::refine_costs_t costs;
  item_t sword;
  sword.flags = plovik::data::kItemEquipment;
  ASSERT_TRUE(camp::list_refine_costs(prices, sword, 0, true, costs));
  ASSERT_EQ(costs.size(), 3u);
  for (const auto& [gained, cost] : costs) EXPECT_EQ(cost.second, -INT32_MAX) << gained;
}

// ---------------------------------------------------------------- menus

// Changes levels as the game state does, or answers as the test chose.
struct levels_io_t : plovik::data::io_t {
  // Notes the delta before refusing or capping it, so a test can compare what the menu asked for
  // with what it got. A refusal leaves the list untouched; otherwise the base class makes the
  // change, with no more than at_most levels.
  void change_level(camp::action_result_t& out, camp::list_t& list, int32_t index, int32_t delta) override {
    asked.push_back(delta);
    if (refuse) {
      out = {camp::kRefused, 0};
      return;
    }
    plovik::data::io_t::change_level(out, list, index, std::min(delta, at_most));
  }
  bool refuse = false;
  int32_t at_most = 1000;
  std::vector<int32_t> asked;
};

class RefineMenu : public store_fixture_t {
 protected:
  void SetUp() override {
    store_fixture_t::SetUp();
    refinery = std::make_shared<camp::refinery_t>();
    commands = run(refinery);
    ASSERT_NE(commands, nullptr);
    // Installed before a test opens any list, so that the level changes decided there reach the
    // recorder.
    system->io = io;
    money_viewer = dynamic_cast<camp::dynamic_money_viewer_t*>(system->money_viewer.get());
    ASSERT_NE(money_viewer, nullptr);
  }
  void TearDown() override {
    // The fixture's own reference goes first, so that it does not keep the command menu alive
    // while the refinery finishes.
    commands.reset();
    if (refinery) finish(refinery);
    store_fixture_t::TearDown();
  }

  static void fill_bag(std::initializer_list<item_t> items) {
    for (const item_t& item : items) plovik::data::bag_for_write().insert(item);
  }
  // Opens the refinery list and the submenu of the bag item at `index`.
  std::shared_ptr<refine_menu_t> open_submenu(int32_t index) {
    list = open_command(*commands, refine_menu_t::kRefineCommand);
    if (!list) return nullptr;
    // Drops the sound of the list opening, so that opening_sounds holds just what the item caused:
    // se001 for levels, se003 for a message. The function returns null unless the submenu ends up
    // open and on top.
    sounds();
    decide_item(*list, index);
    opening_sounds = sounds();
    auto sub = camp::current_refine_menu().lock();
    return sub && open(sub) ? sub : nullptr;
  }
  // Open and on top of the camp's menus.
  static bool open(const std::shared_ptr<camp::menu_node_t>& menu) {
    auto& stack = camp::camp_menu_stack();
    return menu->widget && !stack.empty() && stack.back().lock() == menu;
  }
  static std::vector<std::string> labels(widget_t& widget) {
    std::vector<std::string> out;
    for (const row_t& r : rows(widget)) out.push_back(r.left);
    return out;
  }
  // The newest money change the viewer shows.
  int32_t previewed() {
    // Walks back from the newest change and skips the released ones, since the viewer holds them
    // weakly. INT32_MIN says that none is live, which a preview of 0, as on the Back row, could
    // not.
    for (auto it = money_viewer->changes.rbegin(); it != money_viewer->changes.rend(); ++it)
      if (auto change = it->lock()) return change->amount;
    return INT32_MIN;
  }
  // Full-screen flashes drawn in one top-level pass.
  size_t flashes_drawn() {
    // Clearing first limits the count to this one pass. Other drawing may use the same call, so
    // the tests compare with a count taken beforehand instead of a fixed number.
    platform::d3d9::clear_recorded_calls(device_);
    RunTopLevelDrawCallbacks();
    const auto calls = platform::d3d9::recorded_calls(device_);
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [](const auto& c) {
      return c.call == platform::d3d9::call_t::draw_primitive_up;
    }));
  }

  std::shared_ptr<camp::refinery_t> refinery;
  std::shared_ptr<camp::command_menu_t> commands;
  std::shared_ptr<camp::itemlike_menu_t> list;
  std::shared_ptr<levels_io_t> io = std::make_shared<levels_io_t>();
  camp::dynamic_money_viewer_t* money_viewer = nullptr;
  std::vector<std::string> opening_sounds;
};

// White marks an item that can still be refined. Of the two swords the one at level 0 is white;
// the one at level 5, the end of the table, is grey like the armour and the potion, yet all of
// them are listed.
TEST_F(RefineMenu, TheBagListShowsRefinableWeaponsWhiteAndTheBagsFill) {
  fill_bag({made(kSword, 0, 0), made(kSword, 0, 5), made(kArmor), made(kPotion, 2)});
  list = open_command(*commands, refine_menu_t::kRefineCommand);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(sounds(), std::vector<std::string>{"se001"});
  EXPECT_EQ(list->plugin->title().to_std_string(), "Refine 4/15");
  char sword[9], armor[9], potion[9];
  std::snprintf(sword, sizeof sword, "%08X", static_cast<unsigned>(kSword));
  std::snprintf(armor, sizeof armor, "%08X", static_cast<unsigned>(kArmor));
  std::snprintf(potion, sizeof potion, "%08X", static_cast<unsigned>(kPotion));
  EXPECT_EQ(item_rows(*list),
            (std::vector<std::string>{std::string(sword) + " FFFFFFFF", std::string(sword) + " FF808080",
                                      std::string(armor) + " FF808080", std::string(potion) + " FF808080"}));
  EXPECT_TRUE(rows(*list->widget).back().left.ends_with("Back"));
}

TEST_F(RefineMenu, EachItemOpensItsLevelsOrTheMessageThatSaysWhyNot) {
  struct case_t {
    const char* what;
    item_t item;
    int32_t money;
    std::vector<std::string> rows;
    // The cursor starts on the highest level the money allows: with 500 that is row 1, +2. INT_MIN
    // also tells the loop below that the case expects a message instead of levels.
    int32_t cursor;  // INT_MIN for a message
    std::string sound;
  };
  // Level -2 with 250 offers two steps at the base price, 200 in all; a third would bring the sum
  // to 400.
  const case_t cases[] = {
      {"money for exactly two levels", made(kSword, 0, 0), 500, {"+1", "+2", "Back"}, 1, "se001"},
      {"money for one", made(kSword, 0, 0), 499, {"+1", "Back"}, 0, "se001"},
      {"a negative level", made(kSword, 0, -2), 250, {"+1", "+2", "Back"}, 1, "se001"},
      {"money below one level", made(kSword, 0, 0), 199, {"not enough money"}, INT_MIN, "se003"},
      {"a weapon at the last level", made(kSword, 0, 5), 99999, {"at the last level"}, INT_MIN, "se003"},
      {"a protector", made(kArmor), 99999, {"only weapons"}, INT_MIN, "se003"},
      {"a potion", made(kPotion, 2), 99999, {"only weapons"}, INT_MIN, "se003"},
      {"an item without a record", made(kMissing, 1), 99999, {"cannot refine this"}, INT_MIN, "se003"},
  };
  for (const case_t& c : cases) {
    plovik::data::bag_for_write().clear();
    fill_bag({c.item});
    set_money(c.money);
    auto sub = open_submenu(0);
    ASSERT_NE(sub, nullptr) << c.what;
    EXPECT_EQ(labels(*sub->widget), c.rows) << c.what;
    EXPECT_EQ(sub->widget->pending_row, c.cursor) << c.what;
    EXPECT_EQ(camp::refine_levels_listed(), c.cursor != INT_MIN) << c.what;
    EXPECT_EQ(sub->widget->toolkit().empty_list_mark, c.cursor == INT_MIN) << c.what;
    EXPECT_EQ(opening_sounds, std::vector<std::string>{c.sound}) << c.what;
    EXPECT_TRUE(list->widget) << c.what;
    plovik::inputter::state_t input;
    sub->cancel(input, false);
  }
}

// The sword lies behind a potion, so the change has to reach bag index 1. Two levels cost 200 +
// 300 = 500, all the money. Paying closes the submenu but not the list, and sets `refined`, which
// becomes Result 1 once the refinery finishes.
TEST_F(RefineMenu, PayingRaisesTheLevelTakesThePriceAndFlashes) {
  fill_bag({made(kPotion, 2), made(kSword, 0, 0)});
  set_money(500);
  auto sub = open_submenu(1);
  ASSERT_NE(sub, nullptr);
  const size_t before = flashes_drawn();

  decide(*sub, 2);
  EXPECT_EQ(io->asked, std::vector<int32_t>{2});
  EXPECT_EQ(plovik::data::bag()[1].level(), 2);
  EXPECT_EQ(money(), 0);
  EXPECT_EQ(sounds(), std::vector<std::string>{"se087"});
  EXPECT_EQ(flashes_drawn(), before + 1);
  EXPECT_FALSE(sub->widget);
  EXPECT_TRUE(list->widget);
  EXPECT_TRUE(refinery->refined);
  finish(refinery);
  EXPECT_EQ(vars["Result"], 1);
}

// The charge follows the levels gained, not those decided: +2 would cost 500, but capped at one
// level it takes 200 from 900 and leaves 700. A refusal takes nothing and keeps the submenu open
// for another choice.
TEST_F(RefineMenu, ARefusedOrCappedChangeChargesOnlyWhatWasGained) {
  struct case_t {
    const char* what;
    bool refuse;
    int32_t at_most;
    int32_t level, money;
    std::vector<std::string> sounds;
    bool flashed, open, refined;
  };
  const case_t cases[] = {
      {"refused", true, 1000, 0, 900, {"se003"}, false, true, false},
      {"one level of two", false, 1, 1, 700, {"se087"}, true, false, true},
  };
  for (const case_t& c : cases) {
    plovik::data::bag_for_write().clear();
    fill_bag({made(kSword, 0, 0)});
    set_money(900);
    refinery->refined = false;
    io->refuse = c.refuse;
    io->at_most = c.at_most;
    auto sub = open_submenu(0);
    ASSERT_NE(sub, nullptr) << c.what;
    const size_t before = flashes_drawn();
    decide(*sub, 2);
    EXPECT_EQ(plovik::data::bag()[0].level(), c.level) << c.what;
    EXPECT_EQ(money(), c.money) << c.what;
    EXPECT_EQ(sounds(), c.sounds) << c.what;
    EXPECT_EQ(flashes_drawn(), before + (c.flashed ? 1 : 0)) << c.what;
    EXPECT_EQ(open(sub), c.open) << c.what;
    EXPECT_EQ(refinery->refined, c.refined) << c.what;
    if (c.open) {
      plovik::inputter::state_t input;
      sub->cancel(input, false);
    }
  }
}

// The type of a row's value tells what the row is: an int64 is a number of levels, a bool is the
// Back row and an empty value is the message row. The preview is a change of money, so two levels
// show as -(200 + 300).
TEST_F(RefineMenu, TheCursorPreviewsThePriceAndTheMessageRowCancelsWithoutPaying) {
  fill_bag({made(kSword, 0, 0)});
  set_money(500);
  auto sub = open_submenu(0);
  ASSERT_NE(sub, nullptr);
  handles_t handles;
  const any::CAny two(int64_t{2});
  sub->cursor_moved(&two, handles);
  EXPECT_EQ(previewed(), -500);
  handles.clear();
  const any::CAny back(true);
  sub->cursor_moved(&back, handles);
  EXPECT_EQ(previewed(), 0);
  EXPECT_EQ(page_texts(handles), (std::vector<std::string>{"Back", "back help"}));
  decide(*sub, 0);  // not a level: closes
  EXPECT_FALSE(sub->widget);

  // Too little money: the message row shows the price of one level, and
  // deciding it takes nothing.
  set_money(150);
  sub = open_submenu(0);
  ASSERT_NE(sub, nullptr);
  handles.clear();
  const any::CAny none;
  sub->cursor_moved(&none, handles);
  // The first level is previewed at its full price although 150 cannot pay for it.
  EXPECT_EQ(previewed(), -200);
  plovik::inputter::state_t input;
  input.accept_input = true;
  menu2::CMenu2Item cell;
  sub->decide(cell, none, input, false);
  EXPECT_FALSE(sub->widget);
  // Covers both decisions of this test, since `asked` is not cleared between them.
  EXPECT_TRUE(io->asked.empty());
  EXPECT_EQ(money(), 150);
  EXPECT_EQ(plovik::data::bag()[0].level(), 0);
  EXPECT_FALSE(refinery->refined);
}

TEST_F(RefineMenu, TheBackRowClosesTheSubmenuAndUpAndDownAreSwapped) {
  fill_bag({made(kSword, 0, 0)});
  set_money(500);
  auto sub = open_submenu(0);
  ASSERT_NE(sub, nullptr);
  using menu2::Input_ID;
  EXPECT_EQ(sub->filter_input(static_cast<Input_ID>(3), false, false), static_cast<Input_ID>(10));
  EXPECT_EQ(sub->filter_input(static_cast<Input_ID>(4), false, false), static_cast<Input_ID>(9));
  EXPECT_EQ(sub->filter_input(static_cast<Input_ID>(11), false, false), static_cast<Input_ID>(0));
  plovik::inputter::state_t input;
  input.accept_input = true;
  menu2::CMenu2Item cell;
  sub->decide(cell, any::CAny(true), input, false);
  EXPECT_EQ(sounds(), std::vector<std::string>{"se002"});
  EXPECT_FALSE(sub->widget);
  EXPECT_EQ(money(), 500);
}

// Each price builds on the rounded one before it: 250 x 1.5 + 104 = 479 gives 470, while the
// unrounded 254 would lead to 485 and so to 480. The base price and the closing 0 stay as they are
// under the new config.
TEST_F(RefineMenu, ThePriceTableGrowsFromTheBasePriceInTensAndEndsFree) {
  EXPECT_EQ(plovik::data::refine_price_table(), (std::vector<int32_t>{100, 200, 300, 400, 500, 0}));
  world.config[11] = 1.5;
  world.config[12] = 104;
  world.mount_game();
  // The table has already been read under the old values, so it is reset after the new config is
  // mounted and before it is read again.
  plovik::data::reset_refine_price_table();
  // floor((100 x 1.5 + 104) / 10) x 10 = 250, then 479 -> 470, 809 -> 800, 1304 -> 1300.
  EXPECT_EQ(plovik::data::refine_price_table(), (std::vector<int32_t>{100, 250, 470, 800, 1300, 0}));
}

}  // namespace
