// Runs of the sample game in one program do not share a camp: a road that
// registers the camp for its run leaves none behind, so the next run's scene
// goes on without opening one.
#include "road_support.h"

#include <gtest/gtest.h>

#include "app/frame/process.h"

void register_camp();

namespace road_support_test {

// Long enough for the title's click (frame 60) and the scene's own camp
// right after the party is ready.
constexpr int kFrames = 150;

int frames = 0;
bool camp_seen = false;

void register_and_quit() {
  if (++frames == 1) register_camp();
  if (frames == 2) sample_road::close_game();
}

void watch_for_camp() {
  ++frames;
  camp_seen = camp_seen || CProcess::Find("Camp") != nullptr;
  if (frames == kFrames) sample_road::close_game();
}

TEST(RoadSupport, ACampRegisteredInOneRunDoesNotOpenInTheNext) {
  frames = 0;
  EXPECT_EQ(sample_road::run_sample_game(register_and_quit), startup_result_t::quit);
  frames = 0;
  camp_seen = false;
  EXPECT_EQ(sample_road::run_sample_game(watch_for_camp), startup_result_t::quit);
  EXPECT_GE(frames, kFrames);
  EXPECT_FALSE(camp_seen) << "the scene opened the camp of the run before";
}

}  // namespace road_support_test
