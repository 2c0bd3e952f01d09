// The camp over the sample scene: once the party is ready the script opens
// the camp and waits under it. The player opens the belongings list, picks
// the shield the party carries, equips it from the item commands, closes the
// camp, and the scene reads "Result" and goes on.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/camp_link.h"
#include "camp/camp_entry.h"
#include "camp/menus/command_menu.h"
#include "camp/system.h"
#include "camp/trade/belongings_menu.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "menu/menu.h"
#include "party_camp.h"
#include "road_support.h"
#include "script/choices/select_menu.h"
#include "script/host/script_vars.h"
#include "script/scenario_state.h"
#include "widget/menu/menu.h"

void register_camp();

namespace camp_road_test {

namespace camp = plovik::camp;

constexpr int kFrameLimit = 4000;
constexpr int kSettle = 10;  // frames each menu stands before the player acts
constexpr int32_t kShield = 0x04000001;
constexpr int32_t kPlayer = 0x0A;

struct camp_road_t {
  int frames = 0;
  int phase = -1;
  int wait = 0;
  bool list_opened = false;
  std::vector<int32_t> commands;  // the shield's item commands
  int32_t shield_owner = -1;      // after equipping
  int32_t result = -1;
};
camp_road_t road;

using sample_road::key_input;
using sample_road::top_menu;

// Decides the row carrying the integer `value`, as the Enter key would.
void decide_value(camp::menu_node_t& menu, int64_t value) {
  plovik::inputter::state_t input = key_input();
  menu.widget->for_each_item([&](any::CAny& v, menu2::CMenu2Item& cell, menu2::CMenu2Item*) {
    if (!v.is_integer() || v.int64_value() != value) return true;
    menu.decide(cell, v, input, false);
    return false;
  });
}

int32_t shield_index() {
  const plovik::data::inventory_t& bag = plovik::data::bag();
  for (size_t i = 0; i < bag.size(); ++i)
    if (bag[i].id == kShield) return static_cast<int32_t>(i);
  return -1;
}

bool settled() { return ++road.wait >= kSettle; }
void next_phase() {
  ++road.phase;
  road.wait = 0;
}

void after_drawing() {
  camp_road_t& r = road;
  // Registered here, after the program's own subsystems.
  if (++r.frames == 1) register_camp();
  switch (r.phase) {
    case -1:  // the party is ready and the scene opens its camp
      if (camp::running_system()) next_phase();
      break;
    case 0:  // the camp's command menu stands: open the belongings
      if (auto commands = top_menu<camp::command_menu_t>(); commands && commands->widget && settled()) {
        decide_value(*commands, 47);
        next_phase();
      }
      break;
    case 1:  // the bag: decide the shield's row
      if (auto list = top_menu<camp::itemlike_menu_t>(); list && list->widget && settled()) {
        r.list_opened = true;
        const int32_t shield = shield_index();
        for (size_t n = 0; n < list->widget->records.size(); ++n) {
          const auto* row = list->widget->records[n].get_if<camp::row_value_t>();
          const auto* item =
              row ? dynamic_cast<const camp::belongings_item_data_t*>(row->first.get()) : nullptr;
          if (!item || item->index != shield) continue;
          plovik::inputter::state_t input = key_input();
          list->widget->on_decided(input, list->widget->text_cell(static_cast<int32_t>(n)),
                                   list->widget->item_data(static_cast<int32_t>(n)), false);
        }
        next_phase();
      }
      break;
    case 2:  // the item commands: equip
      if (auto sub = top_menu<camp::belongings_menu_t>(); sub && sub->widget && settled()) {
        for (const any::CAny& value : sub->widget->records)
          r.commands.push_back(int32_t(value.int64_value()));
        decide_value(*sub, camp::belongings_menu_t::kEquip);
        const int32_t shield = shield_index();
        if (shield >= 0) r.shield_owner = plovik::data::bag()[static_cast<size_t>(shield)].owner();
        next_phase();
      }
      break;
    case 3:  // back to the list, then out of the camp
      if (auto list = top_menu<camp::itemlike_menu_t>(); list && settled()) {
        plovik::inputter::state_t input = key_input();
        list->cancel(input, true);
        next_phase();
      }
      break;
    case 4:
      if (auto commands = top_menu<camp::command_menu_t>(); commands && settled()) {
        plovik::inputter::state_t input = key_input();
        commands->cancel(input, true);
        next_phase();
      }
      break;
    case 5:  // the scene reads "Result" once the camp has gone
      if (!camp::running_system() && settled()) {
        r.result = GetScriptVar("Result");
        sample_road::close_game();
        next_phase();
      }
      break;
    default:
      break;
  }
  if (r.frames == kFrameLimit) sample_road::close_game();
}

TEST(CampRoad, TheBelongingsListEquipsTheShieldAndClosingTheCampGivesResult) {
  road = camp_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  camp::facility_makers() = camp::facility_makers_t();
  plovik::battle::camp_table() = plovik::battle::camp_table_t();

  ASSERT_LT(road.frames, kFrameLimit) << "the road stopped in phase " << road.phase;
  EXPECT_TRUE(road.list_opened);
  EXPECT_EQ(road.commands, std::vector<int32_t>{camp::belongings_menu_t::kEquip});
  EXPECT_EQ(road.shield_owner, kPlayer);
  EXPECT_EQ(road.result, 0);
}

}  // namespace camp_road_test
