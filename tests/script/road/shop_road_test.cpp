// The town's shop over the sample scene: the reader goes to the town, the
// scene opens the shop, the player buys two potions from its goods list, and
// leaves; the money, the bag and "Result" tell what was bought. The party's
// camp before the pages and the refinery, the storage and the barn that
// follow the shop are left at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/camp_link.h"
#include "camp/camp_entry.h"
#include "camp/facilities/facilities.h"
#include "camp/menus/command_menu.h"
#include "camp/trade/shop_menus.h"
#include "data/inventory.h"
#include "data/script_variables.h"
#include "menu/menu.h"
#include "party_camp.h"
#include "road_support.h"
#include "script/choices/select_menu.h"
#include "script/host/script_vars.h"
#include "script/scenario_state.h"
#include "widget/menu/menu.h"

void register_camp();

namespace shop_road_test {

namespace camp = plovik::camp;

constexpr int kFrameLimit = 4000;
constexpr int32_t kPotion = 0x02000001;
constexpr int32_t kTown = 2;  // the third place of the choice

struct shop_road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  int32_t money_before = -1, potions_before = -1;
  int32_t money_after = -1, potions_after = -1;
  int32_t result = -1;
  bool bought_in_list = false;
  int facilities_left = 0;
};
shop_road_t shop_road;

int32_t potions() {
  int32_t n = 0;
  for (const plovik::data::item_t& item : plovik::data::bag())
    if (item.id == kPotion) n += item.count();
  return n;
}

// Buys two potions through the goods list's quantity menu; true when done.
bool buy_two_potions(camp::command_menu_t& commands) {
  auto list = sample_road::decide_camp_row(commands, camp::kGoodsCommand, kPotion);
  auto quantities = camp::current_trade_menu().lock();
  if (!list || !quantities || !camp::quantities_listed()) return false;
  sample_road::decide_in_camp(*quantities, any::CAny(int64_t{2}));
  sample_road::leave_camp(*list);
  return true;
}

void after_drawing() {
  shop_road_t& s = shop_road;
  // Registered here, after the program's own subsystems.
  if (++s.frames == 1) register_camp();
  if (s.wait > 0) {
    --s.wait;
    return;
  }
  const ScenarioRunState& state = Scenario();
  camp::system_t* running = camp::running_system();
  auto* facility = running ? running->facilitator.get() : nullptr;
  switch (s.phase) {
    case 0:  // read every page up to the choice and go to the town
      if (sample_road::leave_party_camp()) {
        s.wait = 10;
      } else if (ChoiceState().choice_shown) {
        if (auto* choice = dynamic_cast<CSelectMenu*>(CMenu::Active())) {
          choice->Notify(kMenuDecide, kTown);
          s.phase = 1;
        }
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 1:  // through the town's page until the shop stands open
      if (dynamic_cast<camp::shop_t*>(facility)) {
        if (auto commands = std::dynamic_pointer_cast<camp::command_menu_t>(sample_road::top_camp_menu())) {
          s.money_before = plovik::data::get_ivalue(plovik::data::kMoney);
          s.potions_before = potions();
          s.bought_in_list = buy_two_potions(*commands);
          s.wait = 10;
          s.phase = 2;
        }
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 2:  // the shop has closed: the refinery, the storage and the barn are left at once
      if (dynamic_cast<camp::refinery_t*>(facility) && s.result < 0) {
        s.result = GetScriptVar("Result");
        s.money_after = plovik::data::get_ivalue(plovik::data::kMoney);
        s.potions_after = potions();
      }
      if (facility && !dynamic_cast<camp::shop_t*>(facility)) {
        if (auto menu = sample_road::top_camp_menu()) {
          sample_road::leave_camp(*menu);
          s.wait = 10;
          if (++s.facilities_left == 3) s.phase = 3;
        }
      }
      break;
    case 3:  // back in the scene
      if (!running) {
        sample_road::close_game();
        s.phase = 4;
      }
      break;
    default:
      break;
  }
  if (s.frames == kFrameLimit) sample_road::close_game();
}

TEST(ShopRoad, TheTownsShopSellsTwoPotionsForTheirPrice) {
  shop_road = shop_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  camp::release_process_body();
  camp::facility_makers() = camp::facility_makers_t();
  plovik::battle::camp_table() = plovik::battle::camp_table_t();
  const shop_road_t& s = shop_road;
  ASSERT_LT(s.frames, kFrameLimit) << "the road stopped in phase " << s.phase;

  EXPECT_TRUE(s.bought_in_list);
  EXPECT_EQ(s.money_before, 300);
  EXPECT_EQ(s.potions_before, 3);
  // 傷薬 costs 50 a piece.
  EXPECT_EQ(s.money_after, 200);
  EXPECT_EQ(s.potions_after, 5);
  EXPECT_EQ(s.result, 1) << "bought, nothing sold";
  EXPECT_EQ(s.facilities_left, 3);
}

}  // namespace shop_road_test
