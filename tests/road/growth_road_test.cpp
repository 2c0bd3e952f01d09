// The barn over the sample scene: the reader goes to the town, leaves the
// shop, the refinery and the storage as they come, and at the barn opens the
// youkon list, picks ヒナタ, opens the distribution grid, gives +5 twice to
// the first stat, presses OK and answers yes. Then the youriki list buys her
// one rank and the build-up list one level, each through its submenu's
// one-step row. The valet's youkon, rank and level, the pool, the money and
// the boxes shown tell what happened.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "battle/camp_link.h"
#include "battle_boxes.h"
#include "camp/camp_entry.h"
#include "camp/facilities/buildup_menu.h"
#include "camp/facilities/distribute_menu.h"
#include "camp/facilities/facilities.h"
#include "camp/facilities/youkon_menus.h"
#include "camp/facilities/youriki_menu.h"
#include "camp/menus/command_menu.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "data/youkon.h"
#include "data/youriki.h"
#include "menu/menu.h"
#include "road_support.h"
#include "script/choices/select_menu.h"
#include "script/scenario_state.h"
#include "widget/menu/menu.h"

void register_camp();

namespace growth_road_test {

namespace camp = plovik::camp;
using D = camp::distribute_menu_t;

constexpr int kFrameLimit = 4000;
constexpr int32_t kHinata = 0x101;
constexpr int32_t kTown = 2;  // the third place of the choice

struct growth_road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  bool grid_opened = false;
  std::array<int32_t, 4> pending{};
  std::array<int32_t, 4> youkon_before{}, youkon_after{};
  int32_t pool_before = -1, pool_after = -1;
  int32_t money_before = -1, money_after = -1;
  std::vector<std::string> boxes;  // the first line of each box answered (UTF-8)
  // The purchases: the steps each submenu offered, then rank, level and
  // money after each.
  int32_t rank_options = -1, level_options = -1;
  int32_t rank_before = -1, rank_after = -1, money_after_rank = -1;
  int32_t level_before = -1, level_after = -1, money_after_level = -1;
};
growth_road_t growth_road;

std::shared_ptr<camp::menu_node_t> top_menu() {
  const auto& stack = camp::camp_menu_stack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (auto menu = it->lock(); menu && menu->widget) return menu;
  return nullptr;
}

plovik::inputter::state_t taking_input() {
  plovik::inputter::state_t input;
  input.accept_input = true;
  return input;
}

void decide(camp::menu_node_t& menu, const any::CAny& value, menu2::CMenu2Item* cell = nullptr) {
  plovik::inputter::state_t input = taking_input();
  menu2::CMenu2Item spare;
  menu.decide(cell ? *cell : spare, value, input, true);
}

void leave(camp::menu_node_t& menu) {
  plovik::inputter::state_t input = taking_input();
  menu.close(input, camp::kCloseCamp);
}

// Answers the camp's box with a key when a new one stands; false otherwise
// (none, or the one answered last is still closing).
bool answer_box(int virtual_key) {
  static std::weak_ptr<plovik::widget::menu::menu_t> answered;
  plovik::widget::menu::menu_t* box = sample_road::battle_box(camp::running_system());
  if (!box || answered.lock().get() == box) return false;
  answered = box->weak_from_this();
  const std::vector<std::string> lines = sample_road::battle_box_lines(*box);
  growth_road.boxes.push_back(lines.empty() ? "" : lines.front());
  sample_road::player::tap(virtual_key);
  return true;
}

// Decides the valet's row of a valet list; false when it is missing.
bool decide_valet(camp::itemlike_menu_t& list, int32_t valet) {
  for (int32_t row = 0;; ++row) {
    any::CAny* value = list.widget->item_data(row);
    menu2::CMenu2Item* cell = list.widget->text_cell(row);
    if (!value || !cell) return false;
    const auto* pair = value->get_if<camp::row_value_t>();
    const auto* data =
        pair ? dynamic_cast<const camp::base_valets_menu_t::data_t*>(pair->first.get()) : nullptr;
    if (!data || data->valet_id != valet) continue;
    const any::CAny chosen = *value;  // deciding may rebuild the list
    decide(list, chosen, cell);
    return true;
  }
}

