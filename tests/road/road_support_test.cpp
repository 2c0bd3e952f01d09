// Runs of the sample game in one program share nothing a road could trip
// over: a road that registers the camp for its run leaves none behind, so the
// next run's scene goes on without opening one, and the save slots a run saw
// in its own home are not taken for the next run's.
#include "road_support.h"

#include <gtest/gtest.h>

#include "app/frame/process.h"
#include "system/save/save_slots.h"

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

constexpr int32_t kSlot = 3;
int32_t slot_used_at_start = -1;

void note_slot_and_quit() {
  if (++frames == 1) {
    slot_used_at_start = save_slot_table()[kSlot].used;
    sample_road::close_game();
  }
}

TEST(RoadSupport, TheSlotsOfTheLastRunAreNotTakenForTheNextRunsOwn) {
  // As an earlier run leaves them: its save in slot 4, the folder scanned.
  save_slot_table()[kSlot].used = 1;
  AutoSlotState().scanned = true;
  frames = 0;
  slot_used_at_start = -1;
  EXPECT_EQ(sample_road::run_sample_game(note_slot_and_quit), startup_result_t::quit);
  EXPECT_EQ(slot_used_at_start, 0) << "a new home has no saves";
}

}  // namespace road_support_test
