// The key configuration over the sample scene: in the party's camp the
// player opens the options, the key configuration and the keyboard's action
// list, picks an action bound to another key and presses Space, which a
// conflicting action holds. The picked action takes Space, the other loses it, and
// the stored configuration says so.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/camp_link.h"
#include "battle/key_config.h"
#include "camp/camp_entry.h"
#include "camp/config/config_menu.h"
#include "camp/config/key_config_menu.h"
#include "camp/config/key_reception.h"
#include "camp/facilities/facilities.h"
#include "camp/menus/command_menu.h"
#include "platform/dinput/dinput_keys.h"
#include "platform/win32/active_window.h"
#include "platform/win32/window.h"
#include "road_support.h"
#include "support/sdl_events.h"

void register_camp();

namespace key_config_road_test {

namespace camp = plovik::camp;
namespace battle = plovik::battle;

constexpr int kFrameLimit = 5000;
constexpr int32_t kOptionsCommand = 86;
constexpr int32_t kKeyConfigRow = 80;

struct key_road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  bool focused = false;  // the road gave the main window the focus
  int32_t target = 0;    // the action given Space
  uint8_t target_key_before = 0;
  std::vector<int32_t> holders;  // the actions that held Space before, in conflict
  std::vector<uint8_t> holder_keys_before;
  uint8_t target_key_after = 0;
  std::vector<uint8_t> holder_keys_after;
  bool stored = false;  // the stored file could be read
  uint8_t stored_target_key = 0;
  std::vector<uint8_t> stored_holder_keys;
};
key_road_t road;

// The newest live camp menu of the given kind.
template <class menu_t>
std::shared_ptr<menu_t> top_menu() {
  const auto& stack = camp::camp_menu_stack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (auto menu = it->lock(); menu && menu->widget) return std::dynamic_pointer_cast<menu_t>(menu);
  return nullptr;
}

void decide(camp::menu_node_t& menu, int64_t value) {
  plovik::inputter::state_t input;
  input.accept_input = true;
  menu2::CMenu2Item spare;
  menu.decide(spare, any::CAny(value), input, true);
}

uint8_t keyboard_key(const battle::key_config_t& config, int32_t action) {
  const battle::key_binding_t* binding = config.binding(action);
  return binding ? binding->key : 0;
}

// Picks the first listed action bound elsewhere whose binding check names
// actions holding Space: those must lose it. (The menu's keys and the
// battle's may share a key, so not every holder of Space conflicts.)
void pick_target(key_road_t& r) {
  const battle::key_config_t& config = battle::key_config_t::instance();
  for (int32_t action : camp::listed_actions(battle::kKeyboardDevice)) {
    const uint8_t key = keyboard_key(config, action);
    if (!config.binding(action) || key == DIK_SPACE) continue;
    const battle::key_config_t::check_t check = config.check_key(action, DIK_SPACE);
    if (!check.allowed || check.codes.empty()) continue;
    r.target = action;
    r.target_key_before = key;
    r.holders = check.codes;
    for (int32_t holder : r.holders) r.holder_keys_before.push_back(keyboard_key(config, holder));
    return;
  }
}

void record_after(key_road_t& r) {
  const battle::key_config_t& config = battle::key_config_t::instance();
  r.target_key_after = keyboard_key(config, r.target);
  for (int32_t action : r.holders) r.holder_keys_after.push_back(keyboard_key(config, action));
  // What a later start reads back from save910.dat in this run's own folder.
  battle::key_config_t stored;
  r.stored = stored.load_file();
  r.stored_target_key = keyboard_key(stored, r.target);
  for (int32_t action : r.holders) r.stored_holder_keys.push_back(keyboard_key(stored, action));
}

// Space goes down (or up) as a device event: the event pump hands it to the
// keyboard device, which the game polls each frame.
void space(bool down) { test_input::key(SDL_SCANCODE_SPACE, down); }

void after_drawing() {
  key_road_t& r = road;
  ++r.frames;
  if (r.wait > 0) {
    --r.wait;
    return;
  }
  switch (r.phase) {
    case 0:  // the party's camp: its options
      if (auto commands = top_menu<camp::command_menu_t>()) {
        decide(*commands, kOptionsCommand);
        r.wait = 10;
        r.phase = 1;
      }
      break;
    case 1:
      if (auto options = top_menu<camp::config_menu_t>()) {
        decide(*options, kKeyConfigRow);
        r.wait = 10;
        r.phase = 2;
      }
      break;
    case 2:
      if (auto devices = top_menu<camp::key_config_menu_t>()) {
        decide(*devices, battle::kKeyboardDevice);
        r.wait = 10;
        r.phase = 3;
      }
      break;
    case 3:
      if (auto actions = top_menu<camp::kc_targets_menu_t>()) {
        pick_target(r);
        if (!r.target) {
          sample_road::close_game();
          r.phase = 9;
          break;
        }
        decide(*actions, r.target);
        r.wait = 10;
        r.phase = 4;
      }
      break;
    case 4:  // the node waits for a key
      if (top_menu<camp::kc_reception_node_t>()) {
        if (GetActiveWindow() != g_MainWindow) {
          // The focus comes first: input right after it is ignored a while.
          test_input::focus(g_MainWindow->sdl_id, true);
          r.focused = true;
          r.wait = 30;
          break;
        }
        space(true);
        r.wait = 10;
        r.phase = 5;
      }
      break;
    case 5:  // taken: back on the action list
      if (auto actions = top_menu<camp::kc_targets_menu_t>()) {
        space(false);
        record_after(r);
        plovik::inputter::state_t input;
        input.accept_input = true;
        actions->close(input, camp::kCloseCamp);
        r.wait = 10;
        r.phase = 6;
      }
      break;
    case 6:
      if (!camp::running_system()) {
        // The focus given above goes again: the road tests after this one
        // start from a window without it.
        if (r.focused) test_input::focus(g_MainWindow->sdl_id, false);
        sample_road::close_game();
        r.phase = 7;
      } else if (Scenario().message_wait) {
        sample_road::advance = true;
      }
      break;
    default:
      break;
  }
  if (r.frames == kFrameLimit) sample_road::close_game();
}

TEST(KeyConfigRoad, SpaceMovesToThePickedActionAndIsStored) {
  road = key_road_t{};
  register_camp();
  battle::key_config_t::reset_instance();
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  battle::key_config_t::reset_instance();
  camp::facility_makers() = camp::facility_makers_t();
  battle::camp_table() = battle::camp_table_t();

  const key_road_t& r = road;
  ASSERT_LT(r.frames, kFrameLimit) << "the road stopped in phase " << r.phase;
  ASSERT_NE(r.target, 0) << "no action bound elsewhere conflicts with Space";
  ASSERT_FALSE(r.holders.empty());
  EXPECT_EQ(r.holder_keys_before, std::vector<uint8_t>(r.holders.size(), DIK_SPACE));
  EXPECT_NE(r.target_key_before, DIK_SPACE);

  EXPECT_EQ(r.target_key_after, DIK_SPACE) << "action " << r.target;
  for (size_t i = 0; i < r.holders.size(); ++i)
    EXPECT_NE(r.holder_keys_after[i], DIK_SPACE) << "action " << r.holders[i] << " kept Space";

  ASSERT_TRUE(r.stored) << "save910.dat was not written";
  EXPECT_EQ(r.stored_target_key, DIK_SPACE);
  for (size_t i = 0; i < r.holders.size(); ++i)
    EXPECT_EQ(r.stored_holder_keys[i], r.holder_keys_after[i]) << "action " << r.holders[i];
}

}  // namespace key_config_road_test
