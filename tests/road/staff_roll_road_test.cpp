// The staff roll from the title: the player chooses スタッフロール, the roll
// shows its lines over the dark screen, ends by itself with its music and
// gives the title back; chosen again (a roll has been seen now), Escape ends
// it early.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/graphics/d3d_application.h"
#include "framework/sound/music.h"
#include "plib/registry.h"
#include "road_support.h"
#include "support/back_buffer.h"
#include "support/sdl_events.h"
#include "system/staff_process.h"

namespace staff_roll_road_test {

constexpr int kFrameLimit = 4000;
constexpr int kStaffRollChoice = 2;

struct roll_seen_t {
  int started = -1;       // the frame the roll came up
  int ended = -1;         // the frame it was gone
  size_t most_light = 0;  // the most near-white pixels of a frame read back
  int title_again = -1;   // the frame the title stood on top again
  int music_frames = 0;   // frames that ran with the music playing
};

struct staff_road_t {
  int frames = 0;
  int roll = 0;  // the roll being watched, 0 or 1
  roll_seen_t seen[2];
  int escape_down = -1;  // the frame Escape went down
};
staff_road_t road;

// The roll keeps time with the music. Played here frame by frame, not by the
// wall clock: while the music plays, each frame is a sixtieth of a second
// (the frames are counted after each drawing); 0 while none plays.
uint32_t frame_music_time() {
  const roll_seen_t& seen = road.seen[road.roll];
  return static_cast<uint32_t>(seen.music_frames * 1000.0 / 60.0);
}

size_t light_pixels() {
  UINT width = 0;
  const std::vector<D3DCOLOR> pixels = test_support::ReadBackBuffer(g_D3DApp->device, &width);
  return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [](D3DCOLOR c) {
    return (c >> 16 & 0xff) > 200 && (c >> 8 & 0xff) > 200 && (c & 0xff) > 200;
  }));
}

void after_drawing() {
  staff_road_t& r = road;
  if (r.frames++ == 0) sample_road::title_choice = kStaffRollChoice;
  roll_seen_t& seen = r.seen[r.roll];
  if (seen.started < 0) {
    if (CurrentStaffProcess()) seen.started = r.frames;
  } else if (seen.ended < 0) {
    if (!CurrentStaffProcess()) {
      seen.ended = r.frames;
    } else {
      if (SendMusicMessage(WM_MUSIC_ELAPSED, 0, 0) != 0) ++seen.music_frames;
      if ((r.frames - seen.started) % 20 == 0) seen.most_light = std::max(seen.most_light, light_pixels());
      // The second roll: Escape, held a few frames as a person presses it.
      if (r.roll == 1 && r.frames - seen.started == 120) {
        test_input::key(SDL_SCANCODE_ESCAPE, true);
        r.escape_down = r.frames;
      }
      if (r.roll == 1 && r.escape_down > 0 && r.frames - r.escape_down == 6)
        test_input::key(SDL_SCANCODE_ESCAPE, false);
    }
  } else if (seen.title_again < 0 && CProcess::IsTop("Title")) {
    seen.title_again = r.frames;
    if (r.roll == 0) {
      r.roll = 1;  // the title's reader chooses the roll again
    } else {
      sample_road::close_game();
    }
  }
  if (r.frames == kFrameLimit) sample_road::close_game();
}

TEST(StaffRollRoad, TheRollShowsEndsByItselfAndEscapeSkipsTheNextOne) {
  road = staff_road_t{};
  StaffProcessHooks.music_time = frame_music_time;
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  StaffProcessHooks = staff_process_hooks_t{};

  const staff_road_t& r = road;
  ASSERT_LT(r.frames, kFrameLimit);
  const roll_seen_t& first = r.seen[0];
  const roll_seen_t& second = r.seen[1];
  ASSERT_GT(first.started, 0) << "the roll never came up";
  ASSERT_GT(first.ended, 0) << "the roll never ended";
  EXPECT_GT(first.music_frames, 0) << "the roll ran without music";
  EXPECT_GT(first.most_light, 200u) << "the roll stayed dark";
  // Twenty seconds of records and the four-second fade.
  EXPECT_GE(first.ended - first.started, 20 * 60);
  EXPECT_LE(first.ended - first.started, 26 * 60);
  EXPECT_GT(first.title_again, 0) << "the title did not come back";

  ASSERT_GT(second.started, 0);
  ASSERT_GT(second.ended, 0);
  EXPECT_GT(second.most_light, 200u);
  // Escape two seconds in, then the fade: well before the roll's own end.
  EXPECT_LT(second.ended - second.started, 2 * 60 + 5 * 60);
  EXPECT_GT(second.title_again, 0);
}

}  // namespace staff_roll_road_test
