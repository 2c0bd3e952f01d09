// Save points over the sample scene: the reader goes through the pages to the
// choice, whose save point writes the automatic slot with its thumbnail, and
// picks the second place; after the page that says so the scene writes slot 1
// (shown as 002) by itself, at the save point under the stars. Loading slot 1
// comes back under the stars with the decision's variables, and loading the
// newest slot stands at the choice again.
#include <gtest/gtest.h>

#include <string>

#include "app/hooks/save_game_hooks.h"
#include "menu/menu.h"
#include "platform/base/text_codec.h"
#include "plib/archive.h"
#include "road_support.h"
#include "script/choices/choice_replay.h"
#include "script/choices/scenario_link.h"
#include "script/choices/select_menu.h"
#include "script/host/script_vars.h"
#include "script/message/message_window_view.h"
#include "script/replay/save_point.h"
#include "script/scenario_state.h"
#include "script/text/text_layout.h"
#include "system/save/save_game.h"
#include "system/save/save_slots.h"

namespace save_point_road_test {

constexpr int kFrameLimit = 3000;
constexpr int32_t kGameSlot = 1;
const char* const kPageAfterChoice = "山へ登ろう。";

struct save_road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  int32_t auto_slot = -1;
  std::string auto_label, auto_title;
  bool auto_thumbnail = false;
  std::string slot_label;
  std::string chosen_page;        // the page after the choice as the reader saw it
  bool links_after_load = false;  // the stars wait for a click after loading slot 1
  int32_t loaded_result = -1;     // "Result" after the load
  int32_t loaded_pages = -1;
  bool replay_over = false;
  bool choice_again = false;  // loading the newest slot stands at the choice
  int32_t newest_pages = -1;
};
save_road_t save_road;

// The window's save and load commands by slot, as the save and load flows
// will serve them: saved or loaded at once, without notices.
bool save_or_load_by_command(UINT command, int ask, int) {
  if (SaveCommandToSlot(command) >= 0) return SaveGameData(command, ask > 0, false) == kSaveDone;
  if (LoadCommandToSlot(command) >= 0) return LoadGameData(command, false) == kSaveDone;
  return false;
}

bool slot_header(int32_t slot, SlotFileHeader& header) {
  uint32_t unpacked = 0;
  return ReadSlotFileHeader(SlotFilePath(slot).c_str(), header, unpacked);
}

std::string page_text() { return platform::cp932_to_utf8(Snapshot().page_text); }

CSelectMenu* open_choice() {
  return ChoiceState().choice_shown ? dynamic_cast<CSelectMenu*>(CMenu::Active()) : nullptr;
}

void after_drawing() {
  save_road_t& s = save_road;
  if (++s.frames == 1) SaveGameHooks().save_load_by_command = save_or_load_by_command;
  if (s.wait > 0) --s.wait;
  const ScenarioRunState& state = Scenario();
  switch (s.phase) {
    case 0:  // read every page up to the choice
      if (CSelectMenu* choice = open_choice()) {
        s.auto_slot = AutoSlotState().current;
        SlotFileHeader header;
        if (s.auto_slot >= 0 && slot_header(s.auto_slot, header)) {
          s.auto_label = std::string(FieldText(header.label));
          s.auto_title = platform::cp932_to_utf8(std::string(FieldText(header.title)));
        }
        s.auto_thumbnail = s.auto_slot >= 0 && FindFileEntry(SlotThumbnailPath(s.auto_slot).c_str());
        choice->Notify(kMenuDecide, 1);
        s.phase = 1;
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 1:  // the page after the choice stands whole: read it, then go on
      if (state.message_wait && AreAllGlyphsRevealed()) {
        s.chosen_page = page_text();
        sample_road::advance = true;
        s.phase = 2;
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 2: {  // the scene writes slot 1 by itself; then it is loaded
      SlotFileHeader header;
      if (slot_header(kGameSlot, header)) {
        s.slot_label = std::string(FieldText(header.label));
        sample_road::advance = false;
        PostMessageA(g_MainWindow, WM_COMMAND, (kSlotCommandQuiet << 16) | (kLoadSlotCommand + kGameSlot), 0);
        s.wait = 30;
        s.phase = 3;
      } else if (state.message_wait) {
        sample_road::advance = true;  // the page that names the slot
      }
      break;
    }
    case 3:  // the load replayed to the saved page
      if (s.wait == 0) {
        s.links_after_load = LinkState().links_active;
        s.loaded_result = GetScriptVar("Result");
        s.loaded_pages = state.replay_pages;
        s.replay_over = !ChoiceReplay().replaying;
        Script_LoadGameData(-1, false);
        s.wait = 30;
        s.phase = 4;
      }
      break;
    case 4:  // the newest slot: the save point before the choice
      if (s.wait == 0) {
        s.choice_again = open_choice() != nullptr;
        s.newest_pages = state.replay_pages;
        sample_road::close_game();
        s.phase = 5;
      }
      break;
    default:
      break;
  }
  if (s.frames == kFrameLimit) sample_road::close_game();
}

TEST(SavePointRoad, SlotOneComesBackUnderTheStarsAndTheNewestSlotToTheChoice) {
  save_road = save_road_t{};
  AutoSlotState() = auto_slot_state_t{};
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  AutoSlotState() = auto_slot_state_t{};
  const save_road_t& s = save_road;
  ASSERT_LT(s.frames, kFrameLimit) << "the road stopped in phase " << s.phase;

  ASSERT_GE(s.auto_slot, 0) << "the save point wrote an automatic slot";
  EXPECT_EQ(s.auto_label, "choose");
  EXPECT_EQ(s.auto_title, "どこへ行くか");
  EXPECT_TRUE(s.auto_thumbnail) << "with its thumbnail";

  EXPECT_EQ(s.chosen_page, kPageAfterChoice) << "the second place was chosen";
  EXPECT_EQ(s.slot_label, "stars") << "slot 1 resumes at the save point under the stars";
  EXPECT_TRUE(s.links_after_load);
  EXPECT_EQ(s.loaded_result, 1) << "the second place, as the save point's variables hold it";
  EXPECT_EQ(s.loaded_pages, 0);
  EXPECT_TRUE(s.replay_over);

  EXPECT_TRUE(s.choice_again) << "the newest slot is the save point itself";
  EXPECT_EQ(s.newest_pages, 0);
}

}  // namespace save_point_road_test
