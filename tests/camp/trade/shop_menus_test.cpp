/*
 * Runs the shop's buy, exchange and sell lists against a small set of goods mounted for the test.
 * open() starts a shop and one of its lists, pick() decides a row and returns the quantity
 * submenu, and choose() hands that submenu a payload. Results are read back from the global game
 * state (money, bag and the bits of single purchases), from the shop's bought and sold flags and
 * from the sounds. Since choose() skips the rows on display, tests can ask for more than was
 * offered and see the trade itself enforce bag room and the money cap.
 */
#include "camp/trade/shop_menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../data/game_fixture.h"
#include "../facility_fixture.h"
#include "camp/viewers/money_viewer.h"
#include "data/inventory.h"
#include "data/script_variables.h"

namespace shop_menus_test {

using namespace camp_test;
using plovik::data::item_t;
using U = plovik::data::unit_layout;
using game_test::kSword;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Colour of rows that cannot be traded because their price is 0.
constexpr uint32_t kGrey = 0xFF808080u;

// Shop goods beside the game fixture's items: prices in tens at +20.
constexpr int32_t kTonic = 0x02000020;    // type 6, stack 5, 200 a piece, sold for 10
// The price word is 10, which money mode multiplies by ten.
constexpr int32_t kBlade = 0x03000020;    // weapon, 100 a piece
constexpr int32_t kCharm = 0x02000021;    // type 6, sub-type 5: bought once, bit 0x4
constexpr int32_t kTrinket = 0x02000022;  // type 6, 0 a piece: not for sale
// Its low bits also hold a money price (40, so 400), which exchange mode ignores.
constexpr int32_t kRelic = 0x03000021;    // weapon, 3 exchange tokens (top 11 bits of +20)
constexpr int32_t kPebble = 0x02000023;   // type 10, stack 9, 10 a piece, sold for 0.5
constexpr int32_t kCharmBit = 0x4;

// The game data of the test, set up beside the running camp.
class game_data_t : public game_test::GameTest {
 public:
  // GoogleTest leaves TestBody pure virtual; an empty one lets this class be created as a plain
  // member of another fixture.
  void TestBody() override {}
  // Gives the owning fixture a public way to SetUp and TearDown, which GoogleTest does not call
  // for an object it did not create as a test.
  void start() { SetUp(); }
  void stop() { TearDown(); }
  using GameTest::config;
  using GameTest::mount_game;
  using GameTest::units;
};

class ShopMenus : public facility_fixture_t {
 protected:
  // The facility fixture comes up first and the game data after it; TearDown goes the other way.
  // The item rows and config values are filled in before mount_game() puts them in place.
  void SetUp() override {
    facility_fixture_t::SetUp();
    game.start();
    game.units.push_back(game_test::unit_row(kTonic, 6, 5, 0x01, 0.0f, 20));
    game.units.push_back(game_test::unit_row(kBlade, 7, 0x01, 0x01, 1.0f, 10));
    // The sub-type marks a single purchase, and consumable_value holds the bit that records it in
    // kSellFlags.
    game.units.push_back(game_test::unit_row(kCharm, 6, 1, 0x01, 0.0f, 50)
                             .set(U::sub_type, 5)
                             .set(U::consumable_value, kCharmBit));
    game.units.push_back(game_test::unit_row(kTrinket, 6, 1, 0x01, 0.0f, 0));
    game.units.push_back(game_test::unit_row(kRelic, 7, 0x01, 0x01, 1.0f, (3 << 21) | 40));
    game.units.push_back(game_test::unit_row(kPebble, 10, 9, 0x01, 0.0f, 1));
    // Low enough for a few sales at 10 or 100 a piece to reach it.
    game.config[8] = 1000;   // money cap
    game.config[13] = 1.0;   // sale ratio of weapons and protectors
    game.config[14] = 0.05;  // sale ratio of anything but weapons and protectors
    game.mount_game();
    // Distinct short texts, so that a row or title shows which entry it was built from. Those with
    // %d receive the quantity.
    test_support::set_battle_texts({
        {0,
         {{48, {"Equip"}},
          {57, {"Back", "back help"}},
          {59, {"Buy"}},
          {60, {"Sell"}},
          {66, {"Trade"}},
          {153, {"purse full"}},
          {154, {"no money"}},
          {155, {"no tokens"}},
          {156, {"bag full"}},
          {157, {"none left"}},
          {160, {"%d pcs"}},
          {161, {"sell %d"}},
          {163, {"%d for tokens"}},
          {176, {"goods"}},
          {177, {"exchange goods"}},
          {178, {"your items"}},
          {232, {"sell it?"}}}},
    });
    // Enough for two blades at 100, with 50 left over.
    money(250);
    AppSettings.BtlSortMode = 0;  // no sort row above the items
  }
  void TearDown() override {
    // The shop is ended while the game data it reads is still mounted. It is null if the test
    // never opened one.
    if (shop) finish(shop);
    game.stop();
    facility_fixture_t::TearDown();
  }

