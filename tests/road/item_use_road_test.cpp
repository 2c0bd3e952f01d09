// Using an item of the sample's bag in the party's camp: 傷薬 has nothing to
// act on outside a battle, so its 使う row is grey; deciding it
// tells why in a notice, which can be answered, and the camp's menus
// take the player's input again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/camp_link.h"
#include "camp/camp_entry.h"
#include "camp/menus/command_menu.h"
#include "camp/system.h"
#include "camp/trade/belongings_menu.h"
#include "battle_boxes.h"
#include "data/inventory.h"
#include "party_camp.h"
#include "road_support.h"
#include "script/scenario_state.h"
#include "widget/menu/menu.h"

void register_camp();

namespace item_use_road_test {

namespace camp = plovik::camp;

constexpr int kFrameLimit = 4000;
constexpr int kSettle = 10;        // frames each menu stands before the player acts
constexpr int kAnswerLimit = 120;  // frames the notice may take to go once answered
constexpr int32_t kUse = camp::belongings_menu_t::kUse;

struct item_case_t {
  int32_t id;
  const char* name;
};
const item_case_t kItems[] = {{0x02000001, "傷薬"}};
constexpr size_t kItemCount = sizeof kItems / sizeof kItems[0];

struct seen_t {
  std::vector<int64_t> commands;    // the item's command rows
  std::vector<std::string> notice;  // the notice's lines (UTF-8)
  bool answered = false;            // the notice went after Enter
  bool camp_answers = false;        // and the camp's menus stood again
};

struct item_use_road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  int answer_frames = 0;
  size_t item = 0;
  seen_t seen[kItemCount];
};
item_use_road_t road;

using sample_road::key_input;
using sample_road::top_menu;

// Decides the row carrying the integer `value`, as the Enter key on it would.
bool decide_value(camp::menu_node_t& menu, int64_t value) {
  bool found = false;
  plovik::inputter::state_t input = key_input();
  menu.widget->for_each_item([&](any::CAny& v, menu2::CMenu2Item& cell, menu2::CMenu2Item*) {
    if (!v.is_integer() || v.int64_value() != value) return true;
    found = true;
    menu.decide(cell, v, input, false);
    return false;
  });
  return found;
}

int32_t bag_index(int32_t id) {
  const plovik::data::inventory_t& bag = plovik::data::bag();
  for (size_t i = 0; i < bag.size(); ++i)
    if (bag[i].id == id) return static_cast<int32_t>(i);
  return -1;
}

// The camp's notice: the battle's box on the camp's core.
plovik::widget::menu::menu_t* notice() { return sample_road::battle_box(camp::running_system()); }

bool settled() { return ++road.wait >= kSettle; }
void next_phase(int phase) {
  road.phase = phase;
  road.wait = 0;
}

void after_drawing() {
  item_use_road_t& r = road;
  if (++r.frames == 1) register_camp();
  seen_t& seen = r.seen[r.item < kItemCount ? r.item : 0];
  switch (r.phase) {
    case 0:  // the camp's commands: 持ち物
      if (auto commands = top_menu<camp::command_menu_t>(); commands && commands->widget && settled()) {
        decide_value(*commands, 47);
        next_phase(1);
      }
      break;
    case 1:  // the bag: the item's row
      if (auto list = top_menu<camp::itemlike_menu_t>(); list && list->widget && settled()) {
        const int32_t index = bag_index(kItems[r.item].id);
        for (size_t n = 0; n < list->widget->records.size(); ++n) {
          const auto* row = list->widget->records[n].get_if<camp::row_value_t>();
          const auto* item =
              row ? dynamic_cast<const camp::belongings_item_data_t*>(row->first.get()) : nullptr;
          if (!item || item->index != index) continue;
          plovik::inputter::state_t input = key_input();
          list->widget->on_decided(input, list->widget->text_cell(static_cast<int32_t>(n)),
                                   list->widget->item_data(static_cast<int32_t>(n)), false);
          break;
        }
        next_phase(2);
      }
      break;
    case 2:  // its commands: 使う, as listed
      if (auto sub = top_menu<camp::belongings_menu_t>(); sub && sub->widget && settled()) {
        for (const any::CAny& value : sub->widget->records)
          if (value.is_integer()) seen.commands.push_back(value.int64_value());
        if (!seen.commands.empty()) decide_value(*sub, seen.commands.front());
        next_phase(3);
      }
      break;
    case 3:  // the notice: read it, then Enter answers it
      if (auto* box = notice(); box && settled()) {
        seen.notice = sample_road::battle_box_lines(*box);
        sample_road::player::tap(VK_RETURN);
        next_phase(4);
      } else if (r.wait > kSettle * 4) {
        next_phase(6);  // no notice came
      }
      break;
    case 4:
      r.answer_frames = 0;
      next_phase(5);
      break;
    case 5:  // the notice goes and the item's commands stand again
      if (!notice()) {
        seen.answered = true;
        seen.camp_answers = top_menu<camp::belongings_menu_t>() != nullptr;
        next_phase(6);
      } else if (++r.answer_frames == kAnswerLimit) {
        next_phase(6);
      }
      break;
    case 6:
      sample_road::close_game();
      next_phase(7);
      break;
    default:
      break;
  }
  if (r.frames == kFrameLimit) sample_road::close_game();
}

TEST(ItemUseRoad, UsingAnItemOfTheBagThatCannotBeUsedTellsWhyAndTheGameAnswers) {
  road = item_use_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  camp::release_process_body();
  camp::facility_makers() = camp::facility_makers_t();
  plovik::battle::camp_table() = plovik::battle::camp_table_t();

  EXPECT_LT(road.frames, kFrameLimit)
      << "the road stopped in phase " << road.phase << " at item " << road.item;
  for (size_t i = 0; i < kItemCount; ++i) {
    SCOPED_TRACE(kItems[i].name);
    const seen_t& seen = road.seen[i];
    EXPECT_EQ(seen.commands, std::vector<int64_t>{-kUse}) << "使う, grey: nothing to act on here";
    EXPECT_EQ(seen.notice, std::vector<std::string>{"今は使えません。"}) << "the notice tells why";
    EXPECT_TRUE(seen.answered) << "the notice goes once answered";
    EXPECT_TRUE(seen.camp_answers) << "the item's commands stand again";
  }
}

}  // namespace item_use_road_test
