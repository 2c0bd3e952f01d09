// The town's refinery and storage over the sample scene: the reader goes to
// the town and leaves the shop; at the refinery the player raises the sword
// one level for its price, and at the storage entrusts the stack of herbs in
// one decide with Ctrl held. The money, the sword's level, the two lists and
// "Result" tell what happened.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/camp_link.h"
#include "camp/camp_entry.h"
#include "camp/facilities/facilities.h"
#include "camp/facilities/refine_menu.h"
#include "camp/menus/command_menu.h"
#include "camp/trade/storage_menus.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/script_variables.h"
#include "framework/input/di_application.h"
#include "menu/menu.h"
#include "party_camp.h"
#include "platform/dinput/dinput_keys.h"
#include "road_support.h"
#include "script/choices/select_menu.h"
#include "script/host/script_vars.h"
#include "script/scenario_state.h"
#include "widget/menu/menu.h"

void register_camp();

namespace storage_road_test {

namespace camp = plovik::camp;

constexpr int kFrameLimit = 4000;
constexpr int32_t kHerb = 0x02000002;
constexpr int32_t kSword = 0x03000001;
constexpr int32_t kTown = 2;  // the third place of the choice

struct storage_road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  int32_t money_before = -1, level_before = -1;
  int32_t money_after = -1, level_after = -1;
  bool levels_listed = false;
  int32_t refinery_result = -1;
  int32_t herbs_before = -1, herbs_left = -1, herbs_stored = -1;
};
storage_road_t storage_road;

// Units of `id` in a list, and the level of its first entry (-100 for none).
int32_t units_of(const plovik::data::inventory_t& list, int32_t id) {
  int32_t n = 0;
  for (const plovik::data::item_t& item : list)
    if (item.id == id) n += item.is_equipment() ? 1 : item.count();
  return n;
}
int32_t level_of(int32_t id) {
  for (const plovik::data::item_t& item : plovik::data::bag())
    if (item.id == id) return item.level();
  return -100;
}

// Raises the sword one level; true when the submenu listed levels.
bool refine_sword(camp::command_menu_t& commands) {
  auto list = sample_road::decide_camp_row(commands, camp::refine_menu_t::kRefineCommand, kSword);
  auto levels = camp::current_refine_menu().lock();
  if (!list || !levels || !camp::refine_levels_listed()) return false;
  sample_road::decide_in_camp(*levels, any::CAny(int64_t{1}));
  return true;
}

// Entrusts the whole stack of herbs with the left Ctrl key held.
void entrust_herbs(camp::command_menu_t& commands) {
  DIApplication own;
  DIApplication* keyboard = g_DIApplication ? g_DIApplication : &own;
  DIApplication* const before = g_DIApplication;
  g_DIApplication = keyboard;
  const uint8_t held = keyboard->keys[DIK_LCONTROL];
  keyboard->keys[DIK_LCONTROL] = 0x80;
  sample_road::decide_camp_row(commands, 61, kHerb);
  keyboard->keys[DIK_LCONTROL] = held;
  g_DIApplication = before;
}

void after_drawing() {
  storage_road_t& s = storage_road;
  // Registered here, after the program's own subsystems.
  if (++s.frames == 1) register_camp();
  if (s.wait > 0) {
    --s.wait;
    return;
  }
  const ScenarioRunState& state = Scenario();
  camp::system_t* running = camp::running_system();
  auto* facility = running ? running->facilitator.get() : nullptr;
  auto commands = std::dynamic_pointer_cast<camp::command_menu_t>(sample_road::top_camp_menu());
  switch (s.phase) {
    case 0:  // read every page up to the choice and go to the town
      if (dynamic_cast<camp::camp_t*>(facility) && commands) {
        // A camp the scene opens on the way is left as it came.
        sample_road::leave_camp(*commands);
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
    case 1:  // through the town's page; the shop is left at once
      if (dynamic_cast<camp::shop_t*>(facility) && commands) {
        sample_road::leave_camp(*commands);
        s.wait = 10;
        s.phase = 2;
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 2:  // the refinery
      if (dynamic_cast<camp::refinery_t*>(facility) && commands) {
        s.money_before = plovik::data::get_ivalue(plovik::data::kMoney);
        s.level_before = level_of(kSword);
        s.levels_listed = refine_sword(*commands);
        s.money_after = plovik::data::get_ivalue(plovik::data::kMoney);
        s.level_after = level_of(kSword);
        if (auto newest = sample_road::top_camp_menu())
          sample_road::leave_camp(*newest);  // the newest menu closes its whole chain
        s.wait = 10;
        s.phase = 3;
      }
      break;
    case 3:  // the storage
      if (dynamic_cast<camp::storage_t*>(facility) && commands) {
        s.refinery_result = GetScriptVar("Result");
        s.herbs_before = units_of(plovik::data::bag(), kHerb);
        entrust_herbs(*commands);
        s.herbs_left = units_of(plovik::data::bag(), kHerb);
        s.herbs_stored = units_of(plovik::data::storage_section().get(), kHerb);
        if (auto newest = sample_road::top_camp_menu()) sample_road::leave_camp(*newest);
        s.wait = 10;
        s.phase = 4;
      }
      break;
    case 4:  // the barn the town opens after the storage is left as it came; then back in the scene
      if (dynamic_cast<camp::barn_t*>(facility) && commands) {
        sample_road::leave_camp(*commands);
        s.wait = 10;
      } else if (!running) {
        sample_road::close_game();
        s.phase = 5;
      }
      break;
    default:
      break;
  }
  if (s.frames == kFrameLimit) sample_road::close_game();
}

TEST(StorageRoad, TheTownRefinesTheSwordForItsPriceAndStoresTheHerbsWithCtrl) {
  storage_road = storage_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  camp::release_process_body();
  camp::facility_makers() = camp::facility_makers_t();
  plovik::battle::camp_table() = plovik::battle::camp_table_t();
  const storage_road_t& s = storage_road;
  ASSERT_LT(s.frames, kFrameLimit) << "the road stopped in phase " << s.phase;

  EXPECT_TRUE(s.levels_listed);
  EXPECT_EQ(s.money_before, 300);
  EXPECT_EQ(s.level_before, 0);
  // The first level costs floor((100 x 1.0 + 50) / 10) x 10.
  EXPECT_EQ(s.money_after, 150);
  EXPECT_EQ(s.level_after, 1);
  EXPECT_EQ(s.refinery_result, 1) << "a paid refinement";
  EXPECT_EQ(s.herbs_before, 5);
  EXPECT_EQ(s.herbs_left, 0);
  EXPECT_EQ(s.herbs_stored, 5);
}

}  // namespace storage_road_test