// Command 72, the valet, distribute: the grid, or null.
std::shared_ptr<D> open_grid(camp::command_menu_t& commands) {
  decide(commands, any::CAny(int64_t{camp::kYoukonCommand}));
  auto list = std::dynamic_pointer_cast<camp::itemlike_menu_t>(top_menu());
  if (!list || !decide_valet(*list, kHinata)) return nullptr;
  auto sub = std::dynamic_pointer_cast<camp::youkon_sub_menu_t>(top_menu());
  if (!sub) return nullptr;
  decide(*sub, any::CAny(int64_t{camp::kDistributeYoukon}));
  return std::dynamic_pointer_cast<D>(top_menu());
}

// A purchase list's command, then the valet: its submenu of steps, or null.
template <class Submenu>
std::shared_ptr<Submenu> open_purchase(camp::command_menu_t& commands, int32_t command) {
  decide(commands, any::CAny(int64_t{command}));
  auto list = std::dynamic_pointer_cast<camp::itemlike_menu_t>(top_menu());
  if (!list || !decide_valet(*list, kHinata)) return nullptr;
  return std::dynamic_pointer_cast<Submenu>(top_menu());
}

int32_t hinata_level() {
  const plovik::data::valet_t* valet = plovik::data::find_valet(kHinata);
  return valet ? valet->level : -1;
}

// Closes the newest menu until the facility's commands are on top; those, or
// null while something else is still closing.
std::shared_ptr<camp::command_menu_t> back_to_commands() {
  std::shared_ptr<camp::menu_node_t> newest = top_menu();
  if (!newest) return nullptr;
  if (auto commands = std::dynamic_pointer_cast<camp::command_menu_t>(newest)) return commands;
  plovik::inputter::state_t input = taking_input();
  newest->close(input, camp::kEndThis);
  return nullptr;
}

// One decided button as the grid queues it, taken in the camp's input step.
void press(D& grid, int32_t kind, int32_t row) {
  grid.queue.push_back({{kind, row, D::kUsable}, true});
  plovik::inputter::state_t input = taking_input();
  grid.input(input);
}

