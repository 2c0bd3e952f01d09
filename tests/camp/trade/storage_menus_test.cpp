/*
 * Checks the storage facility, whose three lists move items between bag, storage and deliveries.
 * SetUp runs the facility and keeps its command menu; open_list() opens a list from it, and
 * deciding a row moves one piece, or the whole stack while a Ctrl key is down. The lists read that
 * key through the global g_DIApplication, which points at the fixture's own keyboard for the
 * length of a test. Outcomes are read from the inventories themselves, the sounds, the rows left
 * and the titles.
 */
#include "camp/trade/storage_menus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../store_fixture.h"
#include "framework/input/di_application.h"
#include "platform/dinput/dinput_keys.h"

namespace storage_menus_test {

using namespace camp_test;
using plovik::data::inventory_t;
using plovik::data::item_t;

constexpr int32_t kSword = game_test::kSword;    // equipment
constexpr int32_t kHerb = game_test::kHerb;      // stacks of 99
constexpr int32_t kPotion = game_test::kPotion;  // stacks of 3
// Command numbers of the facility's menu, each opening one list.
enum : int32_t { kEntrust = 61, kWithdraw = 62, kDeliveries = 63 };

// Written in the format of the fixture's contents(), so that expected and actual entries compare
// as strings. The buffer has room for eight hex digits and the longest int.
std::string entry(int32_t id, int32_t count) {
  char text[32];
  std::snprintf(text, sizeof text, "%08X x%d", static_cast<unsigned>(id), count);
  return text;
}

// These refer to the live inventories: a test can hold one across a menu's moves and read the
// result through it.
inventory_t& bag() { return plovik::data::bag_section().for_write(); }
inventory_t& storage() { return plovik::data::storage_section().for_write(); }
inventory_t& deliveries() { return plovik::data::delivery_section().for_write(); }

class StorageMenus : public store_fixture_t {
 protected:
  void SetUp() override {
    store_fixture_t::SetUp();
    storage_facility = std::make_shared<camp::storage_t>();
    commands = run(storage_facility);
    ASSERT_NE(commands, nullptr);
    g_DIApplication = &keyboard;
  }
  void TearDown() override {
    // The global must not keep pointing at the keyboard, which is destroyed with the fixture.
    g_DIApplication = nullptr;
    // Lets go of the command menu before the facility ends, so that the fixture does not keep it
    // alive.
    commands.reset();
    if (storage_facility) finish(storage_facility);
    store_fixture_t::TearDown();
  }
  std::shared_ptr<camp::itemlike_menu_t> open_list(int32_t command) {
    auto list = open_command(*commands, command);
    sounds();
    return list;
  }