  static void money(int32_t amount) { plovik::data::set_ivalue(plovik::data::kMoney, amount); }
  static int32_t money() { return plovik::data::get_ivalue(plovik::data::kMoney); }
  // Puts entries straight into the bag, without merging stacks or checking the limit. Two tonic
  // stacks of 3 and 2 therefore stay apart, although one stack could hold all five.
  static void fill_bag(std::initializer_list<item_t> items, int32_t limit = 15) {
    plovik::data::inventory_t& bag = plovik::data::bag_for_write();
    bag.reset(limit);
    for (const item_t& item : items) bag.items.push_back(item);
  }
  static item_t piece(int32_t id, int32_t count = 1) {
    item_t item(id, 2);
    // A piece of equipment is one entry with no count to set; bag_entries() prints it as x1.
    if (!item.is_equipment()) item.set_count(count);
    return item;
  }
  // The bag as "name count" entries.
  static std::vector<std::string> bag_entries() {
    std::vector<std::string> out;
    for (const item_t& item : plovik::data::bag()) {
      const char* name = item.id == kTonic   ? "tonic"
                         : item.id == kBlade ? "blade"
                         : item.id == kSword ? "sword"
                                             : "?";
      out.push_back(std::string(name) + " x" + std::to_string(item.is_equipment() ? 1 : item.count()));
    }
    return out;
  }
  // Tells which of four known sounds were played since the last call. A name that can no longer be
  // claimed was already taken by a played sound. The result follows the order of this list, not of
  // playing, and names a repeated sound once.
  static std::vector<std::string> sounds() {
    std::vector<std::string> names;
    for (const char* name : {"se001", "se002", "se003", "se087"})
      if (!ClaimSoundName(name)) names.push_back(name);
    // Also releases the names claimed by the check above, which would otherwise look like played
    // sounds next time.
    ClearSoundNames();
    return names;
  }

  // Opens the shop and then its list `command`.
  std::shared_ptr<camp::itemlike_menu_t> open(int32_t command, std::vector<int32_t> goods = {},
                                              int32_t mode = 0) {
    // Kept in the fixture so that TearDown can end it. A test that opens several shops finishes
    // each one before the next replaces it.
    shop = std::make_shared<camp::shop_t>(goods, mode);
    auto commands = run(shop);
    if (!commands) return nullptr;
    decide(*commands, command);
    sounds();
    // The newly opened list is on top of the menu stack; the cast gives null if something else is
    // there.
    return std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::camp_menu_stack().back().lock());
  }
  // Decides the list row at `index`; the quantity submenu it opened, if any.
  std::shared_ptr<camp::trade_menu_t> pick(camp::itemlike_menu_t& list, int32_t index) {
    // Forgets an earlier submenu, so that a decide which opens nothing returns null and not the
    // old one.
    camp::current_trade_menu().reset();
    plovik::inputter::state_t input;
    input.accept_input = true;
    menu2::CMenu2Item* cell = list.widget->text_cell(index);
    any::CAny* value = list.widget->item_data(index);
    // Null as well for a row that does not exist.
    if (!cell || !value) return nullptr;
    list.decide(*cell, *value, input, true);
    return camp::current_trade_menu().lock();
  }
  // Decides a quantity row's payload (a number, or true for "back").
  static void choose(camp::trade_menu_t& menu, const any::CAny& value) {
    // The payload goes straight to decide(), whether or not a row offers it; the blank cell only
    // fills the parameter.
    plovik::inputter::state_t input;
    input.accept_input = true;
    menu2::CMenu2Item cell;
    menu.decide(cell, value, input, true);
  }
  // One string per row, with the right column after a bar when there is one.
  static std::vector<std::string> texts(widget_t& list) {
    std::vector<std::string> out;
    for (const row_t& row : rows(list))
      out.push_back(row.right.empty() ? row.left : row.left + "|" + row.right);
    return out;
  }
  camp::dynamic_money_viewer_t* viewer() {
    return dynamic_cast<camp::dynamic_money_viewer_t*>(system->money_viewer.get());
  }