void after_drawing() {
  growth_road_t& g = growth_road;
  if (++g.frames == 1) register_camp();
  if (g.wait > 0) {
    --g.wait;
    return;
  }
  const ScenarioRunState& state = Scenario();
  camp::system_t* running = camp::running_system();
  auto* facility = running ? running->facilitator.get() : nullptr;
  auto commands = std::dynamic_pointer_cast<camp::command_menu_t>(top_menu());
  switch (g.phase) {
    case 0:  // read every page up to the choice and go to the town
      if (dynamic_cast<camp::camp_t*>(facility) && commands) {
        leave(*commands);
        g.wait = 10;
      } else if (ChoiceState().choice_shown) {
        if (auto* choice = dynamic_cast<CSelectMenu*>(CMenu::Active())) {
          choice->Notify(kMenuDecide, kTown);
          g.phase = 1;
        }
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 1:  // the shop, the refinery and the storage are left as they come
      if (commands && (dynamic_cast<camp::shop_t*>(facility) || dynamic_cast<camp::refinery_t*>(facility) ||
                       dynamic_cast<camp::storage_t*>(facility))) {
        leave(*commands);
        g.wait = 10;
      } else if (dynamic_cast<camp::barn_t*>(facility) && commands) {
        g.phase = 2;
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 2: {  // the barn: +5 twice into the first stat, then OK
      g.money_before = plovik::data::get_ivalue(plovik::data::kMoney);
      g.pool_before = plovik::data::youkon_pool();
      g.youkon_before = plovik::data::valet_youkon_values(kHinata);
      std::shared_ptr<D> grid = commands ? open_grid(*commands) : nullptr;
      g.grid_opened = grid != nullptr;
      if (!grid) {
        sample_road::close_game();
        g.phase = 9;
        break;
      }
      press(*grid, D::kPlus, 0);
      press(*grid, D::kPlus, 0);
      g.pending = grid->pending;
      press(*grid, D::kOk, -1);
      g.wait = 5;
      g.phase = 3;
      break;
    }
    case 3:  // yes to the question
      if (answer_box('Y')) {
        g.wait = 5;
        g.phase = 4;
      }
      break;
    case 4:  // the report read; what changed
      if (answer_box(VK_RETURN)) {
        g.youkon_after = plovik::data::valet_youkon_values(kHinata);
        g.pool_after = plovik::data::youkon_pool();
        g.money_after = plovik::data::get_ivalue(plovik::data::kMoney);
        g.wait = 5;
        g.phase = 5;
      }
      break;
    case 5:  // back at the commands: the youriki list buys one rank
      if (auto at = back_to_commands()) {
        g.rank_before = plovik::data::get_valet_youriki_rank(kHinata);
        auto sub = open_purchase<camp::youriki_menu_t>(*at, camp::kYourikiCommand);
        if (!sub) {
          sample_road::close_game();
          g.phase = 9;
          break;
        }
        g.rank_options = static_cast<int32_t>(sub->options.size());
        decide(*sub, any::CAny(int64_t{1}));
        g.phase = 6;
      }
      g.wait = 5;
      break;
    case 6:  // the rank's report
      if (answer_box(VK_RETURN)) {
        g.rank_after = plovik::data::get_valet_youriki_rank(kHinata);
        g.money_after_rank = plovik::data::get_ivalue(plovik::data::kMoney);
        g.wait = 5;
        g.phase = 7;
      }
      break;
    case 7:  // the build-up list buys one level
      if (auto at = back_to_commands()) {
        g.level_before = hinata_level();
        auto sub = open_purchase<camp::buildup_menu_t>(*at, camp::kBuildupCommand);
        if (!sub) {
          sample_road::close_game();
          g.phase = 9;
          break;
        }
        g.level_options = static_cast<int32_t>(sub->costs.size()) - 1;
        decide(*sub, any::CAny(int64_t{1}));
        g.phase = 8;
      }
      g.wait = 5;
      break;
    case 8:  // the level's report; then the barn is left
      if (answer_box(VK_RETURN)) {
        g.level_after = hinata_level();
        g.money_after_level = plovik::data::get_ivalue(plovik::data::kMoney);
        g.wait = 5;
        g.phase = 10;
      }
      break;
    case 10:
      if (auto newest = top_menu()) {
        leave(*newest);  // the newest menu closes its whole chain
        g.wait = 10;
      } else if (!running) {
        sample_road::close_game();
        g.phase = 11;
      }
      break;
    default:
      break;
  }
  if (g.frames == kFrameLimit) sample_road::close_game();
}

TEST(GrowthRoad, TheBarnGivesYoukonARankAndALevelForTheirPrices) {
  growth_road = growth_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  camp::release_process_body();
  camp::facility_makers() = camp::facility_makers_t();
  plovik::battle::camp_table() = plovik::battle::camp_table_t();
  const growth_road_t& g = growth_road;
  ASSERT_LT(g.frames, kFrameLimit) << "the road stopped in phase " << g.phase;
  ASSERT_TRUE(g.grid_opened);

  EXPECT_EQ(g.pending, (std::array<int32_t, 4>{0, 10, 0, 0}));
  EXPECT_EQ(g.youkon_before, (std::array<int32_t, 4>{}));
  EXPECT_EQ(g.pool_before, 100);
  EXPECT_EQ(g.money_before, 10300) << "the starting money and the wages paid before the barn";
  ASSERT_EQ(g.boxes.size(), 4u);
  EXPECT_EQ(g.boxes[0], "ヒナタに妖魂を分けますか？");
  EXPECT_EQ(g.boxes[1], "ヒナタの妖魂が増えた！");
  EXPECT_EQ(g.youkon_after, (std::array<int32_t, 4>{0, 10, 0, 0}));
  EXPECT_EQ(g.pool_after, 90);
  EXPECT_EQ(g.money_after, 10200) << "10 points at 10 each";

  // Youriki 20 reaches rank 2 but not rank 3 (30); the money covers both.
  EXPECT_EQ(g.rank_options, 2);
  EXPECT_EQ(g.boxes[2], "ヒナタの妖力ランクが上がった！");
  EXPECT_EQ(g.rank_before, 0);
  EXPECT_EQ(g.rank_after, 1);
  EXPECT_EQ(g.money_after_rank, 10100) << "rank 0 to 1 costs 100";

  // Levels 2 and 3 cost 4950 and 4900: two are affordable, a third is not.
  EXPECT_EQ(g.level_options, 2);
  EXPECT_EQ(g.boxes[3], "ヒナタのレベルが上がった！");
  EXPECT_EQ(g.level_before, 1);
  EXPECT_EQ(g.level_after, 2);
  EXPECT_EQ(g.money_after_level, 5150) << "level 2 costs 4950";
}

}  // namespace growth_road_test
