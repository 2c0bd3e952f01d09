// The party's camp holds the story: while it stands the scene shows no page
// and takes none of the reader's advances or wheel turns, whatever the
// player presses; once the player leaves it the camp is gone from the
// process stack and the screen, "Result" says it was left without saving or
// loading, and the story goes on from its first page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/frame/process.h"
#include "battle/camp_link.h"
#include "camp/camp_entry.h"
#include "camp/menus/menu_node.h"
#include "party_camp.h"
#include "platform/base/text_codec.h"
#include "road_support.h"
#include "script/host/script_vars.h"
#include "script/message/message_window_view.h"
#include "script/scenario_state.h"

void register_camp();

namespace camp_wait_road_test {

namespace camp = plovik::camp;

constexpr int kFrameLimit = 3000;
constexpr int kCampFrames = 240;  // frames the player spends pressing on in the camp

struct camp_wait_road_t {
  int frames = 0;
  int phase = 0;
  int camp_frames = 0;
  int pages_under_camp = 0;        // pages the scene showed while the camp stood
  bool waited_under_camp = false;  // the scene's message wait while the camp stood
  bool camp_gone = false;          // no camp process nor camp menu after leaving
  int32_t result = -1;
  std::string first_page;
  int first_page_number = -1;
};
camp_wait_road_t road;

void after_drawing() {
  camp_wait_road_t& r = road;
  // Registered here, after the program's own subsystems.
  if (++r.frames == 1) register_camp();
  const ScenarioRunState& state = Scenario();
  switch (r.phase) {
    case 0:  // the scene opens the party's camp
      if (camp::running_system()) r.phase = 1;
      break;
    case 1:  // the reader presses on, turns the wheel down, for a while
      r.pages_under_camp = std::max(r.pages_under_camp, state.replay_pages);
      r.waited_under_camp = r.waited_under_camp || state.message_wait;
      sample_road::advance = true;
      if (r.camp_frames % 20 == 0) sample_road::wheel = -240;
      if (++r.camp_frames >= kCampFrames && sample_road::leave_party_camp()) r.phase = 2;
      break;
    case 2:  // the camp has gone; the story's first page comes
      if (camp::running_system() || CProcess::Find("Camp")) break;
      if (!r.camp_gone) {
        const auto& menus = camp::camp_menu_stack();
        r.camp_gone =
            std::none_of(menus.begin(), menus.end(), [](const auto& menu) { return !menu.expired(); });
        r.result = GetScriptVar("Result");
      }
      if (state.message_wait) {
        r.first_page = platform::cp932_to_utf8(Snapshot().page_text);
        r.first_page_number = state.replay_pages;
        sample_road::close_game();
        r.phase = 3;
      }
      break;
    default:
      break;
  }
  if (r.frames == kFrameLimit) sample_road::close_game();
}

TEST(CampWaitRoad, TheStoryWaitsUnderThePartysCampAndGoesOnOnceItIsLeft) {
  road = camp_wait_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  camp::release_process_body();
  camp::facility_makers() = camp::facility_makers_t();
  plovik::battle::camp_table() = plovik::battle::camp_table_t();

  ASSERT_LT(road.frames, kFrameLimit) << "the road stopped in phase " << road.phase;
  EXPECT_EQ(road.pages_under_camp, 0) << "no page while the camp stands";
  EXPECT_FALSE(road.waited_under_camp);
  EXPECT_TRUE(road.camp_gone) << "nothing of the camp stays after it is left";
  EXPECT_EQ(road.result, 0) << "left without saving or loading";
  EXPECT_EQ(road.first_page, "ようこそ、ここは試しの場。") << "the presses in the camp skipped no page";
  EXPECT_EQ(road.first_page_number, 1);
}

}  // namespace camp_wait_road_test