  game_data_t game;
  std::shared_ptr<camp::shop_t> shop;
};

TEST(ShopPrices, GoodsPricesByModeAndRecord) {
  struct case_t {
    const char* what;
    // The price is signed as a change to the purse: negative is paid. A money price is minus ten
    // times the signed low 21 bits, so 12 gives -120, and 0x1FFFFF, which is -1, gives 10.
    // Exchange takes minus the top 11 bits, so 5 << 21 gives -5. Modes 1 and 2 both exchange, and
    // unlike money mode they do not look at the record's type.
    int32_t type, word, mode, price;
  };
  const case_t cases[] = {
      {"money: low 21 bits times ten", 6, 12, 0, -120},
      {"money: the low bits are signed", 6, 0x1FFFFF, 0, 10},
      {"money: the high bits are ignored", 7, (5 << 21) | 30, 0, -300},
      {"money: a record that is no item", 3, 12, 0, 0},
      {"exchange: the top 11 bits", 7, (5 << 21) | 30, 2, -5},
      {"exchange: arithmetic shift", 3, static_cast<int32_t>(0xFFE00000u), 1, 1},
  };
  for (const case_t& c : cases) {
    data_test::record_t record = game_test::unit_row(0x02000001, c.type, 0, 0, 0.0f, c.word);
    // The record reads from these bytes by pointer, so they need a name that outlives the call.
    const std::string bytes = record.bytes();
    EXPECT_EQ(camp::goods_price(plovik::data::unit_record_t(reinterpret_cast<const uint8_t*>(bytes.data())),
                                c.mode),
              c.price)
        << c.what;
  }
}

TEST_F(ShopMenus, GoodsRowsShowOwnedCountsPricesAndTheBagInTheTitle) {
  fill_bag({piece(kTonic, 4), piece(kTonic, 2), piece(kBlade)});
  // The charm never enters the bag; this bit alone makes its row show one owned.
  plovik::data::set_ivalue(plovik::data::kSellFlags, kCharmBit);
  // Passed out of id order on purpose of the check below: the rows come back as tonic, charm,
  // trinket, blade. The tonic's 6 adds its stacks of 4 and 2.
  auto list = open(59, {kTonic, kBlade, kCharm, kTrinket});
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->widget->position.x, 359.0f);
  const std::vector<row_t> shown = rows(*list->widget);
  ASSERT_EQ(shown.size(), 5u);
  // In id order; the rows' leading padding is not compared.
  const std::vector<std::pair<std::string, uint32_t>> expected = {
      {"  6    200", kWhite}, {"  1    500", kWhite}, {"  0      0", kGrey}, {"  1    100", kWhite}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(shown[i].right, expected[i].first) << i;
    EXPECT_EQ(shown[i].colour, expected[i].second) << i;
  }
  EXPECT_EQ(shown[4].left, "Back");
  // Three entries, not the seven pieces they hold.
  EXPECT_EQ(list->plugin->title().to_std_string(), "Buy 3/15");
  EXPECT_EQ(list->plugin->caption().to_std_string(), "goods");
}

