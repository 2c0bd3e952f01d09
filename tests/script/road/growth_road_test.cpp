// The barn over the sample scene: the reader goes to the town, leaves the
// shop, the refinery and the storage as they come, and at the barn opens the
// youkon list, picks ヒナタ, opens the distribution grid, gives +5 twice to
// the first stat, presses OK and answers yes. The valet's youkon, the pool,
// the money and the boxes shown tell what happened.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "battle/camp_link.h"
#include "camp/camp_entry.h"
#include "camp/command_menu.h"
#include "camp/distribute_menu.h"
#include "camp/facilities.h"
#include "camp/youkon_menus.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "data/youkon.h"
#include "menu/menu.h"
#include "platform/base/text_codec.h"
#include "road_support.h"
#include "script/scenario_state.h"
#include "script/select_menu.h"
#include "system/sysmenu/messagebox.h"
#include "system/toplevel/toplevel_menu.h"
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

// Answers the front box when there is one; false otherwise.
bool answer_box(int result) {
  if (toplevel_menus().empty()) return false;
  const auto box = std::dynamic_pointer_cast<messagebox_t>(toplevel_menus().front());
  if (!box) return false;
  const menu2::CMenu2Item* line = box->menu()->GetItem({0, 0});
  growth_road.boxes.push_back(line ? platform::cp932_to_utf8(line->text) : "");
  box->finish(result);
  return true;
}

// Decides the valet's row of the youkon list; false when it is missing.
bool decide_valet(camp::itemlike_menu_t& list, int32_t valet) {
  for (int32_t row = 0;; ++row) {
    any::CAny* value = list.widget->item_data(row);
    menu2::CMenu2Item* cell = list.widget->text_cell(row);
    if (!value || !cell) return false;
    const auto* pair = value->get_if<camp::row_value_t>();
    const auto* data = pair ? dynamic_cast<const camp::youkon_menu_t::data_t*>(pair->first.get()) : nullptr;
    if (!data || data->youkon_valet != valet) continue;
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
      if (answer_box(kAnswerYes)) {
        g.wait = 5;
        g.phase = 4;
      }
      break;
    case 4:  // the report read; what changed, then the barn is left
      if (answer_box(kAnswerOk)) {
        g.youkon_after = plovik::data::valet_youkon_values(kHinata);
        g.pool_after = plovik::data::youkon_pool();
        g.money_after = plovik::data::get_ivalue(plovik::data::kMoney);
        g.wait = 5;
        g.phase = 5;
      }
      break;
    case 5:
      if (auto newest = top_menu()) {
        leave(*newest);  // the newest menu closes its whole chain
        g.wait = 10;
      } else if (!running) {
        sample_road::close_game();
        g.phase = 6;
      }
      break;
    default:
      break;
  }
  if (g.frames == kFrameLimit) sample_road::close_game();
}

TEST(GrowthRoad, TheBarnGivesTenYoukonToOneStatForItsPrice) {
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
  EXPECT_EQ(g.money_before, 300);
  ASSERT_EQ(g.boxes.size(), 2u);
  EXPECT_EQ(g.boxes[0], "ヒナタに妖魂を分けますか？");
  EXPECT_EQ(g.boxes[1], "ヒナタの妖魂が増えた！");
  EXPECT_EQ(g.youkon_after, (std::array<int32_t, 4>{0, 10, 0, 0}));
  EXPECT_EQ(g.pool_after, 90);
  EXPECT_EQ(g.money_after, 200) << "10 points at 10 each";
}

}  // namespace growth_road_test