  DIApplication keyboard;
  std::shared_ptr<camp::storage_t> storage_facility;
  std::shared_ptr<camp::command_menu_t> commands;
};

TEST_F(StorageMenus, EachDecideMovesOneItemOrWithCtrlTheWholeStack) {
  struct case_t {
    const char* what;
    int32_t command;
    // DirectInput key code, used as an index into the keyboard's key states.
    uint8_t ctrl_key;  // 0 none
    int decides;
    std::vector<std::string> source, destination;
  };
  const case_t cases[] = {
      {"entrust one of five", kEntrust, 0, 1, {entry(kHerb, 4)}, {entry(kHerb, 1)}},
      {"five decides for five", kEntrust, 0, 5, {}, {entry(kHerb, 5)}},
      {"left Ctrl entrusts the stack", kEntrust, DIK_LCONTROL, 1, {}, {entry(kHerb, 5)}},
      {"right Ctrl withdraws the stack", kWithdraw, DIK_RCONTROL, 1, {}, {entry(kHerb, 5)}},
      {"withdraw one", kWithdraw, 0, 1, {entry(kHerb, 4)}, {entry(kHerb, 1)}},
      {"Ctrl hands over the delivered stack", kDeliveries, DIK_LCONTROL, 1, {}, {entry(kHerb, 5)}},
  };
  for (const case_t& c : cases) {
    bag().clear();
    storage().clear();
    deliveries().clear();
    // Entrusting moves from the bag to storage; withdrawing and deliveries both move into the bag.
    inventory_t& source = c.command == kEntrust ? bag() : c.command == kWithdraw ? storage() : deliveries();
    inventory_t& destination = c.command == kEntrust ? storage() : bag();
    source.insert(made(kHerb, 5));
    keyboard.keys[DIK_LCONTROL] = keyboard.keys[DIK_RCONTROL] = 0;
    // DirectInput marks a pressed key by the high bit of its state.
    if (c.ctrl_key != 0) keyboard.keys[c.ctrl_key] = 0x80;
    auto list = open_list(c.command);
    ASSERT_NE(list, nullptr) << c.what;
    // Row 0 is decided again after each move, so the list must stay open and usable while the
    // stack shrinks from 5 to nothing. The five moves still report se001 once, as sounds() does
    // not repeat a name.
    for (int i = 0; i < c.decides; ++i) decide_item(*list, 0);
    EXPECT_EQ(contents(source), c.source) << c.what;
    EXPECT_EQ(contents(destination), c.destination) << c.what;
    EXPECT_EQ(sounds(), std::vector<std::string>{"se001"}) << c.what;
    // The list shows what is left: the item's row, or the empty row.
    EXPECT_EQ(item_rows(*list).size(), c.source.size()) << c.what;
    EXPECT_TRUE(list->widget) << c.what;
    plovik::inputter::state_t input;
    list->cancel(input, false);
    sounds();
  }
}

TEST_F(StorageMenus, AFullDestinationRefusesNewKindsButTakesOneThatStacks) {
  // The sword and the herb fill both entries. A herb can still join its stack, from 1 to 2,
  // without needing a third.
  storage().limit = 2;
  storage().insert(made(kSword, 0));
  storage().insert(made(kHerb, 1));
  bag().insert(made(kPotion, 1));
  bag().insert(made(kHerb, 2));
  auto list = open_list(kEntrust);
  ASSERT_NE(list, nullptr);
  decide_item(*list, 0);  // a potion: no room for a new entry
  EXPECT_EQ(sounds(), std::vector<std::string>{"se003"});
  decide_item(*list, 1);  // a herb joins the herbs
  EXPECT_EQ(sounds(), std::vector<std::string>{"se001"});
  EXPECT_EQ(contents(storage()), (std::vector<std::string>{entry(kSword, 1), entry(kHerb, 2)}));
  EXPECT_EQ(contents(bag()), (std::vector<std::string>{entry(kPotion, 1), entry(kHerb, 1)}));

  // Withdrawing into a full bag is refused alike.
  bag().limit = 2;
  plovik::inputter::state_t input;
  list->cancel(input, false);
  list = open_list(kWithdraw);
  ASSERT_NE(list, nullptr);
  // Row 0 is the sword, which cannot stack, and the bag already holds its two entries.
  decide_item(*list, 0);
  EXPECT_EQ(sounds(), std::vector<std::string>{"se003"});
  EXPECT_EQ(storage().size(), 2u);
  EXPECT_EQ(bag().size(), 2u);
}

TEST_F(StorageMenus, TitlesNameTheCommandAndTheDestinationsFillOnlyWhenTheTextFitsItsArguments) {
  bag().insert(made(kPotion, 1));
  bag().insert(made(kSword, 0));
  storage().insert(made(kHerb, 3));
  deliveries().insert(made(kHerb, 1));
  struct case_t {
    int32_t command;
    std::string title;
  };
  // Each list is cancelled before the next one opens from the same command menu.
  const auto titles = [&](const std::vector<case_t>& cases) {
    for (const case_t& c : cases) {
      auto list = open_list(c.command);
      ASSERT_NE(list, nullptr) << c.command;
      EXPECT_EQ(list->plugin->title().to_std_string(), c.title);
      plovik::inputter::state_t input;
      list->cancel(input, false);
    }
  };
  // The counts are entries of the destination: three herbs in storage count as 1, and the bag's
  // potion and sword as 2.
  titles({{kEntrust, "Entrust storage 1/50"},
          {kWithdraw, "Withdraw bag 2/15"},
          {kDeliveries, "Deliveries bag 2/15"}});

  // Texts from the data files whose conversions do not match are shown as
  // written, never handed the arguments.
  test_support::set_battle_texts({{0,
                                   {{57, {"Back"}},
                                    {61, {"Entrust"}},
                                    {62, {"Withdraw"}},
                                    {186, {"%s %s %u"}},
                                    {187, {"%s %u/%u %n"}}}}});
  // The entrust title uses text 187 and the withdraw title text 186. Formatting with %n would make
  // printf write through an argument, so a mismatched text has to come back unchanged.
  titles({{kEntrust, "%s %u/%u %n"}, {kWithdraw, "%s %s %u"}});
}

}  // namespace