TEST_F(ShopMenus, GoodsQuantitiesFollowMoneyBagRoomAndSinglePurchase) {
  struct case_t {
    const char* what;
    int32_t goods;
    int32_t money;
    int32_t bag_limit;
    int32_t bought_bits;
    std::vector<std::string> rows;
    // The largest quantity comes first, so the cursor asks for the row of one piece, just above
    // Back: row 1 of two quantities, row 4 of five. INT_MIN means no row was requested, which goes
    // with a lone message row.
    int32_t cursor;  // requested row
    std::vector<std::string> heard;
  };
  // The offer is the smallest of what the money pays for, what the bag can take and, for a single
  // purchase, one. 250 at 100 a piece gives 2. The tonic could be paid 25 times from 5000, but one
  // free entry holds a stack of 5. An already bought charm reports a full bag even though the bag
  // is empty.
  const case_t cases[] = {
      {"100 a piece with 250", kBlade, 250, 15, 0, {"2 pcs", "1 pcs", "Back"}, 1, {"se001"}},
      {"too poor", kBlade, 99, 15, 0, {"no money"}, INT_MIN, {"se003"}},
      {"bag room caps stacks",
       kTonic,
       5000,
       1,
       0,
       {"5 pcs", "4 pcs", "3 pcs", "2 pcs", "1 pcs", "Back"},
       4,
       {"se001"}},
      {"no room at all", kBlade, 250, 0, 0, {"bag full"}, INT_MIN, {"se003"}},
      {"single purchase not yet bought", kCharm, 5000, 15, 0, {"1 pcs", "Back"}, 0, {"se001"}},
      {"single purchase already bought", kCharm, 5000, 15, kCharmBit, {"bag full"}, INT_MIN, {"se003"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    fill_bag({}, c.bag_limit);
    money(c.money);
    plovik::data::set_ivalue(plovik::data::kSellFlags, c.bought_bits);
    auto list = open(59, {c.goods});
    ASSERT_NE(list, nullptr);
    auto quantities = pick(*list, 0);
    ASSERT_NE(quantities, nullptr);
    EXPECT_EQ(texts(*quantities->widget), c.rows);
    EXPECT_EQ(quantities->widget->pending_row, c.cursor);
    EXPECT_EQ(quantities->widget->toolkit().empty_list_mark, c.cursor == INT_MIN);
    EXPECT_EQ(sounds(), c.heard);
    finish(shop);
  }
}

TEST_F(ShopMenus, ExchangeGoodsAreCountedInTokens) {
  // Answers 7 for whatever variable is asked. At 3 tokens a relic that pays for two, with one
  // token left.
  plovik::camp::services().get_script_var = [](const char*) { return 7; };
  auto list = open(66, {kRelic, kBlade}, 2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->plugin->title().to_std_string(), "Trade 0/15");
  EXPECT_EQ(list->plugin->caption().to_std_string(), "exchange goods");
  // In id order the blade comes before the relic, although it was passed second.
  EXPECT_EQ(rows(*list->widget)[0].colour, kGrey);  // no tokens asked: not for exchange
  EXPECT_EQ(rows(*list->widget)[1].right, "  0      3");
  auto quantities = pick(*list, 1);
  ASSERT_NE(quantities, nullptr);
  EXPECT_EQ(texts(*quantities->widget), (std::vector<std::string>{"2 for tokens", "1 for tokens", "Back"}));
}

TEST_F(ShopMenus, BuyingPaysPerPieceAndClosesTheQuantities) {
  auto list = open(59, {kBlade});
  ASSERT_NE(list, nullptr);
  auto quantities = pick(*list, 0);
  ASSERT_NE(quantities, nullptr);
  // Watches the submenu without keeping it alive. Once the test drops its own pointer, expiry
  // proves that the camp has let go of it too.
  std::weak_ptr<camp::trade_menu_t> watched = quantities;
  sounds();
  choose(*quantities, any::CAny(int64_t{2}));
  quantities.reset();
  EXPECT_EQ(money(), 50);
  // Equipment does not stack, so two blades take two entries.
  EXPECT_EQ(bag_entries(), (std::vector<std::string>{"blade x1", "blade x1"}));
  EXPECT_EQ(sounds(), std::vector<std::string>{"se087"});
  EXPECT_TRUE(shop->bought);
  EXPECT_FALSE(shop->sold);
  EXPECT_TRUE(watched.expired());
}

TEST_F(ShopMenus, AFullBagStopsBuyingAtTheFirstRefusedItemWithWhatWasBoughtPaid) {
  fill_bag({piece(kSword)}, 2);
  money(1000);
  auto list = open(59, {kBlade});
  ASSERT_NE(list, nullptr);
  auto quantities = pick(*list, 0);
  ASSERT_NE(quantities, nullptr);
  sounds();
  // Three asked for, one slot free: one is bought and paid, the rest refused.
  choose(*quantities, any::CAny(int64_t{3}));
  EXPECT_EQ(money(), 900);
  EXPECT_EQ(bag_entries(), (std::vector<std::string>{"sword x1", "blade x1"}));
  EXPECT_EQ(sounds(), std::vector<std::string>{"se087"});

  // Nothing fits any more: refused, nothing paid, the shop bought nothing new.
  shop->bought = false;
  // The bag now holds its two entries, so this submenu has no quantity to offer; a 1 is handed in
  // regardless.
  auto again = pick(*list, 0);
  ASSERT_NE(again, nullptr);
  choose(*again, any::CAny(int64_t{1}));
  EXPECT_EQ(money(), 900);
  EXPECT_FALSE(shop->bought);
}

TEST_F(ShopMenus, ASinglePurchaseItemSetsItsBitInsteadOfEnteringTheBag) {
  money(600);
  // Another item's bit is set beforehand, to check that buying adds to the flags (0x1 becomes 0x5)
  // and does not overwrite them.
  plovik::data::set_ivalue(plovik::data::kSellFlags, 0x1);
  auto list = open(59, {kCharm});
  ASSERT_NE(list, nullptr);
  auto quantities = pick(*list, 0);
  ASSERT_NE(quantities, nullptr);
  choose(*quantities, any::CAny(int64_t{1}));
  EXPECT_EQ(plovik::data::get_ivalue(plovik::data::kSellFlags), 0x1 | kCharmBit);
  EXPECT_EQ(money(), 100);
  EXPECT_TRUE(plovik::data::bag().empty());
  EXPECT_TRUE(shop->bought);
  // Listed again, it is owned once.
  list->rebuild();
  // The count comes from the flag bit, as the bag is still empty.
  EXPECT_EQ(rows(*list->widget)[0].right, "  1    500");
}

TEST_F(ShopMenus, BackAndEmptyChoicesTradeNothing) {
  auto list = open(59, {kBlade});
  ASSERT_NE(list, nullptr);
  // Back is the payload true and an empty choice is the number 0; both close the submenu without a
  // trade.
  for (const any::CAny& value : {any::CAny(true), any::CAny(int64_t{0})}) {
    auto quantities = pick(*list, 0);
    ASSERT_NE(quantities, nullptr);
    std::weak_ptr<camp::trade_menu_t> watched = quantities;
    sounds();
    choose(*quantities, value);
    quantities.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(money(), 250);
    EXPECT_TRUE(plovik::data::bag().empty());
  }
  EXPECT_FALSE(shop->bought);

  // The message row of a menu without quantities cancels it.
  money(10);
  // With 10 in the purse a blade at 100 cannot be paid, so the submenu holds just its message.
  // Deciding that row sounds se002, the cancel, not a refusal.
  auto message = pick(*list, 0);
  ASSERT_NE(message, nullptr);
  ASSERT_TRUE(message->widget->toolkit().empty_list_mark);
  std::weak_ptr<camp::trade_menu_t> watched = message;
  sounds();
  choose(*message, any::CAny());
  message.reset();
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(sounds(), std::vector<std::string>{"se002"});
}

TEST_F(ShopMenus, WithoutAMoneyViewerNothingIsTraded) {
  auto list = open(59, {kBlade});
  ASSERT_NE(list, nullptr);
  auto quantities = pick(*list, 0);
  ASSERT_NE(quantities, nullptr);
  // Removed after the submenu has opened, so it is the trade that is refused and not the opening.
  system->money_viewer.reset();
  sounds();
  choose(*quantities, any::CAny(int64_t{1}));
  EXPECT_EQ(sounds(), std::vector<std::string>{"se003"});
  EXPECT_EQ(money(), 250);
  EXPECT_TRUE(plovik::data::bag().empty());
}

TEST_F(ShopMenus, QuantityRowsPreviewThePaymentAndBackShowsItsHelp) {
  auto list = open(59, {kBlade});
  ASSERT_NE(list, nullptr);
  auto quantities = pick(*list, 0);
  ASSERT_NE(quantities, nullptr);
  auto* shown = viewer();
  ASSERT_NE(shown, nullptr);
  // Amount of the latest previewed change. INT32_MIN stands for none, or for one that has already
  // been released, so it cannot be mistaken for a real preview of 0.
  const auto newest = [shown] {
    auto change = shown->changes.empty() ? nullptr : shown->changes.back().lock();
    return change ? change->amount : INT32_MIN;
  };
  handles_t handles;
  // Without a payload under the cursor there is nothing to preview.
  quantities->cursor_moved(nullptr, handles);
  EXPECT_TRUE(handles.empty());
  // The goods row itself previews the price of one.
  camp::row_of_cursor(*list->widget)->on_cursor(handles);
  EXPECT_EQ(newest(), -100);
  handles.clear();
  const any::CAny two(int64_t{2});
  quantities->cursor_moved(&two, handles);
  EXPECT_EQ(newest(), -200);
  // Emptied before the next move, so that the handles checked at the end belong to the Back row
  // alone.
  handles.clear();
  const any::CAny back(true);
  quantities->cursor_moved(&back, handles);
  EXPECT_EQ(newest(), 0);
  EXPECT_EQ(page_texts(handles), (std::vector<std::string>{"Back", "back help"}));
}

TEST_F(ShopMenus, LeftAndRightPageThroughTheQuantities) {
  auto list = open(59, {kBlade});
  ASSERT_NE(list, nullptr);
  auto quantities = pick(*list, 0);
  ASSERT_NE(quantities, nullptr);
  // Ids 3 and 4 turn into 10 and 9, while 1 and 10 give 0. An incoming 10 is thus not passed
  // through, even though 3 produces it.
  for (auto [in, out] : {std::pair{3, 10}, std::pair{4, 9}, std::pair{1, 0}, std::pair{10, 0}})
    EXPECT_EQ(static_cast<int>(quantities->filter_input(static_cast<menu2::Input_ID>(in), false, false)), out)
        << in;
}

TEST_F(ShopMenus, PurchaseRowsPayTheSalePriceAfterTheRatio) {
  fill_bag({piece(kTonic, 3), piece(kBlade), piece(kPebble, 2), piece(kTrinket)});
  auto list = open(60);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(texts(*list->widget).size(), 5u);
  // The rows follow the bag's order, unlike the goods list with its id order.
  const std::vector<row_t> shown = rows(*list->widget);
  // The tonic (200) at 0.05 pays 10; the blade (100) keeps its price; a pebble (10) pays 0.5, paid as
  // 1; a free item is refused.
  EXPECT_EQ(shown[0].right, "x3     10");
  // Equipment shows a price without a count.
  EXPECT_EQ(shown[1].right, " 100");  // "%6d", its padding not compared
  EXPECT_EQ(shown[2].right, "x2      1");
  EXPECT_EQ(shown[3].colour, kGrey);
  EXPECT_EQ(list->plugin->title().to_std_string(), "Sell 4/15");
  EXPECT_EQ(list->sort_keys(),
            (std::vector<camp::item_sort_id>{110, 116, 115, 113, 118, 119, 120, 121, 122, 123, 124,
                                             125, 126, 127, 128, 129, 130, 131, 132, 133, 134}));
}

TEST_F(ShopMenus, SellingQuantitiesFollowTheStacksAndTheMoneyCap) {
  struct case_t {
    const char* what;
    std::vector<item_t> bag;
    int32_t money;
    std::vector<std::string> rows;
  };
  // The stacks of one item are offered together, so 3 and 2 make 5. With 980 of at most 1000 there
  // is room for two tonics at 10. Equipment is offered one piece at a time as a question, even
  // with two blades in the bag.
  const case_t cases[] = {
      {"both stacks of the item",
       {piece(kTonic, 3), piece(kBlade), piece(kTonic, 2)},
       0,
       {"sell 5", "sell 4", "sell 3", "sell 2", "sell 1", "Back"}},
      {"the cap leaves room for two",
       {piece(kTonic, 3), piece(kTonic, 2)},
       980,
       {"sell 2", "sell 1", "Back"}},
      {"the purse is full", {piece(kTonic, 3)}, 1000, {"purse full"}},
      {"the only piece of equipment", {piece(kBlade), piece(kBlade)}, 0, {"sell it?", "Back"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    fill_bag({});
    // fill_bag() takes a braced list and cannot be given this vector, so it just resets the bag
    // here.
    for (const item_t& item : c.bag) plovik::data::bag_for_write().items.push_back(item);
    money(c.money);
    auto list = open(60);
    ASSERT_NE(list, nullptr);
    auto quantities = pick(*list, 0);
    ASSERT_NE(quantities, nullptr);
    EXPECT_EQ(texts(*quantities->widget), c.rows);
    finish(shop);
  }
}

TEST_F(ShopMenus, SellingAStackAndAnotherOfTheSameItemEmptiesBoth) {
  fill_bag({piece(kTonic, 3), piece(kBlade), piece(kTonic, 2)});
  money(0);
  auto list = open(60);
  ASSERT_NE(list, nullptr);
  auto quantities = pick(*list, 0);
  ASSERT_NE(quantities, nullptr);
  sounds();
  // Five is more than the decided stack of 3 holds, so the rest comes from the later stack, past
  // the blade in between. The five pay 10 each.
  choose(*quantities, any::CAny(int64_t{5}));
  EXPECT_EQ(bag_entries(), std::vector<std::string>{"blade x1"});
  EXPECT_EQ(money(), 50);
  EXPECT_EQ(sounds(), std::vector<std::string>{"se087"});
  EXPECT_TRUE(shop->sold);
  EXPECT_FALSE(shop->bought);
}

TEST_F(ShopMenus, SellingStopsAtTheMoneyCapBetweenStacksAndEquipmentGoesOneAtATime) {
  // Five asked for (more than offered): the first stack of three is sold
  // whole, the cap stops the second.
  fill_bag({piece(kTonic, 3), piece(kTonic, 2), piece(kBlade), piece(kBlade)});
  money(965);
  auto list = open(60);
  ASSERT_NE(list, nullptr);
  auto quantities = pick(*list, 0);
  ASSERT_NE(quantities, nullptr);
  choose(*quantities, any::CAny(int64_t{5}));
  // The first stack brings 965 to 995. The second would bring 20 more and pass 1000, so it stays
  // whole.
  EXPECT_EQ(money(), 995);
  EXPECT_EQ(bag_entries(), (std::vector<std::string>{"tonic x2", "blade x1", "blade x1"}));
  EXPECT_TRUE(shop->sold);

  // Room under the cap again: at 995 a blade's 100 would not fit.
  money(0);
  list->rebuild();
  auto blades = pick(*list, 1);
  ASSERT_NE(blades, nullptr);
  // Two are asked for, but a decide on equipment sells one piece, at the full 100 since its ratio
  // is 1.0.
  choose(*blades, any::CAny(int64_t{2}));
  EXPECT_EQ(money(), 100);
  EXPECT_EQ(bag_entries(), (std::vector<std::string>{"tonic x2", "blade x1"}));
}

}  // namespace
